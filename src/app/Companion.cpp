/*
 * Ties the activity watch, the desktop notifier, the taskbar, the tray and the main window
 * together in one object. An arriving activity goes to announce(), which remembers names, may
 * alert the taskbar and shows a notification under the activity's key. When a notification is
 * activated, its key comes back to open(), which raises the window and opens the page the key
 * names. The window and the tray are held by QPointer, so either may be absent or already
 * destroyed.
 */
#include "Companion.h"

#include "Taskbar.h"
#include "Tray.h"

#include "base/DesktopNotifier.h"
#include "base/Navigator.h"
#include "base/Routes.h"
#include "persian/DateHelper.h"
#include "server/ActivityWatch.h"
#include "server/AppPreferences.h"

#include <QGuiApplication>
#include <QSettings>
#include <QUrl>
#include <QWindow>

namespace zefamo {

Companion::Companion(QObject *parent) : QObject(parent)
{
    ActivityWatch &watch = ActivityWatch::instance();
    connect(&watch, &ActivityWatch::unreadTotalChanged, this, &Companion::unreadTotalChanged);
    connect(&watch, &ActivityWatch::unreadTotalChanged, this,
            [this] { Taskbar::setUnread(m_window, unreadTotal()); });
    connect(&watch, &ActivityWatch::arrived, this, &Companion::announce);
    connect(&DesktopNotifier::instance(), &DesktopNotifier::activated, this, &Companion::open);
}

Companion &Companion::instance()
{
    // A child of the application object, so the first call belongs after that object has been
    // created.
    static Companion *companion = new Companion(QCoreApplication::instance());
    return *companion;
}

Companion *Companion::create(QQmlEngine *, QJSEngine *)
{
    Companion *companion = &instance();
    // QML shares the instance with C++, so the engine must not delete it.
    QQmlEngine::setObjectOwnership(companion, QQmlEngine::CppOwnership);
    return companion;
}

int Companion::unreadTotal() const
{
    return ActivityWatch::instance().unreadTotal();
}

QString Companion::titleFor(int unread)
{
    const QString name = QStringLiteral("زفامو");
    if (unread <= 0)
        return name;
    return u'(' + DateHelper::persianDigits(QString::number(unread)) + QStringLiteral(") ") + name;
}

void Companion::setWindow(QWindow *window)
{
    m_window = window;
    // The unread signal fires on changes only; a window set later needs the present total pushed
    // to it.
    Taskbar::setUnread(m_window, unreadTotal());
}

bool Companion::hideOnClose()
{
    if (!m_window || !m_tray || !m_tray->closesToTray())
        return false;
    m_window->hide();
    m_tray->windowHidden();
    return true;
}

bool Companion::notificationsEnabled() const
{
    return AppPreferences::store().value(AppPreferences::notificationsKey, true).toBool();
}

bool Companion::windowInFront() const
{
    return m_window && m_window->isVisible() && m_window->isActive() &&
           !(m_window->windowStates() & Qt::WindowMinimized);
}

void Companion::announce(const Activity &activity)
{
    // Names are stored before the early return below, so they are remembered even when no
    // notification is shown. The "type:id" form must match the lookup in open().
    if (activity.kind == Activity::DirectMessage)
        m_directNames.insert(activity.recipientType + u':' + QString::number(activity.recipientId),
                             activity.recipientName);
    if (activity.kind == Activity::ClassMessage || activity.kind == Activity::DirectMessage) {
        if (activity.kind == Activity::ClassMessage)
            m_classNames.insert(activity.classId, activity.className);
        // The taskbar button asks for a look once.
        if (m_window && !windowInFront())
            m_window->alert(0);
    }
    if (windowInFront() || !notificationsEnabled())
        return;
    DesktopNotifier::instance().show(activity.title, activity.body, activity.key);
}

void Companion::showWindow()
{
    if (!m_window)
        return;
    // Clears the minimised bit alone, so a maximised window comes back maximised.
    m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void Companion::open(const QString &key)
{
    showWindow();
    // Pages open only over a signed-in shell.
    if (StudentApp::studentNavigatorKey().routes().value(0) != Routes::name(Routes::StudentShell))
        return;
    // "class:12:345" has three parts and opens the chat room of class 12; the last part is not
    // used here. A key of another shape, or with an id that is not a positive number, only brings
    // the window forward.
    const QStringList parts = key.split(u':');
    if (parts.size() == 3 && parts[0] == QLatin1String("class")) {
        bool ok = false;
        const qint64 classId = parts[1].toLongLong(&ok);
        if (ok && classId > 0)
            Routes::openChatRoom(classId, m_classNames.value(classId, QStringLiteral("گفت‌وگو")));
    } else if (parts.size() == 4 && parts[0] == QLatin1String("direct")) {
        // The type is decoded after the split, so an encoded colon (%3A) inside it does not add a
        // part.
        const QString type = QUrl::fromPercentEncoding(parts[1].toLatin1());
        bool ok = false;
        const qint64 recipientId = parts[2].toLongLong(&ok);
        if (ok && recipientId > 0 && !type.isEmpty()) {
            // The name is missing if no direct message from this person was announced in this run;
            // a general title then stands in.
            const QString name = m_directNames.value(type + u':' + QString::number(recipientId));
            Routes::openDirectChat(type, recipientId, name.isEmpty() ? QStringLiteral("گفتگو") : name);
        }
    } else if (parts.size() == 2 && parts[0] == QLatin1String("notification")) {
        Routes::openNotifications();
    }
}

} // namespace zefamo
