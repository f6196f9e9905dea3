/*
 * Checks the offline copies of portal answers and files that OfflineStore keeps for each signed-in
 * account. Answers enter either through ApiClient, which stores a good reply once it arrives, or
 * directly through keepAnswer; files enter through keepBytes and keepFile. The account folder
 * follows from the sign-in recorded in the preferences, so signInAs must run before anything can
 * be kept or read. The store is static and shared by all tests, so cleanup closes it after each
 * one, and tests that change the files limit restore it themselves.
 */
#include "TestEnv.h"

#include "base/PrivateFiles.h"
#include "server/ApiClient.h"
#include "server/AppPreferences.h"
#include "server/LearningApi.h"
#include "server/OfflineStore.h"
#include "server/PortalReach.h"
#include "server/Session.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest>

using namespace zefamo;
using namespace std::chrono;
using Reply = RecordingServer::Reply;

namespace {
// Every file under `folder`, as paths relative to it.
QStringList filesUnder(const QString &folder)
{
    // Hidden and system files are included so that a leftover of any kind shows up in the checks
    // for an empty folder. A folder that does not exist gives an empty list as well. The order is
    // whatever the file system returns, so callers rely only on the size or the names.
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    return found;
}

// Signs in with the default token and age, then sets the student id, which is what tells one
// account from another here. Calling it again with another id switches accounts within the same
// environment.
void signInAs(TestEnv &env, qint64 studentId)
{
    env.signIn();
    env.prefs().setValue(Session::studentIdKey, studentId);
    env.prefs().sync();
}

QString offlineRoot()
{
    return PrivateFiles::offlineFolder();
}
} // namespace

class OfflineStoreTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test, even a failed one. A page limit of 0 lifts the simulated full disk,
    // and closing the database keeps the next test, which has its own environment, from going on
    // with this one's.
    void cleanup()
    {
        OfflineStore::setPageLimitForTests(0);
        OfflineStore::close();
    }

    void keptPaths_data();
    void keptPaths();
    void readingAnswersKeepsThemPerAccount();
    void nothingIsKeptOrReadWithoutThisPortalsSignIn_data();
    void nothingIsKeptOrReadWithoutThisPortalsSignIn();
    void anAnswerForAnAccountThatLeftIsNotKept();
    void refusalsAndFailuresKeepTheLastGoodAnswer();
    void unreachablePortalIsToldAndItsReturn();
    void damagedDatabaseIsMadeAnew_data();
    void damagedDatabaseIsMadeAnew();
    void fullDiskLeavesTheLastGoodAnswer();
    void databaseAndFolderAreOwnerOnly();
    void filesOverTheLimitGoLeastRecentlyOpenedFirst();
    void aFileLargerThanTheLimitIsNotKept();
    void aFileThatRunsCodeIsNotKept();
    void aKeptFileRemovedBehindTheClientsBackIsForgotten();
    void signOutLeavesNoFileOfTheAccount();
};

