/*
 * Runs ChatApi against a local RecordingServer and checks two sides of it: the requests that reach
 * the server and the failure text the caller is given. The table-driven tests set one canned
 * Reply, run a call to its end with runTask, and flatten the result to a string with outcomeOf, so
 * success, a ChatFailure and other exceptions fit in one column. The two dispose tests start a
 * coroutine and keep it pending instead, so that they can close the client in the middle of a
 * call. Request limits, the message handler and the logging rules are process-wide, so a test that
 * changes them has to put them back for the tests after it.
 */
#include "TestEnv.h"

#include "base/FirstFrame.h"
#include "chat/ChatApi.h"
#include "server/Session.h"

#include <QtTest>

using namespace zefamo;
using namespace std::chrono_literals;
using Reply = RecordingServer::Reply;

namespace {
// The message of the ChatFailure a task ends with, "ok" when it succeeds, or "other: …".
template <typename T> QString outcomeOf(QCoro::Task<T> task)
{
    // The task's value is dropped; only the way it ends matters. ChatFailure is caught ahead of
    // std::exception so that the general handler cannot take it first and add its prefix.
    try {
        runTask(std::move(task));
    } catch (const ChatFailure &f) {
        return f.message;
    } catch (const std::exception &e) {
        // The prefix marks a failure that is not a ChatFailure. Tables match on the prefix alone,
        // so the wording of what() is free to change.
        return QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("ok");
}

// Global because qInstallMessageHandler takes a plain function, which has no object to carry a
// list. transportFailures clears it before use.
QStringList g_log;
void keepLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log.append(message);
}

// Sets the limits for one scope. They are set on the ChatApi class, not on one client, and a
// failed QCOMPARE returns from the test early, so the reset sits in a destructor to run on that
// path too.
struct LimitsFor
{
    explicit LimitsFor(ChatApi::Limits limits) { ChatApi::setLimits(limits); }
    // Goes back to default-built Limits, not to the values found on entry, so nested scopes would
    // not restore the outer one.
    ~LimitsFor() { ChatApi::setLimits({}); }
};
} // namespace

class ChatApiTest : public QObject
{
    Q_OBJECT
private slots:
    void refusedAnswers_data();
    void refusedAnswers();
    void successAnswers_data();
    void successAnswers();
    void sessionEndsWithoutToken();
    void downloadPaths_data();
    void downloadPaths();
    void requestShapes();
    void uploadForm();
    void transportFailures();
    void disposeAbortsOnALaterTurn();
    void disposedWhileWaitingForTheFirstFrameSendsNothing();
    void overTls();
};

