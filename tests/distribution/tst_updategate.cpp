/*
 * Runs the update gate against a scripted server, scripted program metadata and, in the later
 * tests, the real application window. A test usually routes a reply for the check path, installs a
 * metadata object as the current one, lets the gate start up, and then reads its state, the
 * requests the server recorded and the stored preferences. The metadata, the launcher, the gate's
 * limits and the first-frame tracker are process-wide, so they must be set before the gate that
 * uses them starts, and the first three are put back after each test.
 */
#include "RecordingLauncher.h"
#include "TestEnv.h"

#include "app/QuickItems.h"
#include "app/Startup.h"
#include "base/AppConfig.h"
#include "base/AppMetadata.h"
#include "base/FirstFrame.h"
#include "base/MediaPlatformNative.h"
#include "base/Navigator.h"
#include "base/Presence.h"
#include "distribution/AppUpdateGate.h"
#include "server/Session.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest>

using namespace zefamo;
using Reply = RecordingServer::Reply;
using namespace std::chrono_literals;

namespace {
// The installed program's metadata as a test wants it; answers on a later turn, or late, or never.
class Metadata : public AppMetadata
{
public:
    // The reply is posted through a timer even with a delay of 0, so the caller gets control back
    // first. The timer is tied to `context`: if that object dies before the delay is over, the
    // reply is dropped. The lambda also holds `this`, so the tests declare the metadata before the
    // gate and it outlives the gate.
    void getAppInfo(QObject *context, Reply reply) override
    {
        ++calls;
        // The reply is let go without being called, so a caller that waits for it can go on only
        // by its own time limit.
        if (never)
            return;
        QTimer::singleShot(delayMs, context, [this, reply = std::move(reply)] { reply(info); });
    }
    // Read when the timer fires, not when the question is asked. An unset value is still a reply:
    // it says that there is no metadata, unlike `never`, which gives no reply.
    std::optional<QVariantMap> info;
    int delayMs = 0;
    bool never = false;
    int calls = 0;
};

// The build is a QVariant so that a test can pass a number (40), digits as text ("42") or text
// that is no number ("forty") through the same map.
QVariantMap installed(const QVariant &build, const QString &package = QStringLiteral("ir.zefa.student"))
{
    return {{QStringLiteral("packageName"), package}, {QStringLiteral("buildNumber"), build}};
}

// `latest`, `minimum` and `hasUpdate` are pasted in as raw JSON, so a caller can choose the type
// as well as the value: "45.0" gives a fractional literal and "\"true\"" with its quotes gives a
// string. `channel` and `downloadUrl` land between quotes and must need no escaping. With the
// defaults, build 40 is below the minimum of 41, build 42 is supported but behind 45, and build 45
// is current.
QByteArray answer(const QByteArray &latest = "45", const QByteArray &minimum = "41",
                  const char *hasUpdate = "true", const char *channel = "website",
                  const char *downloadUrl = "https://zefa.ir/student/download")
{
    // The title is padded with spaces on purpose: answers() expects the gate to show it trimmed.
    return QByteArray(R"({"app":"student","platform":"windows","channel":")") + channel +
           R"(","hasUpdate":)" + hasUpdate + R"(,"latestBuildNumber":)" + latest +
           R"(,"minSupportedBuildNumber":)" + minimum +
           R"(,"latestVersion":"1.45.0","title":"  نسخهٔ تازه  ","message":"رفع اشکال","downloadUrl":")" +
           downloadUrl + "\"}";
}

// Routes are given without a query, while a recorded request's path includes it, as
// checkRequestShape() compares.
const QByteArray kCheckPath = "/api/app-updates/check";
} // namespace

// Qt Test runs the private slots as tests, and a slot ending in `_data` fills the table for the
// slot of the same name, which then runs once per row. The helpers stand outside that section so
// that they are not taken for tests.
class UpdateGateTest : public QObject
{
    Q_OBJECT

    // A gate started with `metadata`, run until its start-up ends.
    std::unique_ptr<AppUpdateGate> started(Metadata &metadata)
    {
        // The gate must find the metadata in place when it initializes, so this comes first. The
        // pointer stays set after the return; `metadata` has to live as long as the gate.
        AppMetadata::setCurrent(&metadata);
        auto gate = std::make_unique<AppUpdateGate>();
        gate->initialize();
        // Waits at most 400 turns of 25 ms, about 10 seconds, with the event loop running. The
        // gate is returned even if the time ran out, which is why callers verify
        // `!gate->initializing()` before they trust any other state.
        for (int i = 0; i < 400 && gate->initializing(); ++i)
            QTest::qWait(25);
        return gate;
    }
    // Keyed by the portal's origin too (a hash of it).
    static QString cacheKey()
    {
        // Built here by hand instead of asking the gate, so that a change of the stored key's form
        // shows up in checkRequestShape(). The hash part is the first 16 hex digits, and it
        // follows Session::origin() at the moment of the call: after the API address changes, the
        // same call yields another key.
        return QStringLiteral("app_update_v1_ir.zefa.student_windows_website_") +
               QString::fromLatin1(
                   QCryptographicHash::hash(Session::origin().toUtf8(), QCryptographicHash::Sha256)
                       .toHex()
                       .left(16));
    }

