/*
 * Runs the HTTP client against a local server that gives canned answers, and compares what comes
 * back, what was sent, what was logged and what became of the session. A test builds a TestEnv,
 * signs in where a token is needed, registers replies, then drives a coroutine to its end with
 * runTask or, where a failure is expected, with apiFailure. Replies must be registered before the
 * call that needs them. The captured log, the client's time limits, the base URL and the course
 * change counter are shared by the whole process; init clears only the log, so a test that
 * shortens the limits puts them back itself.
 */
#include "TestEnv.h"

#include "base/AppConfig.h"
#include "base/Failures.h"
#include "server/ApiClient.h"
#include "server/HttpExchange.h"
#include "server/Session.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QtTest>

using namespace zefamo;
using Reply = RecordingServer::Reply;

namespace {

// Captures the client's log lines.
QStringList g_log;
void captureLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // A message may come without a category, so the pointer is tested before it is read. Lines
    // from Qt and other categories are dropped here rather than passed on to the handler that was
    // installed before.
    if (context.category && QByteArray(context.category).startsWith("zefamo."))
        g_log.append(message);
}

// Runs the task to its end and hands the exception back by value, so a test can check the status
// and the text side by side. Only ApiException is caught; any other kind leaves this function and
// fails the test that called it.
ApiException apiFailure(QCoro::Task<Json> task)
{
    try {
        runTask(std::move(task));
    } catch (const ApiException &e) {
        return e;
    }
    // The QFAIL macro ends in a plain return, which a function that returns a value cannot use, so
    // the failure is recorded directly. The caller still runs on, and the status -1 given back
    // equals none of the statuses the tests expect.
    QTest::qFail("expected an ApiException", __FILE__, __LINE__);
    return ApiException({}, -1);
}

} // namespace

// Qt Test runs the slots in the order they are declared, with init before each function and before
// each row of a function that has a _data partner.
class ApiClientTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Switches on every level of these categories, so that debug and info lines reach
        // captureLog whatever a category's own threshold is.
        QLoggingCategory::setFilterRules(QStringLiteral("zefamo.*=true"));
        qInstallMessageHandler(captureLog);
    }
    // Without this, a check that the log contains some line could be met by a line left over from
    // an earlier test or row.
    void init() { g_log.clear(); }

    void errorStatusesBecomeMessages_data();
    void errorStatusesBecomeMessages();
    void requestCarriesTokenJsonAndBody();
    void successBodiesDecode_data();
    void successBodiesDecode();
    void itemsListShapes();
    void unauthorisedExpiresOnceAndNamesServerText();
    void staleSessionSendsNothing();
    void silentServerHitsHeadLimit();
    void slowBodyIsNotCutByHeadLimit();
    void brokenConnectionIsTransportFailure();
    void refusedConnectionIsTransportFailure();
    void loginDecodesAnswersAndFailures();
    void loginUnauthorisedLeavesSessionAlone();
    void loginWholeAnswerLimit();
    void courseChangesCountOnlySuccesses();
    void endpointsUseTheirPaths();
    void logLinesNeverCarryTokenOrBody();
    void bodiesAreBounded_data();
    void bodiesAreBounded();
    void httpsWithTestCertificate();
    void serverCookiesAreNeitherKeptNorSent();
    void originWithTrailingSlashJoinsPathsOnce();
    void connectionsTheServerClosedAreNotReused();
    void signalsAfterTheExchangeEndedTouchNothing();
};