void ChatApiTest::refusedAnswers_data()
{
    // Chooses the call under test: true runs download(), which yields bytes, false runs
    // messages(), which yields JSON. The two read an error body by different rules, shown by the
    // rows further down.
    QTest::addColumn<bool>("download");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QByteArray json = "application/json; charset=utf-8";
    const QByteArray text = "text/plain";
    // Text from the server wins over the fixed message of a status; the next two rows show the
    // fixed 403 message when the body holds no usable text.
    QTest::newRow("403 with message")
        << false << 403 << json << QByteArray(R"({"message":"فقط اعضای کلاس"})") << "فقط اعضای کلاس";
    QTest::newRow("403 html") << false << 403 << QByteArray("text/html") << QByteArray("<h1>Forbidden</h1>")
                              << ChatApi::forbiddenMessage;
    QTest::newRow("403 empty") << false << 403 << json << QByteArray() << ChatApi::forbiddenMessage;
    QTest::newRow("413 text") << false << 413 << text << QByteArray("Request Entity Too Large")
                              << ChatApi::tooLargeMessage;
    // A title serves when there is no message, and it also beats the fixed text of 413.
    QTest::newRow("413 title only") << false << 413 << json << QByteArray(R"({"title":"Payload Too Large"})")
                                    << "Payload Too Large";
    // requestMessage stands for a JSON object that was read but holds no text. A body that cannot
    // be read as an object gives fetchMessage instead, as in the plain text, array and broken JSON
    // rows.
    QTest::newRow("500 empty object") << false << 500 << json << QByteArray("{}") << ChatApi::requestMessage;
    QTest::newRow("500 null message falls to title")
        << false << 500 << json << QByteArray(R"({"message":null,"title":"t"})") << "t";
    QTest::newRow("500 empty message falls to title")
        << false << 500 << json << QByteArray(R"({"message":"","title":"t"})") << "t";
    // Two spaces count as no message, so the title is tried next; that is empty as well, and the
    // general message is left.
    QTest::newRow("500 blank message and title")
        << false << 500 << json << QByteArray(R"({"message":"  ","title":""})") << ChatApi::requestMessage;
    // A number is shown in its JSON form: 12.0 stays "12.0" and does not shrink to "12".
    QTest::newRow("500 number message")
        << false << 500 << json << QByteArray(R"({"message":12.0})") << "12.0";
    QTest::newRow("500 plain text") << false << 500 << text << QByteArray("oops") << ChatApi::fetchMessage;
    QTest::newRow("500 array") << false << 500 << json << QByteArray("[1,2]") << ChatApi::fetchMessage;
    // For messages() the declared type decides: this body is a good JSON object, yet as text/plain
    // it is not looked into. The download rows below differ, since there the same kind of body is
    // read whatever type was declared.
    QTest::newRow("400 JSON not declared")
        << false << 400 << text << QByteArray(R"({"message":"m"})") << ChatApi::fetchMessage;
    QTest::newRow("502 broken JSON") << false << 502 << json << QByteArray("{\"message\":")
                                     << ChatApi::fetchMessage;
    QTest::newRow("302 is refused") << false << 302 << text << QByteArray() << ChatApi::fetchMessage;
    QTest::newRow("download 404 JSON bytes")
        << true << 404 << text << QByteArray(R"({"message":"فایل پیدا نشد"})") << "فایل پیدا نشد";
    QTest::newRow("download 404 not JSON")
        << true << 404 << text << QByteArray("not found") << ChatApi::fetchMessage;
    // The bytes FF and FE never occur in UTF-8, so the body fails as JSON. The student gets the
    // general message, not one with replacement characters in it.
    QTest::newRow("download 404 bad UTF-8")
        << true << 404 << json << QByteArray("{\"message\":\"\xff\xfe\"}") << ChatApi::fetchMessage;
    QTest::newRow("download 403 empty") << true << 403 << text << QByteArray() << ChatApi::forbiddenMessage;
    // A 401 ignores the body's own message for both calls, because it means the session is over.
    QTest::newRow("401 with message")
        << false << 401 << json << QByteArray(R"({"message":"x"})") << ChatApi::sessionMessage;
    QTest::newRow("download 401") << true << 401 << json << QByteArray(R"({"message":"x"})")
                                  << ChatApi::sessionMessage;
}

void ChatApiTest::refusedAnswers()
{
    QFETCH(bool, download);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    // A new environment for each row keeps the server's routes, the token store and the hook
    // counter of one row out of the next.
    TestEnv env;
    env.signIn();
    // Reply::json is used for its status and body only; the type is overwritten right after, since
    // rows pair JSON bodies with other types and the reverse.
    Reply reply = Reply::json(status, body);
    reply.contentType = contentType;
    const QByteArray path = download ? "/api/chat/attachments/3/download" : "/api/chat/classes/5/messages";
    env.server.route("GET", path, reply);
    ChatApi api;
    // The two tasks have different result types; outcomeOf turns both into a QString, which is
    // what lets them share one conditional expression.
    const QString outcome = download ? outcomeOf(api.download(QString::fromLatin1(path)))
                                     : outcomeOf(api.messages(QString::fromLatin1(path)));
    QCOMPARE(outcome, message);
    // Only a 401 ends the session, and then the stored token is gone.
    QCOMPARE(env.expiredHookRuns, status == 401 ? 1 : 0);
    // Compares two booleans: the token must still be stored after any other refusal, so a 403 or
    // 500 does not sign the student out.
    QCOMPARE(env.store.values.contains(Session::tokenKey), status != 401);
}

