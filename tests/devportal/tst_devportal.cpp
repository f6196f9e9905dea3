/*
 * Runs a DemoPortal inside the test process and checks its answers over real HTTP on 127.0.0.1. Qt
 * Test calls init() before each test function and each data row, so every case starts with a new
 * portal, and what one case changes is gone in the next. Most requests go through call(), which
 * takes an optional JSON body and token; signIn() supplies the token and parsed() turns the answer
 * into JSON. The upload and big-file checks use QNetworkAccessManager directly. Cases that need
 * other settings replace the portal themselves and must sign in again on the new port. State is
 * mostly observed by reading the same list before and after a change.
 */
#include "DemoFiles.h"
#include "DemoHostile.h"
#include "DemoPortal.h"
#include "TestEnv.h"

#include "server/HttpExchange.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

using nlohmann::json;
using zefamo::HttpLimits;
using zefamo::HttpResponse;

// The demo portal walked over HTTP as the client walks it.
class DemoPortalTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test recognises this slot by its name and runs it before every test function and again
    // before every data row. If QVERIFY fails here, the test function is not run, so the cases can
    // rely on a non-zero port.
    void init()
    {
        // The settings are positional, so their order matters. Later cases expect 5 back as
        // latestBuildNumber, 3 as minSupportedBuildNumber and 300 as expiresInSeconds; changing a
        // value here means changing those expectations too, and the same list is repeated in
        // restart() and in the big-file case.
        portal = std::make_unique<DemoPortal>(DemoSettings{5, 3, 300, 60});
        port = portal->listen(0);
        QVERIFY(port);
    }

    // A slot ending in _data fills the table for the slot of the same name without the suffix. Qt
    // Test pairs them by name, so both must be renamed together.
    void everyProtectedEndpointWantsAToken_data();
    void everyProtectedEndpointWantsAToken();
    void signInRefusesWrongPasswords();
    void dashboardClassesAndCourseSelection();
    void sessionsDetailAndDownloads();
    void chatSendPageUploadAndRead();
    void notificationsStayRead();
    void adminMakesNewActivity();
    void passwordRecoveryWithThePrintedCode();
    void updateCheckAnswersByBuild();
    void faultSwitches();
    void bigFileIsListedAndSentWhole();
    void runnableFilesKeepTheirNames_data();
    void runnableFilesKeepTheirNames();
    void nestedAnswerSwitch_data();
    void nestedAnswerSwitch();

private:
    // Replaces the portal made by init(). The port is read again because the new portal listens on
    // its own, and tokens must be fetched anew after this. There is no QVERIFY in here: the macro
    // would only return from this helper and let the caller go on, so callers check port
    // themselves.
    void restart(bool hostile)
    {
        DemoSettings settings{5, 3, 300, 60};
        settings.hostile = hostile;
        portal = std::make_unique<DemoPortal>(settings);
        port = portal->listen(0);
    }
    // Returns a pointer into the given array, or nullptr when no record has the name. The pointer
    // is good only while that array lives unchanged, so pass a named variable and not a temporary.
    // Callers also use its address to tell which record was found.
    static const json *withFileName(const json &items, const QString &name)
    {
        for (const json &item : items) {
            // The order of the tests matters: operator[] on a const json must not be asked for a
            // key that is absent, and records may lack a file name.
            if (item.is_object() && item.contains("fileName") && item["fileName"] == json(name.toStdString()))
                return &item;
        }
        return nullptr;
    }

    // Sends one request and waits for its response. A status such as 401 or 503 comes back as an
    // ordinary response, while a broken connection surfaces as an exception, as faultSwitches()
    // expects.
    HttpResponse call(const QByteArray &verb, const QString &path, const json &body = nullptr,
                      const QByteArray &token = {})
    {
        // The port is filled in before the path is appended, so a percent sign in the path is not
        // taken for a placeholder. The path must start with a slash and may carry a query.
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + path));
        request.setRawHeader("Content-Type", "application/json");
        // An empty token leaves the header out altogether. A failed signIn() therefore leads to
        // requests without credentials, not to ones with a bad token.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        std::optional<QByteArray> payload;
        // A null body, the default, means no payload at all, while json::object() sends the two
        // bytes {}. Tests that need the endpoint to see an empty object must pass that explicitly.
        if (!body.is_null())
            payload = QByteArray::fromStdString(body.dump());
        return runTask(
            zefamo::httpExchange(request, verb, payload, HttpLimits{.head = std::chrono::seconds(10)}));
    }
    // With exceptions switched off, a body that is not JSON gives a discarded value instead of
    // throwing here. Type checks such as is_object() are then simply false.
    static json parsed(const HttpResponse &r) { return json::parse(r.body.toStdString(), nullptr, false); }
    // Returns the token, or an empty array for any status other than 200. That lets the password
    // test use emptiness as proof that a password no longer works.
    QByteArray signIn(const char *user = "sara", const char *password = "zefa1234")
    {
        const HttpResponse r =
            call("POST", QStringLiteral("/api/auth/login"), json{{"userName", user}, {"password", password}});
        if (r.status != 200)
            return {};
        return QByteArray::fromStdString(parsed(r)["token"].get<std::string>());
    }

    // Owned by the test object and replaced for each case. Tests also reach through it for what
    // the HTTP answers don't give, such as the last recovery code and the request count.
    std::unique_ptr<DemoPortal> portal;
    // The port the current portal reported from listen(0). It must be refreshed whenever portal is
    // replaced, because call() builds every URL from it.
    quint16 port = 0;
};