// Each row gives a status, the body the server sends and the text the student should see. Together
// the rows fix the order of choice: a usable field of a JSON object, else the body itself, else a
// general sentence for the status with its number in Persian digits.
void ApiClientTest::errorStatusesBecomeMessages_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    const QByteArray plain2000(2000, 'x');
    // With its nine leading and two closing characters this body is 1511 bytes long. It is
    // expected back whole, which shows that the cut at 800 applies to plain text and not to a JSON
    // object without known fields.
    const QByteArray longJson = "{\"code\":\"" + QByteArray(1500, 'y') + "\"}";
    QTest::newRow("404 title only") << 404 << QByteArray(R"({"title":"Not here"})") << "Not here";
    QTest::newRow("500 empty") << 500 << QByteArray() << "خطای سرور (۵۰۰)";
    QTest::newRow("502 blank") << 502 << QByteArray("   \n ") << "خطای سرور (۵۰۲)";
    QTest::newRow("400 plain text cut at 800") << 400 << plain2000 << QString(800, u'x');
    // The face takes two UTF-16 units, the 800th and the 801st. A plain cut at 800 would keep the
    // first half alone, so the expected text stops at 799.
    QTest::newRow("400 cut never halves a character")
        << 400 << QByteArray(799, 'x') + QByteArray("\xf0\x9f\x98\x80") + QByteArray(100, 'y')
        << QString(799, u'x');
    QTest::newRow("400 object without known fields keeps whole body")
        << 400 << longJson << QString::fromUtf8(longJson);
    QTest::newRow("400 message first")
        << 400 << QByteArray(R"({"error":"e","message":"m","title":"t"})") << "m";
    QTest::newRow("400 null message falls to detail")
        << 400 << QByteArray(R"({"message":null,"detail":"d"})") << "d";
    QTest::newRow("400 empty message falls to detail")
        << 400 << QByteArray(R"({"message":"","detail":"d"})") << "d";
    // Both fields count as empty, yet the body as a whole is not blank, so it is shown as it
    // stands. The 502 row above, whose body is nothing but white space, gets the status sentence
    // instead.
    QTest::newRow("500 blank fields")
        << 500 << QByteArray(R"({"message":" ","error":""})") << R"({"message":" ","error":""})";
    QTest::newRow("422 numeric message as text") << 422 << QByteArray(R"({"message":45.0})") << "45.0";
    // The space around the array is trimmed, and since an array has no fields to look in, its text
    // becomes the message.
    QTest::newRow("400 array body is text") << 400 << QByteArray(R"( ["a"] )") << "[\"a\"]";
    QTest::newRow("403 empty") << 403 << QByteArray() << "شما اجازه انجام این عملیات را ندارید.";
    QTest::newRow("403 server text") << 403 << QByteArray(R"({"message":"دسترسی ندارید"})")
                                     << "دسترسی ندارید";
    QTest::newRow("304 redirect-like") << 304 << QByteArray() << "خطای سرور (۳۰۴)";
    // For a 3xx status the body is not consulted at all: the same message field that would be
    // shown for a 400 gives way here to the general sentence.
    QTest::newRow("302 with body still generic")
        << 302 << QByteArray(R"({"message":"moved"})") << "خطای سرور (۳۰۲)";
    QTest::newRow("500 with a 5 MB page") << 500 << QByteArray(5 * 1024 * 1024, 'z') << QString(800, u'z');
    // A message that is neither text nor null is written out as compact JSON, just as the number
    // in the 422 row is.
    QTest::newRow("400 JSON with a wrong-typed message")
        << 400 << QByteArray(R"({"message":{"a":1}})") << R"({"a":1})";
}

void ApiClientTest::errorStatusesBecomeMessages()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    TestEnv env;
    env.signIn();
    env.server.route("GET", "/api/portal/dashboard", Reply::text(status, body));

    const ApiException e = apiFailure(ApiClient().dashboard());
    QCOMPARE(e.message, message);
    QCOMPARE(e.statusCode, status);
    QCOMPARE(e.text(), message);
    // No row carries a 401, so none of these failures may end the session: the hook has not run
    // and the token is still stored.
    QCOMPARE(env.expiredHookRuns, 0);
    QVERIFY(env.store.values.contains(Session::tokenKey));
}

void ApiClientTest::requestCarriesTokenJsonAndBody()
{
    TestEnv env;
    env.signIn(QStringLiteral("secret-token"));
    env.server.route("POST", "/api/auth/change-password", Reply::json(200, R"({"message":"ok"})"));
    env.server.route("POST", "/api/notifications/7/read", Reply::json(200, ""));

    const Json answer =
        runTask(ApiClient().changePassword(QStringLiteral("قدیمی"), QStringLiteral("new pass")));
    // The server's answer comes back to the caller decoded, while the call after this one gets an
    // empty 200 body and must complete without an exception.
    QCOMPARE(jsonTextOr(answer["message"]), QStringLiteral("ok"));
    runTask(ApiClient().markNotificationRead(7));

    const auto requests = env.server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].header("Authorization"), QByteArray("Bearer secret-token"));
    QCOMPARE(requests[0].header("Content-Type"), QByteArray("application/json"));
    // The body is compared as parsed JSON, so neither the order of the keys nor the spacing
    // matters, and the Persian password must survive the trip as UTF-8.
    const Json sent = Json::parse(requests[0].body.toStdString());
    QCOMPARE(sent, (Json{{"currentPassword", "قدیمی"}, {"newPassword", "new pass"}}));
    // A POST without a body keeps both headers and sends nothing.
    QCOMPARE(requests[1].header("Authorization"), QByteArray("Bearer secret-token"));
    QCOMPARE(requests[1].header("Content-Type"), QByteArray("application/json"));
    QVERIFY(requests[1].body.isEmpty());
}

