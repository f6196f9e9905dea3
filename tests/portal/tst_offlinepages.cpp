/*
 * Checks what the student pages show when the portal is slow, answers with an error or can't be
 * reached, using a recording server that a test can cut off and bring back. The usual course has
 * three steps: a first page loads inside its own block so that its answer is kept, the server is
 * stopped or given another answer, then a second page starts and is checked. A plain QCOMPARE
 * right after start() sees what start() itself put up, before the event loop has delivered a
 * reply, while the QTRY checks wait for the network. The store is reached through static calls, so
 * cleanup() closes it between tests.
 */
#include "RecordingLauncher.h"
#include "TestEnv.h"

#include "account/DownloadedFilesPage.h"
#include "base/Navigator.h"
#include "chat/ChatConversationPage.h"
#include "chat/ChatsPage.h"
#include "frame/OfflineNotice.h"
#include "portal/ClassSessionsPage.h"
#include "portal/ClassesPage.h"
#include "portal/HomePage.h"
#include "portal/LearningFileTile.h"
#include "portal/SessionDetail.h"
#include "portal/SessionSchedule.h"
#include "server/ApiClient.h"
#include "server/OfflineStore.h"
#include "server/PortalReach.h"
#include "server/Session.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zefamo;
using namespace std::chrono;
using Reply = RecordingServer::Reply;

namespace {
// Ids follow the position in the list, counting from 1. Two bodies therefore give the same id to
// the same position: "ب" in one and "ب تازه" in the next are both class 2, which makes the second
// a changed row and not a new one.
QByteArray classesBody(const QStringList &names)
{
    Json items = Json::array();
    int id = 1;
    for (const QString &name : names)
        items.push_back(Json{{"classId", id++}, {"name", toStd(name)}});
    return QByteArray::fromStdString(Json{{"items", items}}.dump());
}

// Keeps the order of the cards, so one comparison checks names, order and count together. A card
// without a name gives an empty string and still counts.
QStringList names(const QVariantList &cards)
{
    QStringList found;
    for (const QVariant &card : cards)
        found.append(card.toMap().value(QStringLiteral("name")).toString());
    return found;
}

// The portal goes away: its port refuses connections, and those open are cut, until it comes back.
struct Outage
{
    // There is no destructor to bring the portal back: it stays away until end() is called or the
    // test is over.
    explicit Outage(RecordingServer &server) : server(server) { server.stopServing(); }
    // serveAgain() can fail, so its result is checked. QVERIFY returns from end() alone; the
    // calling test is marked as failed but runs on.
    void end() { QVERIFY(server.serveAgain()); }
    // Held by reference, so the server must outlive the outage. The tests get this by declaring
    // the TestEnv first.
    RecordingServer &server;
};

// Adds a student id to the plain sign-in of TestEnv. It has to run before a page starts, and
// sync() writes the id out at once.
void signIn(TestEnv &env)
{
    env.signIn();
    env.prefs().setValue(Session::studentIdKey, 41);
    env.prefs().sync();
}
} // namespace

// Qt Test runs the private slots in the order declared, with init() before and cleanup() after
// each test and each data row. A slot ending in _data supplies the rows for the test of the same
// name.
class OfflinePagesTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { StudentApp::studentNavigatorKey().attach(QStringLiteral("StudentShell")); }
    // Without this, a store opened for one test's account would still be open when the next test
    // sets up its own environment.
    void cleanup() { OfflineStore::close(); }

    void keptListShowsAtOnceThenFreshInPlace();
    void outOfReachKeepsWhatIsShownUnderTheBar();
    void barGoesWhenThePortalAnswersAgain();
    void nothingKeptShowsTheErrorAsBefore();
    void aRefusalIsNotOffline();
    void dashboardFromWhatWasKept();
    void sessionsAndTheSelectedSessionFromWhatWasKept();
    void conversationFromWhatWasKept();
    void keptConversationSettlesOnItsFirstAnswer_data();
    void keptConversationSettlesOnItsFirstAnswer();
    void messageWrittenOfflineStaysAndIsNotSent();
    void downloadedFileOpensWithoutTheNetwork();
    void downloadedFilesPageListsAndRemoves();
    void barTextNamesTheJalaliMoment();
};

