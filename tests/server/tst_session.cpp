#include "TestEnv.h"

#include "app/AppConfig.h"
#include "server/ApiClient.h"
#include "server/AppPreferences.h"
#include "server/Failures.h"
#include "server/SecureStore.h"
#include "server/Session.h"

#include <QCoroTimer>
#include <QtTest>

using namespace zefamo;
using namespace std::chrono;
using Reply = RecordingServer::Reply;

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
    void expiryFailureReachesEveryWaiterAndSkipsHook();
    void storeFailurePassesThrough();
    void tokenReadAheadServesTheFirstReaderOnce();
    void chatBaseUrlDropsTrailingSlashes();
    void chatTokenOnlyForValidSession();
};

void SessionTest::validityBoundary_data()
{
    QTest::addColumn<qint64>("ageMicros");
    QTest::addColumn<bool>("valid");
    const qint64 limit = duration_cast<microseconds>(hours(72)).count();
    QTest::newRow("exactly 72 hours") << limit << false;
    QTest::newRow("one microsecond less") << limit - 1 << true;
    QTest::newRow("one microsecond more") << limit + 1 << false;
    QTest::newRow("just signed in") << qint64(0) << true;
    QTest::newRow("in the future") << qint64(-duration_cast<microseconds>(hours(5)).count()) << true;
}

void SessionTest::validityBoundary()
{
    QFETCH(qint64, ageMicros);
    QFETCH(bool, valid);
    TestEnv env;
    env.signIn(QStringLiteral("t"), microseconds(ageMicros));
    QCOMPARE(runTask(Session::ensureValid()), valid);
    QCOMPARE(env.expiredHookRuns, valid ? 0 : 1);
    QCOMPARE(env.store.values.contains(Session::tokenKey), valid);
    QCOMPARE(env.prefs().contains(Session::displayNameKey), valid);
}

void SessionTest::unreadableSignInMomentExpires_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("missing") << QVariant();
    QTest::newRow("malformed") << QVariant(QStringLiteral("yesterday"));
    QTest::newRow("empty") << QVariant(QString());
    QTest::newRow("date without time still parses but old") << QVariant(QStringLiteral("2001-01-01"));
}

void SessionTest::unreadableSignInMomentExpires()
{
    QFETCH(QVariant, stored);
    TestEnv env;
    env.store.values.insert(Session::tokenKey, QStringLiteral("t"));
    env.prefs().setValue(Session::displayNameKey, QStringLiteral("x"));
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
    QVERIFY(!runTask(Session::ensureValid()));
    QCOMPARE(env.expiredHookRuns, 0);
    QCOMPARE(env.store.removes, 0);
    QVERIFY(env.prefs().contains(Session::displayNameKey));
}

void SessionTest::saveWritesTheFiveEntries()
{
    TestEnv env;
    const Json user = Json::parse(R"({"studentId": 5001.9, "instituteBranchId": 12, "name": " سارا ", "lastName": null})");
    runTask(Session::save(QStringLiteral("the-token"), user));
    QCOMPARE(env.store.values.value(Session::tokenKey), QStringLiteral("the-token"));
    QCOMPARE(env.prefs().value(Session::studentIdKey).toLongLong(), 5001);
    QCOMPARE(env.prefs().value(Session::branchIdKey).toLongLong(), 12);
    QCOMPARE(env.prefs().value(Session::displayNameKey).toString(), QStringLiteral("سارا"));
    QCOMPARE(Session::displayName(), QStringLiteral("سارا"));
    const QString at = env.prefs().value(Session::signedInAtKey).toString();
    QVERIFY2(at.endsWith(u'Z'), qPrintable(at));
    QCOMPARE(at, QStringLiteral("2026-12-16T09:00:00.000000Z"));
    QVERIFY(runTask(Session::ensureValid()));

    // The stored settings are in a real file that a fresh reader sees.
    QSettings reread(env.prefs().fileName(), QSettings::IniFormat);
    QCOMPARE(reread.value(Session::signedInAtKey).toString(), at);
}

void SessionTest::saveRefusesRecordWithoutNumericIds_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::newRow("missing studentId") << QByteArray(R"({"instituteBranchId": 1})");
    QTest::newRow("null studentId (a teacher)") << QByteArray(R"({"studentId": null, "instituteBranchId": 1})");
    QTest::newRow("text ids") << QByteArray(R"({"studentId": "5", "instituteBranchId": "1"})");
    QTest::newRow("missing branch") << QByteArray(R"({"studentId": 5})");
}

