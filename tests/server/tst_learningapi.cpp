/*
 * Runs the calls of LearningApi against a local recording server and checks three things: the
 * message a failure carries, the request that goes out, and whether the session ends. A test
 * builds a TestEnv, puts a token in its store, routes a prepared Reply for a path and runs the
 * task that the call returns. Failures pass through learningFailure, which makes them plain
 * strings to compare. The limits set on LearningApi and the allocator setting outlive a single
 * test, so the tests that change them put them back.
 */
#include "TestEnv.h"

#include "base/AppConfig.h"
#include "server/HttpExchange.h"
#include "server/LearningApi.h"
#include "server/Session.h"

#include <QtTest>
#include <malloc.h>

using namespace zefamo;
using Reply = RecordingServer::Reply;

namespace {
// Runs the task to its end and tells by a string how it ended. The "other: " prefix keeps a
// different exception from passing for a LearningFailure, and "no failure" makes a call that
// wrongly succeeds fail the comparison.
QString learningFailure(QCoro::Task<Json> task)
{
    try {
        // A QCoro task can only be moved, so it is handed on rather than copied.
        runTask(std::move(task));
    } catch (const LearningFailure &f) {
        return f.message;
    } catch (const std::exception &e) {
        return QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("no failure");
}
} // namespace

class LearningApiTest : public QObject
{
    Q_OBJECT
private slots:
    void answersAndFailures_data();
    void answersAndFailures();
    void requestShape();
    void unauthorisedExpiresOnlyForAShownScreen();
    void lateRefusalOfAnOldSessionEndsNothing();
    void noTokenSendsNothing();
    void transportFailures();
    void answerOverItsLimitAfterAPause();
};

// Qt Test runs answersAndFailures once for each row. The outcome column holds the exact message
// expected, or one of two marks: "ok" for a returned answer, "other" for an exception that is not
// a LearningFailure.
void LearningApiTest::answersAndFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome");
    const QByteArray json = "application/json; charset=utf-8";
    // The server's own "x" must not show: a 401 has a fixed text.
    QTest::newRow("401 with message")
        << 401 << json << QByteArray(R"({"message":"x"})") << "نشست شما پایان یافته است.";
    // A missing, null or empty message all lead to the same fixed text for 403 and 404.
    QTest::newRow("403 empty object")
        << 403 << json << QByteArray("{}") << "اجازهٔ انجام این عملیات را ندارید.";
    QTest::newRow("404 null message")
        << 404 << json << QByteArray(R"({"message":null})") << "اجازهٔ انجام این عملیات را ندارید.";
    QTest::newRow("404 empty message")
        << 404 << json << QByteArray(R"({"message":""})") << "اجازهٔ انجام این عملیات را ندارید.";
    QTest::newRow("400 message") << 400 << json << QByteArray(R"({"message":"تاریخ نادرست"})")
                                 << "تاریخ نادرست";
    QTest::newRow("500 html") << 500 << QByteArray("text/html") << QByteArray("<html/>")
                              << "انجام درخواست ممکن نشد.";
    // The body has a usable message, but it counts only when the content type says JSON, so the
    // general text is expected.
    QTest::newRow("400 JSON text not declared as JSON")
        << 400 << QByteArray("text/plain") << QByteArray(R"({"message":"m"})") << "انجام درخواست ممکن نشد.";
    // Well-formed JSON that is not an object, or no body at all, ends differently from JSON cut
    // off midway, which is reported like a lost connection.
    QTest::newRow("200 array is another failure") << 200 << json << QByteArray("[1]") << "other";
    QTest::newRow("200 empty is another failure") << 200 << json << QByteArray() << "other";
    QTest::newRow("200 broken JSON is a transfer failure")
        << 200 << json << QByteArray("{\"a\":") << "ارتباط با سرور کامل نشد؛ دوباره تلاش کنید.";
    QTest::newRow("200 object") << 200 << json << QByteArray(R"({"items":[]})") << "ok";
}

void LearningApiTest::answersAndFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    TestEnv env;
    env.signIn();
    Reply reply = Reply::json(status, body);
    reply.contentType = contentType;
    env.server.route("GET", "/api/learning/classes/5/sessions", reply);
    QObject screen;
    if (outcome == u"ok") {
        // Compares parsed values, not the bytes of the body.
        QCOMPARE(runTask(LearningApi::schedule(&screen, 5)), Json::parse(body.toStdString()));
        return;
    }
    const QString failure = learningFailure(LearningApi::schedule(&screen, 5));
    // Only the prefix is checked here, since the rest is the exception's own wording.
    if (outcome == u"other")
        QVERIFY2(failure.startsWith(QStringLiteral("other: ")), qPrintable(failure));
    else
        QCOMPARE(failure, outcome);
}

void LearningApiTest::requestShape()
{
    TestEnv env;
    env.signIn(QStringLiteral("learn-token"));
    env.server.route("GET", "/api/learning/classes/12/sessions/2024-05-01", Reply::json(200, "{}"));
    QObject screen;
    runTask(LearningApi::sessionDetail(&screen, 12, QStringLiteral("2024-05-01")));
    const auto request = env.server.requests().constFirst();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer learn-token"));
    QVERIFY(request.header("Content-Type").isEmpty());
    QVERIFY(request.body.isEmpty());
}