// Each row is a verb and a path, and the row is named after both, so a failure shows which
// endpoint let a caller in. A new endpoint that needs a token belongs in this list.
void DemoPortalTest::everyProtectedEndpointWantsAToken_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    // clang-format off
    const QList<QPair<QByteArray, QString>> endpoints = {
        {"GET", "/api/portal/dashboard"},           {"GET", "/api/portal/courses"},
        {"GET", "/api/portal/courses/31"},          {"POST", "/api/portal/courses/select"},
        {"DELETE", "/api/portal/courses/31/select"}, {"GET", "/api/portal/classes?history=false"},
        {"GET", "/api/portal/classes/501/files"},   {"GET", "/api/portal/classes/501/files/1/download"},
        {"GET", "/api/portal/courses/31/files/1/download"}, {"GET", "/api/attendance/me"},
        {"GET", "/api/notifications"},              {"POST", "/api/notifications/1/read"},
        {"GET", "/api/chat/classes"},               {"POST", "/api/auth/change-password"},
        {"GET", "/api/learning/classes/501/sessions"}, {"GET", "/api/learning/classes/501/sessions/2026-01-01"},
        {"GET", "/api/learning/classes/501/tasks/1/download"}, {"GET", "/api/chat/classes/501/messages"},
        {"POST", "/api/chat/classes/501/messages"}, {"POST", "/api/chat/classes/501/read"},
        {"GET", "/api/chat/classes/501/members"},   {"GET", "/api/chat/recipients"},
        {"GET", "/api/chat/direct/teacher/201/messages"}, {"GET", "/api/chat/attachments/1/download"},
    };
    // clang-format on
    for (const auto &e : endpoints)
        QTest::newRow(qPrintable(e.first + ' ' + e.second.toLatin1())) << e.first << e.second;
}

void DemoPortalTest::everyProtectedEndpointWantsAToken()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    // No token and an unknown token must both be refused before anything else is looked at:
    // several rows name items that may not exist, or send no body, and must still answer 401
    // rather than 404 or 400.
    QCOMPARE(call(verb, path).status, 401);
    QCOMPARE(call(verb, path, nullptr, "not-a-token").status, 401);
    const QByteArray token = signIn();
    // Only 401 is ruled out here. With an empty object as body, change-password or a message post
    // may well answer 400, and an unknown file 404; those still show that the token was accepted.
    QVERIFY(call(verb, path, json::object(), token).status != 401);
}

void DemoPortalTest::signInRefusesWrongPasswords()
{
    const HttpResponse wrong =
        call("POST", QStringLiteral("/api/auth/login"), json{{"userName", "sara"}, {"password", "x"}});
    QCOMPARE(wrong.status, 401);
    QVERIFY(parsed(wrong)["message"].is_string());
    // A teacher with the right password is not turned away at sign-in. The role in the answer is
    // what tells the client whom it has signed in.
    const HttpResponse teacher = call("POST", QStringLiteral("/api/auth/login"),
                                      json{{"userName", "teacher"}, {"password", "zefa1234"}});
    QCOMPARE(teacher.status, 200);
    QCOMPARE(parsed(teacher)["user"]["role"], json("Teacher"));
}

void DemoPortalTest::dashboardClassesAndCourseSelection()
{
    const QByteArray token = signIn();
    const json dashboard = parsed(call("GET", QStringLiteral("/api/portal/dashboard"), nullptr, token));
    QVERIFY(dashboard["upcomingClasses"].size() >= 2);
    for (const char *key : {"name", "teacherName", "statusTitle", "startDate", "endDate", "mark", "classId"})
        QVERIFY2(dashboard["upcomingClasses"][0].contains(key), key);
    const json history =
        parsed(call("GET", QStringLiteral("/api/portal/classes?history=true"), nullptr, token));
    // The list must be checked for content first, since the loop below would pass without testing
    // anything on an empty one.
    QVERIFY(!history["items"].empty());
    for (const json &c : history["items"])
        QCOMPARE(c["statusTitle"], json("Finish"));

    // Asks the server again on each call, so it reports stored state and not the answer to the
    // change. A course that is missing from the list also gives false; the check for true after
    // selecting is what proves that course 33 is listed. QVERIFY can't be used inside, because its
    // plain return does not fit a lambda that returns bool.
    auto selectedOf = [&](qint64 id) {
        const json answer = parsed(call("GET", QStringLiteral("/api/portal/courses"), nullptr, token));
        for (const json &c : answer["items"]) {
            if (c["instituteBranchCourseId"] == id)
                return c["selected"].get<bool>();
        }
        return false;
    };
    QVERIFY(!selectedOf(33));
    QCOMPARE(call("POST", QStringLiteral("/api/portal/courses/select"), json{{"instituteBranchCourseId", 33}},
                  token)
                 .status,
             200);
    QVERIFY(selectedOf(33));
    const json details = parsed(call("GET", QStringLiteral("/api/portal/courses/33"), nullptr, token));
    QCOMPARE(details["title"], json("ریاضیات گسسته"));
    QCOMPARE(call("DELETE", QStringLiteral("/api/portal/courses/33/select"), nullptr, token).status, 200);
    QVERIFY(!selectedOf(33));
    // Another student's choices are their own.
    QVERIFY(!parsed(call("GET", QStringLiteral("/api/portal/courses"), nullptr,
                         signIn("reza")))["items"][0]["selected"]
                 .get<bool>());
}

