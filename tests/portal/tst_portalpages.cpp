/*
 * Runs the student portal's page objects, with no QML, against a local recording server that gives
 * canned replies, and checks the state, texts and requests that result. A typical test builds a
 * TestEnv, signs in, sets the replies, and only then creates a page and calls start(), because the
 * first request may go out at once. Answers come through the event loop, so results are awaited
 * with the QTRY macros, while a request that must not happen is given a fixed wait and then
 * counted. The shell's polls follow the test clock, which moves only when a test advances it,
 * whereas reply delays pass in real time. The navigator, ToastHost, ActivityWatch and Session are
 * reached as shared state rather than through the page under test.
 */
#include "TestEnv.h"
#include "server/ActivityWatch.h"

#include "base/AppConfig.h"
#include "base/Navigator.h"
#include "frame/ToastHost.h"
#include "portal/ClassesPage.h"
#include "portal/HomePage.h"
#include "portal/StudentCoursesPage.h"
#include "portal/StudentHistoryPage.h"
#include "portal/StudentShell.h"
#include "server/Session.h"

#include <QtTest>

using namespace zefamo;
using namespace std::chrono;
using Reply = RecordingServer::Reply;

namespace {
// Matches the method and the whole recorded path exactly. The recorded path keeps its query, so a
// request for "/api/portal/classes?history=true" is not counted under "GET /api/portal/classes".
int countRequests(const RecordingServer &server, const QByteArray &methodAndPath)
{
    int n = 0;
    for (const auto &r : server.requests())
        n += (r.method + ' ' + r.path) == methodAndPath ? 1 : 0;
    return n;
}

// A 200 answer held back for the given milliseconds, which opens a gap between request and answer
// in which a test can look at the page or act on it again.
Reply delayed(const QByteArray &body, int ms)
{
    Reply r = Reply::json(200, body);
    r.delayMs = ms;
    return r;
}
// The polls of the class conversations (each poll also reads the portal's notifications).
int classPolls(const RecordingServer &server)
{
    // Counts polls that reached the server, whatever the answer was. StudentShell::pollCount()
    // rises only for polls that succeed, so the two differ while a poll is out or after one has
    // failed.
    int count = 0;
    for (const RecordingServer::Request &request : server.requests()) {
        if (request.method == "GET" && request.path == "/api/chat/classes")
            ++count;
    }
    return count;
}
} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data is
// not a test itself: it supplies the rows for the test it is named after.
class PortalPagesTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again for each data row. The navigator is
    // shared by the whole program and a test may leave other routes on it, as the expired session
    // does with the login screen, so it is attached to the shell's route afresh.
    void init()
    {
        StudentApp::studentNavigatorKey().setKnownRoutes({});
        StudentApp::studentNavigatorKey().attach(QStringLiteral("StudentShell"));
    }

    // Dashboard
    void dashboardWithoutClassesStillLoadsCourses();
    void dashboardFailureLeavesCoursesUnrequested();
    void failingCoursesShowAsNoCourses();
    void onlySelectedCoursesAreShown();
    void reloadStartsBothLoads();

    // Classes list
    void switchingViewsShowsOnlyTheLastChoice_data();
    void switchingViewsShowsOnlyTheLastChoice();
    void emptyHistoryTexts();
    void classesFailureKeepsTheSegments();

    // History tab
    void historyLoadsOnceAndRetriesOnlyAfterFailure();

    // Course catalogue
    void doubleSelectSendsOneRequest();
    void removalAsksFirst();
    void changeReloadsEveryOpenCatalogue();
    void failedChangeIsAToast();

    // Shell
    void pollRunsAtOpenAndEveryTwentyFiveSeconds();
    void pollIgnoresFailures();
    void pollReadsFollowedDirectConversationsInTurn();
    void pollTickWhileOneIsOutIsSkipped();
    void pollUnauthorisedLeavesOnlyLogin();
    void shellTabs();
};

