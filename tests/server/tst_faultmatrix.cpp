// Every client against a broken or hostile server, as one table: each fault the network or a server
// can produce, met by each client through the screen a student uses. Each row checks the exact
// message shown, and that what the student typed or picked is still there afterwards.

#include "RecordingLauncher.h"
#include "TestEnv.h"

#include "account/ChangePasswordPage.h"
#include "account/LoginScreen.h"
#include "account/PasswordRecoveryPage.h"
#include "base/AppConfig.h"
#include "base/AppMetadata.h"
#include "base/Navigator.h"
#include "chat/ChatApi.h"
#include "chat/ChatConversationPage.h"
#include "distribution/AppUpdateGate.h"
#include "frame/ToastHost.h"
#include "portal/ClassSessionsPage.h"
#include "portal/LearningFileTile.h"
#include "server/ApiClient.h"
#include "server/LearningApi.h"
#include "server/Session.h"

#include <QTcpServer>
#include <QtTest>

using namespace zefamo;
using namespace std::chrono_literals;
using Reply = RecordingServer::Reply;

enum class Client
{
    Portal,
    Learning,
    Chat,
    Update,
    Recovery,
    File
};
enum class Fault
{
    Refused,
    Silent,
    StalledBody,
    ResetMidBody,
    ServerErrorJson,
    ServerErrorHtml,
    ServerErrorEmpty,
    ServerErrorHuge,
    Unauthorised,
    TooLarge,
    TooMany,
    BadUtf8,
    ArrayAnswer,
    NumberAnswer,
    Nested,
    HugeDeclared,
    HugeUndeclared,
    Trickle,
};
Q_DECLARE_METATYPE(Client)
Q_DECLARE_METATYPE(Fault)