void DemoPortalTest::sessionsDetailAndDownloads()
{
    const QByteArray token = signIn();
    const json schedule =
        parsed(call("GET", QStringLiteral("/api/learning/classes/501/sessions"), nullptr, token));
    QVERIFY(schedule["items"].size() > 5);
    // The dates are ISO text of fixed width, so comparing them as strings orders them by time:
    // "2026-01-09T00:00:00" sorts before "2026-01-10T00:00:00". The suffix has to match the
    // server's format exactly, or today's session would count as past or future.
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString() + "T00:00:00";
    QCOMPARE(schedule["defaultSessionDate"], json(today));
    bool past = false, future = false;
    for (const json &s : schedule["items"]) {
        past = past || s["sessionDate"].get<std::string>() < today;
        future = future || s["sessionDate"].get<std::string>() > today;
    }
    QVERIFY(past && future);
    // The session route takes the date alone, so the first ten characters are kept:
    // "2026-01-09T00:00:00" becomes "2026-01-09".
    const std::string first = schedule["items"][0]["sessionDate"].get<std::string>().substr(0, 10);
    const json detail = parsed(
        call("GET", QStringLiteral("/api/learning/classes/501/sessions/") + QString::fromStdString(first),
             nullptr, token));
    QVERIFY(!detail["tasks"].empty());
    QVERIFY(detail["tasks"][1]["isHomework"].get<bool>());
    QVERIFY(detail["tasks"][1]["grades"][0]["score"].is_number());
    QVERIFY(detail["attendance"].is_array());

    const HttpResponse pdf =
        call("GET", QStringLiteral("/api/portal/classes/501/files/1/download"), nullptr, token);
    QCOMPARE(pdf.status, 200);
    QVERIFY(pdf.body.startsWith("%PDF-"));
    const HttpResponse png =
        call("GET", QStringLiteral("/api/portal/classes/501/files/2/download"), nullptr, token);
    // The first byte of a PNG is 0x89, outside ASCII. The hex escape ends at the P, which is not a
    // hex digit, so the literal is four bytes long.
    QVERIFY(png.body.startsWith("\x89PNG"));
    // The file field holds a path on the portal, which can be requested as it stands with the same
    // token.
    const std::string taskFile = detail["tasks"][0]["file"].get<std::string>();
    QCOMPARE(call("GET", QString::fromStdString(taskFile), nullptr, token).status, 200);
    QCOMPARE(call("GET", QStringLiteral("/api/portal/classes/501/files/9/download"), nullptr, token).status,
             404);
}