void ApiClientTest::successBodiesDecode_data()
{
    // The expected column is the decoded answer written out again, and an empty one means the
    // answer must be refused. An empty body, an array and a string all decode to an empty object,
    // so callers of an endpoint can look up fields without first asking what kind of value came.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray() << QByteArray("{}");
    QTest::newRow("array") << QByteArray("[1,2]") << QByteArray("{}");
    QTest::newRow("string") << QByteArray("\"hi\"") << QByteArray("{}");
    QTest::newRow("not json") << QByteArray("<html>ok</html>")
                              << QByteArray(R"({"message":"<html>ok</html>"})");
    // Keys come out in alphabetical order, which is why n stands before score. The point of the
    // row is the number: 45.0 must not turn into 45, and 45 must not gain a fraction.
    QTest::newRow("object keeps float")
        << QByteArray(R"({"score":45.0,"n":45})") << QByteArray(R"({"n":45,"score":45.0})");
    // Nesting past 64 levels is a malformed answer (an empty expectation): refused, never read.
    QTest::newRow("deeply nested array")
        << (QByteArray(100000, '[') + QByteArray(100000, ']')) << QByteArray();
    QTest::newRow("unbalanced nesting") << QByteArray(100000, '[') << QByteArray();
    // The object is itself the first level, so 63 arrays inside it make exactly 64 and pass. The
    // next row has 64 arrays, which makes 65 and is refused.
    QTest::newRow("object 64 deep") << QByteArray("{\"a\":" + QByteArray(63, '[') + QByteArray(63, ']') + "}")
                                    << QByteArray("{\"a\":" + QByteArray(63, '[') + QByteArray(63, ']') +
                                                  "}");
    QTest::newRow("object 65 deep") << QByteArray("{\"a\":" + QByteArray(64, '[') + QByteArray(64, ']') + "}")
                                    << QByteArray();
    // Each of the two invalid bytes becomes a replacement character of its own, three bytes long
    // in UTF-8, and the rest is kept as a message.
    QTest::newRow("invalid utf-8 text")
        << QByteArray("\xff\xfe oops") << QByteArray("{\"message\":\"\xef\xbf\xbd\xef\xbf\xbd oops\"}");
    // The bad byte is replaced before the parser runs. Parsing the raw bytes would fail on it, and
    // the field n would be lost with the rest.
    QTest::newRow("invalid utf-8 inside JSON is read as text first")
        << QByteArray("{\"message\":\"\xff\",\"n\":1}")
        << QByteArray("{\"message\":\"\xef\xbf\xbd\",\"n\":1}");
}

void ApiClientTest::successBodiesDecode()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    TestEnv env;
    env.signIn();
    env.server.route("GET", "/api/portal/dashboard", Reply::json(200, body));
    // Both ways out are checked. Written-out JSON is never an empty text, so an answer that comes
    // back for a row expecting refusal fails the comparison; an exception for a row expecting an
    // answer fails in the handler and prints its message.
    try {
        const Json answer = runTask(ApiClient().dashboard());
        QCOMPARE(QByteArray::fromStdString(answer.dump()), expected);
    } catch (const ApiException &e) {
        QVERIFY2(expected.isEmpty(), qPrintable(e.message));
        QCOMPARE(e.message, ApiClient::malformedMessage);
    }
}

void ApiClientTest::itemsListShapes()
{
    TestEnv env;
    env.signIn();
    // courses() hands back the list under "items", not the object around it. An empty body decodes
    // to an object without that key, and a missing list, like a null one, reads as an empty array.
    env.server.route("GET", "/api/portal/courses", Reply::json(200, ""));
    QCOMPARE(runTask(ApiClient().courses()), Json::array());
    env.server.route("GET", "/api/portal/courses", Reply::json(200, R"({"items":null})"));
    QCOMPARE(runTask(ApiClient().courses()), Json::array());
    env.server.route("GET", "/api/portal/courses", Reply::json(200, R"({"items":[{"id":1}]})"));
    QCOMPARE(runTask(ApiClient().courses()).size(), size_t(1));
    // Another kind of value under "items" is a shape error, not an ApiException.
    env.server.route("GET", "/api/portal/courses", Reply::json(200, R"({"items":{"id":1}})"));
    // The handler for ApiException stands first, so that such an exception is reported as the
    // wrong kind even if it could also be caught as a Failure.
    bool shapeError = false;
    try {
        runTask(ApiClient().courses());
    } catch (const ApiException &) {
        QFAIL("a shape error is not an ApiException");
    } catch (const Failure &) {
        shapeError = true;
    }
    QVERIFY(shapeError);
}