void PortalPagesTest::dashboardWithoutClassesStillLoadsCourses()
{
    TestEnv env;
    env.signIn();
    // The answer has no "upcomingClasses" at all. That must read as an empty list and a page that
    // is Ready, not as a failure.
    env.server.route("GET", "/api/portal/dashboard", Reply::json(200, R"({"studentName":"x"})"));
    env.server.route("GET", "/api/portal/courses",
                     Reply::json(200, R"({"items":[{"title":"الف","selected":true}]})"));
    HomePage page;
    page.start();
    QTRY_COMPARE(page.state(), Load::Ready);
    QVERIFY(page.classes().isEmpty());
    // This wait holds back the checks below only because coursesLoading() is already true when the
    // state turns Ready. If the courses load began later, the wait would pass at once and the list
    // could still be empty.
    QTRY_VERIFY(!page.coursesLoading());
    QCOMPARE(page.courses().size(), 1);
    QCOMPARE(page.courses().first().toMap()["title"].toString(), QStringLiteral("الف"));
    QCOMPARE(page.noClassesText(), QStringLiteral("کلاس فعالی برای شما ثبت نشده است."));
}

void PortalPagesTest::dashboardFailureLeavesCoursesUnrequested()
{
    TestEnv env;
    env.signIn();
    // With an empty body there is no message to show, so the error text is built from the status
    // code, written in Persian digits.
    env.server.route("GET", "/api/portal/dashboard", Reply::json(500, ""));
    HomePage page;
    page.start();
    QTRY_COMPARE(page.state(), Load::Failed);
    QCOMPARE(page.errorText(), QStringLiteral("خطای سرور (۵۰۰)"));
    // A request that must not be sent cannot be waited for, so a stray one gets 50 ms to arrive
    // before the count is taken.
    QTest::qWait(50);
    QCOMPARE(countRequests(env.server, "GET /api/portal/courses"), 0);
    // Retry: both loads.
    env.server.route("GET", "/api/portal/dashboard",
                     Reply::json(200, R"({"upcomingClasses":[{"name":"ک"}]})"));
    env.server.route("GET", "/api/portal/courses", Reply::json(200, R"({"items":[]})"));
    page.reload();
    QTRY_COMPARE(page.state(), Load::Ready);
    QCOMPARE(page.classes().size(), 1);
    QTRY_COMPARE(countRequests(env.server, "GET /api/portal/courses"), 1);
}

void PortalPagesTest::failingCoursesShowAsNoCourses()
{
    TestEnv env;
    env.signIn();
    // A null list must count as no classes, just like a missing one, so that the page still
    // becomes Ready and goes on to ask for the courses.
    env.server.route("GET", "/api/portal/dashboard", Reply::json(200, R"({"upcomingClasses":null})"));
    env.server.route("GET", "/api/portal/courses", Reply::json(503, R"({"message":"down"})"));
    HomePage page;
    page.start();
    QTRY_VERIFY(page.state() == Load::Ready && !page.coursesLoading());
    QVERIFY(page.courses().isEmpty());
    // The courses answer carries the message "down", yet the failure must show only as an empty
    // list.
    QVERIFY(!ToastHost::instance().shown());
}

void PortalPagesTest::onlySelectedCoursesAreShown()
{
    TestEnv env;
    env.signIn();
    env.server.route("GET", "/api/portal/dashboard", Reply::json(200, "{}"));
    // Only the JSON boolean true marks a course as selected. Of the four items, a has the string
    // "true", b has the number 1 and d has no such key, so c alone is left and the size is 1.
    env.server.route("GET", "/api/portal/courses",
                     Reply::json(200, R"({"items":[{"title":"a","selected":"true"},{"title":"b","selected":1},
                                          {"title":"c","selected":true},{"title":"d"}]})"));
    HomePage page;
    page.start();
    QTRY_VERIFY(page.state() == Load::Ready && !page.coursesLoading());
    QCOMPARE(page.courses().size(), 1);
    QCOMPARE(page.courses().first().toMap()["title"].toString(), QStringLiteral("c"));
}

void PortalPagesTest::reloadStartsBothLoads()
{
    TestEnv env;
    env.signIn();
    env.server.route("GET", "/api/portal/dashboard", Reply::json(200, "{}"));
    env.server.route("GET", "/api/portal/courses", Reply::json(200, R"({"items":[]})"));
    HomePage page;
    page.start();
    QTRY_VERIFY(page.state() == Load::Ready && !page.coursesLoading());
    // The 200 ms delay keeps the second dashboard answer away, so the state read straight after
    // reload() is the one the page shows while it waits.
    env.server.route("GET", "/api/portal/dashboard", delayed("{}", 200));
    page.reload();
    // What is shown stays until the new dashboard answer replaces it in place.
    QCOMPARE(page.state(), Load::Ready);
    // Both requests are sent; the server records each when it arrives, in either order.
    QTRY_COMPARE(countRequests(env.server, "GET /api/portal/dashboard"), 2);
    // One request comes from start() and one from reload(), which makes two on each path.
    QTRY_COMPARE(countRequests(env.server, "GET /api/portal/courses"), 2);
    // The delayed answer is let in while the page and the server, both locals of this test, still
    // exist.
    QTRY_VERIFY(page.state() == Load::Ready && !page.coursesLoading());
}