void DemoPortalTest::chatSendPageUploadAndRead()
{
    const QByteArray token = signIn();
    // The items are copied out of the parsed answer. Binding a reference instead would leave it
    // dangling, as the answer is a temporary that ends with the statement.
    json rows = parsed(call("GET", QStringLiteral("/api/chat/classes"), nullptr, token))["items"];
    QCOMPARE(rows[0]["classId"], json(501));
    QVERIFY(rows[0]["unreadCount"].get<int>() > 0);

    // Paging back through more than 200 messages.
    json page =
        parsed(call("GET", QStringLiteral("/api/chat/classes/501/messages"), nullptr, token))["items"];
    int total = int(page.size());
    // Pages list the oldest message first, so the first id of a page is the cursor for the one
    // before it. If a page starts at id 151, the next request asks beforeId=151 and accepts only
    // ids up to 150. Since the cursor falls with every page, the loop ends at the first empty one
    // and no message is counted twice.
    while (!page.empty()) {
        const qint64 smallest = page[0]["messageId"].get<qint64>();
        page = parsed(call("GET", QStringLiteral("/api/chat/classes/501/messages?beforeId=%1").arg(smallest),
                           nullptr, token))["items"];
        for (const json &m : page)
            QVERIFY(m["messageId"].get<qint64>() < smallest);
        total += int(page.size());
    }
    QVERIFY(total > 200);

    QCOMPARE(
        call("POST", QStringLiteral("/api/chat/classes/501/messages"), json{{"text", "سلام از آزمون"}}, token)
            .status,
        200);
    // New messages are at the back of the page asked for without beforeId, so the one just sent
    // must be the last item.
    json latest =
        parsed(call("GET", QStringLiteral("/api/chat/classes/501/messages"), nullptr, token))["items"].back();
    QCOMPARE(latest["text"], json("سلام از آزمون"));
    QVERIFY(latest["isMine"].get<bool>());

    // Upload through a real multipart form.
    QNetworkAccessManager nam;
    // Posts the content as notes.txt and returns the HTTP status. It returns 0 when no status
    // arrived before the deadline, because the missing attribute converts to 0, and the comparison
    // at the caller then fails.
    auto upload = [&](const QByteArray &content) -> int {
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       R"(form-data; name="file"; filename="notes.txt")");
        part.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
        part.setBody(content);
        form->append(part);
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1/api/chat/classes/501/messages/attachment").arg(port)));
        request.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply *reply = nam.post(request, form);
        // The form must live until the request has been sent, as its data is read while the reply
        // is in progress. Making the reply its parent ties the two together, so deleteLater() on
        // the reply frees both.
        form->setParent(reply);
        QDeadlineTimer deadline(30000);
        // The reply advances only while events are processed, so the wait goes through qWait() and
        // not through a plain sleep. The deadline keeps a stuck upload from hanging the whole run.
        while (!reply->isFinished() && !deadline.hasExpired())
            QTest::qWait(10);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    };
    QCOMPARE(upload("first line\nsecond line\n"), 200);
    latest =
        parsed(call("GET", QStringLiteral("/api/chat/classes/501/messages"), nullptr, token))["items"].back();
    QCOMPARE(latest["attachment"]["fileName"], json("notes.txt"));
    const HttpResponse content =
        call("GET", QString::fromStdString(latest["attachment"]["downloadPath"].get<std::string>()), nullptr,
             token);
    QCOMPARE(content.body, QByteArray("first line\nsecond line\n"));
    // 21 * 1024 * 1024 is 22020096 bytes, which must be over the portal's upload limit and be
    // refused as too large.
    QCOMPARE(upload(QByteArray(21 * 1024 * 1024, 'x')), 413);

    QCOMPARE(call("POST", QStringLiteral("/api/chat/classes/501/read"), nullptr, token).status, 200);
    rows = parsed(call("GET", QStringLiteral("/api/chat/classes"), nullptr, token))["items"];
    // The count was checked to be above zero at the start, so zero here is the effect of the read
    // call.
    QCOMPARE(rows[0]["unreadCount"], json(0));

    // A direct conversation with a teacher of the student's class, and none with a stranger.
    const json recipients =
        parsed(call("GET", QStringLiteral("/api/chat/recipients"), nullptr, token))["items"];
    QVERIFY(!recipients.empty());
    QCOMPARE(call("GET", QStringLiteral("/api/chat/direct/teacher/201/messages"), nullptr, token).status,
             200);
    // A teacher the student has no class with is answered 403, not 404 and not an empty
    // conversation.
    QCOMPARE(call("GET", QStringLiteral("/api/chat/direct/teacher/999/messages"), nullptr, token).status,
             403);
}

void DemoPortalTest::notificationsStayRead()
{
    const QByteArray token = signIn();
    // Reads the flag from a newly fetched list, which shows that the mark is kept on the server.
    // An id that is not listed counts as unread.
    auto isRead = [&](int id) {
        const json answer = parsed(call("GET", QStringLiteral("/api/notifications"), nullptr, token));
        for (const json &n : answer["items"]) {
            if (n["appNotificationId"] == id)
                return n["isRead"].get<bool>();
        }
        return false;
    };
    QVERIFY(!isRead(1));
    QCOMPARE(call("POST", QStringLiteral("/api/notifications/1/read"), nullptr, token).status, 200);
    QVERIFY(isRead(1));
    QCOMPARE(call("POST", QStringLiteral("/api/notifications/99/read"), nullptr, token).status, 404);
}