namespace {

const QByteArray kHtml = "<html><body><h1>502 Bad Gateway</h1><p>nginx</p></body></html>";
const QByteArray kTooLargeHtml = "<html><body><h1>413 Request Entity Too Large</h1></body></html>";
const QString kServerMessage = QStringLiteral("خطای داخلی سرور");
const QString kUnauthorisedMessage = QStringLiteral("توکن نامعتبر است");

// 200 000 levels of lists: copying or comparing it recursively would end the process.
QByteArray nested()
{
    return QByteArray(200'000, '[') + QByteArray(200'000, ']');
}

// A JSON answer of 17 MB, over the limit of what is held in memory.
QByteArray hugeJson()
{
    QByteArray body = R"({"items":[)";
    const QByteArray item = R"({"id":1,"title":"0123456789012345678901234567890123456789"},)";
    while (body.size() < 17 * 1024 * 1024)
        body += item;
    return body + R"({"id":2}]})";
}

// A proxy's error page of 5 MB.
QByteArray hugePage()
{
    QByteArray page = "<html><body>";
    const QByteArray line = "<p>upstream timed out while reading the response header</p>\n";
    while (page.size() < 5 * 1024 * 1024)
        page += line;
    return page + "</body></html>";
}

Reply replyFor(Fault fault)
{
    const QByteArray head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4000\r\n\r\n";
    Reply r;
    switch (fault) {
    case Fault::Refused:
        return Reply::json(200, "{}"); // never reached
    case Fault::Silent:
        return Reply::never();
    case Fault::StalledBody:
        r.raw = head + R"({"items":[{"id":1,)";
        r.keepOpen = true;
        return r;
    case Fault::ResetMidBody:
        r.raw = head + R"({"items":[{"id":1,)";
        r.reset = true;
        return r;
    case Fault::ServerErrorJson:
        return Reply::json(500, QByteArray::fromStdString(Json{{"message", toStd(kServerMessage)}}.dump()));
    case Fault::ServerErrorHtml:
        r = Reply::text(502, kHtml);
        r.contentType = "text/html; charset=utf-8";
        return r;
    case Fault::ServerErrorEmpty:
        return Reply::json(503, QByteArray());
    case Fault::ServerErrorHuge:
        r = Reply::text(500, hugePage());
        r.contentType = "text/html";
        return r;
    case Fault::Unauthorised:
        return Reply::json(401,
                           QByteArray::fromStdString(Json{{"message", toStd(kUnauthorisedMessage)}}.dump()));
    case Fault::TooLarge:
        r = Reply::text(413, kTooLargeHtml);
        r.contentType = "text/html";
        return r;
    case Fault::TooMany:
        r = Reply::text(429, QByteArray());
        r.headers = "Retry-After: 30\r\n";
        return r;
    case Fault::BadUtf8:
        return Reply::json(200, "{\"message\":\"\xff\xfe\",\"items\":[]}");
    case Fault::ArrayAnswer:
        return Reply::json(200, "[1,2,3]");
    case Fault::NumberAnswer:
        return Reply::json(200, "42");
    case Fault::Nested:
        return Reply::json(200, nested());
    case Fault::HugeDeclared:
        // A length of 2 GB is announced, and a little comes, then nothing.
        r.raw =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2000000000\r\n\r\n{\"items\":[";
        r.keepOpen = true;
        return r;
    case Fault::HugeUndeclared:
        // No length: the body runs until the connection closes.
        r.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + hugeJson();
        return r;
    case Fault::Trickle:
        // A byte every 200 ms: never silent for a silence limit, never done.
        r.raw = head + "{";
        r.keepOpen = true;
        r.rest = QByteArray(3999, ' ');
        r.restDelayMs = 200;
        r.trickle = true;
        return r;
    }
    return r;
}

// The installed program as the update gate asks about it: an old build of this application.
class OldBuild : public AppMetadata
{
public:
    void getAppInfo(QObject *context, Reply reply) override
    {
        QTimer::singleShot(0, context, [reply = std::move(reply)] {
            reply(QVariantMap{{QStringLiteral("packageName"), AppConfig::applicationId()},
                              {QStringLiteral("buildNumber"), 40}});
        });
    }
};

// What one row saw: the message shown (empty for none), and whether the typed or picked input
// survived (true where there is none to keep).
struct Outcome
{
    QString message;
    bool inputKept = true;
    bool sessionEnded = false;
};

const QString kTypedCurrent = QStringLiteral("رمز-کهنه-۱۲");
const QString kTypedNew = QStringLiteral("رمز-تازه-۳۴۵");
const QString kTypedText = QStringLiteral("سلام استاد، فایل تمرین را فرستادم");
const QString kTypedUser = QStringLiteral("sara");
const QString kTypedMobile = QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷");

} // namespace

class FaultMatrixTest : public QObject
{
    Q_OBJECT

    // Points every client at an address where nothing listens.
    static void pointAtClosedPort()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    }

    Outcome portal(TestEnv &env)
    {
        env.signIn();
        Navigator &nav = StudentApp::studentNavigatorKey();
        nav.attach(QStringLiteral("StudentShell"));
        nav.push(QStringLiteral("ProfilePage"));
        nav.push(QStringLiteral("ChangePasswordPage"));
        ChangePasswordPage page;
        page.setCurrentPassword(kTypedCurrent);
        page.setNewPassword(kTypedNew);
        page.setRepeatPassword(kTypedNew);
        page.save();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!page.saving(), 15000); }();
        Outcome out;
        out.message = takeToast();
        out.inputKept = page.currentPassword() == kTypedCurrent && page.newPassword() == kTypedNew &&
                        page.repeatPassword() == kTypedNew;
        out.sessionEnded = env.expiredHookRuns > 0;
        return out;
    }

    Outcome learning(TestEnv &env)
    {
        env.signIn();
        ClassSessionsPage page;
        page.setClassId(5);
        page.start();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!page.schedule()->loading(), 15000); }();
        Outcome out;
        out.message = page.schedule()->error();
        if (out.message.isEmpty())
            out.message = takeToast();
        out.sessionEnded = env.expiredHookRuns > 0;
        return out;
    }

    // The conversation opens normally; `bad` answers the student's upload.
    Outcome chat(TestEnv &env, const Reply &bad, bool refused = false)
    {
        env.signIn();
        env.server.setHandler([bad](const RecordingServer::Request &r) {
            if (r.method == "POST" && r.path.endsWith("/attachment"))
                return bad;
            if (r.path.endsWith("/read"))
                return Reply::json(200, "{}");
            return Reply::json(200, R"({"items":[]})");
        });
        ChatConversationPage page;
        page.setClassId(5);
        page.setTitle(QStringLiteral("پایتون"));
        page.start();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!page.timeline()->refreshing(), 15000); }();
        if (refused) {
            // The same portal, no longer listening (the session stays its own).
            pointAtClosedPort();
            env.prefs().setValue(Session::originKey, Session::origin());
        }
        page.composer()->setText(kTypedText);
        page.composer()->setPending(QByteArray("%PDF-1.4 تمرین"), QStringLiteral("تمرین.pdf"));
        runTask(page.composer()->send());
        Outcome out;
        out.message = takeToast();
        out.inputKept = page.composer()->text() == kTypedText &&
                        (page.composer()->attachmentPending() || out.message.isEmpty());
        out.sessionEnded = env.expiredHookRuns > 0;
        return out;
    }

    Outcome update(TestEnv &)
    {
        OldBuild metadata;
        AppMetadata::setCurrent(&metadata);
        AppUpdateGate gate;
        gate.initialize();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!gate.initializing() && !gate.checking(), 15000); }();
        Outcome out;
        // The automatic check says nothing; the student's own check says why it failed.
        out.inputKept = gate.error().isEmpty();
        gate.check(true);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!gate.checking(), 15000); }();
        out.message = gate.error();
        // A failed check never blocks the student.
        out.inputKept = out.inputKept && !gate.blocking();
        AppMetadata::setCurrent(nullptr);
        return out;
    }

    Outcome recovery(TestEnv &env, Fault fault)
    {
        PasswordRecoveryPage page;
        page.setUserName(kTypedUser);
        page.setMobile(kTypedMobile);
        page.sendCode();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!page.busy(), 15000); }();
        Outcome out;
        out.message = takeToast();
        out.inputKept = page.userName() == kTypedUser && page.mobile() == kTypedMobile && page.step() == 0;
        if (fault == Fault::TooMany)
            out.inputKept = out.inputKept && page.resendSeconds() == 30;
        out.sessionEnded = env.expiredHookRuns > 0;
        return out;
    }

    Outcome file(TestEnv &env)
    {
        env.signIn();
        RecordingLauncher launcher;
        LearningFileTile tile;
        tile.setRecordJson(QStringLiteral(
            R"({"title":"جزوه","file":"/api/portal/classes/12/files/7/download","fileName":"جزوه.pdf"})"));
        tile.open();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!tile.busy(), 15000); }();
        Outcome out;
        out.message = takeToast();
        out.sessionEnded = env.expiredHookRuns > 0;
        for (const QUrl &copy : launcher.opened)
            QFile::remove(copy.toLocalFile());
        return out;
    }

