/*
 * Drives LoginScreen from typed fields to the outcome of a sign-in, with a scripted server and a
 * fake credential store in TestEnv. A successful answer passes from the server through the screen
 * into the store and the session, and then replaces the route stack with the shell; a refused or
 * failed one ends in a toast and leaves the login route in place. The stack is static and shared,
 * so it is reset to the login route before each test. Outcomes are read once busy() has dropped,
 * because login() returns before the answer arrives.
 */
#include "TestEnv.h"

#include "account/LoginScreen.h"
#include "base/Navigator.h"
#include "frame/ToastHost.h"
#include "server/ApiClient.h"
#include "server/Session.h"

#include <QtTest>

using namespace zefamo;
using Reply = RecordingServer::Reply;

namespace {
// The complete answer that a sign-in needs: a token, the role spelled exactly "Student" and both
// ids. The refused rows further down each lack or change one of these. The two name parts become
// the display name.
const QByteArray kStudentAnswer =
    R"({"token":"tok-s","user":{"role":"Student","studentId":5001,"instituteBranchId":12,"name":"سارا","lastName":"محمدی"}})";
}

class LoginScreenTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each data row as well. It leaves the login screen as the single route, the
        // state that the failing tests expect to find again and the successful one to see
        // replaced.
        Navigator &nav = StudentApp::studentNavigatorKey();
        nav.attach(QStringLiteral("LoginScreen"));
    }

    void startsEmptyHiddenAndIdle()
    {
        LoginScreen screen;
        QVERIFY(screen.userName().isEmpty());
        QVERIFY(screen.password().isEmpty());
        QVERIFY(screen.obscure());
        QVERIFY(!screen.busy());
        // The password starts hidden, and one toggle shows it.
        screen.toggleObscure();
        QVERIFY(!screen.obscure());
    }

    void blankFieldsSendNothing_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // The user name counts as empty after trimming, so three blanks are refused although a
        // password is present.
        QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("pw");
        QTest::newRow("empty password") << QStringLiteral("sara") << QString();
        QTest::newRow("both empty") << QString() << QString();
    }
    void blankFieldsSendNothing()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        TestEnv env;
        LoginScreen screen;
        screen.setUserName(user);
        screen.setPassword(password);
        screen.login();
        // Turns the event loop once before counting, to give a request that login() might have
        // queued a chance to go out.
        QCoreApplication::processEvents();
        QCOMPARE(env.server.requestCount(), 0);
        QVERIFY(!screen.busy());
        QVERIFY(ToastHost::instance().shown());
        QCOMPARE(ToastHost::instance().text(), QStringLiteral("نام کاربری و رمز عبور را وارد کنید"));
    }

    void studentSignsInAndShellReplacesStack()
    {
        TestEnv env;
        env.server.route("POST", "/api/auth/login", Reply::json(200, kStudentAnswer));
        // Puts a second route on top of the login screen, so the test can tell replacing the whole
        // stack from replacing the top route.
        StudentApp::studentNavigatorKey().push(QStringLiteral("PasswordRecoveryPage"));
        LoginScreen screen;
        screen.setUserName(QStringLiteral("  sara "));
        screen.setPassword(QStringLiteral(" pw "));
        screen.login();
        // busy() rises inside login(), before the event loop turns. That is what lets a second
        // press be ignored.
        QVERIFY(screen.busy());
        QTRY_VERIFY(!screen.busy());
        // A single route remains, so a back press after signing in cannot return to the login or
        // recovery pages.
        QCOMPARE(StudentApp::studentNavigatorKey().routes(), QStringList{QStringLiteral("StudentShell")});
        QCOMPARE(env.store.values.value(Session::tokenKey), QStringLiteral("tok-s"));
        QCOMPARE(Session::displayName(), QStringLiteral("سارا محمدی"));
        // The user name is trimmed, the password is sent as typed.
        const Json sent = Json::parse(env.server.requests().constFirst().body.toStdString());
        QCOMPARE(sent, (Json{{"userName", "sara"}, {"password", " pw "}}));
    }

    void doubleSubmitSendsOneRequest()
    {
        TestEnv env;
        Reply slow = Reply::json(200, kStudentAnswer);
        // Holds the answer back for 150 ms so that the second login() falls into the time the
        // first one is still running.
        slow.delayMs = 150;
        env.server.route("POST", "/api/auth/login", slow);
        LoginScreen screen;
        screen.setUserName(QStringLiteral("sara"));
        screen.setPassword(QStringLiteral("pw"));
        screen.login();
        screen.login();
        QTRY_VERIFY(!screen.busy());
        QCOMPARE(env.server.requestCount(), 1);
    }

    void refusedAnswersLeaveNoToken_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("toast");
        const QString onlyStudents = QStringLiteral("این نسخه فقط برای ورود هنرجویان است");
        const QString invalid = QStringLiteral("پاسخ ورود معتبر نیست");
        QTest::newRow("teacher")
            << QByteArray(R"({"token":"t","user":{"role":"Teacher","studentId":null,"instituteBranchId":1}})")
            << onlyStudents;
        // The role is compared case-sensitively: "student" is turned away with the same text as a
        // teacher or a missing role.
        QTest::newRow("lower-case student")
            << QByteArray(R"({"token":"t","user":{"role":"student","studentId":1,"instituteBranchId":1}})")
            << onlyStudents;
        QTest::newRow("no role") << QByteArray(
                                        R"({"token":"t","user":{"studentId":1,"instituteBranchId":1}})")
                                 << onlyStudents;
        // With no token the answer is called invalid although the role fits, so the two refusals
        // stay distinguishable by their toast.
        QTest::newRow("no token") << QByteArray(R"({"user":{"role":"Student"}})") << invalid;
        QTest::newRow("null user") << QByteArray(R"({"token":"t","user":null})") << invalid;
        QTest::newRow("user not an object") << QByteArray(R"({"token":"t","user":"Student"})") << invalid;
        // An answer that is valid JSON but no object must end in the same toast and not in an
        // exception.
        QTest::newRow("array answer") << QByteArray(R"([1])") << invalid;
        // Token and role are right, but both ids are absent. This gets a text of its own, since
        // the account data is incomplete rather than of the wrong kind.
        QTest::newRow("student without ids") << QByteArray(R"({"token":"t","user":{"role":"Student"}})")
                                             << QStringLiteral("اطلاعات حساب کاربری در پاسخ ورود کامل نیست");
    }
    void refusedAnswersLeaveNoToken()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, toast);
        TestEnv env;
        env.server.route("POST", "/api/auth/login", Reply::json(200, answer));
        LoginScreen screen;
        screen.setUserName(QStringLiteral("teacher"));
        screen.setPassword(QStringLiteral("pw"));
        screen.login();
        QTRY_VERIFY(!screen.busy());
        QCOMPARE(ToastHost::instance().text(), toast);
        // The store is empty and its write counter is zero as well, so storing the token first and
        // removing it after the check would fail here.
        QVERIFY(env.store.values.isEmpty());
        QCOMPARE(env.store.writes, 0);
        QCOMPARE(StudentApp::studentNavigatorKey().routes(), QStringList{QStringLiteral("LoginScreen")});
        // The fields keep what was typed.
        QCOMPARE(screen.userName(), QStringLiteral("teacher"));
        QCOMPARE(screen.password(), QStringLiteral("pw"));
    }

    void serverFailuresBecomeToasts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        // A 401 while signing in means wrong credentials, and its message is shown like that of
        // any other failure.
        QTest::newRow("wrong password")
            << 401 << QByteArray(R"({"message":"نام کاربری یا رمز عبور اشتباه است"})")
            << QStringLiteral("نام کاربری یا رمز عبور اشتباه است");
        // With an empty body there is no server text, so the toast falls back to a general
        // sentence with the status in Persian digits: 503 becomes ۵۰۳.
        QTest::newRow("no message") << 503 << QByteArray() << QStringLiteral("انجام درخواست ممکن نشد (۵۰۳)");
    }
    void serverFailuresBecomeToasts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        TestEnv env;
        env.server.route("POST", "/api/auth/login", Reply::json(status, body));
        LoginScreen screen;
        screen.setUserName(QStringLiteral("sara"));
        screen.setPassword(QStringLiteral("bad"));
        screen.login();
        QTRY_VERIFY(!screen.busy());
        QCOMPARE(ToastHost::instance().text(), toast);
    }

    void storeFailureIsShownWithoutPrefix()
    {
        TestEnv env;
        // The server accepts the sign-in but the token cannot be stored. The screen then stays on
        // the login route, since the session would have no token, and shows the store's message
        // without anything put before it.
        env.store.failWrites = true;
        env.server.route("POST", "/api/auth/login", Reply::json(200, kStudentAnswer));
        LoginScreen screen;
        screen.setUserName(QStringLiteral("sara"));
        screen.setPassword(QStringLiteral("pw"));
        screen.login();
        QTRY_VERIFY(!screen.busy());
        QCOMPARE(ToastHost::instance().text(), QStringLiteral("حافظهٔ امن سیستم در دسترس نیست."));
        QCOMPARE(StudentApp::studentNavigatorKey().routes(), QStringList{QStringLiteral("LoginScreen")});
    }

    void closedScreenDropsTheAnswer()
    {
        TestEnv env;
        Reply slow = Reply::json(401, R"({"message":"x"})");
        slow.delayMs = 100;
        env.server.route("POST", "/api/auth/login", slow);
        // Allocated on the heap so that it can be destroyed while its request is still open.
        auto *screen = new LoginScreen;
        screen->setUserName(QStringLiteral("sara"));
        screen->setPassword(QStringLiteral("pw"));
        screen->login();
        delete screen;
        // The request reaches the server even though the screen was deleted right after login().
        QTRY_COMPARE(env.server.requestCount(), 1);
        // The wait is well above the 100 ms delay, so the answer has had time to arrive. A toast
        // shown by a screen that is already gone would be visible by now.
        QTest::qWait(250);
        QVERIFY(!ToastHost::instance().shown());
    }

    void recoveryResultClearsPasswordOnlyAfterReset()
    {
        Navigator &nav = StudentApp::studentNavigatorKey();
        LoginScreen screen;
        screen.setUserName(QStringLiteral("sara"));
        screen.setPassword(QStringLiteral("old"));

        // Left without a reset: the password stays.
        screen.openRecovery();
        QCOMPARE(nav.routes(),
                 (QStringList{QStringLiteral("LoginScreen"), QStringLiteral("PasswordRecoveryPage")}));
        // pop() closes the recovery route without a result, which the login screen must not take
        // for a completed reset.
        nav.pop();
        QCOMPARE(screen.password(), QStringLiteral("old"));

        // Closed after a reset: the old password is cleared, the user name kept.
        screen.openRecovery();
        // The result true is the signal that the password was reset. The field is read with no
        // event loop turn in between, so the screen has to clear it inside this call.
        nav.popWithResult(true);
        QCOMPARE(nav.routes(), QStringList{QStringLiteral("LoginScreen")});
        QVERIFY(screen.password().isEmpty());
        QCOMPARE(screen.userName(), QStringLiteral("sara"));
    }

    void busyScreenOpensNoRecovery()
    {
        TestEnv env;
        // A request that stays unanswered keeps the screen busy for the rest of the test, without
        // any timing.
        env.server.route("POST", "/api/auth/login", Reply::never());
        LoginScreen screen;
        screen.setUserName(QStringLiteral("sara"));
        screen.setPassword(QStringLiteral("pw"));
        screen.login();
        QVERIFY(screen.busy());
        // Ignored while busy: otherwise the sign-in could finish and replace the stack under an
        // open recovery page.
        screen.openRecovery();
        QCOMPARE(StudentApp::studentNavigatorKey().routes(), QStringList{QStringLiteral("LoginScreen")});
    }
};

// No GUI is needed: the screen object is driven through its setters and methods alone.
QTEST_GUILESS_MAIN(LoginScreenTest)
#include "tst_loginscreen.moc"
