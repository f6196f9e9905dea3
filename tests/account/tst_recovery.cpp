/*
 * Follows PasswordRecoveryPage through its steps: account details (0), code (1) and new password
 * (2), each moved on by an answer from a scripted server. The helpers open the page above the
 * login route and bring it to a step, so a test starts where its case begins; their requests count
 * in the later totals. Code validity and resend wait run on the fake clock of TestEnv, while
 * server delays and the request limit run in real time. The final test replaces the script with
 * DemoPortal and continues through the login screen.
 */
#include "TestEnv.h"
#include "persian/DateHelper.h"

#include "DemoPortal.h"
#include "account/LoginScreen.h"
#include "account/PasswordRecoveryPage.h"
#include "base/AppConfig.h"
#include "base/Navigator.h"
#include "frame/ShowToastError.h"
#include "frame/ToastHost.h"
#include "server/Session.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

using namespace zefamo;
using Reply = RecordingServer::Reply;
using namespace std::chrono_literals;

namespace {
// The usual answer to a sent code. Its code lasts 120 s and its resend wait 60 s, so the tests
// that let the code run out move the clock by 120 or 121 s.
const QByteArray kSent =
    R"({"challengeId":"ch-1","maskedMobile":"0912***4567","expiresInSeconds":120,"retryAfterSeconds":60})";

Json bodyOf(const RecordingServer::Request &request)
{
    return Json::parse(request.body.toStdString());
}

// Writes a complete HTTP answer by hand, for cases that need headers such as Retry-After or a body
// that is not JSON. The content length is taken from the body's bytes, so the client knows where
// the answer ends.
QByteArray rawAnswer(const QByteArray &statusLine, const QByteArray &headers, const QByteArray &body)
{
    return "HTTP/1.1 " + statusLine + "\r\n" + headers +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
} // namespace

class RecoveryTest : public QObject
{
    Q_OBJECT

    // A page opened from the login screen, with the account details filled in.
    std::unique_ptr<PasswordRecoveryPage> openPage(const QString &user = QStringLiteral("sara"),
                                                   const QString &mobile = QStringLiteral("09121234567"))
    {
        // Two routes with the login screen below, so closing the page leaves exactly the login
        // route and staying leaves two.
        Navigator &nav = StudentApp::studentNavigatorKey();
        nav.attach(QStringLiteral("LoginScreen"));
        nav.push(QStringLiteral("PasswordRecoveryPage"));
        // The navigator entry is just a name; the page object is made here and owned by the test,
        // which can destroy it while a request is open.
        auto page = std::make_unique<PasswordRecoveryPage>();
        page->setUserName(user);
        page->setMobile(mobile);
        return page;
    }

    // Sends the code and waits for step 1.
    void reachCodeStep(PasswordRecoveryPage &page)
    {
        page.sendCode();
        QTRY_VERIFY(!page.busy());
        QCOMPARE(page.step(), 1);
        // Takes the "code sent" toast, so that the next takeToast() in a test reads the toast of
        // the step it examines.
        takeToast();
    }

    // Leaves two requests on the server, the sending and the verifying. Tests that start from here
    // expect a total of 2 when nothing more was sent and 3 after one reset. The caller has to
    // route both paths first.
    void reachPasswordStep(PasswordRecoveryPage &page)
    {
        reachCodeStep(page);
        page.setCode(QStringLiteral("123456"));
        page.verifyCode();
        QTRY_VERIFY(!page.busy());
        QCOMPARE(page.step(), 2);
    }

private slots:
    void cleanup()
    {
        // The limit is static and outlives a test. One test shortens it to 300 ms, and resetting
        // it here works even when that test stops at a failed check.
        PasswordRecoveryPage::setRequestLimit(30s);
        takeToast();
    }