void OfflineStoreTest::keptPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("kept");
    // The paths come from the same functions the clients use for their requests, so a changed
    // address that the store no longer recognises fails here.
    QTest::newRow("dashboard") << ApiClient::dashboardPath() << true;
    QTest::newRow("catalogue") << ApiClient::coursesPath() << true;
    QTest::newRow("course") << ApiClient::courseDetailsPath(31) << true;
    QTest::newRow("running classes") << ApiClient::classesPath(false) << true;
    QTest::newRow("finished classes") << ApiClient::classesPath(true) << true;
    QTest::newRow("class files") << ApiClient::classFilesPath(7) << true;
    QTest::newRow("attendance") << ApiClient::attendancePath() << true;
    QTest::newRow("notifications") << ApiClient::notificationsPath() << true;
    QTest::newRow("class conversations") << ApiClient::conversationsPath() << true;
    QTest::newRow("recipients") << "/api/chat/recipients" << true;
    // Without a query this is the newest page; the same path with beforeId is refused further
    // down.
    QTest::newRow("newest page of a class") << "/api/chat/classes/7/messages" << true;
    QTest::newRow("class members") << "/api/chat/classes/7/members" << true;
    QTest::newRow("newest page of a direct one") << "/api/chat/direct/Teacher/12/messages" << true;
    QTest::newRow("sessions") << LearningApi::schedulePath(7) << true;
    QTest::newRow("a session") << LearningApi::sessionDetailPath(7, "2026-01-02") << true;
    // Never kept: older pages, actions, files, sign-in, recovery, updates, odd forms of a kept path.
    QTest::newRow("older page") << "/api/chat/classes/7/messages?beforeId=40" << false;
    QTest::newRow("read mark") << "/api/chat/classes/7/read" << false;
    QTest::newRow("attachment") << "/api/chat/attachments/5" << false;
    QTest::newRow("learning file") << "/api/portal/files/5/download" << false;
    QTest::newRow("login") << "/api/auth/login" << false;
    QTest::newRow("recovery") << "/api/auth/password-recovery/request" << false;
    QTest::newRow("update check") << "/api/app-updates/check" << false;
    QTest::newRow("selection") << "/api/portal/courses/select" << false;
    // The list of classes is kept only in the exact forms classesPath produces, so both a missing
    // view and an extra parameter are refused.
    QTest::newRow("classes without a view") << "/api/portal/classes" << false;
    QTest::newRow("classes with more") << "/api/portal/classes?history=true&x=1" << false;
    QTest::newRow("a course named by text") << "/api/portal/courses/abc" << false;
    // The dots stand where Teacher stands in the kept direct path and the number of segments is
    // the same, so a pattern that took any text between slashes would let this through.
    QTest::newRow("a path climbing up") << "/api/chat/direct/../12/messages" << false;
    // Here the single dot takes the place of the session's date.
    QTest::newRow("a path standing still") << "/api/learning/classes/7/sessions/." << false;
    QTest::newRow("a session with a slash") << "/api/learning/classes/7/sessions/a/b" << false;
    QTest::newRow("a trailing slash") << "/api/portal/dashboard/" << false;
}

void OfflineStoreTest::keptPaths()
{
    QFETCH(QString, path);
    QFETCH(bool, kept);
    // keeps() judges the path alone, so no environment or sign-in is needed.
    QCOMPARE(OfflineStore::keeps(path), kept);
}

void OfflineStoreTest::readingAnswersKeepsThemPerAccount()
{
    TestEnv env;
    signInAs(env, 41);
    env.server.route("GET", "/api/portal/dashboard",
                     Reply::json(200, R"({"upcomingClasses":[{"classId":1}]})"));
    // The route is registered without a query and serves both views, while the store files each
    // answer under its full path. That is why asking for the finished classes leaves nothing for
    // the running ones.
    env.server.route("GET", "/api/portal/classes", Reply::json(200, R"({"items":[{"classId":2}]})"));
    const Json dashboard = runTask(ApiClient().dashboard());
    runTask(ApiClient().classes(true));

    const auto kept = OfflineStore::answer(ApiClient::dashboardPath());
    QVERIFY(kept.has_value());
    QCOMPARE(kept->value, dashboard);
    // Exact equality holds because the store takes its time from the test clock, which this test
    // never advances.
    QCOMPARE(kept->savedAt.toMSecsSinceEpoch(),
             duration_cast<milliseconds>(env.clock.now().time_since_epoch()).count());
    QCOMPARE(OfflineStore::answer(ApiClient::classesPath(true))->value["items"][0]["classId"], 2);
    // The other view of the classes was never asked for.
    QVERIFY(!OfflineStore::answer(ApiClient::classesPath(false)).has_value());

    // Another student on this computer sees none of it, and keeps their own.
    signInAs(env, 42);
    QVERIFY(!OfflineStore::answer(ApiClient::dashboardPath()).has_value());
    // The second student gets a different answer, so a mix-up between the two accounts would show
    // in the values.
    env.server.route("GET", "/api/portal/dashboard", Reply::json(200, R"({"upcomingClasses":[]})"));
    runTask(ApiClient().dashboard());
    QCOMPARE(OfflineStore::answer(ApiClient::dashboardPath())->value,
             Json::parse(R"({"upcomingClasses":[]})"));
    signInAs(env, 41);
    // Back as student 41, the first answer is still there and was not overwritten by what 42
    // received for the same path.
    QCOMPARE(OfflineStore::answer(ApiClient::dashboardPath())->value, dashboard);
}