void ChatApiTest::successAnswers_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    // Holds one of three things: text starting with "[" is the expected list, "other" is any
    // exception besides ChatFailure, and the rest is an exact ChatFailure message.
    QTest::addColumn<QString>("outcome");
    const QByteArray json = "application/json; charset=utf-8";
    QTest::newRow("items") << json << QByteArray(R"({"items":[{"messageId":1}]})") << R"([{"messageId":1}])";
    QTest::newRow("no items") << json << QByteArray(R"({"other":1})") << "[]";
    QTest::newRow("null items") << json << QByteArray(R"({"items":null})") << "[]";
    // With status 200, JSON that stops short is reported as a network failure. The same kind of
    // body under a 502 gives fetchMessage in the table above.
    QTest::newRow("broken JSON") << json << QByteArray(R"({"items":[)") << ChatApi::networkMessage;
    // An answer that arrived whole but has the wrong shape is kept apart from network trouble:
    // this row and the two below end in an exception that is not a ChatFailure.
    QTest::newRow("not an object") << json << QByteArray("[1]") << "other";
    QTest::newRow("html") << QByteArray("text/html") << QByteArray("<html/>") << "other";
    QTest::newRow("items not a list") << json << QByteArray(R"({"items":"x"})") << "other";
}

void ChatApiTest::successAnswers()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    TestEnv env;
    env.signIn();
    Reply reply = Reply::json(200, body);
    reply.contentType = contentType;
    env.server.route("GET", "/api/chat/classes/5/messages", reply);
    ChatApi api;
    if (outcome.startsWith(u'[')) {
        const Json items = runTask(api.messages(QStringLiteral("/api/chat/classes/5/messages")));
        // dump() writes compact JSON without spaces, so the expected lists in the table have to be
        // written the same way.
        QCOMPARE(QString::fromStdString(items.dump()), outcome);
        return;
    }
    const QString got = outcomeOf(api.messages(QStringLiteral("/api/chat/classes/5/messages")));
    if (outcome == u"other")
        QVERIFY2(got.startsWith(QStringLiteral("other: ")), qPrintable(got));
    else
        QCOMPARE(got, outcome);
}

void ChatApiTest::sessionEndsWithoutToken()
{
    TestEnv env;
    // Signed in, but with a null string for the token. send() has to notice this before it uses
    // the network: no request goes out, yet the expired hook runs once and the sign-in time is
    // removed.
    env.signIn(QString());
    ChatApi api;
    QCOMPARE(outcomeOf(api.send(QStringLiteral("/api/chat/classes/5/messages"), QStringLiteral("سلام"))),
             ChatApi::sessionMessage);
    QCOMPARE(env.server.requestCount(), 0);
    QCOMPARE(env.expiredHookRuns, 1);
    QVERIFY(!env.prefs().contains(Session::signedInAtKey));
}

void ChatApiTest::downloadPaths_data()
{
    // The rows fix the rule for a download path: it starts with /api/chat/ in exactly that case,
    // and two dots in a row are refused anywhere, plain or percent-encoded.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("attachment") << "/api/chat/attachments/3/download" << true;
    QTest::newRow("portal path") << "/api/portal/classes/1/files/2/download" << false;
    QTest::newRow("other case") << "/API/chat/attachments/3/download" << false;
    QTest::newRow("no leading slash") << "api/chat/attachments/3" << false;
    QTest::newRow("dot dot further on") << "/api/chat/../portal/profile" << false;
    // Two dots inside an ordinary name are refused as well, so an attachment path that contains
    // them cannot be downloaded.
    QTest::newRow("dot dot in a name") << "/api/chat/attachments/a..b" << false;
    QTest::newRow("dots percent-encoded") << "/api/chat/%2e%2e/portal/dashboard" << false;
    QTest::newRow("dots percent-encoded, upper case") << "/api/chat/%2E%2E/%2e%2E/x" << false;
    // One plain dot and one encoded dot: a search for ".." alone or for "%2e%2e" alone would miss
    // this mix.
    QTest::newRow("one encoded dot") << "/api/chat/.%2e/x" << false;
    QTest::newRow("absolute address") << "https://evil.example/api/chat/x" << false;
    QTest::newRow("empty") << "" << false;
}

