/*
 * Checks the life of a signed-in session: how long it stays valid, what saving, clearing and
 * expiring leave behind, which portal it belongs to, and which screen a start leads to. The token
 * sits in a secure store while the sign-in moment, origin, ids and name sit in the settings, so
 * the tests set up one or both halves, run a static Session coroutine through runTask and then
 * compare store, settings and the count of expiry hook runs. A TestEnv has to exist before Session
 * is used, because those static calls work on process-wide state. Time limits follow a fake clock
 * that moves when advanced, while store answers and timer firings still need turns of the real
 * event loop, which is why waits and advances alternate.
 */
#include "TestEnv.h"

#include "app/Bootstrap.h"
#include "base/AppConfig.h"
#include "base/Failures.h"
#include "base/Navigator.h"
#include "base/SecureStore.h"
#include "frame/ToastHost.h"
#include "server/ApiClient.h"
#include "server/AppPreferences.h"
#include "server/Session.h"

#include <QCoroTimer>
#include <QtTest>

using namespace zefamo;
using namespace std::chrono;
using Reply = RecordingServer::Reply;

// Qt Test runs the private slots as test functions; a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. A new test has to be declared here, or it
// is not run.
class SessionTest : public QObject
{
    Q_OBJECT
private slots:
    void validityBoundary_data();
    void validityBoundary();
    void unreadableSignInMomentExpires_data();
    void unreadableSignInMomentExpires();
    void emptyTokenIsNotValidAndDeletesNothing();
    void saveWritesTheFiveEntries();
    void saveRefusesRecordWithoutNumericIds_data();
    void saveRefusesRecordWithoutNumericIds();
    void displayNameDefault();
    void clearKeepsOnlyUpdateCache();
    void concurrentUnauthorisedShareOneExpiry();
    void expiryFailureReachesEveryWaiterAndStillSignsOut();
    void sessionBelongsToItsOrigin();
    void anotherOriginsSessionIsNeverSent();
    void failedRemovalFailsClosed();
    void newSignInCancelsAPendingRemoval();
    void silentStoreFailsAtItsLimit();
    void startWithASilentStoreReachesTheLogin();
    void storeFailurePassesThrough();
    void tokenReadAheadServesTheFirstReaderOnce();
    void firstScreenKnownAtOnce_data();
    void firstScreenKnownAtOnce();
    void bootstrapShowsWhatIsKnownInItsFirstFrame();
    void chatBaseUrlDropsTrailingSlashes();
    void chatTokenOnlyForValidSession();
};

// The limit is exclusive: 72 hours is 259,200,000,000 microseconds, and an age of exactly that has
// expired while 259,199,999,999 is still valid. The rows differ by one microsecond, so the stored
// moment must keep that precision.
void SessionTest::validityBoundary_data()
{
    QTest::addColumn<qint64>("ageMicros");
    QTest::addColumn<bool>("valid");
    const qint64 limit = duration_cast<microseconds>(hours(72)).count();
    QTest::newRow("exactly 72 hours") << limit << false;
    QTest::newRow("one microsecond less") << limit - 1 << true;
    QTest::newRow("one microsecond more") << limit + 1 << false;
    QTest::newRow("just signed in") << qint64(0) << true;
    // A sign-in moment ahead of the clock gives a negative age, here minus five hours, which is
    // below the limit and so counts as valid.
    QTest::newRow("in the future") << qint64(-duration_cast<microseconds>(hours(5)).count()) << true;
}

void SessionTest::validityBoundary()
{
    QFETCH(qint64, ageMicros);
    QFETCH(bool, valid);
    TestEnv env;
    env.signIn(QStringLiteral("t"), microseconds(ageMicros));
    // This call has to come first, since the checks below read its side effects: an outdated
    // session is not just reported as invalid but ended, running the hook once and removing both
    // the token and the settings.
    QCOMPARE(runTask(Session::ensureValid()), valid);
    QCOMPARE(env.expiredHookRuns, valid ? 0 : 1);
    QCOMPARE(env.store.values.contains(Session::tokenKey), valid);
    QCOMPARE(env.prefs().contains(Session::displayNameKey), valid);
}