void OfflineStoreTest::nothingIsKeptOrReadWithoutThisPortalsSignIn_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("signed out") << "out";
    QTest::newRow("another portal's session") << "origin";
    QTest::newRow("a sign-in older than 72 hours") << "old";
}

// Keeps one answer while validly signed in, spoils the sign-in in one of three ways, and checks
// that reading and keeping both stop. It then signs in again to see that the attempts made
// meanwhile left nothing behind.
void OfflineStoreTest::nothingIsKeptOrReadWithoutThisPortalsSignIn()
{
    QFETCH(QString, situation);
    TestEnv env;
    signInAs(env, 41);
    OfflineStore::keepAnswer(ApiClient::dashboardPath(), Json{{"kept", true}}, OfflineStore::accountFolder());
    // Proves that the answer was readable, so that its absence below can only come from the
    // changed sign-in.
    QVERIFY(OfflineStore::answer(ApiClient::dashboardPath()).has_value());

    if (situation == "out") {
        env.prefs().remove(Session::signedInAtKey);
    } else if (situation == "origin") {
        env.prefs().setValue(Session::originKey, QStringLiteral("https://other.example"));
    } else {
        // 73 hours is one hour past the 72 for which a sign-in opens the store.
        env.signIn(QStringLiteral("tok-123"), hours(73));
    }
    // An empty folder name is how the store says that no account is open. It is also what
    // keepAnswer receives below, and it must then write nothing.
    QVERIFY(OfflineStore::accountFolder().isEmpty());
    QVERIFY(!OfflineStore::answer(ApiClient::dashboardPath()).has_value());
    OfflineStore::keepAnswer(ApiClient::coursesPath(), Json{{"items", Json::array()}},
                             OfflineStore::accountFolder());
    QVERIFY(
        !OfflineStore::keepBytes(QStringLiteral("/api/chat/attachments/1"), QStringLiteral("a.pdf"), "x"));
    // Signed in here again: nothing was kept meanwhile.
    signInAs(env, 41);
    // Looks for the catalogue and not the dashboard, because the dashboard was kept before the
    // sign-in was spoiled.
    QVERIFY(!OfflineStore::answer(ApiClient::coursesPath()).has_value());
    QVERIFY(!OfflineStore::keptFile(QStringLiteral("/api/chat/attachments/1")).has_value());
}

void OfflineStoreTest::anAnswerForAnAccountThatLeftIsNotKept()
{
    TestEnv env;
    signInAs(env, 41);
    Reply slow = Reply::json(200, R"({"items":[{"classId":9}]})");
    // Long enough for the other student to sign in before the answer arrives.
    slow.delayMs = 200;
    env.server.route("GET", "/api/portal/classes", slow);
    auto pending = ApiClient().classes(false);
    // Another student signs in while the answer is on its way.
    QTest::qWait(20);
    // The request began as student 41 and still has about 180 ms to go, so its answer arrives when
    // 42 is signed in.
    signInAs(env, 42);
    runTask(std::move(pending));
    // Checked under both accounts: the answer must not land with the student now signed in, nor be
    // filed late for the one who asked.
    QVERIFY(!OfflineStore::answer(ApiClient::classesPath(false)).has_value());
    signInAs(env, 41);
    QVERIFY(!OfflineStore::answer(ApiClient::classesPath(false)).has_value());
}