void ChatApiTest::downloadPaths()
{
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    TestEnv env;
    env.signIn();
    // The length 5 is given because the data begins with a zero byte; without it QByteArray would
    // stop there and be empty. The same bytes must come back unchanged.
    Reply bytes = Reply::json(200, QByteArray("\x00\x01PDF", 5));
    bytes.contentType = "application/pdf";
    // Answers whatever path is asked for, so a bad path that got out would return bytes and raise
    // the request count; it could not pass for a refusal.
    env.server.setHandler([bytes](const RecordingServer::Request &) { return bytes; });
    ChatApi api;
    if (allowed) {
        QCOMPARE(runTask(api.download(path)), QByteArray("\x00\x01PDF", 5));
        QCOMPARE(env.server.requestCount(), 1);
    } else {
        QCOMPARE(outcomeOf(api.download(path)), ChatApi::badPathMessage);
        QCOMPARE(env.server.requestCount(), 0);
    }
}

void ChatApiTest::requestShapes()
{
    TestEnv env;
    env.signIn(QStringLiteral("tok-abc"));
    // An empty object is enough for all three calls; messages() reads it as an empty list.
    env.server.setHandler([](const RecordingServer::Request &) { return Reply::json(200, "{}"); });
    ChatApi api;
    runTask(api.messages(QStringLiteral("/api/chat/direct/teacher/201/messages?beforeId=40")));
    runTask(
        api.send(QStringLiteral("/api/chat/classes/5/messages"), QStringLiteral("سلام \"استاد\"\nخوبید؟")));
    runTask(api.markRead(5));
    const auto sent = env.server.requests();
    // Guards the indexing below, since QCOMPARE leaves the test when the sizes differ.
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[0].method, QByteArray("GET"));
    QCOMPARE(sent[0].path, QByteArray("/api/chat/direct/teacher/201/messages?beforeId=40"));
    QCOMPARE(sent[1].method, QByteArray("POST"));
    QCOMPARE(sent[1].path, QByteArray("/api/chat/classes/5/messages"));
    QVERIFY(sent[1].header("content-type").startsWith("application/json"));
    // Compared after parsing, so the quotes and the line break must survive, while the way they
    // are escaped in the body stays open.
    QCOMPARE(Json::parse(sent[1].body.toStdString()), (Json{{"text", "سلام \"استاد\"\nخوبید؟"}}));
    QCOMPARE(sent[2].method, QByteArray("POST"));
    QCOMPARE(sent[2].path, QByteArray("/api/chat/classes/5/read"));
    QVERIFY(sent[2].body.isEmpty());
    for (const auto &request : sent) {
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok-abc"));
        // The token travels in the Authorization header alone; no cookie goes with it.
        QVERIFY(request.header("cookie").isEmpty());
    }
}