void ApiClientTest::unauthorisedExpiresOnceAndNamesServerText()
{
    TestEnv env;
    env.signIn();
    // This value does not belong to the session. The 401 must remove the token and the sign-in
    // time but leave this entry, which is read back as 7 below.
    env.prefs().setValue(QStringLiteral("app_update_v1_latest"), 7);
    env.server.route("GET", "/api/portal/dashboard", Reply::json(401, R"({"message":"توکن باطل شد"})"));

    ApiException e = apiFailure(ApiClient().dashboard());
    QCOMPARE(e.statusCode, 401);
    QCOMPARE(e.message, QStringLiteral("نشست شما پایان یافته است: توکن باطل شد"));
    QCOMPARE(env.expiredHookRuns, 1);
    QVERIFY(!env.store.values.contains(Session::tokenKey));
    QVERIFY(!env.prefs().contains(Session::signedInAtKey));
    QCOMPARE(env.prefs().value(QStringLiteral("app_update_v1_latest")).toInt(), 7);

    // The first 401 removed the token. Without a new sign-in the client would stop before sending
    // anything, and the message for an empty 401 body would never be reached.
    env.signIn();
    env.server.route("GET", "/api/portal/dashboard", Reply::json(401, ""));
    e = apiFailure(ApiClient().dashboard());
    QCOMPARE(e.message, QStringLiteral("نشست شما پایان یافته است. لطفاً دوباره وارد شوید."));
}

void ApiClientTest::staleSessionSendsNothing()
{
    TestEnv env;
    // No token at all: nothing is sent, and the session ends (back to the login screen), as every
    // client does when it finds none.
    ApiException e = apiFailure(ApiClient().dashboard());
    QCOMPARE(e.statusCode, 401);
    QCOMPARE(e.message, QStringLiteral("نشست شما پایان یافته است"));
    QCOMPARE(env.expiredHookRuns, 1);

    // A token signed in 72 hours ago: expired (once) before anything is sent.
    env.signIn(QStringLiteral("old"), std::chrono::hours(72));
    e = apiFailure(ApiClient().classes());
    QCOMPARE(e.statusCode, 401);
    // The count runs on within one TestEnv: the call without a token made it one, and the
    // 72-hour-old token makes it two.
    QCOMPARE(env.expiredHookRuns, 2);
    // No route was registered for either call, and the count of zero covers both: the session is
    // judged before a connection is used.
    QCOMPARE(env.server.requestCount(), 0);
}

void ApiClientTest::silentServerHitsHeadLimit()
{
    TestEnv env;
    env.signIn();
    // The first limit covers the wait for an answer's head, the second a login. Shortening them
    // lets the test reach the limit in 300 ms.
    ApiClient::setTimeouts(std::chrono::milliseconds(300), std::chrono::milliseconds(300));
    env.server.route("GET", "/api/portal/dashboard", Reply::never());
    const ApiException e = apiFailure(ApiClient().dashboard());
    // Restored before the comparisons, because a failing QCOMPARE returns from the function at
    // once and would leave the short limits in force for the tests that follow.
    ApiClient::setTimeouts(std::chrono::seconds(20), std::chrono::seconds(20));
    // Status 0 stands for a failure in which no usable answer came from the server; the student
    // sees one general sentence, and the particular cause goes to the log.
    QCOMPARE(e.statusCode, 0);
    QCOMPARE(e.message, QStringLiteral("مشکل در ارتباط با سرور. دوباره تلاش کنید."));
    QVERIFY(g_log.join('\n').contains(QStringLiteral("API GET /api/portal/dashboard network failure:")));
}

void ApiClientTest::slowBodyIsNotCutByHeadLimit()
{
    TestEnv env;
    env.signIn();
    ApiClient::setTimeouts(std::chrono::milliseconds(300), std::chrono::milliseconds(300));
    // The head arrives at once; the body arrives well after the head limit has passed.
    Reply slow;
    // The announced length of 8 is the seven characters of the JSON sent later plus the line break
    // after it. A different number would leave the client waiting or cut the body short.
    slow.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 8\r\n\r\n";
    slow.keepOpen = true;
    slow.rest = R"({"a":1})"
                "\n";
    // The body comes 800 ms after the head, well past the limit of 300 ms. Were that limit still
    // counting once the head is in, this request would fail.
    slow.restDelayMs = 800;
    env.server.route("GET", "/api/portal/dashboard", slow);
    Json answer;
    try {
        answer = runTask(ApiClient().dashboard());
    } catch (const ApiException &e) {
        // The limits are put back on this path too, since QFAIL leaves the function before the
        // line that does so after a success.
        ApiClient::setTimeouts(std::chrono::seconds(20), std::chrono::seconds(20));
        QFAIL(qPrintable(e.message));
    }
    ApiClient::setTimeouts(std::chrono::seconds(20), std::chrono::seconds(20));
    QCOMPARE(answer["a"], Json(1));
}