void SessionTest::unreadableSignInMomentExpires_data()
{
    QTest::addColumn<QVariant>("stored");
    // An invalid QVariant means the key is not written at all, which is a different case from the
    // row that stores an empty string.
    QTest::newRow("missing") << QVariant();
    QTest::newRow("malformed") << QVariant(QStringLiteral("yesterday"));
    QTest::newRow("empty") << QVariant(QString());
    // This row gets past parsing and fails on age instead, being decades behind the fake clock.
    QTest::newRow("date without time still parses but old") << QVariant(QStringLiteral("2001-01-01"));
}

void SessionTest::unreadableSignInMomentExpires()
{
    QFETCH(QVariant, stored);
    TestEnv env;
    // The entries are written by hand so that the sign-in moment can be absent or malformed while
    // the rest of the session is in place.
    env.store.values.insert(Session::tokenKey, QStringLiteral("t"));
    env.prefs().setValue(Session::displayNameKey, QStringLiteral("x"));
    // Without a matching origin the token would count as another portal's, and the check would
    // return false without ending the session, so the removal expected below would not happen.
    env.prefs().setValue(Session::originKey, Session::origin());
    if (stored.isValid())
        env.prefs().setValue(Session::signedInAtKey, stored);
    QVERIFY(!runTask(Session::ensureValid()));
    QCOMPARE(env.expiredHookRuns, 1);
    QVERIFY(!env.store.values.contains(Session::tokenKey));
    QVERIFY(env.prefs().allKeys().isEmpty());
}

void SessionTest::emptyTokenIsNotValidAndDeletesNothing()
{
    TestEnv env;
    env.store.values.insert(Session::tokenKey, QString());
    env.prefs().setValue(Session::displayNameKey, QStringLiteral("x"));
    // Returning false is not the same as expiring: here no hook runs, no removal is asked of the
    // store and the display name stays.
    QVERIFY(!runTask(Session::ensureValid()));
    QCOMPARE(env.expiredHookRuns, 0);
    QCOMPARE(env.store.removes, 0);
    QVERIFY(env.prefs().contains(Session::displayNameKey));
}

void SessionTest::saveWritesTheFiveEntries()
{
    TestEnv env;
    // The record carries three edge cases: the fractional id is cut to 5001 rather than rounded to
    // 5002, the spaces around the name are trimmed, and a null last name adds nothing to the
    // display name, not even a separator.
    const Json user =
        Json::parse(R"({"studentId": 5001.9, "instituteBranchId": 12, "name": " سارا ", "lastName": null})");
    runTask(Session::save(QStringLiteral("the-token"), user));
    QCOMPARE(env.store.values.value(Session::tokenKey), QStringLiteral("the-token"));
    QCOMPARE(env.prefs().value(Session::studentIdKey).toLongLong(), 5001);
    QCOMPARE(env.prefs().value(Session::branchIdKey).toLongLong(), 12);
    QCOMPARE(env.prefs().value(Session::displayNameKey).toString(), QStringLiteral("سارا"));
    QCOMPARE(Session::displayName(), QStringLiteral("سارا"));
    const QString at = env.prefs().value(Session::signedInAtKey).toString();
    QVERIFY2(at.endsWith(u'Z'), qPrintable(at));
    // The exact text can be compared because the fake clock starts at a fixed moment and has not
    // been advanced. The six fractional digits carry the microseconds that the validity limit is
    // measured in.
    QCOMPARE(at, QStringLiteral("2026-12-16T09:00:00.000000Z"));
    // Reads back what was just written: the moment parses, its age is zero and the origin matches,
    // so a save alone is enough for a valid session.
    QVERIFY(runTask(Session::ensureValid()));

    // The stored settings are in a real file that a fresh reader sees.
    QSettings reread(env.prefs().fileName(), QSettings::IniFormat);
    QCOMPARE(reread.value(Session::signedInAtKey).toString(), at);
}

void SessionTest::saveRefusesRecordWithoutNumericIds_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::newRow("missing studentId") << QByteArray(R"({"instituteBranchId": 1})");
    QTest::newRow("null studentId (a teacher)")
        << QByteArray(R"({"studentId": null, "instituteBranchId": 1})");
    // Digits inside a string are not converted; both ids have to be JSON numbers.
    QTest::newRow("text ids") << QByteArray(R"({"studentId": "5", "instituteBranchId": "1"})");
    QTest::newRow("missing branch") << QByteArray(R"({"studentId": 5})");
}