// The rows turn round the order in which the two answers arrive. In the first, the running classes
// arrive 300 ms after being asked for, when the history is already there; in the second, the
// history is the late one.
void PortalPagesTest::switchingViewsShowsOnlyTheLastChoice_data()
{
    QTest::addColumn<int>("runningDelay");
    QTest::addColumn<int>("historyDelay");
    QTest::newRow("running answers last") << 300 << 0;
    QTest::newRow("history answers last") << 0 << 300;
}

// start() asks for the running classes and select(true) asks for the history while that first
// request may still be out. The lists differ in length, two running classes against one old one,
// so an outdated answer that got through would show in the size as well as in the name.
void PortalPagesTest::switchingViewsShowsOnlyTheLastChoice()
{
    QFETCH(int, runningDelay);
    QFETCH(int, historyDelay);
    TestEnv env;
    env.signIn();
    env.server.setHandler([=](const RecordingServer::Request &r) {
        if (r.path.endsWith("history=true"))
            return delayed(R"({"items":[{"name":"قدیمی"}]})", historyDelay);
        return delayed(R"({"items":[{"name":"جاری ۱"},{"name":"جاری ۲"}]})", runningDelay);
    });
    ClassesPage page;
    page.start();
    page.select(true);
    QTRY_COMPARE(env.server.requestCount(), 2);
    QTRY_COMPARE(page.state(), Load::Ready);
    // Longer than the 300 ms delay, so the slower answer has arrived before the final checks.
    // Without this wait, a late running answer that replaced the history would go unnoticed.
    QTest::qWait(400);
    QCOMPARE(page.state(), Load::Ready);
    QCOMPARE(page.classes().size(), 1);
    QCOMPARE(page.classes().first().toMap()["name"].toString(), QStringLiteral("قدیمی"));
    QCOMPARE(page.title(), QStringLiteral("تاریخچه کلاس‌ها"));
}

void PortalPagesTest::emptyHistoryTexts()
{
    TestEnv env;
    env.signIn();
    // Each request gets an object without "items", which must give an empty list and a Ready page,
    // so that the empty texts apply.
    env.server.setHandler([](const RecordingServer::Request &) { return Reply::json(200, "{}"); });
    ClassesPage page;
    page.start();
    QTRY_COMPARE(page.state(), Load::Ready);
    QCOMPARE(page.title(), QStringLiteral("کلاس‌های من"));
    QCOMPARE(page.emptyText(), QStringLiteral("کلاس فعالی ندارید."));
    page.select(true);
    QTRY_COMPARE(page.state(), Load::Ready);
    QCOMPARE(page.emptyText(), QStringLiteral("هنوز سابقه‌ای ثبت نشده است."));
    QCOMPARE(page.title(), QStringLiteral("تاریخچه کلاس‌ها"));
    // The first request shows that start() opens on the running classes; the history is asked for
    // only after select(true).
    QCOMPARE(env.server.requests().constFirst().path, QByteArray("/api/portal/classes?history=false"));
}

void PortalPagesTest::classesFailureKeepsTheSegments()
{
    TestEnv env;
    env.signIn();
    // Only the running view fails. The choice between the views must go on working from the failed
    // state, so select(true) still loads the history.
    env.server.setHandler([](const RecordingServer::Request &r) {
        if (r.path.endsWith("history=false"))
            return Reply::json(502, "");
        return Reply::json(200, R"({"items":[{}]})");
    });
    ClassesPage page;
    page.start();
    QTRY_COMPARE(page.state(), Load::Failed);
    QCOMPARE(page.errorText(), QStringLiteral("خطای سرور (۵۰۲)"));
    page.select(true);
    QTRY_COMPARE(page.state(), Load::Ready);
    QCOMPARE(page.classes().size(), 1);
    // The item is an empty object, yet it still makes a row; its missing status reads as an empty
    // string.
    QCOMPARE(page.classes().first().toMap()["status"].toString(), QString());
}