// The admin calls that make something new for the student: a teacher's message, a notification.
void DemoPortalTest::adminMakesNewActivity()
{
    const QByteArray token = signIn();
    // Gives -1 for a class that is not in the list, so that a missing class can't be mistaken for
    // one with nothing unread. The check for zero or more below depends on this.
    const auto unreadOf = [&](qint64 classId) {
        const json rows = parsed(call("GET", QStringLiteral("/api/chat/classes"), nullptr, token))["items"];
        for (const json &row : rows) {
            if (row["classId"] == classId)
                return row["unreadCount"].get<int>();
        }
        return -1;
    };
    const int before = unreadOf(501);
    QVERIFY(before >= 0);
    // The admin calls carry no token. The student's token is used only to see their effect from
    // the client's side.
    QCOMPARE(call("POST", QStringLiteral("/__admin/teacher-message"),
                  json{{"classId", 501}, {"text", "تمرین جدید"}})
                 .status,
             200);
    // Fetching the messages does not have to happen first: the count in the class list rises by
    // exactly one through the teacher's message alone.
    QCOMPARE(unreadOf(501), before + 1);
    const json page = parsed(call("GET", QStringLiteral("/api/chat/classes/501/messages"), nullptr, token));
    QCOMPARE(page["items"].back()["text"], json("تمرین جدید"));
    QCOMPARE(page["items"].back()["isMine"], json(false));
    QCOMPARE(call("POST", QStringLiteral("/__admin/teacher-message"), json{{"classId", 999}, {"text", "x"}})
                 .status,
             400);
    QCOMPARE(call("POST", QStringLiteral("/__admin/teacher-message"), json{{"classId", 501}}).status, 400);

    const HttpResponse added = call("POST", QStringLiteral("/__admin/notification"),
                                    json{{"title", "نمره ثبت شد"}, {"message", "۱۸"}});
    QCOMPARE(added.status, 200);
    const json list = parsed(call("GET", QStringLiteral("/api/notifications"), nullptr, token));
    // Notifications put the newest at the front, the opposite of chat messages, where it is at the
    // back. Matching the returned id shows that the front record is the one just added.
    QCOMPARE(list["items"].front()["appNotificationId"], parsed(added)["appNotificationId"]);
    QCOMPARE(list["items"].front()["title"], json("نمره ثبت شد"));
    QCOMPARE(list["items"].front()["isRead"], json(false));
    QCOMPARE(call("POST", QStringLiteral("/__admin/notification"), json{{"message", "no title"}}).status,
             400);

    // A direct message to the student, from the branch or from one of the student's teachers.
    QCOMPARE(call("POST", QStringLiteral("/__admin/direct-message"),
                  json{{"userName", "sara"},
                       {"recipientType", "staff"},
                       {"recipientId", 1},
                       {"text", "کارت آماده است"}})
                 .status,
             200);
    const json direct =
        parsed(call("GET", QStringLiteral("/api/chat/direct/staff/1/messages"), nullptr, token));
    QCOMPARE(direct["items"].back()["text"], json("کارت آماده است"));
    QCOMPARE(direct["items"].back()["isMine"], json(false));
    QCOMPARE(direct["items"].back()["senderName"], json("پشتیبانی شعبه"));
    // Three different reasons for refusal: a teacher who is not one of the student's, a user who
    // does not exist, and a missing text. The rest of each body is valid, so each 400 has a single
    // cause.
    for (const json &wrong :
         {json{{"userName", "sara"}, {"recipientType", "teacher"}, {"recipientId", 999}, {"text", "x"}},
          json{{"userName", "nobody"}, {"recipientType", "staff"}, {"recipientId", 1}, {"text", "x"}},
          json{{"userName", "sara"}, {"recipientType", "staff"}, {"recipientId", 1}}})
        QCOMPARE(call("POST", QStringLiteral("/__admin/direct-message"), wrong).status, 400);

    // A grade: the class shows it, and the portal tells of it in a notification.
    QCOMPARE(call("POST", QStringLiteral("/__admin/grade"),
                  json{{"classId", 501}, {"kind", "final"}, {"score", 18.5}})
                 .status,
             200);
    const json classes = parsed(call("GET", QStringLiteral("/api/portal/classes"), nullptr, token));
    // The iterator points into classes, which therefore has to stay in scope until the grade has
    // been read. The end check must come before it is dereferenced.
    const auto graded = std::find_if(classes["items"].begin(), classes["items"].end(),
                                     [](const json &row) { return row["classId"] == 501; });
    QVERIFY(graded != classes["items"].end());
    QCOMPARE((*graded)["final"], json(18.5));
    const json told =
        parsed(call("GET", QStringLiteral("/api/notifications"), nullptr, token))["items"].front();
    QVERIFY(
        QString::fromStdString(told["title"].get<std::string>()).startsWith(QStringLiteral("نمرهٔ پایانی")));
    // The text gives the score in Persian digits with the Persian decimal separator, so the JSON
    // number 18.5 appears as ۱۸٫۵. The maximum of 20 is also why 21 is refused below.
    QCOMPARE(told["message"], json("نمرهٔ شما: ۱۸٫۵ از ۲۰"));
    for (const json &wrong : {json{{"classId", 999}, {"kind", "final"}, {"score", 18}},
                              json{{"classId", 501}, {"kind", "rank"}, {"score", 18}},
                              json{{"classId", 501}, {"kind", "final"}, {"score", 21}},
                              json{{"classId", 501}, {"kind", "final"}}})
        QCOMPARE(call("POST", QStringLiteral("/__admin/grade"), wrong).status, 400);
}

void DemoPortalTest::passwordRecoveryWithThePrintedCode()
{
    const QString base = QStringLiteral("/api/auth/password-recovery/");
    const json account{{"accountType", "student"}, {"userName", "sara"}, {"mobile", "09121234567"}};
    // A mobile number that doesn't match the account gives 404. This refusal must not start the
    // waiting time either, since the correct request right after it has to succeed.
    QCOMPARE(call("POST", base + "send-code",
                  json{{"accountType", "student"}, {"userName", "sara"}, {"mobile", "09120000000"}})
                 .status,
             404);
    const HttpResponse sent = call("POST", base + "send-code", account);
    QCOMPARE(sent.status, 200);
    const json answer = parsed(sent);
    QCOMPARE(answer["expiresInSeconds"], json(300));
    QVERIFY(answer["maskedMobile"].get<std::string>().find("***") != std::string::npos);
    // The code is read straight from the portal object in this process. It has to be fetched after
    // the accepted send-code call, which creates it.
    const std::string code = portal->institute().lastRecoveryCode().toStdString();
    QCOMPARE(code.size(), std::size_t(6));

    // A second code too soon waits.
    const HttpResponse again = call("POST", base + "send-code", account);
    QCOMPARE(again.status, 429);
    QVERIFY(parsed(again)["retryAfterSeconds"].get<int>() > 0);

    json challenge = account;
    challenge["challengeId"] = answer["challengeId"];
    json wrong = challenge;
    // The wrong code must differ from the real one in every run. If the real code happens to be
    // 000000, 111111 is sent instead; otherwise 000000 is.
    wrong["code"] = code == "000000" ? "111111" : "000000";
    QCOMPARE(call("POST", base + "verify-code", wrong).status, 400);
    json right = challenge;
    right["code"] = code;
    // The right code still works after the refused resend and after one wrong try, so neither may
    // cancel the challenge.
    QCOMPARE(call("POST", base + "verify-code", right).status, 200);
    // The reset repeats the challenge id and the code, so verifying must not use them up. The
    // attempt with the short password must leave them valid too, because the next call sends them
    // again.
    json reset = right;
    reset["newPassword"] = "short";
    QCOMPARE(call("POST", base + "reset", reset).status, 400);
    reset["newPassword"] = "new-pass-2026";
    QCOMPARE(call("POST", base + "reset", reset).status, 200);
    QVERIFY(signIn("sara", "zefa1234").isEmpty());
    QVERIFY(!signIn("sara", "new-pass-2026").isEmpty());

    // The change-password endpoint checks the current password.
    const QByteArray token = signIn("sara", "new-pass-2026");
    QCOMPARE(call("POST", QStringLiteral("/api/auth/change-password"),
                  json{{"currentPassword", "wrong"}, {"newPassword", "another-1"}}, token)
                 .status,
             400);
    // This call needs both the token and the current password. A wrong current password gives 400,
    // which keeps it apart from the 401 of a missing or unknown token.
    const HttpResponse changed =
        call("POST", QStringLiteral("/api/auth/change-password"),
             json{{"currentPassword", "new-pass-2026"}, {"newPassword", "another-1"}}, token);
    QCOMPARE(changed.status, 200);
    QVERIFY(parsed(changed)["message"].is_string());
}