void SessionTest::saveRefusesRecordWithoutNumericIds()
{
    QFETCH(QByteArray, user);
    TestEnv env;
    QVERIFY_THROWS_EXCEPTION(Failure,
                             runTask(Session::save(QStringLiteral("t"), Json::parse(user.toStdString()))));
    // A refused record leaves neither half behind, so the ids must be checked before the first
    // write to the store or the settings.
    QVERIFY(env.store.values.isEmpty());
    QVERIFY(env.prefs().allKeys().isEmpty());
}

void SessionTest::displayNameDefault()
{
    TestEnv env;
    // With nothing saved the name falls back to a fixed default. With just a last name, as below,
    // that name stands alone without a leading space.
    QCOMPARE(Session::displayName(), QStringLiteral("هنرجو"));
    runTask(Session::save(QStringLiteral("t"),
                          Json::parse(R"({"studentId":1,"instituteBranchId":2,"lastName":"کریمی"})")));
    QCOMPARE(Session::displayName(), QStringLiteral("کریمی"));
}

void SessionTest::clearKeepsOnlyUpdateCache()
{
    TestEnv env;
    env.signIn();
    env.prefs().setValue(QStringLiteral("app_update_v1_latest_build"), 42);
    env.prefs().setValue(QStringLiteral("app_update_v1_checked_at"), QStringLiteral("x"));
    // The kept prefix is matched with case: this key differs from the two above in its capitals
    // and is removed along with the unrelated and the nested ones.
    env.prefs().setValue(QStringLiteral("App_Update_V1_case"), 1);
    env.prefs().setValue(QStringLiteral("someone_else"), 1);
    env.prefs().setValue(QStringLiteral("group/nested"), 1);
    runTask(Session::clear());
    QStringList keys = env.prefs().allKeys();
    keys.sort();
    QCOMPARE(keys, (QStringList{"app_update_v1_checked_at", "app_update_v1_latest_build"}));
    QVERIFY(!env.store.values.contains(Session::tokenKey));
    // Clearing does not run the expiry hook; that belongs to expiring. A caller that clears has to
    // see to the change of screen itself.
    QCOMPARE(env.expiredHookRuns, 0);
}

void SessionTest::concurrentUnauthorisedShareOneExpiry()
{
    TestEnv env;
    env.signIn();
    Reply unauthorised = Reply::json(401, R"({"message":"expired"})");
    // The delay keeps both requests under way together, so that both go out with the session still
    // in place and the two 401 answers meet in one expiry.
    unauthorised.delayMs = 50;
    env.server.route("GET", "/api/portal/dashboard", unauthorised);
    env.server.route("GET", "/api/chat/classes", unauthorised);

    int failures = 0;
    // The lambda has to outlive the coroutines it starts: its captured reference lives in the
    // lambda object, not in the coroutine's frame. The wait for two failures below keeps both
    // alive long enough.
    auto call = [&failures](QCoro::Task<Json> task) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const ApiException &e) {
            if (e.statusCode == 401)
                ++failures;
        }
    };
    ApiClient api;
    auto first = call(api.dashboard());
    auto second = call(api.conversations());
    QTRY_COMPARE(failures, 2);
    QCOMPARE(env.server.requestCount(), 2);
    QCOMPARE(env.expiredHookRuns, 1);
    // Both callers got their own 401, yet the second joined the expiry already running: one
    // removal and one hook run for two failures.
    QCOMPARE(env.store.removes, 1);
}

