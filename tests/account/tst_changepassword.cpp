/*
 * Drives ChangePasswordPage against a scripted server and checks the request it sends, the toast
 * it shows and the route stack it leaves. A request test builds a TestEnv, signs in so that a
 * token exists, routes one answer for the change-password path, opens the stack, fills the three
 * fields and calls save(); it then turns the event loop until saving() drops. The navigator and
 * the toast are reached through static access and outlast a single test, so the stack is attached
 * anew and a leftover toast is taken after each test.
 */
#include "TestEnv.h"

#include "account/ChangePasswordPage.h"
#include "base/JsonText.h"
#include "base/Navigator.h"
#include "frame/ShowToastError.h"
#include "frame/ToastHost.h"

#include <QtTest>

using namespace zefamo;
using Reply = RecordingServer::Reply;

class ChangePasswordTest : public QObject
{
    Q_OBJECT

    // The page opened over the profile, over the shell.
    void openOverProfile()
    {
        // Builds a stack of three routes. The size checks rest on that number: a page that closes
        // itself leaves two, a page that stays leaves three. The exact comparisons also need
        // attach() to drop whatever an earlier test left behind.
        Navigator &nav = StudentApp::studentNavigatorKey();
        nav.attach(QStringLiteral("StudentShell"));
        nav.push(QStringLiteral("ProfilePage"));
        nav.push(QStringLiteral("ChangePasswordPage"));
    }

private slots:
    // Qt Test runs this after each data row too, so a toast that one row leaves unread cannot be
    // taken by the next.
    void cleanup() { takeToast(); }

