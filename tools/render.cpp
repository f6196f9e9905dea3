// Renders a screen of the client with the demo portal's sample data to a PNG, without a display.
//   zefamo-render --screen
//   login|update-required|update-optional|recovery|recovery-code|recovery-password|profile|change-password|settings|licences|home|mycourses|catalogue|history|classes|classes-history|class|course|sessions|notifications|attendance|menu
//                 [--width 420] [--height 820] [--toast TEXT] --out FILE.png

#include "DemoFiles.h"
#include "DemoPortal.h"
#include "SampleSession.h"
#include "app/QmlPlugins.h"
#include "app/QuickItems.h"
#include "app/Startup.h"
#include "base/AppConfig.h"
#include "base/AudioDevices.h"
#include "base/PrivateFiles.h"
#include "base/Routes.h"
#include "base/SecureStore.h"
#include "base/Shortcuts.h"
#include "chat/ChatConversationPage.h"
#include "frame/ShowToastError.h"
#include "frame/Zoom.h"
#include "server/ApiClient.h"
#include "server/AppPreferences.h"
#include "server/OfflineStore.h"
#include "server/Session.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

using sample::SessionOnlyStore;
using sample::signIn;
using sample::wait;

// Builds one picture in a fixed order: private folders and an in-memory store, the demo portal,
// sign-in where the screen needs it, then the client's own QML, and last the steps a user would
// take to reach the screen. Waiting is done by running the event loop, since the client's requests
// and animations need it. Exit code 2 means a bad call, 1 that sign-in, loading, the first screen
// or saving failed. A later step whose item is not found is passed over, and the picture is still
// written with code 0.
int main(int argc, char *argv[])
{
    // Qt picks the platform plugin when the application object is made, so the variable has to be
    // set before it. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenOption(
        QStringLiteral("screen"),
        QStringLiteral("login, home, mycourses, catalogue, history, classes, "
                       "classes-history, class, course, sessions, notifications, attendance or menu"),
        QStringLiteral("name"), QStringLiteral("login"));
    QCommandLineOption widthOption(QStringLiteral("width"), QStringLiteral("window width"),
                                   QStringLiteral("px"), QStringLiteral("420"));
    QCommandLineOption heightOption(QStringLiteral("height"), QStringLiteral("window height"),
                                    QStringLiteral("px"), QStringLiteral("820"));
    QCommandLineOption toastOption(QStringLiteral("toast"),
                                   QStringLiteral("show a failure toast with this text"),
                                   QStringLiteral("text"));
    QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG file to write"),
                                 QStringLiteral("file"));
    QCommandLineOption zoomOption(
        QStringLiteral("zoom"),
        QStringLiteral("draw at this size, in percent (80 to 200; the width and height "
                       "are the window's at that size)"),
        QStringLiteral("percent"), QStringLiteral("100"));
    parser.addOptions({screenOption, widthOption, heightOption, toastOption, outOption, zoomOption});
    parser.process(app);
    // showHelp prints the usage and ends the process with code 2, so the value of --out can be
    // relied on below.
    if (!parser.isSet(outOption))
        parser.showHelp(2);

    // Declared ahead of the store, the portal and the engine, so they are destroyed before the
    // folder is removed. The redirects come before sign-in, because the session keeps values in
    // the preferences, which would otherwise be the user's own.
    QTemporaryDir dir;
    zefamo::AppPreferences::useFile(dir.filePath(QStringLiteral("prefs.ini")));
    // What the sample session keeps (working copies, offline copies) goes with the folder too.
    zefamo::PrivateFiles::setFolderForTests(dir.filePath(QStringLiteral("cache")));
    zefamo::PrivateFiles::setDraftsFolderForTests(dir.filePath(QStringLiteral("data")));
    SessionOnlyStore store;
    zefamo::Session::setSecureStore(&store);

    DemoPortal portal;
    const quint16 port = portal.listen(0);
    // The port returned by listen(), not the 0 passed in, goes into the address, and it has to be
    // set before the sign-in request is sent.
    zefamo::AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));

    const QString screen = parser.value(screenOption);
    // Screens that need a signed-in student and start from the shell. A new one has to be named
    // here, or it ends as unknown with code 2, and needs its own branch further down, or the
    // picture shows the shell as it opens; shell and home have no branch for that reason.
    const QStringList shellScreens = {QStringLiteral("shell"),
                                      QStringLiteral("home"),
                                      QStringLiteral("mycourses"),
                                      QStringLiteral("catalogue"),
                                      QStringLiteral("history"),
                                      QStringLiteral("classes"),
                                      QStringLiteral("classes-history"),
                                      QStringLiteral("menu"),
                                      QStringLiteral("class"),
                                      QStringLiteral("course"),
                                      QStringLiteral("notifications"),
                                      QStringLiteral("attendance"),
                                      QStringLiteral("sessions"),
                                      QStringLiteral("chats"),
                                      QStringLiteral("direct"),
                                      QStringLiteral("conversation"),
                                      QStringLiteral("direct-conversation"),
                                      QStringLiteral("members"),
                                      QStringLiteral("pending"),
                                      QStringLiteral("search"),
                                      QStringLiteral("profile"),
                                      QStringLiteral("change-password"),
                                      QStringLiteral("settings"),
                                      QStringLiteral("offline"),
                                      QStringLiteral("downloaded"),
                                      QStringLiteral("licences"),
                                      QStringLiteral("shortcuts"),
                                      QStringLiteral("risky-file")};
    const QStringList recoveryScreens = {QStringLiteral("recovery"), QStringLiteral("recovery-code"),
                                         QStringLiteral("recovery-password")};
    QString target = QStringLiteral("loginScreen");
    if (shellScreens.contains(screen)) {
        // Signing in before the engine loads leaves a stored session for the client to find, so it
        // opens on the shell and not on the login form.
        if (!signIn(QStringLiteral("sara")))
            return 1;
        target = QStringLiteral("studentShell");
    } else if (screen == QLatin1String("update-required") || screen == QLatin1String("update-optional")) {
        // The portal names a newer build than this one (1); required when it is also the minimum.
        portal.institute().setBuilds(2, screen == QLatin1String("update-required") ? 2 : 1);
        target = QStringLiteral("updateCard");
    } else if (screen != QLatin1String("login") && !recoveryScreens.contains(screen)) {
        qWarning("unknown screen %s", qPrintable(screen));
        return 2;
    }

    zefamo::setUpApplication(app);
    zefamo::Zoom::instance().setPercent(parser.value(zoomOption).toInt());
    QQmlApplicationEngine engine;
    zefamo::setUpEngine(engine);
    engine.load(zefamo::mainQmlUrl());
    // load() reports no result; an empty root list is how a QML error shows.
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    window->resize(parser.value(widthOption).toInt(), parser.value(heightOption).toInt());
    window->show();

    // Polls instead of sleeping a fixed time: up to 250 rounds of 20 ms, about 5 seconds, and on
    // as soon as the item is there. The search after the loop tells success from running out of
    // rounds.
    for (int i = 0; i < 250 && !zefamo::findQuickItem(window->contentItem(), target, true); ++i)
        wait(20);
    if (!zefamo::findQuickItem(window->contentItem(), target, true)) {
        qWarning("screen %s did not appear", qPrintable(target));
        return 1;
    }
    if (recoveryScreens.contains(screen)) {
        zefamo::Routes::openPasswordRecovery(nullptr, {});
        wait(400);
        QQuickItem *page =
            zefamo::findQuickItem(window->contentItem(), QStringLiteral("passwordRecoveryPage"));
        QObject *logic = page ? page->property("logic").value<QObject *>() : nullptr;
        // Plain recovery is done at this point. The other two drive the page's logic by property
        // and method names, so a rename there breaks these steps at run time, not at compile time.
        if (logic && screen != QLatin1String("recovery")) {
            logic->setProperty("userName", QStringLiteral("sara"));
            logic->setProperty("mobile", QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷"));
            QMetaObject::invokeMethod(logic, "sendCode");
            // Sending is asynchronous, so step is polled for about 2 seconds (100 rounds of 20
            // ms). Running out is no error here; the picture then shows the step that was reached.
            for (int i = 0; i < 100 && logic->property("step").toInt() != 1; ++i)
                wait(20);
            wait(4000); // the success toast passes
            if (screen == QLatin1String("recovery-password")) {
                // The code is taken from the portal itself, and read after sendCode has gone
                // through, since that request is what makes the portal issue one.
                logic->setProperty("code", portal.institute().lastRecoveryCode(QStringLiteral("sara")));
                QMetaObject::invokeMethod(logic, "verifyCode");
                for (int i = 0; i < 100 && logic->property("step").toInt() != 2; ++i)
                    wait(20);
                logic->setProperty("newPassword", QStringLiteral("new-secret-1"));
            }
        }
    }
    QQuickItem *shell = zefamo::findQuickItem(window->contentItem(), QStringLiteral("studentShell"));
    // The dashboard's screen object, once its classes are in (nullptr without a dashboard).
    const auto dashboardWithClasses = [window]() -> QObject * {
        QQuickItem *home = zefamo::findQuickItem(window->contentItem(), QStringLiteral("homeTab"));
        if (!home)
            return nullptr;
        QObject *page = home->property("logic").value<QObject *>();
        // The classes arrive after the tab itself, and openClass(0) needs a first row. The wait
        // ends after about 2 seconds even with count still 0, and the page is returned all the
        // same; nullptr stands just for a missing tab.
        for (int i = 0;
             i < 100 && page->property("classes").value<QObject *>()->property("count").toInt() == 0; ++i)
            wait(20);
        return page;
    };
    if (shell) {
        QObject *logic = shell->property("logic").value<QObject *>();
        const QMap<QString, int> tabs = {{QStringLiteral("mycourses"), 1},
                                         {QStringLiteral("catalogue"), 2},
                                         {QStringLiteral("history"), 3}};
        if (logic && tabs.contains(screen))
            logic->setProperty("currentIndex", tabs.value(screen));
        // The prefix covers classes and classes-history but not class, which is shorter than the
        // prefix and is matched by equality below.
        if (screen.startsWith(QLatin1String("classes"))) {
            zefamo::Routes::openClasses();
            wait(300);
            if (screen == QLatin1String("classes-history")) {
                if (QQuickItem *page =
                        zefamo::findQuickItem(window->contentItem(), QStringLiteral("classesPage")))
                    QMetaObject::invokeMethod(page->property("logic").value<QObject *>(), "select",
                                              Q_ARG(bool, true));
            }
        }
        if (screen == QLatin1String("class") || screen == QLatin1String("risky-file")) {
            if (QObject *page = dashboardWithClasses()) {
                QMetaObject::invokeMethod(page, "openClass", Q_ARG(int, 0));
            }
        }
        if (screen == QLatin1String("risky-file")) {
            // The class's first file, as if the portal named it a batch file: its row warns, and
            // opening it asks what to do instead of running it.
            wait(800);
            if (QQuickItem *row =
                    zefamo::findQuickItem(window->contentItem(), QStringLiteral("learningFileTile"))) {
                QObject *tile = row->property("logic").value<QObject *>();
                // The record is read back and altered in one field, so the tile keeps the portal's
                // other values.
                QJsonObject record =
                    QJsonDocument::fromJson(tile->property("recordJson").toString().toUtf8()).object();
                // U+202E turns the direction of what follows it: tab.exe is drawn as exe.bat
                // although the name really ends in .exe, so the ending shown and the true one
                // differ.
                record.insert(QStringLiteral("fileName"), QStringLiteral("تمرین\u202Etab.exe"));
                tile->setProperty("recordJson",
                                  QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
                QMetaObject::invokeMethod(tile, "open");
                wait(1200);
            }
        }
        // The ids here and below, course 31, class 501 and teacher 201, have to match the demo
        // portal's data, or the pages have nothing to show.
        if (screen == QLatin1String("course"))
            zefamo::Routes::openCourseDetail(
                31, QStringLiteral("برنامه‌نویسی پایتون مقدماتی"));
        if (screen == QLatin1String("sessions"))
            zefamo::Routes::openClassSessions(501, QStringLiteral("پایتون مقدماتی — گروه الف"));
        if (screen == QLatin1String("attendance"))
            zefamo::Routes::openAttendance();
        if (screen == QLatin1String("notifications"))
            zefamo::Routes::openNotifications();
        // Menu rows are chosen by position, 0 for chats and 1 for direct, so reordering the menu
        // changes which page is drawn.
        if (screen == QLatin1String("chats"))
            QMetaObject::invokeMethod(logic, "openMenuRow", Q_ARG(int, 0));
        if (screen == QLatin1String("direct"))
            QMetaObject::invokeMethod(logic, "openMenuRow", Q_ARG(int, 1));
        // All four start from the same open room; members, pending and search then act on its
        // page, so this branch has to come before theirs.
        if (screen == QLatin1String("conversation") || screen == QLatin1String("members") ||
            screen == QLatin1String("pending") || screen == QLatin1String("search"))
            zefamo::Routes::openChatRoom(501, QStringLiteral("پایتون مقدماتی — گروه الف"));
        if (screen == QLatin1String("direct-conversation"))
            zefamo::Routes::openDirectChat(QStringLiteral("teacher"), 201, QStringLiteral("استاد"));
        if (screen == QLatin1String("pending")) {
            // A recorded voice message waiting to be sent.
            wait(600);
            // Written to the temporary folder first, since the composer is given a path and not
            // the bytes. The header and the data take the same figure, 96,000; change one and the
            // header no longer fits what follows.
            const QString voice = dir.filePath(QStringLiteral("voice-1765890000000.wav"));
            QFile file(voice);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(zefamo::wavHeader(96'000));
                file.write(QByteArray(96'000, '\0'));
                file.close();
            }
            if (QQuickItem *page =
                    zefamo::findQuickItem(window->contentItem(), QStringLiteral("conversationPage"))) {
                // This logic hides the shell's of the same name. value() gives null when the
                // property holds another type, and the step is then skipped.
                if (auto *logic = page->property("logic").value<zefamo::ChatConversationPage *>()) {
                    logic->composer()->pickFile();
                    logic->composer()->filePicked(voice);
                }
            }
            QMetaObject::invokeMethod(
                engine.rootObjects().constFirst(), [] {}, Qt::QueuedConnection);
        }
        if (screen == QLatin1String("search")) {
            // The conversation's search bar on a word of an earlier message.
            wait(600);
            if (QQuickItem *page =
                    zefamo::findQuickItem(window->contentItem(), QStringLiteral("conversationPage"))) {
                // The bar is opened through the QML item and the query set on its C++ logic, in
                // that order, so the query lands in a bar that is already open.
                QMetaObject::invokeMethod(page, "openSearch");
                if (auto *logic = page->property("logic").value<zefamo::ChatConversationPage *>())
                    logic->search()->setQuery(QStringLiteral("جزوه"));
            }
        }
        if (screen == QLatin1String("members")) {
            wait(600);
            if (QQuickItem *sheet =
                    zefamo::findQuickItem(window->contentItem(), QStringLiteral("conversationPage")))
                QMetaObject::invokeMethod(sheet, "showMembers");
        }
        if (screen == QLatin1String("profile") || screen == QLatin1String("licences"))
            QMetaObject::invokeMethod(logic, "openProfile");
        if (screen == QLatin1String("change-password")) {
            zefamo::Routes::openProfile();
            zefamo::Routes::openChangePassword();
        }
        if (screen == QLatin1String("offline")) {
            // The dashboard was read once; then the portal drops every connection and the student
            // refreshes: what was kept stays, under the offline bar.
            if (QObject *page = dashboardWithClasses()) {
                // Gives the dashboard's other reads time to finish while the portal still answers;
                // with the drops set earlier, nothing kept would be there to show under the
                // offline bar.
                wait(300);
                portal.faults().drops = {QStringLiteral("/api")};
                QMetaObject::invokeMethod(page, "reload");
                wait(600);
            }
        }
        if (screen == QLatin1String("downloaded")) {
            // Three files downloaded earlier, as the demo portal sends them.
            zefamo::OfflineStore::keepBytes(QStringLiteral("/api/chat/attachments/1/download"),
                                            QStringLiteral("jozve-fasl-2.pdf"),
                                            DemoFiles::pdf(QStringLiteral("fasl 2")));
            zefamo::OfflineStore::keepBytes(QStringLiteral("/api/chat/attachments/2/download"),
                                            QStringLiteral("takhte-jalase-12.png"), DemoFiles::png());
            zefamo::OfflineStore::keepBytes(QStringLiteral("/api/chat/attachments/3/download"),
                                            QStringLiteral("voice-1.wav"), DemoFiles::wav(4));
            zefamo::Routes::openProfile();
            zefamo::Routes::openDownloadedFiles();
        }
        if (screen == QLatin1String("settings")) {
            zefamo::Routes::openProfile();
            zefamo::Routes::openSettings();
        }
        if (screen == QLatin1String("licences")) {
            // The profile page needs time to appear before its row can be found. clicked is
            // invoked by name, as if the row had been pressed.
            wait(500);
            if (QQuickItem *row = zefamo::findQuickItem(window->contentItem(), QStringLiteral("privacyRow")))
                QMetaObject::invokeMethod(row, "clicked");
        }
        if (screen == QLatin1String("shortcuts")) {
            wait(500);
            zefamo::Shortcuts::instance().showList();
        }
        if (screen == QLatin1String("menu")) {
            if (QQuickItem *bar = zefamo::findQuickItem(window->contentItem(), QStringLiteral("shellAppBar")))
                QMetaObject::invokeMethod(bar, "menu");
        }
    }
    // Raised after all navigation and its waits, because a toast closes by itself and could be
    // gone by the time of the picture.
    if (parser.isSet(toastOption)) {
        QObject anchor;
        zefamo::ShowToastError::showUnSuccess(parser.value(toastOption), &anchor);
    }
    wait(700);
    const QImage image = window->grabWindow();
    // save() is given no format, so the file's suffix decides it: out.png gives a PNG, and a
    // suffix Qt cannot write fails here.
    if (!image.save(parser.value(outOption))) {
        qWarning("could not write %s", qPrintable(parser.value(outOption)));
        return 1;
    }
    return 0;
}