void PortalPagesTest::historyLoadsOnceAndRetriesOnlyAfterFailure()
{
    TestEnv env;
    env.signIn();
    // The route is given without a query but also serves the page's request, whose recorded path
    // ends in "?history=true".
    env.server.route("GET", "/api/portal/classes", Reply::json(500, R"({"message":"خراب"})"));
    StudentHistoryPage page;
    page.start();
    // The second start() comes while the first load is out and must send nothing; the request
    // count at the end proves it.
    page.start();
    QTRY_COMPARE(page.state(), Load::Failed);
    QCOMPARE(page.errorText(), QStringLiteral("خراب"));
    // Setting the same method and path again replaces the earlier reply, so the retry meets a
    // working portal.
    env.server.route("GET", "/api/portal/classes", Reply::json(200, R"({"items":[]})"));
    page.retry();
    QTRY_COMPARE(page.state(), Load::Ready);
    QVERIFY(page.classes().isEmpty());
    QCOMPARE(page.emptyText(),
             QStringLiteral(
                 "تاریخچه کلاس یا دوره‌ای برای نمایش وجود ندارد."));
    // The page is Ready by now, so this retry must do nothing.
    page.retry();
    QTest::qWait(50);
    // The two requests are the first start() and the retry after the failure. The repeated start()
    // and the retry after success add none.
    QCOMPARE(env.server.requestCount(), 2);
    QCOMPARE(env.server.requests().constFirst().path, QByteArray("/api/portal/classes?history=true"));
}

void PortalPagesTest::doubleSelectSendsOneRequest()
{
    TestEnv env;
    env.signIn();
    env.server.route(
        "GET", "/api/portal/courses",
        Reply::json(200, R"({"items":[{"instituteBranchCourseId":31,"title":"پایتون","selected":false}]})"));
    // The delay keeps the change in flight for 150 ms, so the second toggle falls while the course
    // is still busy.
    env.server.route("POST", "/api/portal/courses/select", delayed("{}", 150));
    StudentCoursesPage page;
    page.start();
    QTRY_COMPARE(page.state(), Load::Ready);
    page.toggle(31);
    // Read without returning to the event loop, so toggle() must mark the course busy itself,
    // before any answer. That mark is what makes the second toggle do nothing.
    QCOMPARE(page.courses().first().toMap()["actionText"].toString(), QStringLiteral("در حال ثبت…"));
    QVERIFY(page.courses().first().toMap()["busy"].toBool());
    page.toggle(31);
    QTRY_COMPARE(countRequests(env.server, "POST /api/portal/courses/select"), 1);
    // The emptiness check has to come first, since first() may not be called on an empty list.
    QTRY_VERIFY(!page.courses().isEmpty() && !page.courses().first().toMap()["busy"].toBool());
    // Gives a second POST time to appear, for instance one held until the first had finished.
    QTest::qWait(100);
    QCOMPARE(countRequests(env.server, "POST /api/portal/courses/select"), 1);
}

// Toggling a selected course sends nothing by itself. It emits removalQuestion, and the DELETE
// goes out only after answerRemoval(true), with the course id 32 in its path.
void PortalPagesTest::removalAsksFirst()
{
    TestEnv env;
    env.signIn();
    env.server.route(
        "GET", "/api/portal/courses",
        Reply::json(200, R"({"items":[{"instituteBranchCourseId":32,"title":"وب","selected":true}]})"));
    env.server.route("DELETE", "/api/portal/courses/32/select", Reply::json(200, "{}"));
    StudentCoursesPage page;
    page.setMyCourses(true);
    QSignalSpy asked(&page, &StudentCoursesPage::removalQuestion);
    page.start();
    QTRY_COMPARE(page.state(), Load::Ready);
    QCOMPARE(page.courses().first().toMap()["actionText"].toString(),
             QStringLiteral("حذف از دوره‌های من"));

    page.toggle(32);
    // The signal is counted straight after the call, so the question must be asked inside toggle()
    // and not later from the event loop.
    QCOMPARE(asked.count(), 1);
    page.answerRemoval(false);
    // A refusal has to clear the busy mark as well, or the next toggle of this course would be
    // ignored.
    QTRY_VERIFY(!page.courses().first().toMap()["busy"].toBool());
    QCOMPARE(countRequests(env.server, "DELETE /api/portal/courses/32/select"), 0);

    page.toggle(32);
    QCOMPARE(asked.count(), 2);
    page.answerRemoval(true);
    QTRY_COMPARE(countRequests(env.server, "DELETE /api/portal/courses/32/select"), 1);
}