// One good answer is kept, then three bad replies follow for the same path: a 500, a 404 and a 200
// that is not JSON. None of them may replace or remove the first.
void OfflineStoreTest::refusalsAndFailuresKeepTheLastGoodAnswer()
{
    TestEnv env;
    signInAs(env, 41);
    env.server.route("GET", "/api/attendance/me", Reply::json(200, R"({"items":[{"a":1}]})"));
    runTask(ApiClient().attendance());
    env.server.route("GET", "/api/attendance/me", Reply::json(500, R"({"message":"خطا"})"));
    QVERIFY_THROWS_EXCEPTION(ApiException, runTask(ApiClient().attendance()));
    env.server.route("GET", "/api/attendance/me", Reply::json(404, R"({"message":"پیدا نشد"})"));
    QVERIFY_THROWS_EXCEPTION(ApiException, runTask(ApiClient().attendance()));
    // A network's own sign-in page, answered in the portal's place, is never the page's answer.
    env.server.route("GET", "/api/attendance/me", Reply::text(200, "<html>Wi-Fi login</html>"));
    // Whether this call throws is left open; what matters is the kept answer compared below.
    try {
        runTask(ApiClient().attendance());
    } catch (const std::exception &) {
    }
    QCOMPARE(OfflineStore::answer(ApiClient::attendancePath())->value, Json::parse(R"({"items":[{"a":1}]})"));
}

// Follows the portal from reachable to unreachable and back. PortalReach must change only when a
// connection fails or works again, and must announce a return once.
void OfflineStoreTest::unreachablePortalIsToldAndItsReturn()
{
    TestEnv env;
    signInAs(env, 41);
    env.server.route("GET", "/api/notifications", Reply::json(200, R"({"items":[]})"));
    runTask(ApiClient().notifications());
    // Set up after the first successful call, so the count covers only what happens from the stop
    // onwards.
    QSignalSpy returned(&PortalReach::instance(), &PortalReach::returned);

    // The portal stops: the connection kept open is cut, and no new one is taken.
    env.server.stopServing();
    try {
        runTask(ApiClient().notifications());
        QFAIL("a closed port answered");
    } catch (const ApiException &failure) {
        QVERIFY(failure.unreachable);
        QVERIFY(isUnreachable(failure));
        // No HTTP answer came, so there is no status to report.
        QCOMPARE(failure.statusCode, 0);
    }
    QVERIFY(!PortalReach::instance().reachable());
    QCOMPARE(returned.count(), 0);

    QVERIFY(env.server.serveAgain());
    runTask(ApiClient().notifications());
    QVERIFY(PortalReach::instance().reachable());
    // Told on the next turn, once the request that got through has been handled.
    QCOMPARE(returned.count(), 0);
    // The signal comes through the event loop and not from within the call, so a listener that
    // sends requests of its own does not run inside the one that just finished.
    QTRY_COMPARE(returned.count(), 1);

    // A refusal is an answer: the portal is there, and its failure is not one of reach.
    env.server.route("GET", "/api/notifications", Reply::json(503, R"({"message":"نگهداری"})"));
    try {
        runTask(ApiClient().notifications());
        QFAIL("a refusal passed");
    } catch (const ApiException &failure) {
        QVERIFY(!failure.unreachable);
    }
    QVERIFY(PortalReach::instance().reachable());
    // The portal was already reachable, so the 503 announces no second return.
    QCOMPARE(returned.count(), 1);
}

// The two contents fail at different depths. Plain text lacks the SQLite signature altogether,
// while the second carries a valid one and breaks only when the rest is read.
void OfflineStoreTest::damagedDatabaseIsMadeAnew_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a database") << QByteArray("this is not SQLite at all, only text").repeated(200);
    QByteArray header("SQLite format 3");
    // The signature is 16 bytes long with its closing zero, which a QByteArray made from a literal
    // leaves out.
    header.append('\0');
    QTest::newRow("a header and garbage") << header + QByteArray(8192, '\xA5');
}