void SessionTest::expiryFailureReachesEveryWaiterAndStillSignsOut()
{
    // A store that cannot be cleared: every caller waiting on the same expiry sees the failure, and
    // the student still returns to the login screen (the sign-in moment is gone).
    class FailingRemoveStore : public MemorySecureStore
    {
    public:
        // The removal is counted before the wait, and the 20 real milliseconds keep it unfinished
        // while the second waiter arrives. Throwing at once could end the first expiry before
        // anyone could join it.
        QCoro::Task<> remove(QString) override
        {
            ++removes;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            throw PlainFailure(QStringLiteral("locked"));
        }
    } store;
    TestEnv env;
    Session::setSecureStore(&store);
    int seen = 0;
    auto waiter = [&seen]() -> QCoro::Task<> {
        try {
            co_await Session::expire();
        } catch (const PlainFailure &f) {
            // The waiters see the session's own message, not the store's "locked": the store's
            // failure is translated on the way out.
            if (f.message == Session::signOutIncompleteMessage)
                ++seen;
        }
    };
    env.signIn();
    auto a = waiter();
    auto b = waiter();
    QTRY_COMPARE(seen, 2);
    QCOMPARE(store.removes, 1);
    QCOMPARE(env.expiredHookRuns, 1);
    QVERIFY(!env.prefs().contains(Session::signedInAtKey));
    // The flag in the settings records that a token is still in the store, so that a later start
    // can try the removal again.
    QVERIFY(env.prefs().value(Session::pendingRemovalKey).toBool());
    // The failed run is forgotten: a later expiry starts anew.
    auto c = waiter();
    QTRY_COMPARE(seen, 3);
    QCOMPARE(store.removes, 2);
    QCOMPARE(env.expiredHookRuns, 2);
}

// A session is its portal's: started against another address, the client neither uses nor ends it.
void SessionTest::sessionBelongsToItsOrigin()
{
    TestEnv env;
    env.signIn(QStringLiteral("tok-a"));
    const QString home = AppConfig::apiBaseUrl();
    QVERIFY(runTask(Session::ensureValid()));
    AppConfig::setApiBaseUrl(QStringLiteral("https://elsewhere.example"));
    // Changing the base address changes the origin the session is compared with. The token is
    // still in the store, but it is reported as absent.
    QCOMPARE(runTask(Session::token()), std::nullopt);
    QVERIFY(!runTask(Session::ensureValid()));
    QCOMPARE(runTask(ChatSession::chatToken()), std::nullopt);
    // Ending "the session" here leaves the other portal's alone.
    runTask(Session::expire());
    // The count is one after three calls: the validity check and the chat token above found no
    // session of their own and ran no hook, while the explicit expiry runs it even with nothing to
    // remove.
    QCOMPARE(env.expiredHookRuns, 1);
    QCOMPARE(env.store.values.value(Session::tokenKey), QStringLiteral("tok-a"));
    QVERIFY(env.prefs().contains(Session::signedInAtKey));
    // Back at its own portal (written differently), it is there.
    AppConfig::setApiBaseUrl(home.toUpper().replace(QStringLiteral("HTTP://"), QStringLiteral("http://")) +
                             u'/');
    // Holds because origins are compared without regard to the host's letter case or a trailing
    // slash; a plain text comparison would sign the student out over a different spelling.
    QVERIFY(runTask(Session::ensureValid()));
    QCOMPARE(runTask(Session::token()), std::optional<QString>(QStringLiteral("tok-a")));
    // A session stored before sessions named their origin is not sent anywhere.
    env.prefs().remove(Session::originKey);
    QCOMPARE(runTask(Session::token()), std::nullopt);
}

void SessionTest::anotherOriginsSessionIsNeverSent()
{
    TestEnv env;
    env.signIn(QStringLiteral("tok-a"));
    RecordingServer other;
    QVERIFY(other.start());
    // The other server would answer with success, so a request that did go out would return
    // normally and reach the QFAIL instead of being mistaken for the expected refusal.
    other.setHandler([](const RecordingServer::Request &) { return Reply::json(200, R"({"items":[]})"); });
    AppConfig::setApiBaseUrl(other.origin());
    try {
        // The temporary client lives until the end of this full expression, which is after runTask
        // has returned, so the coroutine does not outlast it.
        runTask(ApiClient().conversations());
        QFAIL("a request went out with another portal's session");
    } catch (const ApiException &e) {
        // No server sent this status: the client raises it itself when it has no token, as the
        // request count of zero below confirms.
        QCOMPARE(e.statusCode, 401);
    }
    QCOMPARE(other.requestCount(), 0);
    // The client that finds no session of its own ends it: back to the login screen.
    QCOMPARE(env.expiredHookRuns, 1);
    QCOMPARE(env.store.values.value(Session::tokenKey), QStringLiteral("tok-a"));
}