// The kept list must be on show before the network answers, and the fresh answer must then be
// merged into the same rows, so that a view keeps its place.
void OfflinePagesTest::keptListShowsAtOnceThenFreshInPlace()
{
    TestEnv env;
    signIn(env);
    env.server.route("GET", "/api/portal/classes", Reply::json(200, classesBody({"الف", "ب"})));
    {
        // The block destroys this page before the second one is made, so what was kept is the link
        // between them.
        ClassesPage first;
        first.start();
        QTRY_COMPARE(first.state(), Load::Ready);
    }

    Reply slow = Reply::json(200, classesBody({"الف", "ب تازه", "پ"}));
    // Holds the fresh answer back long enough for the kept rows to be looked at and the spies to
    // be attached.
    slow.delayMs = 300;
    env.server.route("GET", "/api/portal/classes", slow);
    ClassesPage page;
    // Constructing the page loads nothing; the kept rows come in with start().
    QCOMPARE(page.classesModel()->count(), 0);
    page.start();
    // Before any answer: what was kept, ready, with no bar.
    QCOMPARE(page.state(), Load::Ready);
    QCOMPARE(page.classesModel()->count(), 2);
    QCOMPARE(names(page.classes()), QStringList({"الف", "ب"}));
    QVERIFY(page.offlineText().isEmpty());
    // The spies are attached after the kept rows are in, so they count just the signals of the
    // fresh answer.
    QSignalSpy resets(page.classesModel(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(page.classesModel(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changedRows(page.classesModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy added(page.classesModel(), &QAbstractItemModel::rowsInserted);

    QTRY_COMPARE(page.classesModel()->count(), 3);
    QCOMPARE(names(page.classes()), QStringList({"الف", "ب تازه", "پ"}));
    // In place: the changed row updated, one added, nothing reset.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(added.count(), 1);
    // A lower bound, because the model is free to report the change of class 2 in one signal or
    // several.
    QVERIFY(changedRows.count() >= 1);
    QCOMPARE(page.state(), Load::Ready);
    QVERIFY(page.offlineText().isEmpty());
}

// Uses the time stored with the kept answer as the expected time on the bar, not the time at which
// the request failed.
void OfflinePagesTest::outOfReachKeepsWhatIsShownUnderTheBar()
{
    TestEnv env;
    signIn(env);
    env.server.route("GET", "/api/portal/classes", Reply::json(200, classesBody({"الف"})));
    {
        ClassesPage first;
        first.start();
        QTRY_COMPARE(first.state(), Load::Ready);
    }
    // Read before the outage, under the path of the current classes, the list a new ClassesPage
    // asks for.
    const auto kept = OfflineStore::answer(ApiClient::classesPath(false));
    // Guards the use of kept->savedAt further down.
    QVERIFY(kept);

    Outage outage(env.server);
    ClassesPage page;
    page.start();
    QTRY_VERIFY(!page.offlineText().isEmpty());
    QCOMPARE(page.state(), Load::Ready);
    QCOMPARE(names(page.classes()), QStringList({"الف"}));
    QCOMPARE(page.offlineText(), OfflineNotice::barText(kept->savedAt));
    QVERIFY(page.offlineText().startsWith(
        QStringLiteral("آفلاین — آخرین به‌روزرسانی ")));
    // The bar tells it: no toast besides.
    QCOMPARE(takeToast(), QString());

    // A refresh while still out of reach keeps the page as it is.
    page.reload();
    // Compared at once: reload() must not drop the page back to Loading while rows are on show.
    QCOMPARE(page.state(), Load::Ready);
    // Time for the refused request to fail, so that the next check sees the state after the
    // failure.
    QTest::qWait(50);
    QCOMPARE(page.state(), Load::Ready);
    QVERIFY(!page.offlineText().isEmpty());
}

// The second page is not told to reload after the outage; it has to notice by itself that another
// request got through.
void OfflinePagesTest::barGoesWhenThePortalAnswersAgain()
{
    TestEnv env;
    signIn(env);
    env.server.route("GET", "/api/portal/classes", Reply::json(200, classesBody({"الف"})));
    env.server.route("GET", "/api/chat/classes", Reply::json(200, R"({"items":[]})"));
    {
        ClassesPage first;
        first.start();
        QTRY_COMPARE(first.state(), Load::Ready);
    }
    Outage outage(env.server);
    ClassesPage page;
    page.start();
    QTRY_VERIFY(!page.offlineText().isEmpty());

    outage.end();
    // Two classes where one was kept, so a count of 2 can come from a new answer but not from the
    // kept one.
    env.server.route("GET", "/api/portal/classes", Reply::json(200, classesBody({"الف", "ب"})));
    env.server.clearRequests();
    // Any request that reaches the portal (here the shell's poll of the conversations) brings the page
    // up to date by itself.
    runTask(ApiClient().conversations());
    // These checks wait because runTask() covers just the conversations request; the page's own
    // reload is a separate one.
    QTRY_VERIFY(page.offlineText().isEmpty());
    QTRY_COMPARE(page.classesModel()->count(), 2);
    QCOMPARE(page.state(), Load::Ready);
}

// The counterpart of the kept cases: with no earlier visit there is nothing to fall back on, so
// the failure takes the whole page and the bar stays empty.
void OfflinePagesTest::nothingKeptShowsTheErrorAsBefore()
{
    TestEnv env;
    signIn(env);
    Outage outage(env.server);
    ClassesPage page;
    page.start();
    // With a kept answer the state would be Ready at this point.
    QCOMPARE(page.state(), Load::Loading);
    QTRY_COMPARE(page.state(), Load::Failed);
    QCOMPARE(page.errorText(), ApiClient::connectionMessage);
    QVERIFY(page.offlineText().isEmpty());
}

// A 500 is still an answer from the portal, so it doesn't count as being out of reach. The kept
// list shows first and then gives way to the error.
void OfflinePagesTest::aRefusalIsNotOffline()
{
    TestEnv env;
    signIn(env);
    env.server.route("GET", "/api/chat/classes",
                     Reply::json(200, R"({"items":[{"classId":3,"className":"الف"}]})"));
    {
        ChatsPage first;
        first.start();
        QTRY_COMPARE(first.state(), Load::Ready);
    }
    env.server.route("GET", "/api/chat/classes", Reply::json(500, R"({"message":"سرور در دسترس نیست"})"));
    ChatsPage page;
    page.start();
    // This Ready comes from the kept list; the 500 can arrive only once the event loop runs in the
    // next check.
    QCOMPARE(page.state(), Load::Ready);
    QTRY_COMPARE(page.state(), Load::Failed);
    // The server's own message, as before; no offline bar.
    QCOMPARE(page.errorText(), QStringLiteral("سرور در دسترس نیست"));
    QVERIFY(page.offlineText().isEmpty());
}

// The home page is made of two answers, the dashboard and the courses, and both must come back
// from what was kept.
void OfflinePagesTest::dashboardFromWhatWasKept()
{
    TestEnv env;
    signIn(env);
    env.server.route("GET", "/api/portal/dashboard",
                     Reply::json(200, R"({"upcomingClasses":[{"classId":1,"name":"الف"}]})"));
    env.server.route(
        "GET", "/api/portal/courses",
        Reply::json(200, R"({"items":[{"instituteBranchCourseId":4,"title":"پایتون","selected":true}]})"));
    {
        HomePage first;
        first.start();
        // Waits for the courses and not for the page state, because Ready says nothing about the
        // second answer, which must be kept before the outage too.
        QTRY_VERIFY(!first.coursesLoading());
    }
    Outage outage(env.server);
    HomePage page;
    page.start();
    QCOMPARE(page.state(), Load::Ready);
    QCOMPARE(names(page.classes()), QStringList({"الف"}));
    QCOMPARE(page.courses().size(), 1);
    QVERIFY(!page.coursesLoading());
    QTRY_VERIFY(!page.offlineText().isEmpty());
    QCOMPARE(page.state(), Load::Ready);
    QCOMPARE(page.courses().size(), 1);
    // Reloading while the portal is away must leave both parts as they are; the wait after it
    // gives the failures time to come in.
    page.reload();
    QTest::qWait(100);
    QCOMPARE(page.courses().size(), 1);
    QCOMPARE(page.state(), Load::Ready);
}

// The session list names its default date, and that date is part of the path of the second
// request: 2026-01-02 in the list leads to sessions/2026-01-02. Both answers have to be kept for
// the second page to show a note.
void OfflinePagesTest::sessionsAndTheSelectedSessionFromWhatWasKept()
{
    TestEnv env;
    signIn(env);
    env.server.route(
        "GET", "/api/learning/classes/7/sessions",
        Reply::json(200, R"({"items":[{"sessionDate":"2026-01-02"}],"defaultSessionDate":"2026-01-02"})"));
    env.server.route("GET", "/api/learning/classes/7/sessions/2026-01-02",
                     Reply::json(200, R"({"sessionDate":"2026-01-02","note":"مرور فصل دوم"})"));
    {
        ClassSessionsPage first;
        // The class id is part of the request paths, so it is set before start().
        first.setClassId(7);
        first.start();
        // Enough to know that both answers came, since the detail is asked for by a date taken
        // from the list.
        QTRY_VERIFY(first.session()->hasDetail());
    }
    Outage outage(env.server);
    ClassSessionsPage page;
    page.setClassId(7);
    page.start();
    QVERIFY(page.schedule()->hasSessions());
    QVERIFY(!page.schedule()->loading());
    QVERIFY(page.session()->hasDetail());
    QCOMPARE(page.session()->note(), QStringLiteral("مرور فصل دوم"));
    QTRY_VERIFY(!page.offlineText().isEmpty());
    QVERIFY(page.session()->hasDetail());
    // The outage is told by offlineText(); the schedule must not report it a second time as an
    // error of its own.
    QVERIFY(page.schedule()->error().isEmpty());
}

void OfflinePagesTest::conversationFromWhatWasKept()
{
    TestEnv env;
    signIn(env);
    env.server.route(
        "GET", "/api/chat/classes/5/messages",
        Reply::json(200, R"({"items":[{"messageId":1,"text":"سلام"},{"messageId":2,"text":"درس امروز"}]})"));
    env.server.route("POST", "/api/chat/classes/5/read", Reply::json(200, "{}"));
    env.server.route("GET", "/api/chat/classes/5/members",
                     Reply::json(200, R"({"items":[{"name":"استاد"}]})"));
    {
        ChatConversationPage first;
        first.setClassId(5);
        first.start();
        // Messages and members are separate requests that can finish in either order, so each is
        // waited for before the outage.
        QTRY_COMPARE(first.timeline()->messages()->count(), 2);
        QTRY_COMPARE(first.members().size(), 1);
        QTRY_VERIFY(!first.timeline()->refreshing());
    }
    Outage outage(env.server);
    ChatConversationPage page;
    page.setClassId(5);
    // Attached before start(), because the request to go to the end is emitted while start() is
    // running.
    QSignalSpy toEnd(page.timeline(), &ConversationTimeline::positionAtEndRequested);
    page.start();
    QCOMPARE(page.timeline()->messages()->count(), 2);
    QVERIFY(!page.timeline()->initialLoading());
    // Exactly one: showing the kept messages moves the view to the end, once.
    QCOMPARE(toEnd.count(), 1);
    QCOMPARE(page.members().size(), 1);
    QTRY_VERIFY(!page.timeline()->offlineText().isEmpty());
    QCOMPARE(page.timeline()->messages()->count(), 2);
    QCOMPARE(takeToast(), QString());
}

// The column "fresh" holds the message ids the server returns on the second visit, "shown" the ids
// expected afterwards. The oldest fresh id decides what happens to the kept ones. In the first row
// it is 1, so the page spans all that was kept, and the missing 2 must have been removed.
void OfflinePagesTest::keptConversationSettlesOnItsFirstAnswer_data()
{
    QTest::addColumn<QList<int>>("fresh");
    QTest::addColumn<QList<int>>("shown");
    // Kept: 1, 2, 3.
    QTest::newRow("one removed on the server, one new") << QList<int>{1, 3, 4} << QList<int>{1, 3, 4};
    // The oldest fresh id is 3, so the answer says nothing about 1 and 2 and they stay; 3 is in
    // both and appears once.
    QTest::newRow("the page starts later: older kept ones stay")
        << QList<int>{3, 4} << QList<int>{1, 2, 3, 4};
    // No id is shared with 1, 2, 3, so messages may lie between 3 and 50. The kept ones go, as
    // they would otherwise look adjacent.
    QTest::newRow("more than a page came: no gap is left") << QList<int>{50, 51} << QList<int>{50, 51};
    QTest::newRow("the conversation was emptied") << QList<int>{} << QList<int>{};
}

void OfflinePagesTest::keptConversationSettlesOnItsFirstAnswer()
{
    QFETCH(QList<int>, fresh);
    QFETCH(QList<int>, shown);
    // Builds a page of messages in the order of the ids given; an empty list gives an empty
    // "items" array.
    const auto page = [](const QList<int> &ids) {
        Json items = Json::array();
        for (const int id : ids)
            items.push_back(Json{{"messageId", id}, {"text", "پیام " + std::to_string(id)}});
        return QByteArray::fromStdString(Json{{"items", items}}.dump());
    };
    TestEnv env;
    signIn(env);
    env.server.route("GET", "/api/chat/classes/5/messages", Reply::json(200, page({1, 2, 3})));
    env.server.route("POST", "/api/chat/classes/5/read", Reply::json(200, "{}"));
    env.server.route("GET", "/api/chat/classes/5/members", Reply::json(200, R"({"items":[]})"));
    {
        ChatConversationPage first;
        first.setClassId(5);
        first.start();
        QTRY_COMPARE(first.timeline()->messages()->count(), 3);
        QTRY_VERIFY(!first.timeline()->refreshing());
    }
    env.server.route("GET", "/api/chat/classes/5/messages", Reply::json(200, page(fresh)));
    ChatConversationPage later;
    later.setClassId(5);
    later.start();
    // The three kept messages are up before the fresh page is merged, whichever row is running.
    QCOMPARE(later.timeline()->messages()->count(), 3);
    QTRY_VERIFY(!later.timeline()->refreshing());
    QList<int> ids;
    for (const auto &message : later.timeline()->messages()->rows())
        ids.append(int(message.id));
    // Compares order as well as content.
    QCOMPARE(ids, shown);
    // Later refreshes merge as always: nothing held goes.
    env.server.route("GET", "/api/chat/classes/5/messages", Reply::json(200, page({})));
    // An empty page cleared the kept messages when it was the first answer; as a later answer it
    // must remove nothing. With shown at 1, 3, 4 the count stays 3.
    runTask(later.timeline()->load(true));
    QCOMPARE(later.timeline()->messages()->count(), int(shown.size()));
}

void OfflinePagesTest::messageWrittenOfflineStaysAndIsNotSent()
{
    TestEnv env;
    signIn(env);
    env.server.route("GET", "/api/chat/classes/5/messages", Reply::json(200, R"({"items":[]})"));
    env.server.route("POST", "/api/chat/classes/5/read", Reply::json(200, "{}"));
    env.server.route("GET", "/api/chat/classes/5/members", Reply::json(200, R"({"items":[]})"));
    // The server would accept the message, so a send after the outage would succeed and be
    // recorded. That makes its absence below mean something.
    env.server.route("POST", "/api/chat/classes/5/messages", Reply::json(200, "{}"));
    env.server.route("GET", "/api/chat/classes", Reply::json(200, R"({"items":[]})"));
    ChatConversationPage page;
    page.setClassId(5);
    page.start();
    QTRY_VERIFY(!page.timeline()->refreshing());

    Outage outage(env.server);
    page.composer()->setText(QStringLiteral("فردا کلاس هست؟"));
    // Returns when the attempt is over, so the text, the notice and sending() can be checked
    // without waiting.
    runTask(page.composer()->send());
    QCOMPARE(page.composer()->text(), QStringLiteral("فردا کلاس هست؟"));
    QCOMPARE(page.composer()->unsentNotice(), ConversationComposer::unsentMessage);
    QVERIFY(!page.composer()->sending());

    // The portal comes back: the notice goes, and nothing is sent behind the student's back.
    outage.end();
    // Leaves just the requests made after the return to be searched.
    env.server.clearRequests();
    runTask(ApiClient().conversations());
    QTRY_VERIFY(page.composer()->unsentNotice().isEmpty());
    // Gives an automatic resend time to show up before the requests are searched.
    QTest::qWait(100);
    for (const auto &request : env.server.requests())
        QVERIFY(request.method != "POST" || request.path != "/api/chat/classes/5/messages");
    QCOMPARE(page.composer()->text(), QStringLiteral("فردا کلاس هست؟"));
}

// The same record is opened twice through two tiles, once with the portal there and once without.
// Both must hand the launcher the same local file.
void OfflinePagesTest::downloadedFileOpensWithoutTheNetwork()
{
    TestEnv env;
    signIn(env);
    RecordingLauncher launcher;
    const QByteArray pdf = "%PDF-1.4 the notes";
    // Reply::json() serves for the status and body; the content type is then changed to that of a
    // PDF.
    Reply file = Reply::json(200, pdf);
    file.contentType = "application/pdf";
    env.server.route("GET", "/api/portal/classes/12/files/7/download", file);
    const QString record = QStringLiteral(
        R"({"title":"جزوه","file":"/api/portal/classes/12/files/7/download","fileName":"notes.pdf"})");
    {
        LearningFileTile tile;
        tile.setRecordJson(record);
        tile.open();
        QTRY_VERIFY(!tile.busy());
    }
    QCOMPARE(launcher.opened.size(), 1);
    const QString keptPath = launcher.opened.first().toLocalFile();
    // The launcher gets the copy inside the account's own folder, the one the second tile finds
    // again.
    QVERIFY(keptPath.startsWith(OfflineStore::accountFolder()));

    Outage outage(env.server);
    env.server.clearRequests();
    LearningFileTile tile;
    tile.setRecordJson(record);
    tile.open();
    QTRY_VERIFY(!tile.busy());
    QCOMPARE(takeToast(), QString());
    QCOMPARE(launcher.opened.size(), 2);
    QCOMPARE(launcher.opened.last().toLocalFile(), keptPath);
    // The launcher records just a path, so the bytes are read back to show that the file is still
    // whole.
    QFile opened(keptPath);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(opened.readAll(), pdf);
}

void OfflinePagesTest::downloadedFilesPageListsAndRemoves()
{
    TestEnv env;
    signIn(env);
    RecordingLauncher launcher;
    QVERIFY(
        OfflineStore::keepBytes(QStringLiteral("/f/1"), QStringLiteral("جزوه.pdf"), QByteArray(2048, 'a')));
    // Moves the clock so that the two files have different times; the order of the list depends on
    // it.
    env.clock.advance(seconds(5));
    QVERIFY(
        OfflineStore::keepBytes(QStringLiteral("/f/2"), QStringLiteral("voice.wav"), QByteArray(10, 'b')));

    // The list is filled by the constructor; there is no start() to call.
    DownloadedFilesPage page;
    QCOMPARE(page.filesModel()->count(), 2);
    const QVariantMap newest = page.files().first().toMap();
    QVERIFY(newest.value(QStringLiteral("name")).toString().contains(QStringLiteral("voice.wav")));
    QVERIFY(newest.value(QStringLiteral("details")).toString().startsWith(QStringLiteral("۱۰ بایت")));
    const QVariantMap older = page.files().last().toMap();
    QVERIFY(older.value(QStringLiteral("details")).toString().startsWith(QStringLiteral("۲ کیلوبایت")));
    // What a screen reader hears holds all the row shows.
    QVERIFY(older.value(QStringLiteral("description"))
                .toString()
                .contains(older.value("details").toString().left(8)));
    // The sum is 2048 + 10 = 2058 bytes, which the page shows as 2 kilobytes.
    QCOMPARE(page.usage(), QStringLiteral("۲ کیلوبایت از ۱ گیگابایت"));

    // Makes the opening below later than the time at which voice.wav was kept.
    env.clock.advance(seconds(5));
    page.open(1);
    QCOMPARE(launcher.opened.size(), 1);
    QVERIFY(launcher.opened.first().toLocalFile().endsWith(QStringLiteral("/جزوه.pdf")));
    // Opened now, it comes first.
    QVERIFY(page.files()
                .first()
                .toMap()
                .value(QStringLiteral("name"))
                .toString()
                .contains(QStringLiteral("جزوه")));

    // Row 0 is now the file just opened, so voice.wav is the one left.
    page.remove(0);
    QCOMPARE(page.filesModel()->count(), 1);
    QCOMPARE(takeToast(), DownloadedFilesPage::removedMessage);
    page.removeAll();
    QCOMPARE(page.filesModel()->count(), 0);
    // The store is asked as well as the model, to show that the files are gone and not merely
    // their rows.
    QVERIFY(OfflineStore::keptFiles().isEmpty());
}

void OfflinePagesTest::barTextNamesTheJalaliMoment()
{
    // 2026-12-18 07:30 UTC is 27 Azar 1405; the tests run in UTC.
    const QDateTime at(QDate(2026, 12, 18), QTime(7, 30), Qt::UTC);
    // Azar is the ninth month, hence 09. Date and time are padded with zeros and written in
    // Persian digits.
    QCOMPARE(OfflineNotice::barText(at),
             QStringLiteral(
                 "آفلاین — آخرین به‌روزرسانی ۱۴۰۵/۰۹/۲۷ • ۰۷:۳۰"));
}

// The class has Q_OBJECT in a .cpp file, so the moc output must be included below or the program
// won't link.
QTEST_MAIN(OfflinePagesTest)
#include "tst_offlinepages.moc"