void OfflineStoreTest::damagedDatabaseIsMadeAnew()
{
    QFETCH(QByteArray, content);
    TestEnv env;
    signInAs(env, 41);
    const QString account = OfflineStore::accountFolder();
    OfflineStore::keepAnswer(ApiClient::dashboardPath(), Json{{"v", 1}}, account);
    // The database must be closed before its file is overwritten, so that the next read opens it
    // afresh and meets the damage.
    OfflineStore::close();
    // A write-ahead log left beside the file could bring back pages of the old database and hide
    // the damage.
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(account + QStringLiteral("/cache.sqlite") + suffix);
    QFile file(account + QStringLiteral("/cache.sqlite"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();

    // Also an expectation: Qt Test fails the function if this warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*could not be opened or was damaged.*"));
    // The first read after the damage rebuilds the database. The old answer is lost, but the
    // caller sees only a missing one and no error.
    QVERIFY(!OfflineStore::answer(ApiClient::dashboardPath()).has_value());
    // Made anew, it keeps what comes next.
    OfflineStore::keepAnswer(ApiClient::dashboardPath(), Json{{"v", 2}}, account);
    QCOMPARE(OfflineStore::answer(ApiClient::dashboardPath())->value, Json({{"v", 2}}));
    // Closing and reading again shows that the new answer reached the disk and was not just held
    // by the open connection.
    OfflineStore::close();
    QCOMPARE(OfflineStore::answer(ApiClient::dashboardPath())->value, Json({{"v", 2}}));
}

// A write that fails for lack of space must leave the earlier answer as it was. The same holds for
// a file whose record cannot be written: the file itself may not stay behind.
void OfflineStoreTest::fullDiskLeavesTheLastGoodAnswer()
{
    TestEnv env;
    signInAs(env, 41);
    const QString account = OfflineStore::accountFolder();
    OfflineStore::keepAnswer(ApiClient::conversationsPath(), Json{{"items", Json::array({1, 2})}}, account);
    // The disk fills: the database may not grow past the pages it has.
    OfflineStore::setPageLimitForTests(1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*offline database.*full.*"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*could not be kept for offline reading.*"));
    // 2000 strings of 200 characters make about 400,000 characters, far more than the free space
    // in the pages the small answer needed.
    Json big = Json::array();
    for (int i = 0; i < 2000; ++i)
        big.push_back(std::string(200, 'x'));
    OfflineStore::keepAnswer(ApiClient::conversationsPath(), Json{{"items", big}}, account);
    QCOMPARE(OfflineStore::answer(ApiClient::conversationsPath())->value,
             Json({{"items", Json::array({1, 2})}}));
    // A file is not kept either, and leaves nothing behind.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*offline database.*full.*"));
    // The file has only 100 bytes; it is the source path of some 100,000 characters that no longer
    // fits in the database. So the file's record fails, and not the writing of its content.
    QVERIFY(!OfflineStore::keepBytes(QStringLiteral("/f/") + QString(100000, u'x'), QStringLiteral("a.txt"),
                                     QByteArray(100, 'a')));
    QCOMPARE(filesUnder(account + QStringLiteral("/files")), QStringList());
    // With the limit lifted the same big answer is kept, which shows that size alone was the
    // reason for the refusal.
    OfflineStore::setPageLimitForTests(0);
    OfflineStore::keepAnswer(ApiClient::conversationsPath(), Json{{"items", big}}, account);
    QCOMPARE(OfflineStore::answer(ApiClient::conversationsPath())->value["items"].size(), 2000u);
}

void OfflineStoreTest::databaseAndFolderAreOwnerOnly()
{
    TestEnv env;
    signInAs(env, 41);
    const QString account = OfflineStore::accountFolder();
    OfflineStore::keepAnswer(ApiClient::dashboardPath(), Json::object(), account);
    QVERIFY(OfflineStore::keepBytes(QStringLiteral("/api/chat/attachments/1"), QStringLiteral("a.pdf"),
                                    "%PDF-1.4"));
    // Qt reports the rights of the current user next to those of the owner. The two agree here
    // because the test owns the folders, so an exact comparison has to name both sets.
    const auto ownerDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(QFile::permissions(offlineRoot()), ownerDir);
    QCOMPARE(QFile::permissions(account), ownerDir);
    // Goes through the database, any files SQLite keeps beside it and the stored document alike.
    for (const QString &file : filesUnder(account)) {
        QVERIFY2(!(QFile::permissions(account + u'/' + file) &
                   (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)),
                 qPrintable(file));
    }
    // The folder's name says nothing of the student or the portal.
    QVERIFY(
        QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QFileInfo(account).fileName()).hasMatch());
}