void SessionTest::failedRemovalFailsClosed()
{
    TestEnv env;
    env.signIn();
    env.prefs().setValue(QStringLiteral("app_update_v1_x"), 1);
    env.store.failRemoves = true;
    try {
        runTask(Session::clear());
        QFAIL("a sign-out that left the token was reported as complete");
    } catch (const PlainFailure &f) {
        QCOMPARE(f.message, Session::signOutIncompleteMessage);
    }
    QVERIFY(env.store.values.contains(Session::tokenKey));
    QStringList keys = env.prefs().allKeys();
    keys.sort();
    // The settings are wiped although the token could not be removed, leaving the update cache and
    // the new flag. The actual keys are sorted, so the expected list has to be written in sorted
    // order too.
    QCOMPARE(keys, (QStringList{QStringLiteral("app_update_v1_x"), Session::pendingRemovalKey}));
    // The token alone never signs the student back in.
    QVERIFY(!runTask(Session::ensureValid()));
    // Still failing at the next start: the flag stays for the start after.
    runTask(Session::finishPendingRemoval());
    // The retry swallows the store's failure, as a throw would have come out of runTask above.
    // Success is seen in the flag being gone, not in the call returning.
    QVERIFY(env.prefs().value(Session::pendingRemovalKey).toBool());
    env.store.failRemoves = false;
    runTask(Session::finishPendingRemoval());
    QVERIFY(!env.store.values.contains(Session::tokenKey));
    QVERIFY(!env.prefs().contains(Session::pendingRemovalKey));
}

void SessionTest::newSignInCancelsAPendingRemoval()
{
    TestEnv env;
    env.signIn();
    env.store.failRemoves = true;
    QVERIFY_THROWS_EXCEPTION(PlainFailure, runTask(Session::clear()));
    env.store.failRemoves = false;
    // Saving has to drop the flag left by the failed sign-out. If it stayed, the next
    // finishPendingRemoval would delete the token that was just stored.
    runTask(Session::save(QStringLiteral("tok-new"),
                          Json{{"studentId", 1}, {"instituteBranchId", 2}, {"name", "سارا"}}));
    runTask(Session::finishPendingRemoval());
    QCOMPARE(env.store.values.value(Session::tokenKey), QStringLiteral("tok-new"));
    QVERIFY(runTask(Session::ensureValid()));
}

// A store that never answers fails at its time limit, as the store's failure.
void SessionTest::silentStoreFailsAtItsLimit()
{
    TestEnv env;
    env.signIn();
    env.store.silent = true;
    bool done = false;
    QString message;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await Session::ensureValid();
        } catch (const PlainFailure &f) {
            message = f.message;
        }
        done = true;
    };
    auto running = run();
    // Gives the check time to reach the store and start its timer. The fake clock sets a timer's
    // due moment from the time at which it is started, so advancing too early would leave the full
    // limit still to run.
    QTest::qWait(50);
    // Stops one millisecond short of the limit. The wait after it gives a timer that fired too
    // soon its turn, so that the check on done means something; the next millisecond lands exactly
    // on the due moment, which counts as reached.
    env.clock.advance(Session::storeLimit - std::chrono::milliseconds(1));
    QTest::qWait(50);
    QVERIFY(!done);
    env.clock.advance(std::chrono::milliseconds(1));
    QTRY_VERIFY(done);
    QCOMPARE(message, SecureStore::unavailableMessage);
}

void SessionTest::startWithASilentStoreReachesTheLogin()
{
    TestEnv env;
    env.signIn();
    env.store.silent = true;
    Bootstrap bootstrap;
    bootstrap.start();
    QTest::qWait(50);
    // A silent store leaves the start undecided rather than signed out; the login comes once the
    // limit passes.
    QCOMPARE(bootstrap.state(), Bootstrap::State::Checking);
    env.clock.advance(Session::storeLimit);
    QTRY_COMPARE(bootstrap.state(), Bootstrap::State::SignedOut);
    // The store's failure does not stop the start: it becomes a toast on the login screen.
    QCOMPARE(takeToast(), SecureStore::unavailableMessage);
}

void SessionTest::storeFailurePassesThrough()
{
    TestEnv env;
    env.store.failReads = true;
    try {
        runTask(Session::ensureValid());
        QFAIL("expected the store's failure");
    } catch (const PlainFailure &f) {
        // text() puts a prefix before the message, while the message field, compared in the other
        // tests, holds it bare.
        QCOMPARE(f.text(), QStringLiteral("Exception: ") + SecureStore::unavailableMessage);
    }
}