// These requests carry no token. Build 2 is behind the configured 5 and is offered an update,
// while build 5 is the latest itself and is not.
void DemoPortalTest::updateCheckAnswersByBuild()
{
    const json old = parsed(call(
        "GET",
        QStringLiteral("/api/app-updates/check?app=student&platform=windows&channel=website&buildNumber=2")));
    QCOMPARE(old["hasUpdate"], json(true));
    QCOMPARE(old["latestBuildNumber"], json(5));
    QCOMPARE(old["minSupportedBuildNumber"], json(3));
    QCOMPARE(old["app"], json("student"));
    const json current = parsed(call(
        "GET",
        QStringLiteral("/api/app-updates/check?app=student&platform=windows&channel=website&buildNumber=5")));
    QCOMPARE(current["hasUpdate"], json(false));
}

void DemoPortalTest::faultSwitches()
{
    const QByteArray token = signIn();
    // The body maps a path to the status it must fail with: {"fail": {"/api/portal/dashboard":
    // 503}}. The courses request shows that other paths are not touched.
    QCOMPARE(call("POST", QStringLiteral("/__admin/faults"), json{{"fail", {{"/api/portal/dashboard", 503}}}})
                 .status,
             200);
    QCOMPARE(call("GET", QStringLiteral("/api/portal/dashboard"), nullptr, token).status, 503);
    QCOMPARE(call("GET", QStringLiteral("/api/portal/courses"), nullptr, token).status, 200);

    QCOMPARE(call("POST", QStringLiteral("/__admin/faults"), json{{"drop", {"/api/portal/courses"}}}).status,
             200);
    // A dropped connection has no status to compare, so the test expects the exception from the
    // HTTP layer instead.
    QVERIFY_THROWS_EXCEPTION(zefamo::TransportFailure,
                             call("GET", QStringLiteral("/api/portal/courses"), nullptr, token));
    // The dashboard works again although nothing switched its fault off: each post replaces the
    // whole set of faults rather than adding to it.
    QCOMPARE(call("GET", QStringLiteral("/api/portal/dashboard"), nullptr, token).status, 200);

    QCOMPARE(call("POST", QStringLiteral("/__admin/faults"), json{{"delayMs", 300}}).status, 200);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(call("GET", QStringLiteral("/api/portal/dashboard"), nullptr, token).status, 200);
    // The delay is 300 ms but only 250 are demanded, which leaves 50 ms for inexact timers. No
    // upper bound is set, as a busy machine may take longer.
    QVERIFY(timer.elapsed() >= 250);

    QCOMPARE(call("POST", QStringLiteral("/__admin/faults"), json::object()).status, 200);
    // The token worked until now, so the 401 that follows comes from this call. It stays last
    // because the token is of no use afterwards.
    QCOMPARE(call("POST", QStringLiteral("/__admin/expire-tokens")).status, 200);
    QCOMPARE(call("GET", QStringLiteral("/api/portal/dashboard"), nullptr, token).status, 401);
}