// Four files of 1000 bytes meet a limit of 3000. The clock moves one second between steps so that
// no two opening times are equal, since the order of removal depends on them.
void OfflineStoreTest::filesOverTheLimitGoLeastRecentlyOpenedFirst()
{
    TestEnv env;
    signInAs(env, 41);
    OfflineStore::setFilesLimit(3000);
    const QByteArray kilo(1000, 'a');
    QVERIFY(OfflineStore::keepBytes(QStringLiteral("/f/1"), QStringLiteral("one.txt"), kilo));
    env.clock.advance(seconds(1));
    QVERIFY(OfflineStore::keepBytes(QStringLiteral("/f/2"), QStringLiteral("two.txt"), kilo));
    env.clock.advance(seconds(1));
    QVERIFY(OfflineStore::keepBytes(QStringLiteral("/f/3"), QStringLiteral("three.txt"), kilo));
    env.clock.advance(seconds(1));
    // The first is opened again: the second is now the one opened least recently.
    QVERIFY(OfflineStore::keptFile(QStringLiteral("/f/1")).has_value());
    env.clock.advance(seconds(1));
    // The fourth file would bring the total to 4000, so one must go. The last openings are at
    // second 1 for /f/2, 2 for /f/3 and 3 for /f/1, so /f/2 is dropped.
    QVERIFY(OfflineStore::keepBytes(QStringLiteral("/f/4"), QStringLiteral("four.txt"), kilo));

    QStringList sources;
    for (const auto &file : OfflineStore::keptFiles())
        sources.append(file.source);
    // The list runs from the most recently opened to the least: /f/4 at second 4, /f/1 at 3, /f/3
    // at 2.
    QCOMPARE(sources, QStringList({"/f/4", "/f/1", "/f/3"}));
    QVERIFY(!OfflineStore::keptFile(QStringLiteral("/f/2")).has_value());
    // The dropped file is gone from the disk too, not just from the list.
    QCOMPARE(filesUnder(OfflineStore::accountFolder() + QStringLiteral("/files")).size(), 3);

    // A smaller limit takes effect at once.
    OfflineStore::setFilesLimit(1500);
    sources.clear();
    for (const auto &file : OfflineStore::keptFiles())
        sources.append(file.source);
    // Only one file of 1000 bytes fits in 1500, so /f/3 and then /f/1 go and the newest stays.
    QCOMPARE(sources, QStringList({"/f/4"}));
    const auto kept = OfflineStore::keptFile(QStringLiteral("/f/4"));
    // The stored file keeps its given name as the last part of its path.
    QVERIFY(kept && kept->endsWith(QStringLiteral("/four.txt")));
    QFile file(*kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kilo);
    // cleanup does not reset this limit, so it is put back here for the tests that follow.
    OfflineStore::setFilesLimit(OfflineStore::defaultFilesLimit);
}