void PortalPagesTest::changeReloadsEveryOpenCatalogue()
{
    TestEnv env;
    env.signIn();
    // Stands in for the portal's stored choice. The handler holds it by reference: a POST turns it
    // true, and each later list request reports the new value.
    bool selected = false;
    env.server.setHandler([&selected](const RecordingServer::Request &r) {
        if (r.method == "POST") {
            selected = true;
            return Reply::json(200, "{}");
        }
        return Reply::json(
            200, QByteArray(R"({"items":[{"instituteBranchCourseId":33,"title":"گسسته","selected":)") +
                     (selected ? "true" : "false") + "}]}");
    });
    // Both pages get the same answer but show it differently: with setMyCourses(true) the
    // unselected course is left out, while the catalogue lists it.
    StudentCoursesPage mine;
    mine.setMyCourses(true);
    StudentCoursesPage catalogue;
    mine.start();
    catalogue.start();
    QTRY_VERIFY(mine.state() == Load::Ready && catalogue.state() == Load::Ready);
    QVERIFY(mine.courses().isEmpty());
    QCOMPARE(
        mine.emptyText(),
        QStringLiteral(
            "هنوز دوره‌ای انتخاب نکرده‌اید؛ از دوره‌های جدید انتخاب کنید."));
    catalogue.toggle(33);
    // This page was never told to reload. Its list can grow from 0 to 1 only if the change made
    // through the other page makes it fetch again.
    QTRY_COMPARE(mine.courses().size(), 1);
    QTRY_COMPARE(catalogue.courses().first().toMap()["actionText"].toString(),
                 QStringLiteral("حذف از دوره‌های من"));
}

void PortalPagesTest::failedChangeIsAToast()
{
    TestEnv env;
    env.signIn();
    env.server.route(
        "GET", "/api/portal/courses",
        Reply::json(200, R"({"items":[{"instituteBranchCourseId":34,"title":"زبان","selected":false}]})"));
    env.server.route("POST", "/api/portal/courses/select",
                     Reply::json(409, R"({"message":"ظرفیت تکمیل است"})"));
    StudentCoursesPage page;
    page.start();
    QTRY_COMPARE(page.state(), Load::Ready);
    page.toggle(34);
    // The toast carries the server's own message from the 409 answer.
    QTRY_COMPARE(ToastHost::instance().text(), QStringLiteral("ظرفیت تکمیل است"));
    QTRY_VERIFY(!page.courses().first().toMap()["busy"].toBool());
    // After the failure the course offers selection again, as before the toggle.
    QCOMPARE(page.courses().first().toMap()["actionText"].toString(), QStringLiteral("انتخاب دوره"));
}

// The polls fall at 0, 25, 50 and 75 seconds of the test clock. Each is awaited before the clock
// moves on, because a tick that comes while a poll is out is skipped and the counts would fall
// short.
void PortalPagesTest::pollRunsAtOpenAndEveryTwentyFiveSeconds()
{
    TestEnv env;
    env.signIn();
    env.server.route("GET", "/api/chat/classes", Reply::json(200, R"({"items":[]})"));
    auto *shell = new StudentShell;
    shell->start();
    QTRY_COMPARE(shell->pollCount(), 1);
    // One second short of the interval: the server must still have seen only the opening poll.
    env.clock.advance(seconds(24));
    QTest::qWait(50);
    QCOMPARE(classPolls(env.server), 1);
    env.clock.advance(seconds(1));
    QTRY_COMPARE(shell->pollCount(), 2);
    env.clock.advance(seconds(25));
    QTRY_COMPARE(shell->pollCount(), 3);
    env.clock.advance(seconds(25));
    QTRY_COMPARE(shell->pollCount(), 4);
    // The shell is deleted by hand so that the clock can run on without it. Another 100 seconds
    // would hold four ticks, and none of them may reach the server.
    delete shell;
    env.clock.advance(seconds(100));
    QTest::qWait(50);
    QCOMPARE(classPolls(env.server), 4);
}