void ChatApiTest::uploadForm()
{
    struct Case
    {
        QString name;
        QByteArray partType;
        QByteArray quotedName;
    };
    // The part's type follows the file name, with application/octet-stream for an unknown
    // extension. A Persian name goes out as plain UTF-8. In the last case the quote becomes %22
    // and the line break %0D%0A; left raw, they would end the quoted name and start a header line
    // of their own.
    const QList<Case> cases = {
        {QStringLiteral("جزوه.pdf"), "application/pdf", QStringLiteral("جزوه.pdf").toUtf8()},
        {QStringLiteral("voice-1.wav"), "audio/x-wav", "voice-1.wav"},
        {QStringLiteral("data.zefamo-unknown"), "application/octet-stream", "data.zefamo-unknown"},
        {QStringLiteral("a\"b\r\nX-Evil: 1.txt"), "text/plain", "a%22b%0D%0AX-Evil: 1.txt"},
    };
    for (const Case &c : cases) {
        TestEnv env;
        env.signIn();
        env.server.setHandler([](const RecordingServer::Request &) { return Reply::json(200, "{}"); });
        ChatApi api;
        QByteArray content(300 * 1024, 'z');
        // A zero byte at the start shows that the content is sent by its length and not as a
        // zero-ended string.
        content[0] = '\0';
        QList<QPair<qint64, qint64>> reports;
        runTask(api.upload(QStringLiteral("/api/chat/classes/5/messages"), content, c.name,
                           [&reports](qint64 sent, qint64 total) {
                               reports.append({sent, total});
                           }));
        const auto request = env.server.requests().constFirst();
        QCOMPARE(request.path, QByteArray("/api/chat/classes/5/messages/attachment"));
        const QByteArray type = request.header("content-type");
        QVERIFY2(type.startsWith("multipart/form-data; boundary="), type.constData());
        // Takes everything after the first "=", so it relies on the boundary being the last
        // parameter and written without quotes.
        const QByteArray boundary = type.mid(type.indexOf('=') + 1);
        const QByteArray body = request.body;
        QVERIFY(body.startsWith("--" + boundary + "\r\n"));
        QVERIFY(body.endsWith("\r\n--" + boundary + "--\r\n"));
        const QByteArray head = "Content-Disposition: form-data; name=\"file\"; filename=\"" + c.quotedName +
                                "\"\r\nContent-Type: " + c.partType + "\r\n\r\n";
        QVERIFY2(body.contains(head), qPrintable(c.name));
        // The content starts right after the blank line that closes the part's headers. Its
        // 307,200 bytes are then compared one for one.
        const qsizetype at = body.indexOf(head) + head.size();
        QCOMPARE(body.mid(at, content.size()), content);
        // The body went out in reports that end with all of it sent.
        const bool whole = std::any_of(reports.cbegin(), reports.cend(), [&](const auto &r) {
            // The total also counts the multipart framing, hence "at least" the content size. That
            // bound also shuts out a (0, 0) report, whose two halves are equal too.
            return r.second >= content.size() && r.first == r.second;
        });
        QVERIFY(whole);
    }
}