void OfflineStoreTest::aFileLargerThanTheLimitIsNotKept()
{
    TestEnv env;
    signInAs(env, 41);
    OfflineStore::setFilesLimit(100);
    QVERIFY(
        OfflineStore::keepBytes(QStringLiteral("/f/small"), QStringLiteral("s.txt"), QByteArray(60, 's')));
    QTemporaryFile big(env.dir.filePath(QStringLiteral("big-XXXXXX")));
    QVERIFY(big.open());
    // One byte over the limit of 100. Making room first would have cost the 60-byte file and still
    // not been enough.
    big.write(QByteArray(101, 'b'));
    // Closing writes the content out, since keepFile reads by name. A QTemporaryFile is deleted
    // when the object goes, not on close, so the file is still there to be checked.
    big.close();
    QVERIFY(!OfflineStore::keepFile(QStringLiteral("/f/big"), QStringLiteral("b.txt"), big.fileName()));
    // Left where it was, to be opened from there; what was kept stays.
    QVERIFY(QFileInfo::exists(big.fileName()));
    QVERIFY(OfflineStore::keptFile(QStringLiteral("/f/small")).has_value());
    OfflineStore::setFilesLimit(OfflineStore::defaultFilesLimit);
}

// The first file has a harmless name and is refused for its leading bytes; the second has a
// program's name as well. The first literal is split after \x7f because the E that follows would
// be read as another hex digit, and its 7 bytes are one for the escape, three letters and three
// more escapes.
void OfflineStoreTest::aFileThatRunsCodeIsNotKept()
{
    TestEnv env;
    signInAs(env, 41);
    // Named as a document, but a program inside: never kept to be opened again.
    QVERIFY(!OfflineStore::keepBytes(QStringLiteral("/f/x"), QStringLiteral("notes.pdf"),
                                     QByteArray("\x7f"
                                                "ELF\x02\x01\x01",
                                                7) +
                                         QByteArray(200, '\0')));
    QVERIFY(!OfflineStore::keepBytes(QStringLiteral("/f/y"), QStringLiteral("setup.exe"), "MZ"));
    QVERIFY(OfflineStore::keptFiles().isEmpty());
    // A refused file may not be left on the disk either, even if it is missing from the list.
    QCOMPARE(filesUnder(OfflineStore::accountFolder() + QStringLiteral("/files")), QStringList());
}

void OfflineStoreTest::aKeptFileRemovedBehindTheClientsBackIsForgotten()
{
    TestEnv env;
    signInAs(env, 41);
    const auto path = OfflineStore::keepBytes(QStringLiteral("/f/1"), QStringLiteral("a.txt"), "abc");
    QVERIFY(path);
    // Deletes the file directly, so the store still has a record of something that no longer
    // exists.
    QVERIFY(QFile::remove(*path));
    // The lookup checks the disk and gives no path that could not be opened. The record is then
    // gone from the list as well.
    QVERIFY(!OfflineStore::keptFile(QStringLiteral("/f/1")).has_value());
    QVERIFY(OfflineStore::keptFiles().isEmpty());
}

void OfflineStoreTest::signOutLeavesNoFileOfTheAccount()
{
    TestEnv env;
    signInAs(env, 41);
    env.server.route("GET", "/api/portal/dashboard", Reply::json(200, R"({"upcomingClasses":[]})"));
    runTask(ApiClient().dashboard());
    QVERIFY(OfflineStore::keepBytes(QStringLiteral("/f/1"), QStringLiteral("a.txt"), "abc"));
    // Taken now because accountFolder() is empty once the student has signed out.
    const QString account = OfflineStore::accountFolder();
    QVERIFY(!filesUnder(account).isEmpty());

    // An answer on its way when the student signs out is not kept afterwards.
    Reply slow = Reply::json(200, R"({"items":[]})");
    slow.delayMs = 100;
    env.server.route("GET", "/api/portal/courses", slow);
    const int before = env.server.requestCount();
    auto pending = ApiClient().courses();
    // Signing out must fall between request and answer, so the test waits until the server has
    // counted the request. The answer then still has its 100 ms delay ahead of it.
    QTRY_COMPARE(env.server.requestCount(), before + 1);
    runTask(Session::clear());
    // The call itself completes normally; only the keeping of its answer is skipped.
    runTask(std::move(pending));

    // The late answer must not create the folder again after sign-out removed it.
    QVERIFY(!QFileInfo::exists(account));
    QCOMPARE(filesUnder(offlineRoot()), QStringList());
}

QTEST_MAIN(OfflineStoreTest)
#include "tst_offlinestore.moc"