void SessionTest::tokenReadAheadServesTheFirstReaderOnce()
{
    TestEnv env;
    env.signIn(QStringLiteral("early"));
    // Read ahead, then asked for before the store has answered (it answers on a later turn): one
    // read serves the session check.
    Session::readTokenAhead();
    // The count is already up when readTokenAhead returns: the question is put to the store at
    // once and just the answer comes later.
    QCOMPARE(env.store.reads, 1);
    QVERIFY(runTask(Session::ensureValid()));
    QCOMPARE(env.store.reads, 1);
    // Later readers ask the store again, and see what it holds now.
    env.store.values.insert(Session::tokenKey, QStringLiteral("changed"));
    QCOMPARE(runTask(Session::token()), std::optional<QString>(QStringLiteral("changed")));
    QCOMPARE(env.store.reads, 2);

    // Answered before anyone asks: no second read either.
    Session::readTokenAhead();
    QTest::qWait(20);
    QCOMPARE(runTask(Session::token()), std::optional<QString>(QStringLiteral("changed")));
    // Three reads so far: the first early one, the plain token call after it, and this second
    // early one, which the last token call used up.
    QCOMPARE(env.store.reads, 3);

    // A sign-in or a sign-out in between drops what was read ahead.
    Session::readTokenAhead();
    runTask(Session::save(QStringLiteral("new"), Json{{"studentId", 7}, {"instituteBranchId", 2}}));
    // The early read began before the save, so its answer would be the old token. Serving it would
    // send requests with a session that has been replaced.
    QCOMPARE(runTask(Session::token()), std::optional<QString>(QStringLiteral("new")));
    Session::readTokenAhead();
    runTask(Session::clear());
    QCOMPARE(runTask(Session::token()), std::optional<QString>());

    // A store that fails fails the reader that takes the early read.
    env.store.failReads = true;
    // A failing early read does not throw here, where nobody is waiting for it. The failure is
    // kept and thrown to the reader that takes it.
    Session::readTokenAhead();
    try {
        runTask(Session::ensureValid());
        QFAIL("expected the store's failure");
    } catch (const PlainFailure &f) {
        QCOMPARE(f.message, SecureStore::unavailableMessage);
    }
}

void SessionTest::firstScreenKnownAtOnce_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("ageHours");
    QTest::addColumn<bool>("otherPortal");
    QTest::addColumn<bool>("removalPending");
    QTest::addColumn<bool>("storeFails");
    // -1: not known yet (the check decides), 0: the login, 1: the shell.
    QTest::addColumn<int>("known");
    QTest::newRow("fresh session") << "tok" << 1 << false << false << false << 1;
    // An empty token means that signIn is not called for this row, so its age has no effect.
    QTest::newRow("none stored") << "" << 1 << false << false << false << 0;
    QTest::newRow("another portal's session") << "tok" << 1 << true << false << false << 0;
    // At 73 hours the session is past the 72-hour limit, but ending it means removing the token
    // and running the hook. That is work for the check, so a mere look gives no answer.
    QTest::newRow("outdated: the check ends it") << "tok" << 73 << false << false << false << -1;
    QTest::newRow("a removal left by a sign-out") << "tok" << 1 << false << true << false << -1;
    QTest::newRow("the store failed") << "tok" << 1 << false << false << true << -1;
}

void SessionTest::firstScreenKnownAtOnce()
{
    QFETCH(QString, stored);
    QFETCH(int, ageHours);
    QFETCH(bool, otherPortal);
    QFETCH(bool, removalPending);
    QFETCH(bool, storeFails);
    QFETCH(int, known);
    TestEnv env;
    if (!stored.isEmpty())
        env.signIn(stored, std::chrono::hours(ageHours));
    if (otherPortal)
        env.prefs().setValue(Session::originKey, QStringLiteral("https://other.example"));
    if (removalPending)
        env.prefs().setValue(Session::pendingRemovalKey, true);
    env.store.failReads = storeFails;
    Session::readTokenAhead();
    // The store answers on a later turn: nothing is known before it has.
    QCOMPARE(Session::knownAtOnce(), std::optional<bool>());
    QTest::qWait(20);
    // Maps the table's number to three answers: -1 to no value, 0 to false and 1 to true. An empty
    // optional is not the same as false, since it leaves the decision to the check.
    const std::optional<bool> expected = known < 0 ? std::nullopt : std::optional<bool>(known == 1);
    QCOMPARE(Session::knownAtOnce(), expected);
    // Looking consumes nothing: the check that follows takes the same early read.
    if (known >= 0) {
        QCOMPARE(runTask(Session::ensureValid()), known == 1);
        // Still one read after the look and the check together. Rows with -1 stop before this, as
        // their check may end the session or throw.
        QCOMPARE(env.store.reads, 1);
    }
}