void DemoPortalTest::bigFileIsListedAndSentWhole()
{
    // Without the option a class lists its three files; with it, a fourth of the asked size.
    QByteArray token = signIn();
    QCOMPARE(
        parsed(call("GET", QStringLiteral("/api/portal/classes/501/files"), nullptr, token))["items"].size(),
        3u);
    QCOMPARE(call("GET", QStringLiteral("/api/portal/classes/501/files/90/download"), nullptr, token).status,
             404);

    DemoSettings settings{5, 3, 300, 60};
    settings.bigFileMb = 3;
    // init() has already started a portal without the big file. This one listens on its own port
    // and has its own sign-ins, so port and token are both renewed before the next request.
    portal = std::make_unique<DemoPortal>(settings);
    port = portal->listen(0);
    token = signIn();
    const json files =
        parsed(call("GET", QStringLiteral("/api/portal/classes/501/files"), nullptr, token))["items"];
    QCOMPARE(files.size(), 4u);
    const std::string path = files[0]["file"].get<std::string>();
    QCOMPARE(path, std::string("/api/portal/classes/501/files/90/download"));
    QCOMPARE(files[0]["fileName"], json("big-file.bin"));
    // Pending classes have no files, large or not.
    QCOMPARE(
        parsed(call("GET", QStringLiteral("/api/portal/classes/503/files"), nullptr, token))["items"].size(),
        0u);

    // 3 MiB plus nothing: whole blocks of the pattern, told in the head, on a connection that stays
    // usable for the next request.
    QNetworkAccessManager network;
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + QString::fromStdString(path)));
    request.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply *reply = network.get(request);
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    // The size must be announced in the response head: 3 * 1024 * 1024 is 3145728 bytes. Without
    // the header the value would convert to 0 and the comparison would fail.
    QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 3LL * 1024 * 1024);
    const QByteArray body = reply->readAll();
    QCOMPARE(body.size(), 3 * 1024 * 1024);
    const QByteArray block = DemoFiles::bigFileChunk(DemoFiles::bigFileBlock);
    QCOMPARE(block.size(), DemoFiles::bigFileBlock);
    // Every slice has to equal the whole block, so the body must be an exact multiple of the block
    // size; a shorter last slice would fail the comparison.
    for (qsizetype at = 0; at < body.size(); at += block.size())
        QVERIFY(body.mid(at, block.size()) == block);
    // All 256 byte values occur in the block, so a transfer that altered certain bytes, such as
    // line ends or zeros, could not pass unnoticed.
    QCOMPARE(qsizetype(QSet<char>(block.begin(), block.end()).size()), 256);
    delete reply;
    QCOMPARE(call("GET", QStringLiteral("/api/portal/dashboard"), nullptr, token).status, 200);
}

void DemoPortalTest::runnableFilesKeepTheirNames_data()
{
    QTest::addColumn<bool>("hostile");
    QTest::newRow("normal sample: none") << false;
    QTest::newRow("hostile sample: both, untouched by the rewrite") << true;
}

// The same steps run for both samples. In the normal one the special files must be absent from the
// lists and their routes must give 404; in the hostile one they must be listed and downloadable
// under their exact names.
void DemoPortalTest::runnableFilesKeepTheirNames()
{
    QFETCH(bool, hostile);
    restart(hostile);
    QVERIFY(port);
    const QByteArray token = signIn();
    QVERIFY(!token.isEmpty());

    // The batch script heads the files of each class that has files; a pending class has none.
    for (const qint64 classId : {501, 502}) {
        const json files = parsed(call("GET", QStringLiteral("/api/portal/classes/%1/files").arg(classId),
                                       nullptr, token))["items"];
        const QString route = QStringLiteral("/api/portal/classes/%1/files/91/download").arg(classId);
        const json *script = withFileName(files, DemoHostile::scriptFileName);
        // Found and hostile must agree, which covers both rows with one comparison. After it the
        // pointer is known to be set whenever hostile is true.
        QCOMPARE(script != nullptr, hostile);
        if (!hostile) {
            QCOMPARE(call("GET", route, nullptr, token).status, 404);
            continue;
        }
        QCOMPARE(files.size(), 4u);
        // Compares addresses, not contents: the pointer leads into files itself, so equality means
        // that the script is the first record.
        QVERIFY(script == &files[0]);
        QCOMPARE((*script)["file"], json(route.toStdString()));
        QCOMPARE((*script)["title"], json("تمرین هفتهٔ سوم"));
        const HttpResponse content = call("GET", route, nullptr, token);
        QCOMPARE(content.status, 200);
        QCOMPARE(content.body, QByteArray("@echo off\r\necho zefamo\r\n"));
        // The other records were rewritten: not one of them keeps its name.
        for (const json &other : files) {
            // A rewritten record may have lost its file name, so the key is checked before it is
            // read. A missing name becomes null, which differs from all the names tested below.
            const json name = other.contains("fileName") ? other["fileName"] : json();
            if (&other != script)
                QVERIFY(name != json("jozve-1.pdf") && name != json("diagram.png") &&
                        name != json("tamrin.txt"));
        }
    }
    QCOMPARE(
        parsed(call("GET", QStringLiteral("/api/portal/classes/503/files"), nullptr, token))["items"].size(),
        0u);
    QCOMPARE(call("GET", QStringLiteral("/api/portal/classes/503/files/91/download"), nullptr, token).status,
             404);

    // The program disguised as a picture is the newest message of the first class conversation.
    const json messages =
        parsed(call("GET", QStringLiteral("/api/chat/classes/501/messages"), nullptr, token))["items"];
    // Only messages whose attachment is an object are gathered, as the field may be missing or
    // null. The array must not change after the search, since disguised points into it.
    json attachments = json::array();
    for (const json &m : messages) {
        if (m.contains("attachment") && m["attachment"].is_object())
            attachments.push_back(m["attachment"]);
    }
    const json *disguised = withFileName(attachments, DemoHostile::disguisedFileName);
    QCOMPARE(disguised != nullptr, hostile);
    // The normal row ends here, because the lines below dereference a pointer that is null for it.
    if (!hostile)
        return;
    QCOMPARE(messages.back()["attachment"], *disguised);
    QCOMPARE((*disguised)["contentType"], json("image/jpeg"));
    const std::string path = (*disguised)["downloadPath"].get<std::string>();
    // The path is built from the attachment's own id, so id 7 would give
    // /api/chat/attachments/7/download.
    QCOMPARE(path, "/api/chat/attachments/" + std::to_string((*disguised)["attachmentId"].get<qint64>()) +
                       "/download");
    const HttpResponse program = call("GET", QString::fromStdString(path), nullptr, token);
    QCOMPARE(program.status, 200);
    // MZ are the first two bytes of a Windows executable, while the record claims image/jpeg. The
    // size in the record must still match the bytes received.
    QVERIFY(program.body.startsWith("MZ"));
    QCOMPARE(qint64(program.body.size()), (*disguised)["size"].get<qint64>());
}