// A slow portal never gets a pile of polls: a tick while the last poll is out is skipped.
void PortalPagesTest::pollTickWhileOneIsOutIsSkipped()
{
    TestEnv env;
    env.signIn();
    Reply slow = Reply::json(200, R"({"items":[]})");
    // Real time, unlike the ticks: the first poll stays out for 1.5 seconds while the clock jumps
    // ahead, and the answer still comes within the five seconds that QTRY waits by default.
    slow.delayMs = 1500;
    env.server.route("GET", "/api/chat/classes", slow);
    auto shell = std::make_unique<StudentShell>();
    shell->start();
    QTRY_COMPARE(classPolls(env.server), 1);
    // Two ticks, at 25 and 50 seconds, pass while the first poll is unanswered. Neither may send a
    // request, then or later, so the count stays at 1 until the tick at 75 seconds.
    env.clock.advance(seconds(25));
    env.clock.advance(seconds(25));
    QTest::qWait(100);
    QCOMPARE(classPolls(env.server), 1);
    QTRY_COMPARE(shell->pollCount(), 1);
    env.clock.advance(seconds(25));
    QTRY_COMPARE(classPolls(env.server), 2);
}

// A failing poll says nothing to the student and the next tick polls again; once the portal
// answers, the poll counts again. A refused connection is a failure like a server error.
void PortalPagesTest::pollIgnoresFailures()
{
    TestEnv env;
    env.signIn();
    env.server.route("GET", "/api/chat/classes", Reply::json(500, R"({"message":"down"})"));
    StudentShell shell;
    shell.start();
    QTRY_COMPARE(classPolls(env.server), 1);
    // The request is counted when it reaches the server, before the shell has dealt with the
    // answer. Advancing the clock without this wait could lose the next tick to the rule that
    // skips it while a poll is out.
    QTRY_VERIFY(!shell.polling());
    env.clock.advance(seconds(25));
    QTRY_COMPARE(classPolls(env.server), 2);
    QTRY_VERIFY(!shell.polling());
    env.clock.advance(seconds(25));
    QTRY_COMPARE(classPolls(env.server), 3);
    QTRY_VERIFY(!shell.polling());
    // Three polls have reached the server and none succeeded, so the shell's own count is still 0.
    QCOMPARE(shell.pollCount(), 0);
    QVERIFY(!ToastHost::instance().shown());

    env.server.route("GET", "/api/chat/classes", Reply::json(200, R"({"items":[]})"));
    env.clock.advance(seconds(25));
    QTRY_COMPARE(shell.pollCount(), 1);
    QTRY_VERIFY(!shell.polling());

    // No portal at all (nothing listens at that port): still silent.
    AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:1"));
    env.clock.advance(seconds(25));
    // Requests no longer reach the recording server, so there is no count to wait for; the fixed
    // wait gives the refused connection time to be reported.
    QTest::qWait(200);
    QCOMPARE(shell.pollCount(), 1);
    QVERIFY(!ToastHost::instance().shown());
}