void ApiClientTest::brokenConnectionIsTransportFailure()
{
    TestEnv env;
    env.signIn();
    Reply cut;
    // The head promises 500 bytes and only ten follow before the connection ends. Although a 200
    // has arrived, the result must be a transport failure, not an attempt to read half a JSON
    // text.
    cut.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 500\r\n\r\n{\"items\":[";
    env.server.route("GET", "/api/portal/courses", cut);
    const ApiException e = apiFailure(ApiClient().courses());
    QCOMPARE(e.statusCode, 0);
    QCOMPARE(e.message, QStringLiteral("مشکل در ارتباط با سرور. دوباره تلاش کنید."));

    Reply garbage;
    garbage.raw = "this is not http at all\r\n\r\n";
    env.server.route("GET", "/api/portal/dashboard", garbage);
    QCOMPARE(apiFailure(ApiClient().dashboard()).statusCode, 0);
}

void ApiClientTest::refusedConnectionIsTransportFailure()
{
    TestEnv env;
    env.signIn();
    // The address is taken while the server still listens. After the close nothing answers on that
    // port, so connecting is refused at once and no time limit has to run out.
    const QString origin = env.server.origin();
    env.server.close();
    AppConfig::setApiBaseUrl(origin);
    QCOMPARE(apiFailure(ApiClient().attendance()).statusCode, 0);
    QCOMPARE(apiFailure(ApiClient().login(QStringLiteral("a"), QStringLiteral("b"))).statusCode, 0);
    QVERIFY(g_log.join('\n').contains(QStringLiteral("API login network failure:")));
}

void ApiClientTest::loginDecodesAnswersAndFailures()
{
    TestEnv env;
    env.server.route("POST", "/api/auth/login",
                     Reply::json(200, R"({"token":"t","user":{"role":"Student"}})"));
    const Json answer = runTask(ApiClient().login(QStringLiteral("sara"), QStringLiteral(" p w ")));
    QCOMPARE(jsonTextOr(answer["token"]), QStringLiteral("t"));
    const auto request = env.server.requests().constLast();
    QVERIFY(request.header("Authorization").isEmpty());
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // The password goes out with its spaces at both ends; trimming it would lock out a student
    // whose password has them.
    QCOMPARE(Json::parse(request.body.toStdString()), (Json{{"userName", "sara"}, {"password", " p w "}}));

    // Login words its failures differently from the other calls: a title alone is not shown here,
    // and the sentence with the status number takes its place, whereas the dashboard call shows
    // the title.
    env.server.route("POST", "/api/auth/login", Reply::json(400, R"({"title":"bad"})"));
    ApiException e = apiFailure(ApiClient().login(QStringLiteral("a"), QStringLiteral("b")));
    QCOMPARE(e.message, QStringLiteral("انجام درخواست ممکن نشد (۴۰۰)"));
    QCOMPARE(e.statusCode, 400);

    env.server.route("POST", "/api/auth/login", Reply::text(500, "Server exploded"));
    e = apiFailure(ApiClient().login(QStringLiteral("a"), QStringLiteral("b")));
    QCOMPARE(e.message, QStringLiteral("Server exploded"));

    // An empty message says nothing: the status's own text stands in for it.
    env.server.route("POST", "/api/auth/login", Reply::json(401, R"({"message":""})"));
    e = apiFailure(ApiClient().login(QStringLiteral("a"), QStringLiteral("b")));
    QCOMPARE(e.message, QStringLiteral("انجام درخواست ممکن نشد (۴۰۱)"));
}

void ApiClientTest::loginUnauthorisedLeavesSessionAlone()
{
    TestEnv env;
    // Signed in first so that there is a session to lose. A 401 here speaks of the name and
    // password just typed, so the stored token must stay and the hook must not run.
    env.signIn(QStringLiteral("kept"));
    env.server.route("POST", "/api/auth/login", Reply::json(401, R"({"message":"رمز اشتباه است"})"));
    const ApiException e = apiFailure(ApiClient().login(QStringLiteral("a"), QStringLiteral("b")));
    QCOMPARE(e.statusCode, 401);
    QCOMPARE(e.message, QStringLiteral("رمز اشتباه است"));
    QCOMPARE(env.store.values.value(Session::tokenKey), QStringLiteral("kept"));
    QCOMPARE(env.expiredHookRuns, 0);
}

void ApiClientTest::loginWholeAnswerLimit()
{
    TestEnv env;
    // The head limit stays at 20 seconds, so only the login limit of 300 ms can end this request.
    ApiClient::setTimeouts(std::chrono::seconds(20), std::chrono::milliseconds(300));
    // The head comes at once but the body never completes: the login limit covers the whole answer.
    Reply partial;
    partial.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{";
    partial.keepOpen = true;
    env.server.route("POST", "/api/auth/login", partial);
    const ApiException e = apiFailure(ApiClient().login(QStringLiteral("a"), QStringLiteral("b")));
    ApiClient::setTimeouts(std::chrono::seconds(20), std::chrono::seconds(20));
    QCOMPARE(e.statusCode, 0);
    QCOMPARE(e.message, QStringLiteral("مشکل در ارتباط با سرور. دوباره تلاش کنید."));
}

void ApiClientTest::courseChangesCountOnlySuccesses()
{
    TestEnv env;
    env.signIn();
    env.server.route("POST", "/api/portal/courses/select", Reply::json(200, "{}"));
    env.server.route("DELETE", "/api/portal/courses/9/select", Reply::json(500, ""));
    // The counter lives as long as the process and other tests may have moved it, so the test
    // compares against its value at the start instead of zero.
    const int before = ApiClient::courseChanges().value();
    QSignalSpy spy(&ApiClient::courseChanges(), &ChangeCounter::changed);
    runTask(ApiClient().selectCourse(9));
    runTask(ApiClient().selectCourse(9));
    QCOMPARE(ApiClient::courseChanges().value(), before + 2);
    QCOMPARE(spy.count(), 2);
    try {
        runTask(ApiClient().unselectCourse(9));
        QFAIL("expected a failure");
    } catch (const ApiException &e) {
        QCOMPARE(e.statusCode, 500);
    }
    // The DELETE answered with a 500 changed nothing on the server's side, so the count stays at
    // the two successful selections, even though both named the same course.
    QCOMPARE(ApiClient::courseChanges().value(), before + 2);
    const Json sent = Json::parse(env.server.requests().constFirst().body.toStdString());
    // The id has to travel as a JSON integer; the text "9" or 9.0 would fail this check.
    QVERIFY(sent["instituteBranchCourseId"].is_number_integer());
    QCOMPARE(sent["instituteBranchCourseId"].get<int>(), 9);
}

void ApiClientTest::endpointsUseTheirPaths()
{
    TestEnv env;
    env.signIn();
    // One handler answers all paths. The same body suits calls that return an object and calls
    // that return the list under "items", so the test is left with the paths alone.
    env.server.setHandler(
        [](const RecordingServer::Request &) { return Reply::json(200, R"({"items":[]})"); });
    ApiClient api;
    runTask(api.dashboard());
    runTask(api.courses());
    runTask(api.courseDetails(31));
    runTask(api.unselectCourse(31));
    runTask(api.classes());
    runTask(api.classes(true));
    runTask(api.classFiles(5));
    runTask(api.attendance());
    runTask(api.notifications());
    runTask(api.conversations());
    QStringList seen;
    for (const auto &r : env.server.requests())
        seen << QString::fromLatin1(r.method + ' ' + r.path);
    // Each call has finished before the next begins, so the requests are recorded in the order of
    // the calls. The fifth and sixth entries also show that classes() without an argument asks for
    // history=false.
    QCOMPARE(seen, (QStringList{
                       "GET /api/portal/dashboard", "GET /api/portal/courses", "GET /api/portal/courses/31",
                       "DELETE /api/portal/courses/31/select", "GET /api/portal/classes?history=false",
                       "GET /api/portal/classes?history=true", "GET /api/portal/classes/5/files",
                       "GET /api/attendance/me", "GET /api/notifications", "GET /api/chat/classes"}));
}

void ApiClientTest::logLinesNeverCarryTokenOrBody()
{
    TestEnv env;
    env.signIn(QStringLiteral("TOKEN-SHOULD-NOT-APPEAR"));
    env.server.route("POST", "/api/auth/change-password", Reply::json(400, R"({"message":"کوتاه است"})"));
    try {
        runTask(ApiClient().changePassword(QStringLiteral("OLD-SECRET"), QStringLiteral("NEW-SECRET")));
    } catch (const ApiException &) {
    }
    const QString log = g_log.join('\n');
    // The method, path, status and the server's own error text are logged. The two checks after
    // this one cover what was sent: the token, and both passwords through the word they share.
    QVERIFY(log.contains(QStringLiteral("API POST /api/auth/change-password status=400 error=کوتاه است")));
    QVERIFY(!log.contains(QStringLiteral("TOKEN-SHOULD-NOT-APPEAR")));
    QVERIFY(!log.contains(QStringLiteral("SECRET")));
}

void ApiClientTest::httpsWithTestCertificate()
{
    TestEnv env(true);
    QVERIFY(env.server.origin().startsWith(QStringLiteral("https://")));
    env.signIn();
    env.server.route("GET", "/api/portal/dashboard", Reply::json(200, R"({"ok":true})"));
    const Json answer = runTask(ApiClient().dashboard());
    QCOMPARE(answer["ok"], Json(true));
    // This is the token signIn() uses when it is given none, so the header is the same over TLS as
    // over plain HTTP.
    QCOMPARE(env.server.requests().constFirst().header("Authorization"), QByteArray("Bearer tok-123"));
}

void ApiClientTest::serverCookiesAreNeitherKeptNorSent()
{
    TestEnv env;
    const QByteArray answer =
        R"({"token":"t","user":{"role":"Student","studentId":1,"instituteBranchId":2}})";
    Reply withCookie;
    // The two cookies are scoped to / and /api, which between them match the paths requested
    // later. A client that kept cookies would therefore send them, and the check at the end would
    // catch it.
    withCookie.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nSet-Cookie: sid=abc; Path=/\r\n"
                     "Set-Cookie: other=1; Path=/api\r\nConnection: close\r\nContent-Length: " +
                     QByteArray::number(answer.size()) + "\r\n\r\n" + answer;
    env.server.route("POST", "/api/auth/login", withCookie);
    env.server.route("GET", "/api/portal/dashboard", Reply::json(200, "{}"));
    runTask(ApiClient().login(QStringLiteral("sara"), QStringLiteral("pw")));
    env.signIn();
    runTask(ApiClient().dashboard());
    // The next student's sign-in carries nothing of the last one's.
    runTask(ApiClient().login(QStringLiteral("reza"), QStringLiteral("pw")));
    const auto requests = env.server.requests();
    QCOMPARE(requests.size(), 3);
    for (const auto &request : requests)
        QVERIFY2(request.header("Cookie").isEmpty(), request.path.constData());
}

void ApiClientTest::originWithTrailingSlashJoinsPathsOnce()
{
    TestEnv env;
    env.signIn();
    env.server.route("GET", "/api/portal/dashboard", Reply::json(200, "{}"));
    // Two slashes are added on purpose: both must be gone from the stored address, or the request
    // path would begin with more than one.
    QVERIFY(AppConfig::setApiBaseUrl(env.server.origin() + QStringLiteral("//")));
    QCOMPARE(AppConfig::apiBaseUrl(), env.server.origin());
    runTask(ApiClient().dashboard());
    QCOMPARE(env.server.requests().constFirst().path, QByteArray("/api/portal/dashboard"));
}

// What is held of an answer: a success up to its limit (refused from its announced length before
// its body comes, or while reading), of any other answer only what its message needs.
void ApiClientTest::bodiesAreBounded_data()
{
    // The raw column is the complete answer as it goes over the wire, so a row decides for itself
    // whether a length is announced and whether the connection ends.
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("failureKind"); // empty: an answer comes back
    QTest::addColumn<int>("bodySize");
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    // Only one byte of the body is sent and the connection stays open. The refusal has to come
    // from the announced length, as waiting for the body would last until the time limit.
    QTest::newRow("announced over the limit, nothing more comes")
        << QByteArray(ok + "Content-Length: 2000000000\r\n\r\n[") << "BodyTooLarge" << 0;
    QTest::newRow("unannounced, over the limit")
        << QByteArray(ok + "Connection: close\r\n\r\n" + QByteArray(2 * 1024 * 1024, ' ')) << "BodyTooLarge"
        << 0;
    // Exactly 1,048,576 bytes are accepted: the limit itself is still allowed, and only what goes
    // past it is refused.
    QTest::newRow("at the limit") << QByteArray(ok + "Connection: close\r\n\r\n" +
                                                QByteArray(1024 * 1024, ' '))
                                  << QString() << 1024 * 1024;
    QTest::newRow("error page: its start only")
        << QByteArray("HTTP/1.1 500 Oops\r\nContent-Type: text/html\r\nContent-Length: 5000000\r\n\r\n" +
                      QByteArray(5'000'000, 'x'))
        << QString() << int(HttpLimits::kMessageBodyLimit);
    // Neither a length nor a closing connection marks the end here, so the exchange must stop by
    // itself once it holds enough for a message. This counts as an answer and not as a failure.
    QTest::newRow("error page that never ends: its start only")
        << QByteArray("HTTP/1.1 502 Oops\r\nContent-Type: text/html\r\n\r\n" + QByteArray(200'000, 'x'))
        << QString() << int(HttpLimits::kMessageBodyLimit);
}

void ApiClientTest::bodiesAreBounded()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, failureKind);
    QFETCH(int, bodySize);
    TestEnv env;
    Reply reply;
    reply.raw = raw;
    // An answer without a length ends when the server closes; any other stays open.
    reply.keepOpen = !raw.contains("Connection: close");
    env.server.setHandler([reply](const RecordingServer::Request &) { return reply; });
    // A limit of 1 MiB for a success here; the time limit only ends a test that would hang.
    HttpLimits limits;
    limits.maxBody = 1024 * 1024;
    limits.whole = std::chrono::seconds(20);
    try {
        const HttpResponse response =
            runTask(httpExchange(QNetworkRequest(QUrl(env.server.origin() + QStringLiteral("/api/x"))), "GET",
                                 std::nullopt, limits));
        QVERIFY2(failureKind.isEmpty(), "an answer over its limit is refused");
        QCOMPARE(response.body.size(), bodySize);
    } catch (const TransportFailure &failure) {
        // A row that expects an answer has an empty text here, so a failure that names its kind
        // cannot pass unnoticed.
        QCOMPARE(failure.kind, failureKind);
    }
}

// A server that closes kept-alive connections once idle: every later request, read or write, is
// answered on a new connection and none fails for the old one being gone.
void ApiClientTest::connectionsTheServerClosedAreNotReused()
{
    TestEnv env;
    env.signIn();
    env.server.setCloseIdleAfter(30);
    env.server.route("GET", "/api/portal/dashboard", Reply::json(200, R"({"classes":[]})"));
    env.server.route("POST", "/api/portal/courses/select", Reply::json(200, "{}"));
    for (int round = 0; round < 4; ++round) {
        runTask(ApiClient().dashboard());
        // Waits until the server has really closed the idle connection, since only then does the
        // next request meet a dead one. The count is 1 and 2 in the first round and reaches 7 and
        // 8 in the last.
        QTRY_COMPARE(env.server.idleClosed(), 2 * round + 1);
        runTask(ApiClient().selectCourse(9));
        QTRY_COMPARE(env.server.idleClosed(), 2 * round + 2);
    }
    // Four rounds of two requests make eight. A request sent a second time after meeting a closed
    // connection would raise the number if the server had seen both.
    QCOMPARE(env.server.requestCount(), 8);
}

// A reply lives until the next turn after its exchange ended, and the network thread may still
// deliver a head or a body to it: an abort finishes the exchange at once while such signals are
// already queued. They must find nothing of the ended exchange. (The sanitizer build sees a
// slot that reads the ended exchange.)
void ApiClientTest::signalsAfterTheExchangeEndedTouchNothing()
{
    RecordingServer server;
    QVERIFY(server.start());
    // The head arrives and the body never does: the slots that read a head and a body are live.
    Reply held;
    held.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{";
    held.keepOpen = true;
    server.route("GET", "/held", held);
    // The test passes in its own manager so that it can find the reply among the manager's
    // children and act on it while the exchange is waiting.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(server.origin() + QStringLiteral("/held")));
    HttpLimits limits;
    limits.floorWindow = std::chrono::milliseconds(50);
    limits.afterHead = std::chrono::seconds(5);
    bool ended = false;
    QString kind;
    // The coroutine reaches its captured variables through the lambda object, so the lambda is
    // kept in a named variable that outlives the task. Calling a temporary would leave it reading
    // a destroyed object after its first suspension.
    auto exchange = [&]() -> QCoro::Task<> {
        try {
            co_await httpExchange(request, "GET", std::nullopt, limits, &manager, [](qint64, qint64) {});
        } catch (const TransportFailure &failure) {
            kind = failure.kind;
        }
        ended = true;
    };
    // The task is held and not passed to runTask, because the test has to step in while the
    // exchange is suspended.
    auto task = exchange();
    QTRY_COMPARE(server.requestCount(), 1);
    const auto replies = manager.findChildren<QNetworkReply *>();
    QCOMPARE(replies.size(), 1);
    QPointer<QNetworkReply> reply = replies.first();
    // The status becomes readable once the head has been processed. Aborting before that would
    // test a request still waiting for its head, not one in the middle of its body.
    QTRY_VERIFY(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    reply->abort();
    // Checked without returning to the event loop: abort() emits finished before it returns, and
    // the coroutine runs to its end inside that call.
    QVERIFY(ended);
    QCOMPARE(kind, QStringLiteral("OperationCanceledError"));
    // The reply must still exist at this point, or the signals emitted next would go through a
    // null pointer and test nothing.
    QVERIFY(reply);
    // What the network thread had queued before the abort arrives now.
    emit reply->metaDataChanged();
    emit reply->readyRead();
    emit reply->uploadProgress(10, 10);
    // The waiting macro turns the event loop, which carries out the deferred deletion; the
    // QPointer then reads null, showing that the ended exchange does not leave its reply behind.
    QTRY_VERIFY(!reply);
}

QTEST_GUILESS_MAIN(ApiClientTest)
#include "tst_apiclient.moc"
