#include "app/Companion.h"
#include "app/QmlPlugins.h"
#include "app/SettledRelease.h"
#include "app/Startup.h"
#include "app/Taskbar.h"
#include "app/Tray.h"
#include "app/WindowMemory.h"
#include "base/AppConfig.h"
#include "base/Clock.h"
#include "base/FirstFrame.h"
#include "base/FrameMarks.h"
#include "base/Navigator.h"
#include "base/Presence.h"
#include "base/PrivateFiles.h"
#include "base/SingleInstance.h"
#include "frame/Zoom.h"
#include "server/AppPreferences.h"
#include "server/OfflineStore.h"
#include "server/ProxySettings.h"
#include "server/Session.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

namespace {
// Writes the preferences to disk as main ends, after the application object and all it held, which
// may still change them as they go (a draft committed as its field is destroyed, the window's
// place): once the audio system has been used, the process ends without the teardown that would
// otherwise write them (see the audio module).
struct PreferencesWrittenAtTheEnd
{
    QSettings *store = nullptr;
    ~PreferencesWrittenAtTheEnd()
    {
        if (store)
            store->sync();
    }
};
} // namespace

int main(int argc, char *argv[])
{
    PreferencesWrittenAtTheEnd preferences;
    // The widgets' application object, for the tray icon and its menu.
    QApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Zefa"));
    QGuiApplication::setApplicationName(QStringLiteral("Zefamo"));
    QGuiApplication::setApplicationVersion(zefamo::AppConfig::version());
    // Its name and icon on the taskbar and in the system's notifications.
    zefamo::Taskbar::setIdentity();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zefamo student client"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption apiOption(
        QStringLiteral("api-base-url"),
        QStringLiteral("Origin of the portal API (https, or http on a loopback host). "
                       "Also read from ZEFAMO_API_BASE_URL."),
        QStringLiteral("url"));
    parser.addOption(apiOption);
    parser.process(app);

    QString apiUrl = parser.value(apiOption);
    if (apiUrl.isEmpty())
        apiUrl = qEnvironmentVariable("ZEFAMO_API_BASE_URL");
    if (!apiUrl.isEmpty()) {
        QString error;
        if (!zefamo::AppConfig::setApiBaseUrl(apiUrl, &error)) {
            // Told without any user or password it may carry.
            qCritical().noquote() << "Refusing API address" << QUrl(apiUrl).toString(QUrl::RemoveUserInfo)
                                  << "-" << error;
            return 2;
        }
    }

    // One copy per user: a second start brings the running window forward and leaves.
    zefamo::SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    if (!instance.claim()) {
        qInfo().noquote() << "Zefamo is already running; its window was asked to come forward.";
        return 0;
    }
    preferences.store = &zefamo::AppPreferences::store();

    // For measuring hours of use in minutes: every time rule runs this many times faster.
    std::unique_ptr<zefamo::ScaledClock> fastClock;
    if (const double rate = qEnvironmentVariable("ZEFAMO_CLOCK_RATE").toDouble(); rate > 1) {
        fastClock = std::make_unique<zefamo::ScaledClock>(rate);
        zefamo::Clock::setCurrent(fastClock.get());
        qWarning().noquote() << "time runs" << rate << "times faster (ZEFAMO_CLOCK_RATE)";
    }

    zefamo::setUpApplication(app);
    // Every request goes the way this computer's settings say (the system's proxy unless chosen otherwise).
    zefamo::ProxySettings::apply(zefamo::ProxySettings::read(zefamo::AppPreferences::store()));
    // The size the student chose for everything the window draws, on this computer.
    zefamo::Zoom::instance().load();
    // The system's secure store answers over IPC: its answer comes while the window loads.
    zefamo::Session::readTokenAhead();
    // Working copies of an earlier day (a file that was open at sign-out, a crash) go now.
    zefamo::PrivateFiles::removeOlderThan(std::chrono::hours(24));
    // Offline copies of accounts no longer signed in here (a file held open at sign-out) go too.
    zefamo::OfflineStore::removeOthers();
    QQmlApplicationEngine engine;
    zefamo::setUpEngine(engine);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [&instance](QObject *object) {
        auto *window = qobject_cast<QQuickWindow *>(object);
        if (!window)
            return;
        // The size, place and state it was left in, on a screen that is still there.
        (new zefamo::WindowMemory(window, zefamo::AppPreferences::store()))->restore();
        // New messages and notifications are announced while this window is not in front.
        zefamo::Companion::instance().setWindow(window);
        QObject::connect(&instance, &zefamo::SingleInstance::raiseRequested, window,
                         [] { zefamo::Companion::instance().showWindow(); });
        zefamo::FrameMarks::watch(qobject_cast<QQuickWindow *>(object));
        zefamo::FirstFrame::instance().watch(window);
        // The desktop is asked whether it has a tray (over D-Bus, then the display) and the icon is
        // made once the window has shown its first frame, which they would otherwise delay.
        // (Not for a window already going: its end lets the wait go too.)
        const auto makeTray = [window = QPointer<QQuickWindow>(window)] {
            if (window)
                zefamo::Companion::instance().setTray(new zefamo::Tray(window));
        };
        if (zefamo::FirstFrame::instance().passed())
            makeTray();
        else
            QObject::connect(&zefamo::FirstFrame::instance(), &zefamo::FirstFrame::reached, window, makeTray,
                             Qt::SingleShotConnection);
        // Minimised or hidden, the student is away: recordings stop, read marks wait.
        zefamo::Presence::instance().watch(qobject_cast<QQuickWindow *>(object));
        // What closed or replaced screens held is given back once the student settles on one,
        // and the start's own working memory once the first screen has settled.
        (new zefamo::SettledRelease(window, qmlEngine(window), &zefamo::StudentApp::studentNavigatorKey()))
            ->screenChanged();
    });
    // Requests wait for the window's first frame, which they would otherwise delay, from before
    // the window is built.
    zefamo::FirstFrame::instance().expect();
    // The first screens are read on the engine's loading thread while the window is built, and let
    // go once it has shown its first frame (before the engine goes in any case).
    auto readAhead = std::make_unique<QObject>();
    zefamo::readAhead(engine, readAhead.get());
    QObject::connect(&zefamo::FirstFrame::instance(), &zefamo::FirstFrame::reached, readAhead.get(),
                     [&readAhead] { readAhead.reset(); });
    engine.load(zefamo::mainQmlUrl());
    const int status = app.exec();
    zefamo::Clock::setCurrent(nullptr);
    return status;
}