// The task starts at the call, so the screen is deleted while the 401 is still 100 ms away. The
// caller still gets the failure, but the hook does not run and the token stays. With a living
// screen the same answer runs the hook once.
void LearningApiTest::unauthorisedExpiresOnlyForAShownScreen()
{
    TestEnv env;
    env.signIn();
    Reply late = Reply::json(401, R"({"message":"x"})");
    late.delayMs = 100;
    env.server.route("GET", "/api/learning/classes/5/sessions", late);
    auto *screen = new QObject;
    auto task = LearningApi::schedule(screen, 5);
    delete screen;
    QCOMPARE(learningFailure(std::move(task)), QStringLiteral("نشست شما پایان یافته است."));
    QCOMPARE(env.expiredHookRuns, 0);
    QVERIFY(env.store.values.contains(Session::tokenKey));

    QObject shown;
    QCOMPARE(learningFailure(LearningApi::schedule(&shown, 5)), QStringLiteral("نشست شما پایان یافته است."));
    QCOMPARE(env.expiredHookRuns, 1);
}

// The screen lives throughout, so only the change of token during the 150 ms delay can spare the
// session.
void LearningApiTest::lateRefusalOfAnOldSessionEndsNothing()
{
    TestEnv env;
    env.signIn(QStringLiteral("old-token"));
    Reply late = Reply::json(401, R"({"message":"x"})");
    late.delayMs = 150;
    env.server.route("GET", "/api/learning/classes/5/sessions", late);
    QObject screen;
    bool failed = false;
    // The lambda keeps a name because its coroutine reaches the captures through the lambda
    // object, which must outlive it.
    auto request = [&]() -> QCoro::Task<> {
        try {
            co_await LearningApi::schedule(&screen, 5);
        } catch (const LearningFailure &) {
            failed = true;
        }
    };
    auto running = request();
    // The request must have reached the server before the new sign-in, or it might carry the new
    // token.
    QTRY_COMPARE(env.server.requestCount(), 1);
    env.signIn(QStringLiteral("new-token"));
    QTRY_VERIFY(failed);
    QCOMPARE(env.expiredHookRuns, 0);
    QCOMPARE(env.store.values.value(Session::tokenKey), QStringLiteral("new-token"));
}

// An entry without text under the token key ends with the same message as a 401, but before any
// request is made.
void LearningApiTest::noTokenSendsNothing()
{
    TestEnv env;
    env.store.values.insert(Session::tokenKey, QString());
    QObject screen;
    QCOMPARE(learningFailure(LearningApi::schedule(&screen, 5)), QStringLiteral("نشست شما پایان یافته است."));
    QCOMPARE(env.server.requestCount(), 0);
}

void LearningApiTest::transportFailures()
{
    TestEnv env;
    env.signIn();
    QObject screen;
    // A server that never answers: the receive limit (shortened here; the product's is 90 s).
    LearningApi::setLimits({std::chrono::milliseconds(20'000), std::chrono::milliseconds(300)});
    env.server.route("GET", "/api/learning/classes/5/sessions", Reply::never());
    QCOMPARE(learningFailure(LearningApi::schedule(&screen, 5)),
             QStringLiteral("ارتباط با سرور کامل نشد؛ دوباره تلاش کنید."));
    // Left at 300 ms, the receive limit could end the next test's paused answer by time instead of
    // size, with the same message.
    LearningApi::setLimits({});
    // Nobody listening.
    const QString origin = env.server.origin();
    // The origin is read while the server still listens, then used again once nothing answers
    // there.
    env.server.close();
    AppConfig::setApiBaseUrl(origin);
    QCOMPARE(learningFailure(LearningApi::schedule(&screen, 5)),
             QStringLiteral("ارتباط با سرور کامل نشد؛ دوباره تلاش کنید."));
}

// An answer that crosses its limit after a pause: the request is aborted inside its reply's own
// signal, and Qt still reports the progress on the way out (it does once 100 ms have passed). The
// request's network client, and with it the reply, must outlive that. Freed memory is filled, so
// that a reply deleted too early is read as garbage rather than as what it held.
void LearningApiTest::answerOverItsLimitAfterAPause()
{
    // With glibc this fills freed blocks with the byte 0xa5, for the whole process until it is set
    // back to 0.
    mallopt(M_PERTURB, 0xa5);
    TestEnv env;
    env.signIn();
    QObject screen;
    Reply reply;
    // No length is announced, so the excess shows only by counting. The first part is the limit
    // less 99 bytes, bracket included; the rest adds 4097 and ends 3998 over. The whole is a valid
    // array, which if accepted would give "other: " instead of the transfer message.
    reply.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n[" +
                QByteArray(HttpLimits::kJsonBodyLimit - 100, ' ');
    reply.keepOpen = true;
    reply.rest = QByteArray(4096, ' ') + "]";
    reply.restDelayMs = 300;
    env.server.route("GET", "/api/learning/classes/5/sessions", reply);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(learningFailure(LearningApi::schedule(&screen, 5)),
                 QStringLiteral("ارتباط با سرور کامل نشد؛ دوباره تلاش کنید."));
    // Lets deletions still waiting for the event loop happen while freed memory is being filled.
    QTest::qWait(50);
    mallopt(M_PERTURB, 0);
}

QTEST_GUILESS_MAIN(LearningApiTest)
#include "tst_learningapi.moc"
