#include "TestEnv.h"

#include "app/Companion.h"
#include "base/Navigator.h"
#include "server/ActivityWatch.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zefamo;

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

        // Keys that name nothing open nothing; nor does any key once the student signed out.
        navigator.attach(QStringLiteral("StudentShell"));
        pushed.clear();
        for (const char *key : {"class:abc:1", "class:-5:1", "class:5", "window", "notification", ""})
            Companion::instance().open(QString::fromLatin1(key));
        QCOMPARE(pushed.size(), 0);
        navigator.attach(QStringLiteral("LoginScreen"));
        Companion::instance().open(QStringLiteral("class:501:9"));
        QCOMPARE(pushed.size(), 0);
    }
};

QTEST_MAIN(CompanionTest)
#include "tst_companion.moc"
