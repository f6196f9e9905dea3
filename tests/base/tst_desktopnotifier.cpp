/*
 * Checks both ways a notification can reach the user: over D-Bus to a notification service, and
 * through the application's sink when no service is registered. NotificationService plays the
 * service on the session bus, records each Notify call and sends ActionInvoked for a click; the
 * notifier must turn that into activated() with the key given to show(). The tests share the one
 * DesktopNotifier instance and run in declaration order, the second needing the service name to be
 * free again.
 */
#include "base/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace zefamo;

// A stand-in for the desktop's notification service, on its own connection to the session bus:
// it records what it is sent and can report a click.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown
    {
        QString appName, icon, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Shown> shown;
    // Announcing body-markup is what makes the notifier write the body's markup characters as
    // entities.
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("actions"),
                             QStringLiteral("body-markup")};
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in"));

    bool start()
    {
        // The object is exported before the name is taken, so a caller that sees the name finds
        // the object behind it. Only slots are exported, which keeps start() and click() off the
        // bus. The result is false if the name already has another owner.
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                  QDBusConnection::ExportAllSlots) &&
               bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~NotificationService() override
    {
        // Gives the name back, as the sink test requires that nobody holds it.
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
    }

    void click(uint id, const QString &action = QStringLiteral("default"))
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        // The id has to be a uint: its type becomes part of the signal's D-Bus signature, which
        // receivers match on.
        signal << id << action;
        bus.send(signal);
    }

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(replacesId)
        Q_UNUSED(timeout)
        shown.append({appName, icon, summary, body, actions, hints});
        // The entry is already appended, so the first notification gets 101, the second 102. The
        // replaced id is ignored and every call gets a new one.
        return uint(100 + shown.size());
    }
};

class DesktopNotifierTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QFAIL("the tests run with a session bus (scripts/packages.sh zefamo_with_keyring)");
    }

    // Through the session bus: the texts arrive plain (markup written as entities for a service
    // that reads it), a click comes back with its key, and a click on someone else's notification
    // or another action does nothing.
    void showsAndComesBackOnAClick()
    {
        NotificationService service;
        QVERIFY(service.start());
        DesktopNotifier &notifier = DesktopNotifier::instance();
        QSignalSpy activated(&notifier, &DesktopNotifier::activated);
        notifier.show(QStringLiteral("رضا — پایتون"), QStringLiteral("<b>سلام</b> & خداحافظ"),
                      QStringLiteral("class:5:14"));
        QTRY_COMPARE(service.shown.size(), 1);
        const auto &shown = service.shown.first();
        QCOMPARE(shown.summary, QStringLiteral("رضا — پایتون"));
        QCOMPARE(shown.body, QStringLiteral("&lt;b&gt;سلام&lt;/b&gt; &amp; خداحافظ"));
        QCOMPARE(shown.actions.first(), QStringLiteral("default"));
        QCOMPARE(shown.appName, QStringLiteral("زفامو"));
        // The entry appears as soon as Notify runs, but the id 101 still has to travel back over
        // the bus. Without it the notifier could not match the clicks below.
        QTest::qWait(100);

        service.click(999);
        service.click(101, QStringLiteral("other"));
        // Signals arrive asynchronously, so a count of 0 means something only after time for them
        // to arrive.
        QTest::qWait(200);
        QCOMPARE(activated.count(), 0);
        service.click(101);
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(activated.first().first().toString(), QStringLiteral("class:5:14"));
    }

    // Without a service on the bus, the application's sink (the tray's messages) takes it.
    void withoutAServiceTheSinkShowsIt()
    {
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.Notifications")));
        DesktopNotifier &notifier = DesktopNotifier::instance();
        QStringList sunk;
        // The sink gets the body as it was given, with its markup characters unescaped, unlike the
        // service above.
        notifier.setSink(
            [&sunk](const QString &title, const QString &body, const QString &) { sunk << title << body; });
        QSignalSpy activated(&notifier, &DesktopNotifier::activated);
        notifier.show(QStringLiteral("اعلان"), QStringLiteral("<i>متن</i>"),
                      QStringLiteral("notification:2"));
        QCOMPARE(sunk, (QStringList{QStringLiteral("اعلان"), QStringLiteral("<i>متن</i>")}));
        // The call carries no id or key, so the notifier itself has to remember the key of what it
        // last gave the sink.
        notifier.sinkActivated();
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.first().first().toString(), QStringLiteral("notification:2"));
        // The sink captures the local list by reference and the notifier outlives this function,
        // so it must be taken out before returning.
        notifier.setSink(nullptr);
    }
};

QTEST_GUILESS_MAIN(DesktopNotifierTest)
#include "tst_desktopnotifier.moc"