private slots:
    void initTestCase()
    {
        // Small limits, so that silence is found out in a second or two, yet wide enough for a loopback
        // answer on a loaded machine under the sanitizers.
        constexpr auto limit = 1500ms;
        ApiClient::setTimeouts(limit, limit);
        ApiClient::setStallLimit(limit);
        LearningApi::setLimits({limit, limit, 4s});
        ChatApi::setLimits({limit, limit, limit, 4s});
        ApiClient::setTotalLimit(4s);
        AppUpdateGate::setLimits(5s, limit);
        PasswordRecoveryPage::setRequestLimit(limit);
        LearningFileTile::setStallLimit(limit);
    }
    void cleanup()
    {
        takeToast();
        StudentApp::studentNavigatorKey().attach(QStringLiteral("LoginScreen"));
    }

    void everyClientMeetsEveryFault_data();
    void everyClientMeetsEveryFault();
    void redirectsNeverCarryTheToken_data();
    void redirectsNeverCarryTheToken();
    void signInMeetsFaults_data();
    void signInMeetsFaults();
};

void FaultMatrixTest::everyClientMeetsEveryFault_data()
{
    QTest::addColumn<Client>("client");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("message"); // empty: nothing shown
    QTest::addColumn<bool>("sessionEnds");

    const QString html = QString::fromUtf8(kHtml);
    const QString hugeStart = QString::fromUtf8(hugePage().left(800));
    const QString replaced = QString(2, QChar::ReplacementCharacter);

    // The portal, through the change-password page (its three fields must survive).
    const QString portalConnection = ApiClient::connectionMessage;
    const struct
    {
        Fault fault;
        QString portal, learning, chat, recovery, file;
    } rows[] = {
        {Fault::Refused, portalConnection, LearningApi::connectionMessage, ChatApi::networkMessage,
         PasswordRecoveryPage::connectionMessage, LearningFileTile::transferFailedMessage},
        {Fault::Silent, portalConnection, LearningApi::connectionMessage, ChatApi::networkMessage,
         PasswordRecoveryPage::timeoutMessage, LearningFileTile::transferFailedMessage},
        {Fault::StalledBody, portalConnection, LearningApi::connectionMessage, ChatApi::networkMessage,
         PasswordRecoveryPage::timeoutMessage, LearningFileTile::transferFailedMessage},
        {Fault::ResetMidBody, portalConnection, LearningApi::connectionMessage, ChatApi::networkMessage,
         PasswordRecoveryPage::connectionMessage, LearningFileTile::transferFailedMessage},
        {Fault::ServerErrorJson, kServerMessage, kServerMessage, kServerMessage, kServerMessage,
         kServerMessage},
        {Fault::ServerErrorHtml, html, QStringLiteral("انجام درخواست ممکن نشد."), ChatApi::fetchMessage,
         PasswordRecoveryPage::requestFailedMessage, LearningFileTile::downloadFailedMessage},
        {Fault::ServerErrorEmpty, QStringLiteral("خطای سرور (۵۰۳)"),
         QStringLiteral("انجام درخواست ممکن نشد."), ChatApi::fetchMessage,
         PasswordRecoveryPage::requestFailedMessage, LearningFileTile::downloadFailedMessage},
        {Fault::ServerErrorHuge, hugeStart, QStringLiteral("انجام درخواست ممکن نشد."), ChatApi::fetchMessage,
         PasswordRecoveryPage::requestFailedMessage, LearningFileTile::downloadFailedMessage},
        {Fault::Unauthorised, ApiClient::sessionEndedMessage + QStringLiteral(": ") + kUnauthorisedMessage,
         LearningApi::sessionEndedMessage, ChatApi::sessionMessage, kUnauthorisedMessage, QString()},
        {Fault::TooLarge, QString::fromUtf8(kTooLargeHtml), QStringLiteral("انجام درخواست ممکن نشد."),
         ChatApi::tooLargeMessage, PasswordRecoveryPage::requestFailedMessage,
         LearningFileTile::downloadFailedMessage},
        {Fault::TooMany, QStringLiteral("خطای سرور (۴۲۹)"), QStringLiteral("انجام درخواست ممکن نشد."),
         ChatApi::fetchMessage, PasswordRecoveryPage::requestFailedMessage,
         LearningFileTile::downloadFailedMessage},
        // A success whose body cannot be read: the portal reads it as text, the others give up.
        {Fault::BadUtf8, replaced, LearningApi::connectionMessage, ChatApi::networkMessage,
         PasswordRecoveryPage::noChallengeMessage, QString()},
        {Fault::ArrayAnswer, ChangePasswordPage::doneMessage,
         QStringLiteral("دریافت جلسه‌ها ممکن نشد."), QString(),
         PasswordRecoveryPage::noChallengeMessage, QString()},
        {Fault::NumberAnswer, ChangePasswordPage::doneMessage,
         QStringLiteral("دریافت جلسه‌ها ممکن نشد."), QString(),
         PasswordRecoveryPage::noChallengeMessage, QString()},
        // An answer too deep to read is a malformed answer (a file's bytes are only bytes).
        {Fault::Nested, ApiClient::malformedMessage, LearningApi::connectionMessage, ChatApi::networkMessage,
         PasswordRecoveryPage::noChallengeMessage, QString()},
        // Too large to hold: refused from its announced length, before the body comes. A file goes
        // to disk, not memory: it waits for its bytes like any stalled transfer.
        {Fault::HugeDeclared, portalConnection, LearningApi::connectionMessage, ChatApi::networkMessage,
         PasswordRecoveryPage::connectionMessage, LearningFileTile::transferFailedMessage},
        // Too large to hold, found while reading. A file of that size is only a large file.
        {Fault::HugeUndeclared, portalConnection, LearningApi::connectionMessage, ChatApi::networkMessage,
         PasswordRecoveryPage::connectionMessage, QString()},
        // A body that never ends ends at the total limit (a file at its least rate).
        {Fault::Trickle, portalConnection, LearningApi::connectionMessage, ChatApi::networkMessage,
         PasswordRecoveryPage::timeoutMessage, LearningFileTile::transferFailedMessage},
    };
    const char *const names[] = {"refused",
                                 "silent",
                                 "stalled body",
                                 "reset mid-body",
                                 "5xx JSON",
                                 "5xx HTML",
                                 "5xx empty",
                                 "5xx 5 MB",
                                 "401",
                                 "413",
                                 "429 Retry-After",
                                 "invalid UTF-8",
                                 "array answer",
                                 "number answer",
                                 "nested 200 000 deep",
                                 "2 GB announced",
                                 "17 MB unannounced",
                                 "trickle"};
    for (const auto &row : rows) {
        const char *name = names[int(row.fault)];
        const bool unauthorised = row.fault == Fault::Unauthorised;
        QTest::addRow("portal %s", name) << Client::Portal << row.fault << row.portal << unauthorised;
        QTest::addRow("learning %s", name) << Client::Learning << row.fault << row.learning << unauthorised;
        QTest::addRow("chat %s", name) << Client::Chat << row.fault << row.chat << unauthorised;
        // Every failed check of the update gate reads the same.
        QTest::addRow("update %s", name)
            << Client::Update << row.fault << AppUpdateGate::checkFailedMessage << false;
        // Recovery speaks before any session exists: a 401 is one more refusal.
        QTest::addRow("recovery %s", name) << Client::Recovery << row.fault << row.recovery << false;
        QTest::addRow("file %s", name) << Client::File << row.fault << row.file << unauthorised;
    }
}

