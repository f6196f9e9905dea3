#include "TestEnv.h"

#include "base/SecureStore.h"
#include "server/Session.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUuid>
#include <QtTest>

using namespace zefamo;

// Runs against the operating system's real secret store (gnome-keyring in the test command's D-Bus
// session).
class KeychainTest : public QObject
{
    Q_OBJECT
private slots:
    void writeReadRemove()
    {
        KeychainStore store(QStringLiteral("ir.zefa.student.tests"));
        const QString key = QStringLiteral("probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCOMPARE(runTask(store.read(key)), std::optional<QString>());
        runTask(store.write(key, QStringLiteral("توکن-۱۲۳")));
        QCOMPARE(runTask(store.read(key)), std::optional<QString>(QStringLiteral("توکن-۱۲۳")));
        runTask(store.write(key, QStringLiteral("second")));
        QCOMPARE(runTask(store.read(key)), std::optional<QString>(QStringLiteral("second")));
        runTask(store.remove(key));
        QCOMPARE(runTask(store.read(key)), std::optional<QString>());
        // Removing what is not there is not a failure.
        runTask(store.remove(key));
    }

    void sessionRoundTripThroughKeychain()
    {
        TestEnv env;
        Session::setSecureStore(nullptr); // the real keychain
        runTask(Session::clear());
        runTask(Session::save(QStringLiteral("real-token"),
                              Json::parse(R"({"studentId":1,"instituteBranchId":2,"name":"سارا"})")));
        QCOMPARE(runTask(Session::token()), std::optional<QString>(QStringLiteral("real-token")));
        QVERIFY(runTask(Session::ensureValid()));
        runTask(Session::clear());
        QCOMPARE(runTask(Session::token()), std::optional<QString>());
        QVERIFY(!runTask(Session::ensureValid()));
    }

    // The system's store answers on its own thread: a token read ahead is in hand while this thread
    // is busy and never returns to its event loop (as while the window loads), so the first screen
    // can be chosen before it is drawn.
    void readAheadAnswersWhileThisThreadIsBusy()
    {
        TestEnv env;
        Session::setSecureStore(nullptr); // the real keychain
        runTask(Session::save(QStringLiteral("busy-token"),
                              Json::parse(R"({"studentId":1,"instituteBranchId":2})")));
        Session::readTokenAhead();
        std::optional<bool> known;
        QElapsedTimer waited;
        waited.start();
        while (!known && waited.elapsed() < 10'000) {
            QThread::msleep(20);
            known = Session::knownAtOnce();
        }
        QCOMPARE(known, std::optional<bool>(true));
        QCOMPARE(runTask(Session::token()), std::optional<QString>(QStringLiteral("busy-token")));
        runTask(Session::clear());
    }
};

QTEST_GUILESS_MAIN(KeychainTest)
#include "tst_keychain.moc"