    void digitsAndTimes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ascii");
        // The blanks on both sides are cut off as well, so a pasted number with spaces still fits.
        QTest::newRow("Persian") << QStringLiteral(" ۰۹۱۲۱۲۳۴۵۶۷ ") << QStringLiteral("09121234567");
        QTest::newRow("Arabic-Indic") << QStringLiteral("٠٩١٢١٢٣٤٥٦٧") << QStringLiteral("09121234567");
        // Digits of both scripts are replaced one by one, while the plus sign and the letter stay.
        // Rejecting them is left to the check that follows the conversion.
        QTest::newRow("mixed, others kept") << QStringLiteral("۰9+x٣") << QStringLiteral("09+x3");
    }
    void digitsAndTimes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, ascii);
        QCOMPARE(PasswordRecoveryPage::digits(typed), ascii);
        // 245 s is 4 minutes and 5 seconds, and the seconds are padded to two digits: 4:05. Below
        // a minute the zero is kept, so 59 gives 0:59.
        QCOMPARE(PasswordRecoveryPage::validity(245), QStringLiteral("۴:۰۵"));
        QCOMPARE(PasswordRecoveryPage::validity(300), QStringLiteral("۵:۰۰"));
        QCOMPARE(PasswordRecoveryPage::validity(59), QStringLiteral("۰:۵۹"));
    }

    void retryWait_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("seconds"); // -1: none
        // A usable value in the body wins over the header, so the answer is 42 and not 60.
        QTest::newRow("integer") << QByteArray("42") << QByteArray("60") << 42;
        // The fraction is cut off, not rounded: 42.9 gives 42.
        QTest::newRow("fraction cut") << QByteArray("42.9") << QByteArray() << 42;
        QTest::newRow("numeric text") << QByteArray(R"("15")") << QByteArray() << 15;
        QTest::newRow("null: header") << QByteArray("null") << QByteArray(" 60 ") << 60;
        QTest::newRow("absent: header") << QByteArray() << QByteArray("60") << 60;
        // Retry-After may also carry a date. That form is not read and counts as no wait.
        QTest::newRow("header not a number")
            << QByteArray() << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT") << -1;
        QTest::newRow("nothing") << QByteArray() << QByteArray() << -1;
        // A value that is present but unreadable does not fall back to the header: the result is
        // none although the header says 60.
        QTest::newRow("text not a number") << QByteArray(R"("soon")") << QByteArray("60") << -1;
    }
    void retryWait()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, header);
        QFETCH(int, seconds);
        // An empty column stands for an absent field and becomes a default Json, which is null.
        // Absent and null therefore reach retryAfter() as the same value.
        const Json value = json.isEmpty() ? Json() : Json::parse(json.toStdString());
        const auto wait = PasswordRecoveryPage::retryAfter(value, header);
        // Maps the empty optional to -1, a value that no row uses as a real wait.
        QCOMPARE(wait ? int(*wait) : -1, seconds);
    }

    void accountDetailsAreCheckedBeforeSending_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("sentMobile");
        QTest::newRow("plain") << QStringLiteral("sara") << QStringLiteral("09121234567") << true
                               << QStringLiteral("09121234567");
        QTest::newRow("Persian digits") << QStringLiteral("sara") << QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷") << true
                                        << QStringLiteral("09121234567");
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("sara") << QStringLiteral("٠٩١٢١٢٣٤٥٦٧")
                                             << true << QStringLiteral("09121234567");
        // The longest user name that is accepted; the next row has one character more and is
        // refused.
        QTest::newRow("120 characters")
            << QString(120, u'a') << QStringLiteral("09121234567") << true << QStringLiteral("09121234567");
        QTest::newRow("121 characters")
            << QString(121, u'a') << QStringLiteral("09121234567") << false << QString();
        // The international form is refused and not rewritten: the mobile number has to be given
        // in its local form with eleven digits.
        QTest::newRow("+98 prefix") << QStringLiteral("sara") << QStringLiteral("+989121234567") << false
                                    << QString();
        QTest::newRow("ten digits") << QStringLiteral("sara") << QStringLiteral("0912123456") << false
                                    << QString();
        // Eleven digits of a script that is neither ASCII, Persian nor Arabic-Indic. They are not
        // converted, so the number is refused although they are digits to Unicode.
        QTest::newRow("other script digits")
            << QStringLiteral("sara") << QStringLiteral("०९१२१२३४५६७") << false << QString();
        QTest::newRow("blank user") << QStringLiteral("   ") << QStringLiteral("09121234567") << false
                                    << QString();
    }
    void accountDetailsAreCheckedBeforeSending()
    {
        QFETCH(QString, user);
        QFETCH(QString, mobile);
        QFETCH(bool, sent);
        QFETCH(QString, sentMobile);
        TestEnv env;
        env.server.route("POST", "/api/auth/password-recovery/send-code", Reply::json(200, kSent));
        auto page = openPage(user, mobile);
        page->sendCode();
        // A refused input starts no request, so this passes at once; otherwise it waits for the
        // answer.
        QTRY_VERIFY(!page->busy());
        if (!sent) {
            QCOMPARE(env.server.requestCount(), 0);
            QCOMPARE(takeToast(), PasswordRecoveryPage::invalidAccountMessage);
            QCOMPARE(page->step(), 0);
            return;
        }
        QCOMPARE(env.server.requestCount(), 1);
        const auto request = env.server.requests().constFirst();
        QCOMPARE(request.path, QByteArray("/api/auth/password-recovery/send-code"));
        // Whoever recovers a password is not signed in, so the request must carry no authorization
        // header.
        QVERIFY(request.header("authorization").isEmpty());
        // The user name goes out trimmed and the mobile number in ASCII digits, however they were
        // typed. The account type is fixed.
        QCOMPARE(bodyOf(request), (Json{{"accountType", "student"},
                                        {"userName", toStd(user.trimmed())},
                                        {"mobile", toStd(sentMobile)}}));
        QCOMPARE(page->step(), 1);
        QCOMPARE(takeToast(), PasswordRecoveryPage::codeSentMessage);
    }

    void sentCodeStartsBothCountdowns()
    {
        TestEnv env;
        // The challenge id is a number here and both times and the masked number are missing. The
        // page must turn 77 into text and use its defaults.
        env.server.route("POST", "/api/auth/password-recovery/send-code",
                         Reply::json(200, R"({"challengeId":77})"));
        auto page = openPage();
        page->sendCode();
        QVERIFY(page->busy());
        QCOMPARE(page->backAllowed(), false);
        QTRY_VERIFY(!page->busy());
        // Without the two times the code holds 5 minutes and the next one waits 300 s.
        QCOMPARE(page->challengeId(), std::optional<QString>(QStringLiteral("77")));
        QCOMPARE(page->validityText(), QStringLiteral("اعتبار کد: ۵:۰۰"));
        QCOMPARE(page->resendSeconds(), 300);
        QCOMPARE(page->resendButtonText(), QStringLiteral("ارسال مجدد ۳۰۰ ثانیه دیگر"));
        // With no masked number in the answer, the text speaks of the registered number instead of
        // showing a gap.
        QCOMPARE(page->sentToText(),
                 QStringLiteral("کد ارسال‌شده به شماره ثبت‌شده"));
        // After 65.5 s, 234.5 s are left. The display rounds up to 235 s, which is 3:55, so a
        // countdown does not read zero while time remains.
        env.clock.advance(65s + 500ms);
        env.clock.deliver();
        QCOMPARE(page->validityText(), QStringLiteral("اعتبار کد: ۳:۵۵"));
        QCOMPARE(page->resendSeconds(), 235);
        // Now 365.5 s have passed, more than the 300 s of both countdowns. The validity text turns
        // into the expiry message and the resend button is free again.
        env.clock.advance(300s);
        env.clock.deliver();
        QCOMPARE(page->validityText(), PasswordRecoveryPage::codeExpiredMessage);
        QCOMPARE(page->resendButtonText(), QStringLiteral("ارسال دوباره کد"));
    }

    void failedAnswers_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("resendSeconds");
        // The HTML body cannot be parsed, so the toast is the general text, but the wait of 60 s
        // is still taken from the header.
        QTest::newRow("429, Retry-After 60, HTML body")
            << rawAnswer("429 Too Many Requests", "Retry-After: 60\r\nContent-Type: text/html\r\n",
                         "<html>slow down</html>")
            << PasswordRecoveryPage::requestFailedMessage << 60;
        // The body's 20 s replace the header's 60 s.
        QTest::newRow("message and retryAfterSeconds win over the header")
            << rawAnswer("429 Too Many Requests", "Retry-After: 60\r\nContent-Type: application/json\r\n",
                         R"({"message":"صبر کنید","retryAfterSeconds":20})")
            << QStringLiteral("صبر کنید") << 20;
        QTest::newRow("404 with message, no wait")
            << rawAnswer("404 Not Found", "Content-Type: application/json\r\n",
                         R"({"message":"حسابی پیدا نشد."})")
            << QStringLiteral("حسابی پیدا نشد.") << 0;
        // An empty message counts as missing, or the toast would be blank.
        QTest::newRow("400 with an empty message")
            << rawAnswer("400 Bad Request", "Content-Type: application/json\r\n", R"({"message":""})")
            << PasswordRecoveryPage::requestFailedMessage << 0;
        // Valid JSON, but an array has no message field; the page has to check for an object
        // before it looks one up.
        QTest::newRow("500 with an array") << rawAnswer("500 Internal Server Error", "", "[1,2]")
                                           << PasswordRecoveryPage::requestFailedMessage << 0;
        // A success status is not enough: without a challenge id the code could not be verified
        // later, so the page stays at step 0 with a text of its own.
        QTest::newRow("200 without challengeId")
            << rawAnswer("200 OK", "Content-Type: application/json\r\n", R"({"challengeId":""})")
            << PasswordRecoveryPage::noChallengeMessage << 0;
        QTest::newRow("200 that is not JSON")
            << rawAnswer("200 OK", "", "ok") << PasswordRecoveryPage::noChallengeMessage << 0;
    }
    void failedAnswers()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, toast);
        QFETCH(int, resendSeconds);
        TestEnv env;
        Reply reply;
        reply.raw = raw;
        env.server.route("POST", "/api/auth/password-recovery/send-code", reply);
        auto page = openPage();
        page->sendCode();
        QTRY_VERIFY(!page->busy());
        QCOMPARE(takeToast(), toast);
        QCOMPARE(page->step(), 0);
        // A wait holds after a failed answer too, although the page has not moved on to the code
        // step.
        QCOMPARE(page->resendSeconds(), resendSeconds);
        QCOMPARE(page->userName(), QStringLiteral("sara"));
        QCOMPARE(page->mobile(), QStringLiteral("09121234567"));
        if (resendSeconds > 0) {
            QCOMPARE(page->sendButtonText(),
                     QStringLiteral("ارسال کد %1 ثانیه دیگر")
                         .arg(DateHelper::persianDigits(QString::number(resendSeconds))));
            // Ignored while the wait runs, so the count stays at the one request already made.
            page->sendCode();
            QCOMPARE(env.server.requestCount(), 1);
            // Moves the clock by exactly the wait. At zero seconds left the button must already
            // have its normal text back.
            env.clock.advance(std::chrono::seconds(resendSeconds));
            env.clock.deliver();
            QCOMPARE(page->sendButtonText(), QStringLiteral("ارسال کد تأیید"));
        }
    }

    void transportFailures()
    {
        TestEnv env;
        auto page = openPage();
        // Nothing answers within the limit.
        PasswordRecoveryPage::setRequestLimit(300ms);
        env.server.route("POST", "/api/auth/password-recovery/send-code", Reply::never());
        page->sendCode();
        QTRY_VERIFY(!page->busy());
        QCOMPARE(takeToast(), PasswordRecoveryPage::timeoutMessage);

        // Nobody listens.
        QTcpServer closed;
        // Listening without a port number lets the system pick a free one. Once the socket is
        // closed again nobody listens there, and a connection is refused at once instead of timing
        // out.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        // This second attempt goes through because a timeout sets no resend wait.
        page->sendCode();
        QTRY_VERIFY(!page->busy());
        QCOMPARE(takeToast(), PasswordRecoveryPage::connectionMessage);
        QCOMPARE(page->step(), 0);
    }

    void codeIsCheckedAndSentAsAsciiDigits()
    {
        TestEnv env;
        env.server.route("POST", "/api/auth/password-recovery/send-code", Reply::json(200, kSent));
        env.server.route("POST", "/api/auth/password-recovery/verify-code", Reply::json(200, "{}"));
        auto page = openPage(QStringLiteral(" sara "), QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷"));
        reachCodeStep(*page);
        // The masked number stands between U+2066 and U+2069, a left-to-right isolate. Without it
        // the digits and asterisks could be reordered inside the right-to-left sentence.
        QCOMPARE(page->sentToText(), QStringLiteral("کد ارسال‌شده به \u20660912***4567\u2069"));

        page->setCode(QStringLiteral("12345"));
        page->verifyCode();
        QCOMPARE(takeToast(), PasswordRecoveryPage::codeFormatMessage);
        // Five digits are refused on the page itself; the one request is the earlier sending of
        // the code.
        QCOMPARE(env.server.requestCount(), 1);

        // Blanks and Persian digits are normalised before the length is checked, and the
        // normalised form is what verifiedCode() keeps.
        page->setCode(QStringLiteral(" ۱۲۳۴۵۶ "));
        page->verifyCode();
        QTRY_VERIFY(!page->busy());
        QCOMPARE(page->step(), 2);
        QCOMPARE(page->verifiedCode(), std::optional<QString>(QStringLiteral("123456")));
        // The keys in the order the portal documents.
        QCOMPARE(QString::fromUtf8(env.server.requests().last().body),
                 QStringLiteral(R"({"challengeId":"ch-1","accountType":"student","userName":"sara",)"
                                R"("mobile":"09121234567","code":"123456"})"));
    }

    void expiredCodeIsRefusedWithoutRequest()
    {
        TestEnv env;
        env.server.route("POST", "/api/auth/password-recovery/send-code", Reply::json(200, kSent));
        auto page = openPage();
        reachCodeStep(*page);
        // Exactly the validity of the code. With zero seconds left it already counts as expired,
        // so the limit itself is no longer accepted.
        env.clock.advance(120s);
        page->setCode(QStringLiteral("123456"));
        page->verifyCode();
        QCOMPARE(takeToast(), PasswordRecoveryPage::codeExpiredMessage);
        // The expiry is noticed on the page, so the total remains at the request that sent the
        // code.
        QCOMPARE(env.server.requestCount(), 1);
    }

    void newPasswordRules_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sameRepeat");
        QTest::addColumn<QString>("toast");
        QTest::newRow("5") << 5 << true << PasswordRecoveryPage::passwordLengthMessage;
        QTest::newRow("6") << 6 << true << QString();
        QTest::newRow("256") << 256 << true << QString();
        QTest::newRow("257") << 257 << true << PasswordRecoveryPage::passwordLengthMessage;
        // Both rules are broken, and the length is tested first.
        QTest::newRow("5 with a differing repeat: length first")
            << 5 << false << PasswordRecoveryPage::passwordLengthMessage;
        QTest::newRow("repeat differs") << 8 << false << PasswordRecoveryPage::repeatMismatchMessage;
    }
    void newPasswordRules()
    {
        QFETCH(int, length);
        QFETCH(bool, sameRepeat);
        QFETCH(QString, toast);
        TestEnv env;
        env.server.route("POST", "/api/auth/password-recovery/send-code", Reply::json(200, kSent));
        env.server.route("POST", "/api/auth/password-recovery/verify-code", Reply::json(200, "{}"));
        env.server.route("POST", "/api/auth/password-recovery/reset", Reply::json(200, "{}"));
        auto page = openPage();
        reachPasswordStep(*page);
        // UTF-16 units: "۱" is one unit, a space counts too.
        const QString password = QString(length - 1, QChar(u'۱')) + u' ';
        page->setNewPassword(password);
        // A differing repeat is the password with one letter added. In the row of length 5 the
        // repeat alone would be long enough, yet the length message must come.
        page->setRepeatPassword(sameRepeat ? password : password + u'x');
        // The spy has to exist before the reset starts, because closed() is emitted once.
        QSignalSpy closed(page.get(), &PasswordRecoveryPage::closed);
        page->resetPassword();
        if (!toast.isEmpty()) {
            QCOMPARE(takeToast(), toast);
            QCOMPARE(env.server.requestCount(), 2);
            QCOMPARE(page->step(), 2);
            return;
        }
        QTRY_COMPARE(closed.count(), 1);
        // The argument true reports a completed reset; the login screen uses such a result to
        // clear the old password.
        QCOMPARE(closed.first().first().toBool(), true);
        QCOMPARE(takeToast(), PasswordRecoveryPage::resetDoneMessage);
        const Json sent = bodyOf(env.server.requests().last());
        // The password goes out as typed, with its trailing blank and Persian digits, unlike the
        // code and the mobile number, which are converted.
        QCOMPARE(QString::fromStdString(sent["newPassword"].get<std::string>()), password);
        QCOMPARE(sent["code"], Json("123456"));
        QCOMPARE(StudentApp::studentNavigatorKey().routes(), QStringList{QStringLiteral("LoginScreen")});
    }

    void failedResetNeedsTheCodeVerifiedAgain()
    {
        TestEnv env;
        env.server.route("POST", "/api/auth/password-recovery/send-code", Reply::json(200, kSent));
        env.server.route("POST", "/api/auth/password-recovery/verify-code", Reply::json(200, "{}"));
        // The code was accepted a moment ago, but the reset itself is refused.
        env.server.route("POST", "/api/auth/password-recovery/reset",
                         Reply::json(400, R"({"message":"درخواست بازیابی معتبر نیست."})"));
        auto page = openPage();
        reachPasswordStep(*page);
        page->setNewPassword(QStringLiteral("secret-1"));
        page->setRepeatPassword(QStringLiteral("secret-1"));
        page->resetPassword();
        QTRY_VERIFY(!page->busy());
        QCOMPARE(takeToast(), QStringLiteral("درخواست بازیابی معتبر نیست."));
        // A failed reset leads back to the code step. The verification and both password fields
        // are dropped, while the typed code stays so that it can be verified again with one press.
        QCOMPARE(page->step(), 1);
        QVERIFY(!page->verifiedCode());
        QVERIFY(page->newPassword().isEmpty());
        QVERIFY(page->repeatPassword().isEmpty());
        QCOMPARE(page->code(), QStringLiteral("123456"));
        // A reset now sends nothing: the code must be verified again.
        page->resetPassword();
        // Three requests: sending, verifying and the failed reset. The last call adds none.
        QCOMPARE(env.server.requestCount(), 3);
    }

    void codeRunningOutAtTheLastStep()
    {
        TestEnv env;
        env.server.route("POST", "/api/auth/password-recovery/send-code", Reply::json(200, kSent));
        env.server.route("POST", "/api/auth/password-recovery/verify-code", Reply::json(200, "{}"));
        auto page = openPage();
        reachPasswordStep(*page);
        page->setNewPassword(QStringLiteral("secret-1"));
        // Idle: the countdown's tick moves the page back and empties the code.
        env.clock.advance(121s);
        env.clock.deliver();
        QCOMPARE(page->step(), 1);
        // When the tick finds an idle page, the code field is emptied too, since that code is of
        // no more use.
        QVERIFY(page->code().isEmpty());
        QVERIFY(page->newPassword().isEmpty());
        QVERIFY(!page->verifiedCode());
    }

    void codeRunningOutWhileResetting()
    {
        TestEnv env;
        env.server.route("POST", "/api/auth/password-recovery/send-code", Reply::json(200, kSent));
        env.server.route("POST", "/api/auth/password-recovery/verify-code", Reply::json(200, "{}"));
        Reply slow = Reply::json(400, R"({"message":"کد منقضی شده است."})");
        // A delay in real time. It keeps the reset open while the fake clock is moved past the end
        // of the code.
        slow.delayMs = 200;
        env.server.route("POST", "/api/auth/password-recovery/reset", slow);
        auto page = openPage();
        reachPasswordStep(*page);
        // Pressed after the code ran out (no tick yet): back to step 1, code kept, nothing sent.
        page->setNewPassword(QStringLiteral("secret-1"));
        page->setRepeatPassword(QStringLiteral("secret-1"));
        // set() moves the time without delivering a tick, so resetPassword() itself is the first
        // to notice that the code has run out.
        env.clock.set(env.clock.now() + 121s);
        page->resetPassword();
        QCOMPARE(takeToast(), PasswordRecoveryPage::codeExpiredMessage);
        QCOMPARE(page->step(), 1);
        QCOMPARE(page->code(), QStringLiteral("123456"));
        // Still the sending and the verifying: the late press was stopped before a request.
        QCOMPARE(env.server.requestCount(), 2);

        // Busy when the code runs out: the tick leaves the step alone; the failed reset moves it.
        env.clock.set(env.clock.now() - 121s);
        page->verifyCode();
        QTRY_VERIFY(!page->busy());
        page->setNewPassword(QStringLiteral("secret-1"));
        page->setRepeatPassword(QStringLiteral("secret-1"));
        page->resetPassword();
        QVERIFY(page->busy());
        env.clock.advance(121s);
        env.clock.deliver();
        // The tick found a request in progress and changed nothing. Moving the step now would pull
        // the page away from under an answer that may still succeed.
        QCOMPARE(page->step(), 2);
        QTRY_VERIFY(!page->busy());
        QCOMPARE(page->step(), 1);
        // The code is still there, so the move came from the failed reset and not from the tick,
        // which would have emptied it.
        QCOMPARE(page->code(), QStringLiteral("123456"));
    }

    void goingBack()
    {
        TestEnv env;
        env.server.route("POST", "/api/auth/password-recovery/send-code", Reply::json(200, kSent));
        env.server.route("POST", "/api/auth/password-recovery/verify-code", Reply::json(200, "{}"));
        auto page = openPage();
        reachPasswordStep(*page);
        page->setNewPassword(QStringLiteral("secret-1"));
        // 2 → 1 keeps the code.
        page->back();
        QCOMPARE(page->step(), 1);
        QCOMPARE(page->code(), QStringLiteral("123456"));
        QVERIFY(page->newPassword().isEmpty());
        // 1 → 0 forgets the challenge and the code, but the resend wait still holds.
        page->back();
        QCOMPARE(page->step(), 0);
        QVERIFY(!page->challengeId());
        QVERIFY(page->code().isEmpty());
        // The wait outlives the challenge. If going back cleared it, leaving and re-entering the
        // step would get round the limit on sending codes.
        QVERIFY(page->resendSeconds() > 0);
        QCOMPARE(page->sendButtonText(),
                 QStringLiteral("ارسال کد %1 ثانیه دیگر")
                     .arg(DateHelper::persianDigits(QString::number(page->resendSeconds()))));
        page->sendCode();
        // The total is unchanged, so sendCode() was ignored during the wait.
        QCOMPARE(env.server.requestCount(), 2);
        // 0 → closed without a result.
        QSignalSpy closed(page.get(), &PasswordRecoveryPage::closed);
        page->back();
        QCOMPARE(closed.count(), 1);
        // The argument false tells a page that was left from a completed reset, so the old
        // password in the login screen is not cleared.
        QCOMPARE(closed.first().first().toBool(), false);
        QCOMPARE(StudentApp::studentNavigatorKey().routes(), QStringList{QStringLiteral("LoginScreen")});
    }

    void busyPageCannotBeLeft()
    {
        TestEnv env;
        // Leaves the request open for the whole test, so the page stays busy without depending on
        // timing.
        env.server.route("POST", "/api/auth/password-recovery/send-code", Reply::never());
        auto page = openPage();
        page->sendCode();
        QVERIFY(page->busy());
        QVERIFY(!page->backAllowed());
        page->back();
        page->sendCode();
        // back() was ignored: the login screen and the recovery page are both still on the stack.
        QCOMPARE(StudentApp::studentNavigatorKey().routes().size(), 2);
        QTRY_COMPARE(env.server.requestCount(), 1);
    }

    void closedPageShowsNothing()
    {
        TestEnv env;
        Reply slow = Reply::json(400, R"({"message":"x"})");
        // Long enough for the page to be destroyed before the answer comes.
        slow.delayMs = 100;
        env.server.route("POST", "/api/auth/password-recovery/send-code", slow);
        auto page = openPage();
        page->sendCode();
        page.reset();
        QTRY_COMPARE(env.server.requestCount(), 1);
        // The answer was due after 100 ms, so it has had its chance to arrive at a page that no
        // longer exists.
        QTest::qWait(250);
        QVERIFY(!ToastHost::instance().shown());
    }

    // The whole recovery against the demo portal, then a sign-in with the new password.
    void wholeRecoveryAgainstTheDemoPortal()
    {
        TestEnv env;
        DemoPortal portal;
        // Port 0 lets the system choose a free port, so tests running side by side do not collide.
        // A returned 0 means that listening failed.
        const quint16 port = portal.listen(0);
        QVERIFY(port != 0);
        // Points the application at the portal in place of the scripted server of TestEnv, which
        // takes no part from here on.
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));

        Navigator &nav = StudentApp::studentNavigatorKey();
        nav.attach(QStringLiteral("LoginScreen"));
        LoginScreen login;
        login.setUserName(QStringLiteral("sara"));
        login.setPassword(QStringLiteral("forgotten"));
        // Pushes the route and registers the login screen for its result. The page object made
        // below closes that route, and this is how the result gets back.
        login.openRecovery();
        QCOMPARE(nav.routes().constLast(), QStringLiteral("PasswordRecoveryPage"));

        PasswordRecoveryPage page;
        // Typed with a capital letter, while the code lookup and the earlier login field use
        // "sara". The portal has to find the same account for both spellings.
        page.setUserName(QStringLiteral("Sara"));
        page.setMobile(QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷"));
        page.sendCode();
        QTRY_VERIFY(!page.busy());
        QCOMPARE(page.step(), 1);
        QCOMPARE(page.sentToText(), QStringLiteral("کد ارسال‌شده به \u20660912***4567\u2069"));

        // The code, as the SMS would bring it, from the portal's loopback-only admin call.
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.get(QNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/__admin/recovery-code?user=sara").arg(port))));
        // The network reply arrives through the event loop, which QTRY_VERIFY turns; reading the
        // body earlier would give an incomplete text.
        QTRY_VERIFY(reply->isFinished());
        const QString code =
            QString::fromStdString(Json::parse(reply->readAll().toStdString())["code"].get<std::string>());
        reply->deleteLater();
        // Six characters, the length that the page demands before it verifies a code.
        QCOMPARE(code.size(), 6);

        page.setCode(code);
        page.verifyCode();
        QTRY_VERIFY(!page.busy());
        QCOMPARE(page.step(), 2);
        page.setNewPassword(QStringLiteral("تازه-1234"));
        page.setRepeatPassword(QStringLiteral("تازه-1234"));
        page.resetPassword();
        // Waits for the route stack rather than for busy(), since closing the page is the last
        // visible effect of the reset.
        QTRY_COMPARE(nav.routes(), QStringList{QStringLiteral("LoginScreen")});
        QCOMPARE(takeToast(), QStringLiteral("رمز عبور تغییر کرد؛ با رمز جدید وارد شوید."));
        // The login screen cleared the old password.
        QVERIFY(login.password().isEmpty());

        // The user name is still in the field from before the recovery; the new password alone
        // completes the sign-in.
        login.setPassword(QStringLiteral("تازه-1234"));
        login.login();
        QTRY_COMPARE(nav.routes(), QStringList{QStringLiteral("StudentShell")});
        // The portal accepted the new password and the token was stored, so the reset changed the
        // account and not just the page.
        QVERIFY(env.store.values.contains(Session::tokenKey));
    }
};

// Runs on a QCoreApplication, whose event loop serves the network and the timers; no window is
// created.
QTEST_GUILESS_MAIN(RecoveryTest)
#include "tst_recovery.moc"