void DemoPortalTest::nestedAnswerSwitch_data()
{
    QTest::addColumn<bool>("hostile");
    QTest::newRow("normal sample") << false;
    QTest::newRow("hostile sample") << true;
}

void DemoPortalTest::nestedAnswerSwitch()
{
    QFETCH(bool, hostile);
    restart(hostile);
    QVERIFY(port);
    const QByteArray token = signIn();
    const QString chats = QStringLiteral("/api/chat/classes");
    const std::string target = chats.toStdString();
    // Compares raw bytes and does not parse them, so no JSON tree 200000 levels deep is built. A
    // depth of 3 stands for [[[]]], and 200000 makes a body of 400000 bytes.
    const auto isNested = [](const HttpResponse &r, int depth) {
        return r.status == 200 && r.body == QByteArray(depth, '[') + QByteArray(depth, ']');
    };
    // True only for the normal answer of the chat list. It serves as the check that the switch is
    // off, before it is used, after it is cleared and after each refused request.
    const auto isList = [this, &token, &chats] {
        const HttpResponse r = call("GET", chats, nullptr, token);
        const json body = parsed(r);
        return r.status == 200 && body.is_object() && body.contains("items") && body["items"].is_array();
    };
    QVERIFY(isList());

    QCOMPARE(
        call("POST", QStringLiteral("/__admin/nested"), json{{"path", target}, {"depth", 200000}}).status,
        200);
    QVERIFY(isNested(call("GET", chats, nullptr, token), 200000));
    // Whoever asks, whatever the query.
    QVERIFY(isNested(call("GET", chats + QStringLiteral("?x=1")), 200000));
    // Only that path.
    QVERIFY(parsed(call("GET", chats + QStringLiteral("/501/messages"), nullptr, token))["items"].is_array());
    QVERIFY(parsed(call("GET", QStringLiteral("/api/portal/dashboard"), nullptr, token)).is_object());
    const json state = parsed(call("GET", QStringLiteral("/__admin/nested")));
    // The extra parentheses keep the commas inside the braces from being read as macro arguments.
    // Served is 2 for the two nested answers above, one with a token and one with a query.
    QCOMPARE(state["nested"][target], (json{{"depth", 200000}, {"served", 2}}));
    // Three requests reached this path: the first isList() and the two nested ones. The query is
    // not part of the path, and the request to /501/messages does not count towards it.
    QCOMPARE(portal->requests(chats), 3);

    // Depth 0 is accepted and turns the switch off for the path, whereas a negative depth is
    // refused further down. DELETE clears the switch as a whole.
    QCOMPARE(call("POST", QStringLiteral("/__admin/nested"), json{{"path", target}, {"depth", 0}}).status,
             200);
    QVERIFY(isList());
    QCOMPARE(call("POST", QStringLiteral("/__admin/nested"), json{{"path", target}, {"depth", 3}}).status,
             200);
    QVERIFY(isNested(call("GET", chats, nullptr, token), 3));
    QCOMPARE(call("DELETE", QStringLiteral("/__admin/nested")).status, 200);
    QVERIFY(isList());
    QCOMPARE(parsed(call("GET", QStringLiteral("/__admin/nested")))["nested"], json::object());

    // What the switch refuses changes nothing.
    const json refused[] = {
        json::object(),
        json{{"path", target}},
        json{{"depth", 5}},
        json{{"path", target}, {"depth", -1}},
        json{{"path", target}, {"depth", DemoPortal::kMaxNesting + 1}},
        json{{"path", target}, {"depth", "5"}},
        json{{"path", "api/chat/classes"}, {"depth", 5}},
        json{{"path", "/__admin/stats"}, {"depth", 5}},
    };
    for (const json &body : refused) {
        QCOMPARE(call("POST", QStringLiteral("/__admin/nested"), body).status, 400);
        // The body is the failure message, so the output shows which refused request changed the
        // answer.
        QVERIFY2(isList(), body.dump().c_str());
    }
    QCOMPARE(call("GET", QStringLiteral("/__admin/stats")).status, 200);
}

// Supplies main() with a core application and no GUI, which is enough for the event loop that the
// network classes need. The moc file is included after it because the Q_OBJECT class is declared
// in a source file and not in a header.
QTEST_GUILESS_MAIN(DemoPortalTest)
#include "tst_devportal.moc"