void FaultMatrixTest::everyClientMeetsEveryFault()
{
    QFETCH(Client, client);
    QFETCH(Fault, fault);
    QFETCH(QString, message);
    QFETCH(bool, sessionEnds);

    TestEnv env;
    const Reply reply = replyFor(fault);
    env.server.setHandler([reply](const RecordingServer::Request &) { return reply; });
    if (fault == Fault::Refused && client != Client::Chat)
        pointAtClosedPort();

    Outcome out;
    switch (client) {
    case Client::Portal:
        out = portal(env);
        break;
    case Client::Learning:
        out = learning(env);
        break;
    case Client::Chat:
        out = chat(env, reply, fault == Fault::Refused);
        break;
    case Client::Update:
        out = update(env);
        break;
    case Client::Recovery:
        out = recovery(env, fault);
        break;
    case Client::File:
        out = file(env);
        break;
    }
    QCOMPARE(out.message, message);
    // Ending the session removes the token first (a later turn of the store), then returns to the
    // login screen: it may come a moment after the message.
    if (sessionEnds)
        QTRY_VERIFY_WITH_TIMEOUT(env.expiredHookRuns > 0, 15000);
    else
        QCOMPARE(out.sessionEnded, false);
    // What the student typed or picked is never lost to a failure (a success may use it up).
    if (!sessionEnds)
        QVERIFY2(out.inputKept, "the student's input survives");
}