    void fieldsAreCheckedInOrder_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("toast"); // empty: sent
        const QString six = QStringLiteral("abcdef");
        QTest::newRow("current empty")
            << QString() << six << six << ChangePasswordPage::currentMissingMessage;
        // A blank counts as filled in: the current password is tested for emptiness without
        // trimming, since it may really contain spaces.
        QTest::newRow("current a single blank passes") << QStringLiteral(" ") << six << six << QString();
        QTest::newRow("new 5") << QStringLiteral("old") << QStringLiteral("abcde") << QStringLiteral("abcde")
                               << ChangePasswordPage::lengthMessage;
        QTest::newRow("new 6") << QStringLiteral("old") << six << six << QString();
        // The letter takes two bytes in UTF-8, so this password is 512 bytes long and still
        // passes. The upper limit counts QString units, not bytes.
        QTest::newRow("new 256") << QStringLiteral("old") << QString(256, u'ب') << QString(256, u'ب')
                                 << QString();
        QTest::newRow("new 257") << QStringLiteral("old") << QString(257, u'ب') << QString(257, u'ب')
                                 << ChangePasswordPage::lengthMessage;
        // Both rules are broken here. The length is tested before the repeat, so the mismatch
        // message must not appear.
        QTest::newRow("5 with a differing repeat: only the length")
            << QStringLiteral("old") << QStringLiteral("abcde") << QStringLiteral("zzz")
            << ChangePasswordPage::lengthMessage;
        // The last letter differs in case alone, which makes the comparison case-sensitive.
        QTest::newRow("repeat differs in one character")
            << QStringLiteral("old") << six << QStringLiteral("abcdeF")
            << ChangePasswordPage::mismatchMessage;
    }
    void fieldsAreCheckedInOrder()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, repeat);
        QFETCH(QString, toast);
        TestEnv env;
        env.signIn();
        env.server.route("POST", "/api/auth/change-password", Reply::json(200, R"({"message":"انجام شد"})"));
        openOverProfile();
        ChangePasswordPage page;
        page.setCurrentPassword(current);
        page.setNewPassword(next);
        page.setRepeatPassword(repeat);
        page.save();
        // A refused field is settled inside save() itself: the toast and the cleared saving() are
        // read here without the event loop having turned.
        if (!toast.isEmpty()) {
            QCOMPARE(takeToast(), toast);
            QVERIFY(!page.saving());
            QCOMPARE(env.server.requestCount(), 0);
            return;
        }
        // saving() must already be true when save() returns. QTRY_VERIFY then turns the event loop
        // until the answer has been handled.
        QVERIFY(page.saving());
        QTRY_VERIFY(!page.saving());
        QCOMPARE(env.server.requestCount(), 1);
        // The count compared just before guarantees that a first request exists. The whole body is
        // compared below, so an additional key, such as the repeated password, would fail the
        // test.
        const auto request = env.server.requests().constFirst();
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok-123"));
        // Exactly as typed, no trimming.
        QCOMPARE(Json::parse(request.body.toStdString()),
                 (Json{{"currentPassword", toStd(current)}, {"newPassword", toStd(next)}}));
    }

    void successClosesBackToTheProfile_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("with message")
            << QByteArray(R"({"message":"رمز عوض شد"})") << QStringLiteral("رمز عوض شد");
        // A missing message and a null one take the same path to the page's own text; a text from
        // the server wins over it.
        QTest::newRow("without message") << QByteArray("{}") << ChangePasswordPage::doneMessage;
        QTest::newRow("null message") << QByteArray(R"({"message":null})") << ChangePasswordPage::doneMessage;
    }
    void successClosesBackToTheProfile()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, toast);
        TestEnv env;
        env.signIn();
        Reply slow = Reply::json(200, answer);
        // Keeps the request open for 100 ms, so the second press and the back press meet a page
        // that is still saving.
        slow.delayMs = 100;
        env.server.route("POST", "/api/auth/change-password", slow);
        openOverProfile();
        ChangePasswordPage page;
        page.setCurrentPassword(QStringLiteral("zefa1234"));
        page.setNewPassword(QStringLiteral("tazeh-123"));
        page.setRepeatPassword(QStringLiteral("tazeh-123"));
        // Pressed twice quickly, one request; the page cannot be left meanwhile.
        page.save();
        page.save();
        QVERIFY(!page.backAllowed());
        page.back();
        // back() did nothing while saving: all three routes are still there.
        QCOMPARE(StudentApp::studentNavigatorKey().routes().size(), 3);
        QTRY_VERIFY(!page.saving());
        QCOMPARE(env.server.requestCount(), 1);
        QCOMPARE(takeToast(), toast);
        // One route is removed, the page's own. The profile below it comes to the front and the
        // shell stays at the bottom.
        QCOMPARE(StudentApp::studentNavigatorKey().routes(),
                 (QStringList{QStringLiteral("StudentShell"), QStringLiteral("ProfilePage")}));
        // Still signed in.
        QCOMPARE(env.store.values.value(QStringLiteral("access_token")), QStringLiteral("tok-123"));
        // Changing the password does not end the session, so the hook that an expired session runs
        // stays at zero.
        QCOMPARE(env.expiredHookRuns, 0);
    }

    // A 400 shows the server's own text and leaves the page open with all three fields as typed,
    // so the student can correct the one that was wrong.
    void failureKeepsTheFields()
    {
        TestEnv env;
        env.signIn();
        env.server.route("POST", "/api/auth/change-password",
                         Reply::json(400, R"({"message":"رمز عبور فعلی درست نیست."})"));
        openOverProfile();
        ChangePasswordPage page;
        page.setCurrentPassword(QStringLiteral("wrong"));
        page.setNewPassword(QStringLiteral("tazeh-123"));
        page.setRepeatPassword(QStringLiteral("tazeh-123"));
        page.save();
        QTRY_VERIFY(!page.saving());
        QCOMPARE(takeToast(), QStringLiteral("رمز عبور فعلی درست نیست."));
        QCOMPARE(page.currentPassword(), QStringLiteral("wrong"));
        QCOMPARE(page.newPassword(), QStringLiteral("tazeh-123"));
        QCOMPARE(page.repeatPassword(), QStringLiteral("tazeh-123"));
        QCOMPARE(StudentApp::studentNavigatorKey().routes().size(), 3);
        // Left without a change: back to the profile.
        page.back();
        QCOMPARE(StudentApp::studentNavigatorKey().routes().constLast(), QStringLiteral("ProfilePage"));
    }

    // A 401 on a signed-in request ends the session instead of being an ordinary failed save.
    void expiredSessionGoesToTheLogin()
    {
        TestEnv env;
        env.signIn();
        env.server.route("POST", "/api/auth/change-password",
                         Reply::json(401, R"({"message":"توکن معتبر نیست"})"));
        openOverProfile();
        ChangePasswordPage page;
        page.setCurrentPassword(QStringLiteral("zefa1234"));
        page.setNewPassword(QStringLiteral("tazeh-123"));
        page.setRepeatPassword(QStringLiteral("tazeh-123"));
        page.save();
        // Waits for the hook rather than for saving(). The token is looked up right after it, so
        // its removal has to be complete by the time the hook has run.
        QTRY_COMPARE(env.expiredHookRuns, 1);
        QVERIFY(!env.store.values.contains(QStringLiteral("access_token")));
    }

    // One flag hides or shows the three fields together, and the button text names what the next
    // press will do. No request is sent, so the test needs no TestEnv.
    void togglingShowsAllThree()
    {
        ChangePasswordPage page;
        QVERIFY(page.hidden());
        QCOMPARE(page.toggleText(), QStringLiteral("نمایش رمزها"));
        page.toggleHidden();
        QVERIFY(!page.hidden());
        QCOMPARE(page.toggleText(), QStringLiteral("پنهان کردن رمزها"));
    }
};

// Runs the tests on a QCoreApplication without a GUI. The class has Q_OBJECT inside a .cpp file,
// so the generated .moc has to be included after it.
QTEST_GUILESS_MAIN(ChangePasswordTest)
#include "tst_changepassword.moc"