void ChatApiTest::transportFailures()
{
    TestEnv env;
    env.signIn();
    g_log.clear();
    const auto previous = qInstallMessageHandler(keepLog);
    // Switches on the info lines of the chat category so that keepLog receives them.
    QLoggingCategory::setFilterRules(QStringLiteral("zefamo.chat.info=true"));
    {
        // A server that takes the request and says nothing (the limits are 20/90/90 s in use).
        LimitsFor limits({std::chrono::milliseconds(20'000), std::chrono::milliseconds(250),
                          std::chrono::milliseconds(250)});
        env.server.route("GET", "/api/chat/classes/5/messages", Reply::never());
        ChatApi api;
        QCOMPARE(outcomeOf(api.messages(QStringLiteral("/api/chat/classes/5/messages"))),
                 ChatApi::networkMessage);
        // The connection is reset in the middle of the body.
        Reply cut;
        // Promises 500 bytes and delivers 10, so the status and headers look like a success and
        // only the body fails.
        cut.raw =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 500\r\n\r\n{\"items\":[";
        env.server.route("GET", "/api/chat/classes/6/messages", cut);
        QCOMPARE(outcomeOf(api.messages(QStringLiteral("/api/chat/classes/6/messages"))),
                 ChatApi::networkMessage);
    }
    // Nobody listens.
    const QString origin = env.server.origin();
    // With the listener closed, the next call to the same origin is refused at connection, which
    // the log must name below.
    env.server.close();
    ChatApi api;
    QCOMPARE(outcomeOf(api.markRead(5)), ChatApi::networkMessage);
    // Put back before the checks, so g_log no longer grows while it is being read.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    const QStringList lines = g_log.filter(QStringLiteral("Chat network failure:"));
    // One line for each of the three failures: the silent server, the cut body and the refused
    // connection. More are allowed.
    QVERIFY2(lines.size() >= 3, qPrintable(g_log.join(u'\n')));
    QVERIFY(lines.join(u' ').contains(QStringLiteral("ConnectionRefusedError")));
    // Goes through all captured lines, not only the chat ones, because a token must not show up in
    // any log text.
    for (const QString &line : g_log)
        QVERIFY2(!line.contains(QStringLiteral("tok-123")), qPrintable(line));
    QCOMPARE(env.expiredHookRuns, 0);
}

void ChatApiTest::disposeAbortsOnALaterTurn()
{
    TestEnv env;
    env.signIn();
    env.server.route("GET", "/api/chat/classes/5/messages", Reply::never());
    auto api = std::make_unique<ChatApi>();
    bool ended = false;
    QEventLoop loop;
    QString failure;
    // The captures live in the lambda object and not in the coroutine's frame, so run has to
    // outlive the suspended coroutine. After the co_await the body no longer touches api, which is
    // gone by then.
    auto run = [&]() -> QCoro::Task<> {
        try {
            const Json items = co_await api->messages(QStringLiteral("/api/chat/classes/5/messages"));
            Q_UNUSED(items);
            failure = QStringLiteral("answered");
        } catch (const ChatFailure &f) {
            failure = f.message;
        }
        ended = true;
        loop.quit();
    };
    auto task = run();
    // Turns the event loop until the request has reached the server, so that dispose() meets a
    // call already in flight.
    QTRY_COMPARE(env.server.requestCount(), 1);
    // The screen goes: its client is closed and destroyed in the same turn.
    api->dispose();
    // dispose() must not resume the waiting coroutine from inside itself; its caller would
    // otherwise run again in the middle of closing.
    QVERIFY(!ended);
    api.reset();
    QVERIFY(!ended);
    // quit() on a loop that is not running has no effect, so entering it after the coroutine had
    // ended would wait forever.
    if (!ended)
        loop.exec();
    QCOMPARE(failure, ChatApi::networkMessage);

    // A closed client sends nothing more.
    ChatApi closed;
    closed.dispose();
    QCOMPARE(outcomeOf(closed.messages(QStringLiteral("/api/chat/classes/5/messages"))),
             ChatApi::networkMessage);
    // Still the one request from the first client: the closed one failed before sending.
    QCOMPARE(env.server.requestCount(), 1);
}

// At start a request waits for the window's first frame; a screen that closes its client
// meanwhile gets its usual failure, and nothing reaches the portal once the frame has come.
void ChatApiTest::disposedWhileWaitingForTheFirstFrameSendsNothing()
{
    TestEnv env;
    env.signIn();
    // The route would answer 200, so a request that slipped through would end the coroutine with
    // "sent".
    env.server.route("POST", "/api/chat/classes/5/read", Reply::json(200, "{}"));
    // No window here: the wait's limit stands for the frame.
    FirstFrame::instance().expect(400ms);
    auto api = std::make_unique<ChatApi>();
    bool ended = false;
    QString failure;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await api->markRead(5);
            failure = QStringLiteral("sent");
        } catch (const ChatFailure &f) {
            failure = f.message;
        }
        ended = true;
    };
    auto task = run();
    // 100 ms lies well inside the 400 ms limit, so the call is still waiting: not ended, and
    // nothing sent.
    QTest::qWait(100);
    QVERIFY(!ended);
    QCOMPARE(env.server.requestCount(), 0);
    api->dispose();
    api.reset();
    QTRY_VERIFY(FirstFrame::instance().passed());
    QTRY_VERIFY(ended);
    QCOMPARE(failure, ChatApi::networkMessage);
    // Leaves time for a late request to arrive before the count is read for the last time.
    QTest::qWait(200);
    QCOMPARE(env.server.requestCount(), 0);
}

void ChatApiTest::overTls()
{
    TestEnv env(true);
    env.signIn();
    // Makes sure the exchange below is encrypted and did not fall back to plain HTTP.
    QVERIFY(env.server.origin().startsWith(QStringLiteral("https://")));
    env.server.route("GET", "/api/chat/recipients", Reply::json(200, R"({"items":[{"name":"پشتیبانی"}]})"));
    ChatApi api;
    // messages() serves for any path whose answer carries an items list, here the recipients.
    const Json items = runTask(api.messages(QStringLiteral("/api/chat/recipients")));
    QCOMPARE(items.size(), std::size_t(1));
}

QTEST_GUILESS_MAIN(ChatApiTest)
#include "tst_chatapi.moc"