void FaultMatrixTest::redirectsNeverCarryTheToken_data()
{
    QTest::addColumn<Client>("client");
    QTest::addColumn<int>("status");
    for (const int status : {301, 302, 303, 307, 308}) {
        QTest::addRow("portal %d", status) << Client::Portal << status;
        QTest::addRow("learning %d", status) << Client::Learning << status;
        QTest::addRow("chat %d", status) << Client::Chat << status;
        QTest::addRow("file %d", status) << Client::File << status;
        // These carry no token, yet what they send (a user name and a mobile number, the build)
        // goes to the portal alone.
        QTest::addRow("recovery %d", status) << Client::Recovery << status;
        QTest::addRow("update %d", status) << Client::Update << status;
    }
}

void FaultMatrixTest::redirectsNeverCarryTheToken()
{
    QFETCH(Client, client);
    QFETCH(int, status);
    // Another origin (another port of the same host) waits for whatever follows the redirect.
    RecordingServer elsewhere;
    QVERIFY(elsewhere.start());
    elsewhere.setHandler(
        [](const RecordingServer::Request &) { return Reply::json(200, R"({"items":[]})"); });
    TestEnv env;
    Reply moved = Reply::json(status, "{}");
    moved.headers = "Location: " + elsewhere.origin().toUtf8() + "/collect\r\n";
    env.server.setHandler([moved](const RecordingServer::Request &) { return moved; });
    switch (client) {
    case Client::Portal:
        (void)portal(env);
        break;
    case Client::Learning:
        (void)learning(env);
        break;
    case Client::Chat:
        (void)chat(env, moved);
        break;
    case Client::File:
        (void)file(env);
        break;
    case Client::Recovery:
        (void)recovery(env, Fault::ServerErrorJson);
        break;
    case Client::Update:
        (void)update(env);
        break;
    }
    QTest::qWait(100);
    QCOMPARE(elsewhere.requestCount(), 0);
    QVERIFY(env.server.requestCount() >= 1);
}

