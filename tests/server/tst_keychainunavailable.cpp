/*
 * Checks what the student meets when the sign-in token can be neither read nor saved. Bootstrap
 * must still settle on the signed-out state, and LoginScreen must report the failure in a toast
 * and stay on its own route. A null store makes Session use the real keychain, while the last test
 * keeps TestEnv's store and makes its reads fail.
 */
#include "TestEnv.h"

#include "account/LoginScreen.h"
#include "app/Bootstrap.h"
#include "base/Navigator.h"
#include "base/SecureStore.h"
#include "frame/ToastHost.h"
#include "server/Session.h"

#include <QRegularExpression>
#include <QtTest>

using namespace zefamo;
using Reply = RecordingServer::Reply;

// The real keychain when the system's secret service cannot be reached: this test runs with a
// session bus address that leads nowhere (see the test's environment).
class KeychainUnavailableTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test, so the route list starts with the one entry the sign-in test compares
    // against.
    void init() { StudentApp::studentNavigatorKey().attach(QStringLiteral("LoginScreen")); }

    void startUpShowsTheLoginScreen()
    {
        TestEnv env;
        Session::setSecureStore(nullptr);
        Bootstrap bootstrap;
        bootstrap.start();
        QTRY_COMPARE_WITH_TIMEOUT(bootstrap.state(), Bootstrap::State::SignedOut, 30'000);
    }

    void signingInSaysTheStoreIsUnavailableInPersian()
    {
        TestEnv env;
        Session::setSecureStore(nullptr);
        // The portal accepts the credentials with 200, so what fails is the saving of the token
        // and not the request.
        env.server.route(
            "POST", "/api/auth/login",
            Reply::json(200, R"({"token":"t-1","user":{"role":"Student","studentId":7,"instituteBranchId":3,)"
                             R"("name":"سارا","lastName":"محمدی"}})"));
        LoginScreen screen;
        screen.setUserName(QStringLiteral("sara"));
        screen.setPassword(QStringLiteral("zefa1234"));
        screen.login();
        QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), 30'000);
        const QString toast = ToastHost::instance().text();
        QCOMPARE(toast, SecureStore::unavailableMessage);
        // The library's own English explanation stays in the log.
        QVERIFY2(!toast.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(toast));
        QCOMPARE(StudentApp::studentNavigatorKey().routes(), QStringList{QStringLiteral("LoginScreen")});
        // A sign-in time left here would record a session whose token was never saved.
        QVERIFY(!env.prefs().contains(Session::signedInAtKey));
    }

    void startUpWithAFailingStoreStandIn()
    {
        TestEnv env;
        env.store.failReads = true;
        Bootstrap bootstrap;
        bootstrap.start();
        // start() returns before the failed read is handled, so the state changes only once the
        // event loop runs.
        QCOMPARE(bootstrap.state(), Bootstrap::State::Checking);
        QTRY_COMPARE(bootstrap.state(), Bootstrap::State::SignedOut);
    }
};

QTEST_GUILESS_MAIN(KeychainUnavailableTest)
#include "tst_keychainunavailable.moc"