void SessionTest::saveRefusesRecordWithoutNumericIds()
{
    QFETCH(QByteArray, user);
    TestEnv env;
    QVERIFY_THROWS_EXCEPTION(Failure, runTask(Session::save(QStringLiteral("t"), Json::parse(user.toStdString()))));
    QVERIFY(env.store.values.isEmpty());
    QVERIFY(env.prefs().allKeys().isEmpty());
}

void SessionTest::displayNameDefault()
{
    TestEnv env;
    QCOMPARE(Session::displayName(), QStringLiteral("هنرجو"));
    runTask(Session::save(QStringLiteral("t"), Json::parse(R"({"studentId":1,"instituteBranchId":2,"lastName":"کریمی"})")));
    QCOMPARE(Session::displayName(), QStringLiteral("کریمی"));
}

void SessionTest::clearKeepsOnlyUpdateCache()
{
    TestEnv env;
    env.signIn();
    env.prefs().setValue(QStringLiteral("app_update_v1_latest_build"), 42);
    env.prefs().setValue(QStringLiteral("app_update_v1_checked_at"), QStringLiteral("x"));
    env.prefs().setValue(QStringLiteral("App_Update_V1_case"), 1);
    env.prefs().setValue(QStringLiteral("someone_else"), 1);
    env.prefs().setValue(QStringLiteral("group/nested"), 1);
    runTask(Session::clear());
    QStringList keys = env.prefs().allKeys();
    keys.sort();
    QCOMPARE(keys, (QStringList{"app_update_v1_checked_at", "app_update_v1_latest_build"}));
    QVERIFY(!env.store.values.contains(Session::tokenKey));
    QCOMPARE(env.expiredHookRuns, 0);
}

void SessionTest::concurrentUnauthorisedShareOneExpiry()
{
    TestEnv env;
    env.signIn();
    Reply unauthorised = Reply::json(401, R"({"message":"expired"})");
    unauthorised.delayMs = 50;
    env.server.route("GET", "/api/portal/dashboard", unauthorised);
    env.server.route("GET", "/api/chat/classes", unauthorised);

    int failures = 0;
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
    QCOMPARE(env.store.removes, 1);
}

void SessionTest::expiryFailureReachesEveryWaiterAndSkipsHook()
{
    // A store that cannot be cleared: every caller waiting on the same expiry sees the failure,
    // and the hook does not run.
    class FailingRemoveStore : public MemorySecureStore
    {
    public:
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
            if (f.message == QStringLiteral("locked"))
                ++seen;
        }
    };
    auto a = waiter();
    auto b = waiter();
    QTRY_COMPARE(seen, 2);
    QCOMPARE(store.removes, 1);
    QCOMPARE(env.expiredHookRuns, 0);
    // The failed run is forgotten: a later expiry starts anew.
    auto c = waiter();
    QTRY_COMPARE(seen, 3);
    QCOMPARE(store.removes, 2);
}

void SessionTest::storeFailurePassesThrough()
{
    TestEnv env;
    env.store.failReads = true;
    try {
        runTask(Session::ensureValid());
        QFAIL("expected the store's failure");
    } catch (const PlainFailure &f) {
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
    QCOMPARE(env.store.reads, 3);

    // A sign-in or a sign-out in between drops what was read ahead.
    Session::readTokenAhead();
    runTask(Session::save(QStringLiteral("new"), Json{{"studentId", 7}, {"instituteBranchId", 2}}));
    QCOMPARE(runTask(Session::token()), std::optional<QString>(QStringLiteral("new")));
    Session::readTokenAhead();
    runTask(Session::clear());
    QCOMPARE(runTask(Session::token()), std::optional<QString>());

    // A store that fails fails the reader that takes the early read.
    env.store.failReads = true;
    Session::readTokenAhead();
    try {
        runTask(Session::ensureValid());
        QFAIL("expected the store's failure");
    } catch (const PlainFailure &f) {
        QCOMPARE(f.message, SecureStore::unavailableMessage);
    }
}

void SessionTest::chatBaseUrlDropsTrailingSlashes()
{
    TestEnv env;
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
    QCOMPARE(runTask(ChatSession::chatToken()), std::optional<QString>());
    QCOMPARE(env.expiredHookRuns, 1);
}

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
