#include "TestEnv.h"

#include "app/Companion.h"
#include "app/Taskbar.h"
#include "base/Navigator.h"
#include "server/ActivityWatch.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QtTest>

using namespace zefamo;

namespace {
// A dock on the session bus, on a connection of its own: what it hears of the client's launcher entry.
class Dock : public QObject
{
    Q_OBJECT
public:
    Dock() : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dock")))
    {
        // Only what this process says: other clients on the same bus (tests running beside this
        // one) announce their own totals.
        m_bus.connect(QDBusConnection::sessionBus().baseService(), QString(),
                      QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"), this,
                      SLOT(update(QDBusMessage)));
    }
    ~Dock() override { QDBusConnection::disconnectFromBus(QStringLiteral("dock")); }
    QList<QVariantList> heard;

public slots:
    void update(const QDBusMessage &message) { heard.append(message.arguments()); }

private:
    QDBusConnection m_bus;
};

// The pixels of `image` that are neither transparent nor the badge's red or white: the digit's
// anti-aliased edges are mixes of the two, so a badge with a number has some.
int reddish(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) == 255 && qRed(image.pixel(x, y)) > 0xC0 ? 1 : 0;
    return count;
}
} // namespace

// A click on a notification brings back what it announced, over a signed-in shell only; the title
// carries the unread total in Persian digits.
class CompanionTest : public QObject
{
    Q_OBJECT

private slots:
    void titles_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("title");
        QTest::newRow("none") << 0 << "زفامو";
        QTest::newRow("three") << 3 << "(۳) زفامو";
        QTest::newRow("many") << 1250 << "(۱۲۵۰) زفامو";
    }
    void titles()
    {
        QFETCH(int, unread);
        QFETCH(QString, title);
        QCOMPARE(Companion::titleFor(unread), title);
    }

    // The badge on the tray icon and the Windows taskbar button: nothing for nothing unread, a red
    // disc otherwise, its words for the taskbar in Persian digits.
    void badge()
    {
        const QImage none = Taskbar::badge(0, 32);
        QCOMPARE(none.size(), QSize(32, 32));
        QCOMPARE(reddish(none), 0);
        const QImage three = Taskbar::badge(3, 32);
        QVERIFY(reddish(three) > 32 * 32 / 3);
        QVERIFY(three != Taskbar::badge(7, 32));
        QCOMPARE(Taskbar::badge(120, 32), Taskbar::badge(500, 32));
        QCOMPARE(Taskbar::badgeDescription(0), QString());
        QCOMPARE(Taskbar::badgeDescription(12), QStringLiteral("۱۲ پیام خوانده‌نشده"));
    }

    // The unread total reaches the dock's entry of the installed desktop file, and leaves it at 0.
    void theDockHearsTheUnreadTotal()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QFAIL("the tests run with a session bus (scripts/packages.sh zefamo_with_keyring)");
        TestEnv env;
        Companion::instance();
        Dock dock;
        auto classes = [](qint64 unread) {
            return Json::array({{{"classId", 5}, {"className", "پایتون"}, {"unreadCount", unread}}});
        };
        ActivityWatch::instance().takeConversations(classes(4));
        QTRY_COMPARE(dock.heard.size(), 1);
        QCOMPARE(dock.heard[0].value(0).toString(), QStringLiteral("application://ir.zefa.student.desktop"));
        QVariantMap properties = qdbus_cast<QVariantMap>(dock.heard[0].value(1));
        QCOMPARE(properties.value(QStringLiteral("count")).toLongLong(), 4);
        QCOMPARE(properties.value(QStringLiteral("count-visible")).toBool(), true);

        ActivityWatch::instance().takeConversations(classes(0));
        QTRY_COMPARE(dock.heard.size(), 2);
        properties = qdbus_cast<QVariantMap>(dock.heard[1].value(1));
        QCOMPARE(properties.value(QStringLiteral("count")).toLongLong(), 0);
        QCOMPARE(properties.value(QStringLiteral("count-visible")).toBool(), false);
    }

    void aClickOpensWhatWasAnnounced()
    {
        TestEnv env;
        Navigator &navigator = StudentApp::studentNavigatorKey();
        navigator.attach(QStringLiteral("StudentShell"));
        QSignalSpy pushed(&navigator, &Navigator::pushRequested);
        Activity message;
        message.kind = Activity::ClassMessage;
        message.key = QStringLiteral("class:501:9");
        message.classId = 501;
        message.className = QStringLiteral("پایتون مقدماتی");
        Companion::instance().announce(message);

        Companion::instance().open(QStringLiteral("class:501:9"));
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed[0][0].toString(), QStringLiteral("ChatRoom"));
        QCOMPARE(pushed[0][1].toMap().value(QStringLiteral("classId")).toLongLong(), 501);
        QCOMPARE(pushed[0][1].toMap().value(QStringLiteral("className")).toString(),
                 QStringLiteral("پایتون مقدماتی"));

        navigator.attach(QStringLiteral("StudentShell"));
        pushed.clear();
        Companion::instance().open(QStringLiteral("notification:3"));
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed[0][0].toString(), QStringLiteral("StudentNotificationsPage"));

        Activity direct;
        direct.kind = Activity::DirectMessage;
        direct.key = QStringLiteral("direct:teacher%3Ax:7:12");
        direct.recipientType = QStringLiteral("teacher:x");
        direct.recipientId = 7;
        direct.recipientName = QStringLiteral("مریم احمدی");
        Companion::instance().announce(direct);
        navigator.attach(QStringLiteral("StudentShell"));
        pushed.clear();
        Companion::instance().open(direct.key);
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed[0][0].toString(), QStringLiteral("DirectChatPage"));
        const QVariantMap arguments = pushed[0][1].toMap();
        QCOMPARE(arguments.value(QStringLiteral("recipientType")).toString(), QStringLiteral("teacher:x"));
        QCOMPARE(arguments.value(QStringLiteral("recipientId")).toLongLong(), 7);
        QCOMPARE(arguments.value(QStringLiteral("name")).toString(), QStringLiteral("مریم احمدی"));

        // Keys that name nothing open nothing; nor does any key once the student signed out.
        navigator.attach(QStringLiteral("StudentShell"));
        pushed.clear();
        for (const char *key :
             {"class:abc:1", "class:-5:1", "class:5", "window", "notification", "", "direct::7:1",
              "direct:teacher:0:1", "direct:teacher:x:1", "direct:teacher:7"})
            Companion::instance().open(QString::fromLatin1(key));
        QCOMPARE(pushed.size(), 0);
        navigator.attach(QStringLiteral("LoginScreen"));
        Companion::instance().open(QStringLiteral("class:501:9"));
        QCOMPARE(pushed.size(), 0);
    }
};

QTEST_MAIN(CompanionTest)
#include "tst_companion.moc"