// Each poll reads one followed direct conversation, in turn, and hears of what came to it; one
// that fails is read again at its next turn.
void PortalPagesTest::pollReadsFollowedDirectConversationsInTurn()
{
    TestEnv env;
    env.signIn();
    // Lets QSignalSpy keep the signal's Activity argument in a QVariant, from which it is read
    // back below.
    qRegisterMetaType<Activity>();
    env.server.route("GET", "/api/chat/classes", Reply::json(200, R"({"items":[]})"));
    env.server.route("GET", "/api/chat/direct/teacher/201/messages",
                     Reply::json(200, R"({"items":[{"messageId":4,"senderName":"مریم","text":"سلام"},)"
                                      R"({"messageId":5,"senderName":"مریم","text":"تمرین را دیدم"}]})"));
    env.server.route("GET", "/api/chat/direct/branch/3/messages", Reply::json(500, R"({"message":"down"})"));
    // The last argument is the newest message already seen. The teacher's conversation holds
    // messages 4 and 5, so with 4 seen only message 5 is news.
    ActivityWatch::instance().directSeen(QStringLiteral("teacher"), 201, QStringLiteral("مریم"), 4);
    ActivityWatch::instance().directSeen(QStringLiteral("branch"), 3, QStringLiteral("شعبه"), 1);
    QSignalSpy arrived(&ActivityWatch::instance(), &ActivityWatch::arrived);
    auto reads = [&](const QByteArray &path) {
        int n = 0;
        for (const RecordingServer::Request &request : env.server.requests())
            n += request.method == "GET" && request.path == path ? 1 : 0;
        return n;
    };
    auto shell = std::make_unique<StudentShell>();
    shell->start();
    QTRY_COMPARE(shell->pollCount(), 1);
    // The branch has the first turn although it was added second, and the checks below rest on
    // that order. There is no wait here, so pollCount() may rise only once the direct read has
    // also reached the server.
    QCOMPARE(reads("/api/chat/direct/branch/3/messages"), 1);
    QCOMPARE(reads("/api/chat/direct/teacher/201/messages"), 0);
    env.clock.advance(seconds(25));
    QTRY_COMPARE(shell->pollCount(), 2);
    QCOMPARE(reads("/api/chat/direct/teacher/201/messages"), 1);
    // Only message 5 is announced: one signal, with that message's text as its body.
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(arrived[0][0].value<Activity>().body, QStringLiteral("تمرین را دیدم"));
    env.clock.advance(seconds(25));
    QTRY_COMPARE(shell->pollCount(), 3);
    // The turns run branch, teacher, branch, so the failed conversation is read a second time at
    // the third poll. Its failure shows no toast and adds no arrival.
    QCOMPARE(reads("/api/chat/direct/branch/3/messages"), 2);
    QVERIFY(!ToastHost::instance().shown());
    QCOMPARE(arrived.count(), 1);
}

void PortalPagesTest::pollUnauthorisedLeavesOnlyLogin()
{
    TestEnv env;
    env.signIn();
    // Connects the end of a session with the navigator: the poll's 401 must lead through this
    // callback to the login screen. Without it the wait for the routes would have nothing to bring
    // it about.
    Session::setOnExpired(&StudentApp::returnToLogin);
    env.server.route("GET", "/api/chat/classes", Reply::json(401, R"({"message":"expired"})"));
    Navigator &navigator = StudentApp::studentNavigatorKey();
    // Puts a page above the shell, so the test can tell replacing the whole stack from merely
    // removing or adding one route.
    navigator.push(QStringLiteral("StudentNotificationsPage"));
    StudentShell shell;
    shell.start();
    QTRY_COMPARE(navigator.routes(), QStringList{QStringLiteral("LoginScreen")});
    // The stored token must go too, not just the pages.
    QVERIFY(!env.store.values.contains(Session::tokenKey));
    QVERIFY(!ToastHost::instance().shown());
}

// Needs no server, because the shell is never started and so does not poll. The rail and the bar
// label the same four places differently but share one current index.
void PortalPagesTest::shellTabs()
{
    StudentShell shell;
    QCOMPARE(shell.currentIndex(), 0);
    const auto labels = [](RowsModel *tabs) {
        QStringList list;
        for (int i = 0; i < tabs->count(); ++i)
            list.append(tabs->get(i).value(QStringLiteral("label")).toString());
        return list;
    };
    QCOMPARE(labels(shell.railTabs()),
             (QStringList{"خانه", "کلاس و دوره‌های من", "انتخاب دوره", "تاریخچه"}));
    QCOMPARE(labels(shell.barTabs()), (QStringList{"کلاس‌ها", "دوره‌های من",
                                                   "دوره‌های جدید", "تاریخچه من"}));
    QCOMPARE(shell.barTabs()->get(1).value(QStringLiteral("icon")).toString(),
             QStringLiteral("bookmark_border"));
    shell.seeAllCourses();
    // Index 2 is the third tab, the one for choosing courses in both the rail and the bar.
    QCOMPARE(shell.currentIndex(), 2);
    // With four tabs the valid indexes are 0 to 3, so 7 must be ignored and the current tab kept.
    shell.select(7);
    QCOMPARE(shell.currentIndex(), 2);
    QStringList titles;
    for (const QVariant &row : shell.menuRows())
        titles << row.toMap()["title"].toString();
    QCOMPARE(titles, (QStringList{"گفت‌وگوها", "پیام خصوصی", "پروفایل", "حضور و غیاب من",
                                  "اعلان‌ها"}));
}

// Makes a main() with a QCoreApplication, which supplies the event loop that the waits and the
// local server need, without a GUI. The moc include after it is required because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(PortalPagesTest)
#include "tst_portalpages.moc"