void SessionTest::bootstrapShowsWhatIsKnownInItsFirstFrame()
{
    TestEnv env;
    env.signIn();
    Session::readTokenAhead();
    QTest::qWait(20);
    Navigator &navigator = StudentApp::studentNavigatorKey();
    // Detached first, so that the first page begins with no live navigator and its choice has to
    // wait for the attach.
    navigator.detach();
    {
        // Answered while the window loaded: the shell is chosen the moment the navigator around the
        // page is live, before the page is first drawn.
        Bootstrap bootstrap;
        bootstrap.begin();
        QCOMPARE(bootstrap.state(), Bootstrap::State::Checking);
        navigator.attach(QStringLiteral("Bootstrap"));
        // Compared without a turn of the event loop in between, so attach itself has to settle the
        // state before it returns.
        QCOMPARE(bootstrap.state(), Bootstrap::State::SignedIn);
    }
    {
        // The navigator already live: at once.
        Session::readTokenAhead();
        QTest::qWait(20);
        Bootstrap bootstrap;
        bootstrap.begin();
        // The navigator is still attached from the block above, so begin settles the state before
        // returning.
        QCOMPARE(bootstrap.state(), Bootstrap::State::SignedIn);
    }
    navigator.detach();
    {
        // No navigator at all: on the next turn.
        Session::readTokenAhead();
        QTest::qWait(20);
        Bootstrap bootstrap;
        bootstrap.begin();
        QCOMPARE(bootstrap.state(), Bootstrap::State::Checking);
        // The plain comparison before this shows that begin did not decide on the caller's stack;
        // the retrying one lets the event loop run until it has.
        QTRY_COMPARE(bootstrap.state(), Bootstrap::State::SignedIn);
    }
    // Not answered yet: the page waits, and the check settles it on a later turn.
    Session::readTokenAhead();
    Bootstrap waiting;
    waiting.begin();
    QCOMPARE(waiting.state(), Bootstrap::State::Checking);
    QTRY_COMPARE(waiting.state(), Bootstrap::State::SignedIn);
    // One read for each of the four readTokenAhead calls and none besides: even the last page,
    // whose check began before the store had answered, used the read under way.
    QCOMPARE(env.store.reads, 4);
}

void SessionTest::chatBaseUrlDropsTrailingSlashes()
{
    TestEnv env;
    // The setter reports whether it took the address, so this is checked first; otherwise a
    // refused address would show up as a wrong chat address.
    QVERIFY(AppConfig::setApiBaseUrl(QStringLiteral("https://portal.example.ir///")));
    QCOMPARE(ChatSession::chatBaseUrl(), QStringLiteral("https://portal.example.ir"));
}

void SessionTest::chatTokenOnlyForValidSession()
{
    TestEnv env;
    QCOMPARE(runTask(ChatSession::chatToken()), std::optional<QString>());
    env.signIn(QStringLiteral("chat-tok"));
    QCOMPARE(runTask(ChatSession::chatToken()), std::optional<QString>(QStringLiteral("chat-tok")));
    env.signIn(QStringLiteral("chat-tok"), hours(80));
    // At 80 hours the session is past its limit, so asking for the chat token ends it. The hook
    // count of one comes from this call alone: the first call, with no session at all, ran none.
    QCOMPARE(runTask(ChatSession::chatToken()), std::optional<QString>());
    QCOMPARE(env.expiredHookRuns, 1);
}

// Runs the tests under a QCoreApplication without a display, which still provides the event loop
// that the waits and queued firings need. The moc output is included after it because the Q_OBJECT
// class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