void FaultMatrixTest::signInMeetsFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("refused") << Fault::Refused << QStringLiteral("مشکل در ارتباط با سرور. دوباره تلاش کنید.");
    QTest::newRow("silent") << Fault::Silent << QStringLiteral("مشکل در ارتباط با سرور. دوباره تلاش کنید.");
    QTest::newRow("5xx HTML") << Fault::ServerErrorHtml << QString::fromUtf8(kHtml);
    QTest::newRow("5xx JSON") << Fault::ServerErrorJson << kServerMessage;
    QTest::newRow("401") << Fault::Unauthorised << kUnauthorisedMessage;
    QTest::newRow("array answer") << Fault::ArrayAnswer << LoginScreen::invalidAnswerMessage;
    QTest::newRow("stalled body") << Fault::StalledBody
                                  << QStringLiteral("مشکل در ارتباط با سرور. دوباره تلاش کنید.");
    QTest::newRow("trickle") << Fault::Trickle << QStringLiteral("مشکل در ارتباط با سرور. دوباره تلاش کنید.");
    QTest::newRow("2 GB announced") << Fault::HugeDeclared
                                    << QStringLiteral("مشکل در ارتباط با سرور. دوباره تلاش کنید.");
    QTest::newRow("nested 200 000 deep") << Fault::Nested << QStringLiteral("قالب پاسخ سرور معتبر نیست");
}

// Signing in against a failing portal: a message, no session, and both fields as typed.
void FaultMatrixTest::signInMeetsFaults()
{
    QFETCH(Fault, fault);
    QFETCH(QString, message);
    TestEnv env;
    const Reply reply = replyFor(fault);
    env.server.setHandler([reply](const RecordingServer::Request &) { return reply; });
    if (fault == Fault::Refused)
        pointAtClosedPort();
    LoginScreen screen;
    screen.setUserName(kTypedUser);
    screen.setPassword(kTypedCurrent);
    screen.login();
    QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), 15000);
    QCOMPARE(takeToast(), message);
    QVERIFY(!env.store.values.contains(Session::tokenKey));
    QVERIFY(!env.prefs().contains(Session::signedInAtKey));
    QCOMPARE(screen.userName(), kTypedUser);
    QCOMPARE(screen.password(), kTypedCurrent);
}

QTEST_MAIN(FaultMatrixTest)
#include "tst_faultmatrix.moc"