    // The whole application in a phone-sized window, shown.
    static QQuickWindow *shown(QQmlApplicationEngine &engine)
    {
        // The engine is prepared before the main QML is loaded. Metadata has to be current by now
        // as well, since the gate inside the window starts with it.
        setUpEngine(engine);
        engine.load(mainQmlUrl());
        // Loading failed. Callers must check for null before they use the window.
        if (engine.rootObjects().isEmpty())
            return nullptr;
        // The engine owns its root objects, so the window is valid only while the caller's engine
        // lives.
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        window->resize(420, 800);
        window->show();
        return window;
    }

    // The gate of a shown window once the window is drawn and the start-up check is over (the
    // next check is the test's own); null where it is not.
    static AppUpdateGate *settledGate(QQuickWindow *window)
    {
        // Takes a null window too, so the result of shown() can be passed straight in and one
        // QVERIFY on the gate covers both steps.
        if (!window || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        const auto loginShown = [window] {
            return findQuickItem(window->contentItem(), QStringLiteral("loginScreen"), true) != nullptr;
        };
        if (!QTest::qWaitFor(loginShown))
            return nullptr;
        auto *gate = window->findChild<AppUpdateGate *>(QStringLiteral("updateGateLogic"));
        // Both flags are needed: a gate that finds a demand in its cache has finished initializing
        // while its check is still running.
        if (!gate || !QTest::qWaitFor([gate] { return !gate->initializing() && !gate->checking(); }))
            return nullptr;
        return gate;
    }

private slots:
    // Qt Test calls this after every test function and table row, also when a QVERIFY has returned
    // early. The metadata objects are locals of the tests, so the global pointers must not outlast
    // them, and the short limit set by unusableMetadata() must not reach the next test.
    void cleanup()
    {
        AppMetadata::setCurrent(nullptr);
        Launcher::setCurrent(nullptr);
        AppUpdateGate::setLimits(5s, 10s);
    }

    // A whole number counts whether it comes as a JSON integer or as text of digits only; the
    // other rows collapse to 0. So a malformed build number from the portal acts like build 0, and
    // no installed build is below that.
    void integers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("value");
        QTest::newRow("integer") << QByteArray("45") << qint64(45);
        QTest::newRow("45.0 counts as 0") << QByteArray("45.0") << qint64(0);
        QTest::newRow("fraction") << QByteArray("12.5") << qint64(0);
        QTest::newRow("digits as text") << QByteArray(R"("45")") << qint64(45);
        QTest::newRow("other text") << QByteArray(R"("45a")") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("true") << QByteArray("true") << qint64(0);
    }
    void integers()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, value);
        QCOMPARE(AppUpdateGate::integer(Json::parse(json.toStdString())), value);
    }

    // Without usable metadata the gate never blocks and never asks.
    void unusableMetadata_data()
    {
        // Kind 0 never replies, so the limit has to end the start-up; kind 5 replies promptly but
        // without a map.
        QTest::addColumn<int>("kind");
        QTest::newRow("missing") << 0;
        QTest::newRow("slower than the limit") << 1;
        QTest::newRow("another package") << 2;
        QTest::newRow("build 0") << 3;
        QTest::newRow("build not a number") << 4;
        QTest::newRow("no answer at all") << 5;
    }
    void unusableMetadata()
    {
        QFETCH(int, kind);
        TestEnv env;
        // The route holds an answer that would block build 40 (40 < 41). If the gate asked in
        // spite of its metadata, both the request count and the blocking state would show it.
        env.server.route("GET", kCheckPath, Reply::json(200, answer()));
        // The first limit is the wait for metadata. At 200 ms it runs out well before the 600 ms
        // reply of kind 1.
        AppUpdateGate::setLimits(200ms, 10s);
        Metadata metadata;
        metadata.info = installed(40);
        switch (kind) {
        case 0:
            metadata.never = true;
            break;
        case 1:
            metadata.delayMs = 600;
            break;
        case 2:
            metadata.info = installed(40, QStringLiteral("ir.zefa.teacher"));
            break;
        case 3:
            metadata.info = installed(0);
            break;
        case 4:
            metadata.info = installed(QStringLiteral("forty"));
            break;
        default:
            metadata.info.reset();
            break;
        }
        auto gate = started(metadata);
        QVERIFY(!gate->initializing());
        QVERIFY(gate->blocking() == false);
        // Long enough for the late reply of kind 1 to arrive. A reply after the limit must not
        // start a check.
        QTest::qWait(700);
        QCOMPARE(env.server.requestCount(), 0);
        QVERIFY(!gate->blocking());
        // Coming to the foreground and an explicit check are the other two ways to a request, and
        // neither may send one without a usable build number.
        gate->becameActive();
        gate->check(true);
        QCOMPARE(env.server.requestCount(), 0);
    }

    // Fixes what the portal sees: one GET with the parameters in this order, no authorization
    // header and no body. The build is given as the text "42" and must come out as the number 42,
    // in the query and in buildNumber().
    void checkRequestShape()
    {
        TestEnv env;
        env.server.route("GET", kCheckPath, Reply::json(200, answer()));
        Metadata metadata;
        metadata.info = installed(QStringLiteral("42"));
        auto gate = started(metadata);
        QVERIFY(!gate->initializing());
        QCOMPARE(env.server.requestCount(), 1);
        const auto request = env.server.requests().constFirst();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(
            request.path,
            QByteArray("/api/app-updates/check?app=student&platform=windows&channel=website&buildNumber=42"));
        QVERIFY(request.header("authorization").isEmpty());
        QVERIFY(request.body.isEmpty());
        QCOMPARE(gate->buildNumber(), 42);
        QCOMPARE(gate->cacheKey(), cacheKey());
    }

    // The start-up check waits for the window's first frame (its first request would delay it):
    // the check is sent once a shown window has put a frame on the display, and, for a window
    // that draws nothing (started hidden), once the wait's limit has passed.
    void theStartUpCheckWaitsForTheFirstFrame()
    {
        // FirstFrame is a single shared instance. Each part watches a new window, which makes it
        // wait afresh, and must do so before its gate initializes, or the gate would find the
        // frame already passed. The request count runs on through the parts: 1, 2, 3.
        TestEnv env;
        env.server.route("GET", kCheckPath, Reply::json(200, answer()));
        Metadata metadata;
        metadata.info = installed(40);
        AppMetadata::setCurrent(&metadata);

        // Hidden: nothing is drawn, so the limit lets it go.
        {
            // Expected before the window is made, as at start.
            FirstFrame::instance().expect(600ms);
            QQuickWindow hidden;
            FirstFrame::instance().watch(&hidden);
            QVERIFY(!FirstFrame::instance().passed());
            AppUpdateGate gate;
            gate.initialize();
            // 300 ms is half of the 600 ms limit, so the request must still be held back and the
            // gate still starting.
            QTest::qWait(300);
            QCOMPARE(env.server.requestCount(), 0);
            QVERIFY(gate.initializing());
            QTRY_COMPARE(env.server.requestCount(), 1);
            QTRY_VERIFY(!gate.initializing());
            QVERIFY(FirstFrame::instance().passed());
        }

        // Shown: sent after its first frame, long before the limit.
        QQuickWindow window;
        window.resize(200, 200);
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        // With a limit of 60 seconds, far beyond the few seconds QTRY_COMPARE waits, a request can
        // only come from the frame itself.
        FirstFrame::instance().watch(&window, 60s);
        AppUpdateGate gate;
        gate.initialize();
        // Watched but not yet shown: the count must stay at the 1 left by the hidden window's
        // gate.
        QTest::qWait(100);
        QCOMPARE(env.server.requestCount(), 1);
        window.show();
        QTRY_COMPARE(env.server.requestCount(), 2);
        QVERIFY(frames.count() >= 1);
        QVERIFY(FirstFrame::instance().passed());
        QTRY_VERIFY(!gate.initializing());
        // The check that was held back is also evaluated as usual: build 40 is below the minimum
        // of 41.
        QVERIFY(gate.required());

        // Gone before it drew anything: the check goes at once.
        auto doomed = std::make_unique<QQuickWindow>();
        FirstFrame::instance().watch(doomed.get(), 60s);
        AppUpdateGate third;
        third.initialize();
        QTest::qWait(100);
        QCOMPARE(env.server.requestCount(), 2);
        // Destroying the watched window must release the wait. Otherwise the gate would sit out
        // the 60 seconds for a frame that cannot come.
        doomed.reset();
        QTRY_COMPARE(env.server.requestCount(), 3);
    }

    // An update is visible when `hasUpdate` is a real true and the build is below the latest one;
    // it is required when the build is below the minimum as well. Build 42 gives 42 < 45 but not
    // 42 < 41, so it is visible and optional. With hasUpdate false, build 40 is left alone
    // although 40 < 41. A latest build of 45.0 reads as 0, and 40 is not below 0. `cached` is
    // about storage alone: a well-formed answer for this channel is kept even when it shows
    // nothing, while one for another channel, or one that is not an object, is not.
    void answers_data()
    {
        QTest::addColumn<int>("build");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("cached");
        QTest::newRow("40: below the minimum") << 40 << answer() << true << true << true;
        QTest::newRow("42: newer exists, still supported") << 42 << answer() << true << false << true;
        QTest::newRow("45: up to date") << 45 << answer() << false << false << true;
        QTest::newRow("50: hasUpdate true but newer") << 50 << answer() << false << false << true;
        QTest::newRow("hasUpdate false") << 40 << answer("45", "41", "false") << false << false << true;
        QTest::newRow("hasUpdate as text") << 40 << answer("45", "41", R"("true")") << false << false << true;
        QTest::newRow("45.0 counts as 0") << 40 << answer("45.0", "41") << false << false << true;
        QTest::newRow("another channel")
            << 40 << answer("45", "41", "true", "bazaar") << false << false << false;
        QTest::newRow("not an object") << 40 << QByteArray("[1]") << false << false << false;
    }
    void answers()
    {
        QFETCH(int, build);
        QFETCH(QByteArray, body);
        QFETCH(bool, visible);
        QFETCH(bool, required);
        QFETCH(bool, cached);
        TestEnv env;
        env.server.route("GET", kCheckPath, Reply::json(200, body));
        Metadata metadata;
        metadata.info = installed(build);
        auto gate = started(metadata);
        QVERIFY(!gate->initializing());
        QCOMPARE(gate->visible(), visible);
        // An optional update blocks just like a required one until the user puts it off, so both
        // flags equal `visible`.
        QCOMPARE(gate->blocking(), visible);
        QCOMPARE(gate->required(), required);
        QCOMPARE(env.prefs().contains(cacheKey()), cached);
        // An answer the gate cannot use at start-up is dropped without a message to the user.
        QVERIFY(gate->error().isEmpty());
        if (visible) {
            QCOMPARE(gate->title(), QStringLiteral("نسخهٔ تازه"));
            QCOMPARE(gate->versionLine(), QStringLiteral("نسخهٔ 1.45.0"));
            QCOMPARE(gate->downloadText(), QStringLiteral("دریافت از سایت زِفا"));
            QCOMPARE(
                gate->instruction(),
                required
                    ? QStringLiteral(
                          "برای ادامهٔ استفاده، برنامه را از سایت زِفا به‌روزرسانی کنید.")
                    : QStringLiteral("نسخهٔ تازهٔ برنامه را از سایت زِفا دریافت کنید."));
        }
    }

    // The gates here share one set of preferences, so a new gate stands for a new start of the
    // program. later() stores the latest build it was shown, 45. The second gate compares 45 with
    // 45 and stays away; the third sees 46 and shows again.
    void postponingHoldsUntilAnotherLatestBuild()
    {
        TestEnv env;
        env.server.route("GET", kCheckPath, Reply::json(200, answer()));
        Metadata metadata;
        metadata.info = installed(42);
        {
            auto gate = started(metadata);
            QVERIFY(!gate->initializing());
            QVERIFY(gate->visible());
            gate->later();
            QVERIFY(!gate->visible());
            QVERIFY(!gate->blocking());
        }
        // Later starts: still away while 45 is the latest.
        {
            auto gate = started(metadata);
            QVERIFY(!gate->initializing());
            QVERIFY(!gate->visible());
        }
        env.server.route("GET", kCheckPath, Reply::json(200, answer("46")));
        {
            auto gate = started(metadata);
            QVERIFY(!gate->initializing());
            QVERIFY(gate->visible());
        }
        // Signing out keeps both keys.
        runTask(Session::clear());
        QVERIFY(env.prefs().contains(cacheKey()));
        // Still 45, because the update to 46 was shown but not put off.
        QCOMPARE(env.prefs().value(cacheKey() + QStringLiteral("_dismissed")).toInt(), 45);
    }

    // Build 40 is below the minimum of 41, so later() must change nothing: the card stays and no
    // dismissed build is written that a later start could read.
    void requiredCannotBePostponed()
    {
        TestEnv env;
        env.server.route("GET", kCheckPath, Reply::json(200, answer()));
        Metadata metadata;
        metadata.info = installed(40);
        auto gate = started(metadata);
        QVERIFY(!gate->initializing());
        gate->later();
        QVERIFY(gate->visible());
        QVERIFY(!env.prefs().contains(cacheKey() + QStringLiteral("_dismissed")));
    }

    // Follows a required update through a portal that cannot be reached: first with a cached
    // answer of another origin, then with one of this origin.
    void blockedOfflineByTheCachedAnswer()
    {
        TestEnv env;
        // Nothing listens at the portal's address.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // The system picks a free port, and closing the listener leaves an address that refuses
        // connections quickly instead of letting the check run into its time limit.
        const quint16 port = closed.serverPort();
        closed.close();
        // Another portal's cached answer stands for nothing here.
        env.prefs().setValue(cacheKey(), QString::fromUtf8(answer("45", "45")));
        // Changes Session::origin() and with it the key. The answer stored just above, with a
        // minimum of 45 that would block build 40, stays under the old origin's key, so the order
        // of these two steps matters.
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        {
            AppMetadata::setCurrent(nullptr);
            Metadata old;
            old.info = installed(40);
            AppMetadata::setCurrent(&old);
            AppUpdateGate other;
            other.initialize();
            QTRY_VERIFY(!other.initializing());
            QVERIFY(!other.required());
            // `old` ends with this block, so the global pointer is cleared before it dangles.
            AppMetadata::setCurrent(nullptr);
        }
        // The same call to cacheKey() now gives the new origin's key, so this answer is the one
        // the next gate reads.
        env.prefs().setValue(cacheKey(), QString::fromUtf8(answer()));
        Metadata metadata;
        metadata.info = installed(40);
        AppMetadata::setCurrent(&metadata);
        AppUpdateGate gate;
        gate.initialize();
        // The cached demand stands at once, before the check ends.
        QTRY_VERIFY(gate.required());
        QVERIFY(!gate.initializing());
        QVERIFY(gate.blocking());
        QTRY_VERIFY(!gate.checking());
        // The start-up check has failed, but nobody asked for it, so it fails silently. The
        // explicit check below reports its failure, and neither of them lifts the block from the
        // cache.
        QVERIFY(gate.error().isEmpty());
        gate.check(true);
        QTRY_VERIFY(!gate.checking());
        QCOMPARE(gate.error(), AppUpdateGate::checkFailedMessage);
        QVERIFY(gate.blocking());
    }

    // The start-up check runs behind the first screen: while it waits for the portal, the screen
    // is shown and takes input; only an answer that names an update covers it.
    void theStartUpCheckCoversNothing()
    {
        TestEnv env;
        // A portal that takes the request and never answers it.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
        Metadata metadata;
        metadata.info = installed(40);
        AppMetadata::setCurrent(&metadata);
        QQmlApplicationEngine engine;
        QQuickWindow *window = shown(engine);
        QVERIFY(window);
        auto *gate = window->findChild<AppUpdateGate *>(QStringLiteral("updateGateLogic"));
        QVERIFY(gate);
        QTRY_VERIFY(gate->checking());
        // A connection at the server shows that the check has really gone out and is not still
        // waiting for the first frame, so the states below are those of a check in progress.
        QVERIFY(silent.waitForNewConnection(5000));
        QVERIFY(gate->initializing());
        QVERIFY(!gate->blocking());
        auto *content = window->findChild<QQuickItem *>(QStringLiteral("gatedContent"));
        auto *barrier = window->findChild<QQuickItem *>(QStringLiteral("updateBarrier"));
        QVERIFY(content && barrier);
        QVERIFY(content->isVisible());
        QVERIFY(content->isEnabled());
        QVERIFY(!barrier->isVisible());
    }

    // The server answers 500 so that no fresh answer can be stored over the broken one. A missing
    // key afterwards therefore means that the gate removed it.
    void brokenCacheIsRemoved()
    {
        TestEnv env;
        env.server.route("GET", kCheckPath, Reply::json(500, "{}"));
        env.prefs().setValue(cacheKey(), QStringLiteral("{not json"));
        Metadata metadata;
        metadata.info = installed(40);
        auto gate = started(metadata);
        QVERIFY(!gate->initializing());
        QVERIFY(!env.prefs().contains(cacheKey()));
        QVERIFY(!gate->blocking());
    }

    // Only an https address with a host may reach the launcher. The error column also tells
    // download() whether the launcher should have been called.
    void download_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("launcherWorks");
        QTest::addColumn<QString>("error");
        QTest::newRow("https opens") << QByteArray("https://zefa.ir/student/download") << true << QString();
        QTest::newRow("http refused")
            << QByteArray("http://zefa.ir/student/download") << true << AppUpdateGate::noAddressMessage;
        QTest::newRow("no host") << QByteArray("https:///download") << true
                                 << AppUpdateGate::noAddressMessage;
        QTest::newRow("launcher fails")
            << QByteArray("https://zefa.ir/student/download") << false << AppUpdateGate::openFailedMessage;
    }
    void download()
    {
        QFETCH(QByteArray, address);
        QFETCH(bool, launcherWorks);
        QFETCH(QString, error);
        TestEnv env;
        env.server.route("GET", kCheckPath,
                         Reply::json(200, answer("45", "41", "true", "website", address.constData())));
        RecordingLauncher launcher;
        launcher.answer = launcherWorks;
        Metadata metadata;
        metadata.info = installed(40);
        auto gate = started(metadata);
        QVERIFY(!gate->initializing());
        gate->download();
        QCOMPARE(gate->error(), error);
        QVERIFY(!gate->opening());
        // A refused address stops before the launcher, so nothing is recorded. A launcher that
        // fails has still been asked once and counts as 1.
        QCOMPARE(launcher.opened.size(), error == AppUpdateGate::noAddressMessage ? 0 : 1);
        if (!launcher.opened.isEmpty())
            QCOMPARE(launcher.opened.constFirst().toString(), QString::fromUtf8(address));
    }

    // The two store channels have a fixed page and can open it without any answer. The website
    // channel depends on the address in the portal's answer, and an unknown channel falls back to
    // it.
    void storeChannels_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page"); // empty: the answer's address
        QTest::newRow("bazaar") << QStringLiteral("bazaar") << QStringLiteral("کافه‌بازار")
                                << QStringLiteral("https://cafebazaar.ir/app/ir.zefa.student");
        QTest::newRow("myket") << QStringLiteral("myket") << QStringLiteral("مایکت")
                               << QStringLiteral("https://myket.ir/app/ir.zefa.student");
        QTest::newRow("website") << QStringLiteral("website") << QStringLiteral("سایت زِفا") << QString();
        QTest::newRow("anything else is the website")
            << QStringLiteral("apk") << QStringLiteral("سایت زِفا") << QString();
    }
    void storeChannels()
    {
        QFETCH(QString, channel);
        QFETCH(QString, name);
        QFETCH(QString, page);
        TestEnv env;
        // The gate is not initialized: the names and addresses must follow from the channel alone.
        AppUpdateGate gate;
        gate.setChannel(channel);
        QCOMPARE(gate.channelName(), name);
        QCOMPARE(gate.downloadText(), QStringLiteral("دریافت از ") + name);
        if (page.isEmpty())
            QVERIFY(!gate.downloadUri()); // nothing from the server yet
        else
            QCOMPARE(gate.downloadUri(), std::optional<QUrl>(QUrl(page)));
    }

    // Time is moved by the test's clock. At 20 s a return to the foreground sends nothing; 10 s
    // later the total is exactly 30 s and a request goes out. So the bound itself counts, and the
    // attempt at 20 s does not start the wait again.
    void foregroundRechecksAfterThirtySeconds()
    {
        TestEnv env;
        // With hasUpdate false the gate does not block, so the second request comes from the age
        // of the last check alone.
        env.server.route("GET", kCheckPath, Reply::json(200, answer("45", "41", "false")));
        Metadata metadata;
        metadata.info = installed(42);
        auto gate = started(metadata);
        QVERIFY(!gate->initializing());
        QCOMPARE(env.server.requestCount(), 1);
        env.clock.advance(20s);
        gate->becameActive();
        // Gives a request sent by mistake time to arrive before the count is compared.
        QTest::qWait(100);
        QCOMPARE(env.server.requestCount(), 1);
        env.clock.advance(10s);
        gate->becameActive();
        QTRY_COMPARE(env.server.requestCount(), 2);
    }

    // While it blocks, the screens underneath are out of reach of the keyboard and of a screen
    // reader; the card is reachable.
    void blockedScreensAreOutOfReach()
    {
        TestEnv env;
        env.server.route("GET", kCheckPath, Reply::json(200, answer()));
        Metadata metadata;
        metadata.info = installed(40);
        AppMetadata::setCurrent(&metadata);
        QQmlApplicationEngine engine;
        QQuickWindow *window = shown(engine);
        QVERIFY(window);
        // Key presses and activeFocusItem() depend on an active window, so the focus checks below
        // wait for that.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(findQuickItem(window->contentItem(), QStringLiteral("updateRecheck"), true));
        QTRY_VERIFY(findQuickItem(window->contentItem(), QStringLiteral("loginScreen")));
        // The card comes with its download button in focus.
        QTRY_VERIFY(window->activeFocusItem() &&
                    window->activeFocusItem()->objectName() == QLatin1String("updateDownload"));

        // A pointer press on the barrier reaches nothing below: not the user name field under it,
        // not the sign-in button (which would send a request), not the recovery link. Each is
        // pressed where the update card does not cover it.
        const int requests = env.server.requestCount();
        QQuickItem *card = findQuickItem(window->contentItem(), QStringLiteral("updateCard"), true);
        QVERIFY(card);
        // The card and the controls are compared in scene coordinates, as they have different
        // parents.
        const QRectF cardArea = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        int pressed = 0;
        for (const char *name : {"userNameField", "submitButton", "forgotButton"}) {
            QQuickItem *below = findQuickItem(window->contentItem(), QString::fromLatin1(name));
            QVERIFY2(below, name);
            const QRectF area = below->mapRectToScene(QRectF(0, 0, below->width(), below->height()));
            std::optional<QPoint> spot;
            // Tries a grid of 7 by 3 inner points and takes the first one outside the card and
            // inside the window. For a control 320 wide and 40 high, the first try lies 40 from
            // its left edge and 10 from its top.
            for (int i = 1; i < 8 && !spot; ++i) {
                for (int j = 1; j < 4 && !spot; ++j) {
                    const QPointF p(area.left() + area.width() * i / 8, area.top() + area.height() * j / 4);
                    if (!cardArea.contains(p) && window->contentItem()->contains(p))
                        spot = p.toPoint();
                }
            }
            // The card hides this control at the tried points. It is skipped, and the count below
            // makes sure that at least one control was really pressed.
            if (!spot)
                continue;
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, *spot);
            QTest::qWait(50);
            QVERIFY2(!below->hasActiveFocus(), name);
            ++pressed;
        }
        QVERIFY2(pressed > 0,
                 "every control below lies under the card: the window is too small for this check");
        // The sign-in button pressed with empty fields would have said so.
        QCOMPARE(takeToast(), QString());
        QTest::qWait(200);
        QCOMPARE(env.server.requestCount(), requests);
        QVERIFY(findQuickItem(window->contentItem(), QStringLiteral("updateCard"), true));
        QVERIFY(!findQuickItem(window->contentItem(), QStringLiteral("passwordRecoveryPage"), true));
        // Every name the accessibility tree offers.
        QStringList names;
        // An invisible node's own name is left out, but its children are still visited, as they
        // carry a state of their own. The depth bound of 80 ends the walk should the tree be very
        // deep.
        std::function<void(QAccessibleInterface *, int)> collect = [&](QAccessibleInterface *node,
                                                                       int depth) {
            if (!node || depth > 80)
                return;
            if (!node->state().invisible)
                names << node->text(QAccessible::Name);
            for (int i = 0; i < node->childCount(); ++i)
                collect(node->child(i), depth + 1);
        };
        collect(QAccessible::queryAccessibleInterface(window), 0);
        QVERIFY2(names.contains(QStringLiteral("بررسی دوباره")), qPrintable(names.join(u'|')));
        QVERIFY2(names.contains(QStringLiteral("دریافت از سایت زِفا")), qPrintable(names.join(u'|')));
        QVERIFY2(!names.contains(QStringLiteral("ورود به حساب")), qPrintable(names.join(u'|')));
        QVERIFY(!names.contains(QStringLiteral("نام کاربری")));

        // Tab goes round the card only.
        QSet<QString> visited;
        // Two stops are expected, so six presses go round more than once. Any other item that took
        // the focus would add its name to the set, an unnamed one an empty string, and the
        // comparison would fail.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *focused = window->activeFocusItem();
            QVERIFY(focused);
            visited << focused->objectName();
        }
        QCOMPARE(visited, (QSet<QString>{QStringLiteral("updateDownload"), QStringLiteral("updateRecheck")}));
    }

    // Under the barrier the application stays as it was, as a still picture taken with the next
    // frame; the picture goes once the gate stops blocking.
    void aStillPictureStaysUnderTheBarrier()
    {
        TestEnv env;
        // Latest 40 for build 40 with hasUpdate false: the window settles unblocked, and the block
        // then begins with the test's own check, when there is a drawn screen to take a picture
        // of.
        env.server.route("GET", kCheckPath, Reply::json(200, answer("40", "30", "false")));
        Metadata metadata;
        metadata.info = installed(40);
        AppMetadata::setCurrent(&metadata);
        QQmlApplicationEngine engine;
        QQuickWindow *window = shown(engine);
        AppUpdateGate *gate = settledGate(window);
        QVERIFY(gate);
        QQuickItem *still = findQuickItem(window->contentItem(), QStringLiteral("updateStill"));
        QVERIFY(still);
        QVERIFY(!still->isVisible());

        env.server.route("GET", kCheckPath, Reply::json(200, answer()));
        QMetaObject::invokeMethod(gate, "check", Q_ARG(bool, true));
        QTRY_VERIFY(gate->blocking());
        QTRY_VERIFY(still->isVisible());
        QTRY_COMPARE(still->property("status").toInt(), 1); // Image.Ready
        // The picture must match the window's content in size, or the screen would seem to shift
        // or blur as the barrier comes up.
        QCOMPARE(still->property("sourceSize").toSize(), window->contentItem()->size().toSize());

        env.server.route("GET", kCheckPath, Reply::json(200, answer("40", "30", "false")));
        QMetaObject::invokeMethod(gate, "check", Q_ARG(bool, true));
        QTRY_VERIFY(!gate->blocking());
        // The gate must let go of the picture as well as the item hiding it, so that the next
        // block cannot begin with an old one.
        QVERIFY(gate->still().isEmpty());
        QVERIFY(!still->isVisible());
    }

    // A window hidden as the gate begins to block (closed into the tray), before the picture under
    // the barrier is drawn, and then gone, leaves nothing waiting for a frame that never comes (what
    // would be left is seen by the sanitizer run's leak check).
    void aWindowGoneBeforeItsStillLeavesNothing()
    {
        TestEnv env;
        env.server.route("GET", kCheckPath, Reply::json(200, answer("40", "30", "false")));
        Metadata metadata;
        metadata.info = installed(40);
        AppMetadata::setCurrent(&metadata);
        QQmlApplicationEngine engine;
        QQuickWindow *window = shown(engine);
        AppUpdateGate *gate = settledGate(window);
        QVERIFY(gate);
        // Hidden in the turn the gate begins to block, right after the gate has asked for its
        // picture (the screens' own handlers of a change run before any other connection).
        bool hiddenAsItBlocked = false;
        // The window is the connection's context, so the handler goes with it. The visibility test
        // makes it act once, even if `changed` is emitted again while the gate blocks.
        connect(gate, &AppUpdateGate::changed, window, [&] {
            if (gate->blocking() && window->isVisible()) {
                window->hide();
                hiddenAsItBlocked = true;
            }
        });
        env.server.route("GET", kCheckPath, Reply::json(200, answer()));
        QMetaObject::invokeMethod(gate, "check", Q_ARG(bool, true));
        QTRY_VERIFY(gate->blocking());
        // Without this the test could pass with a window that was never hidden, or was hidden too
        // late to matter.
        QVERIFY(hiddenAsItBlocked);
        QVERIFY(gate->still().isEmpty());
    }

    // A dialog and a menu open when the gate starts to block close with it: nothing stays usable
    // above the barrier, and while it blocks nothing counts as seen.
    void blockingClosesEveryPopup()
    {
        TestEnv env;
        env.server.route("GET", kCheckPath, Reply::json(200, answer("40", "30", "false")));
        Metadata metadata;
        metadata.info = installed(40);
        AppMetadata::setCurrent(&metadata);
        QQmlApplicationEngine engine;
        QQuickWindow *window = shown(engine);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(findQuickItem(window->contentItem(), QStringLiteral("loginScreen"), true));
        QQuickItem *content = findQuickItem(window->contentItem(), QStringLiteral("gatedContent"));
        QVERIFY(content);
        // The starting point for the last checks: Presence must change because of the block and
        // not have been that way before.
        QCOMPARE(Presence::instance().gateBlocking(), false);

        QQmlComponent component(&engine);
        // The popups are exposed as aliases because they are not items, so a search of the item
        // tree would not find them. The address is just the base for the text given here; nothing
        // is loaded from it.
        component.setData("import QtQuick\nimport QtQuick.Controls\nItem {\n"
                          "  property alias dialog: dialog\n  property alias menu: menu\n"
                          "  Dialog { id: dialog; parent: Overlay.overlay; modal: true; title: \"x\" }\n"
                          "  Menu { id: menu; MenuItem { text: \"y\" } }\n}",
                          QUrl(QStringLiteral("qrc:/popups.qml")));
        auto *holder = qobject_cast<QQuickItem *>(component.create(qmlContext(content)));
        QVERIFY2(holder, qPrintable(component.errorString()));
        // The QObject parent gives the holder an owner, and the parent item puts it into the
        // window's scene, which the menu needs to open. One does not imply the other.
        holder->setParent(content);
        holder->setParentItem(content);
        QObject *dialog = holder->property("dialog").value<QObject *>();
        QObject *menu = holder->property("menu").value<QObject *>();
        QMetaObject::invokeMethod(dialog, "open");
        QMetaObject::invokeMethod(menu, "open");
        // Both must really be open before the gate blocks, or their being closed afterwards would
        // prove nothing.
        QTRY_VERIFY(dialog->property("visible").toBool() && menu->property("visible").toBool());

        env.server.route("GET", kCheckPath, Reply::json(200, answer()));
        QObject *gate = window->findChild<QObject *>(QStringLiteral("updateGateLogic"));
        QVERIFY(gate);
        QMetaObject::invokeMethod(gate, "check", Q_ARG(bool, true));
        QTRY_VERIFY(findQuickItem(window->contentItem(), QStringLiteral("updateCard"), true));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_VERIFY(!menu->property("visible").toBool());
        QVERIFY(Presence::instance().gateBlocking());
        QVERIFY(!Presence::instance().onScreen());
    }
};

// Supplies main() with an application object and an event loop. The class is declared in a source
// file, so its generated meta-object code is included below, after the class.
QTEST_MAIN(UpdateGateTest)
#include "tst_updategate.moc"
