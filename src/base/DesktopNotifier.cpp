/*
 * Shows a notification through the freedesktop service on the Linux session bus, or through m_sink
 * when showOnBus declines. Each notification carries a key, which comes back in the activated
 * signal when the user clicks it. For the bus, the id in the service's reply is tied to the key in
 * m_open, with m_order keeping the ids oldest first; for the sink, only the latest key is kept.
 * Bus replies and signals arrive later, through the event loop.
 */
#include "DesktopNotifier.h"

#include "AppConfig.h"
#include "Logging.h"

#include <QCoreApplication>

#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace zefamo {

namespace {
#if defined(Q_OS_LINUX)
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
#endif
} // namespace

DesktopNotifier::DesktopNotifier(QObject *parent) : QObject(parent) {}

// The application object is the parent and deletes the notifier, so the first call must come after
// that object is created and no call may follow its end.
DesktopNotifier &DesktopNotifier::instance()
{
    static DesktopNotifier *notifier = new DesktopNotifier(QCoreApplication::instance());
    return *notifier;
}

QString DesktopNotifier::escapedBody(const QString &body)
{
    QString text = body;
    // The ampersand goes first, or it would escape the entities added below: "a<b" must give
    // "a&lt;b", not "a&amp;lt;b".
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    return text;
}

void DesktopNotifier::show(const QString &title, const QString &body, const QString &key)
{
    // True means that the call was sent, not that it was accepted: a later refusal is only logged
    // and does not reach the sink.
    if (showOnBus(title, body, key))
        return;
    if (m_sink) {
        // Set before the sink runs, so that a sink reporting a click at once finds the new key.
        m_sinkKey = key;
        m_sink(title, body, key);
    }
}

void DesktopNotifier::sinkActivated()
{
    if (!m_sinkKey.isEmpty())
        Q_EMIT activated(m_sinkKey);
}

void DesktopNotifier::listen()
{
#if defined(Q_OS_LINUX)
    // Stays false when a connection fails, so the next notification tries again.
    if (m_listening)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_listening = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                              SLOT(actionInvoked(uint, QString))) &&
                  bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                              SLOT(closed(uint, uint)));
    // A service that does not read markup shows a body as it is; one that does is given entities.
    QDBusPendingCallWatcher *capabilities =
        new QDBusPendingCallWatcher(bus.asyncCall(QDBusMessage::createMethodCall(
                                        kService, kPath, kInterface, QStringLiteral("GetCapabilities"))),
                                    this);
    connect(capabilities, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        const QDBusPendingReply<QStringList> reply = *call;
        // Until this answer arrives, notifications go out with the m_markup value held so far; an
        // error leaves it unchanged.
        if (!reply.isError())
            m_markup = reply.value().contains(QStringLiteral("body-markup"));
        call->deleteLater();
    });
#endif
}

bool DesktopNotifier::showOnBus(const QString &title, const QString &body, const QString &key)
{
#if defined(Q_OS_LINUX)
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // Running, or started by the bus when called.
    if (!bus.interface()->isServiceRegistered(kService).value() &&
        !bus.interface()->activatableServiceNames().value().contains(kService))
        return false;
    // Subscribed before the call is sent, so that no click or closing of this notification is
    // missed.
    listen();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The installed desktop file and icon are named after the application id.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), AppConfig::applicationId()},
                            {QStringLiteral("category"), QStringLiteral("im.received")}};
    // The order and types follow the service's Notify method: program name, id to replace (0 for a
    // new notification), icon, title, body, actions as pairs of id and label, hints, and a timeout
    // where -1 leaves it to the service.
    call << QStringLiteral("زفامو") << uint(0) << AppConfig::applicationId() << title
         << (m_markup ? escapedBody(body) : body)
         << QStringList{QStringLiteral("default"), QStringLiteral("باز کردن")} << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // The key is captured by value because the id it belongs to is known only when the reply
    // comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher *done) {
        const QDBusPendingReply<uint> reply = *done;
        done->deleteLater();
        if (reply.isError()) {
            qCDebug(lcApp).noquote() << "the notification service refused a notification:"
                                     << reply.error().name();
            return;
        }
        m_open.insert(reply.value(), key);
        m_order.append(reply.value());
        // Past the limit the oldest id is forgotten, which bounds the map even if closings are
        // never reported; a click on that notification then does nothing.
        while (m_order.size() > kMaxOpen)
            m_open.remove(m_order.takeFirst());
    });
    return true;
#elif defined(Q_OS_WIN)
    // Windows shows them as the tray icon's messages (the sink), which the system draws as its own toasts.
    Q_UNUSED(title)
    Q_UNUSED(body)
    Q_UNUSED(key)
    return false;
#else
    Q_UNUSED(title)
    Q_UNUSED(body)
    Q_UNUSED(key)
    return false;
#endif
}

void DesktopNotifier::actionInvoked(uint id, const QString &action)
{
    // Only our own notifications, and only their default action (a click on them).
    const auto it = m_open.constFind(id);
    if (it == m_open.cend() || action != QLatin1String("default"))
        return;
    // The entry stays in m_open; closed takes it out.
    Q_EMIT activated(it.value());
}

// The id leaves both containers, so that the limit in showOnBus is not used up by closed
// notifications. An id that is not ours is in neither and changes nothing.
void DesktopNotifier::closed(uint id, uint reason)
{
    Q_UNUSED(reason)
    m_open.remove(id);
    m_order.removeOne(id);
}

} // namespace zefamo
