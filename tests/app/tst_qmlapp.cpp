#include "TestEnv.h"

#include "QmlWatch.h"
#include "app/Bootstrap.h"
#include "app/QmlPlugins.h"
#include "app/QuickItems.h"
#include "app/SessionExpiry.h"
#include "app/Startup.h"
#include "base/Navigator.h"
#include "base/Routes.h"
#include "base/Shortcuts.h"
#include "frame/ToastHost.h"
#include "server/Session.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace zefamo;

namespace {
void typeInto(QWindow *window, const QString &text)
{
    // The keys go to whatever item has focus in the window. toLatin1() turns a character outside
    // Latin-1 into 0, so Persian text cannot be typed this way.
    for (QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}
} // namespace
using Reply = RecordingServer::Reply;

// The whole application loaded offscreen: start-up, login and the return to login.
class QmlAppTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QmlWatch::install();
        setUpApplication(*qGuiApp);
    }
    void init() { QmlWatch::problems().clear(); }
    // Runs after the test function has returned, so its engine and TestEnv are already destroyed
    // and a problem reported while the window is torn down fails the test too.
    void cleanup() { QVERIFY2(QmlWatch::problems().isEmpty(), qPrintable(QmlWatch::problems().join('\n'))); }

    void noSessionShowsLoginRightToLeft();
    void validSessionShowsShellWithoutLogin();
    void sessionKnownBeforeTheWindowIsBuiltInto();
    void staleSessionLeavesOnlyTheLoginRoute();
    void signingInThroughTheWindow();
    void expiryLeavesOnlyALoginScreen();
    void everyRouteHasAPage();
    void whatIsNotShownIsNotBuiltAtStart();
    void theFirstScreensAreReadAhead_data();
    void theFirstScreensAreReadAhead();

private:
    std::unique_ptr<QQmlApplicationEngine> load();
    QQuickItem *find(QQmlApplicationEngine &engine, const char *name);
    QQuickWindow *window(QQmlApplicationEngine &engine);
};

std::unique_ptr<QQmlApplicationEngine> QmlAppTest::load()
{
    auto engine = std::make_unique<QQmlApplicationEngine>();
    setUpEngine(*engine);
    engine->load(mainQmlUrl());
    // QVERIFY returns without a value and cannot be used in a function that returns an engine, so
    // a failed load ends the process. window() relies on this when it takes the first root object.
    if (engine->rootObjects().isEmpty())
        qFatal("Main.qml did not load");
    return engine;
}

QQuickWindow *QmlAppTest::window(QQmlApplicationEngine &engine)
{
    return qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
}

// Searches the visual tree, where the stack view and loaders place their pages.
QQuickItem *QmlAppTest::find(QQmlApplicationEngine &engine, const char *name)
{
    return findQuickItem(window(engine)->contentItem(), QString::fromLatin1(name));
}

void QmlAppTest::noSessionShowsLoginRightToLeft()
{
    TestEnv env;
    auto engine = load();
    QTRY_VERIFY(find(*engine, "loginScreen"));
    QQuickItem *login = find(*engine, "loginScreen");
    QTRY_VERIFY(login->isVisible());
    QCOMPARE(env.expiredHookRuns, 0);
    // Without a session the login screen is shown inside the Bootstrap route. Only an ended
    // session puts a LoginScreen route in its place, as the stale and expiry tests check.
    QCOMPARE(StudentApp::studentNavigatorKey().routes(), QStringList{QStringLiteral("Bootstrap")});

    // Right to left: the user name field's icon sits at its right, the recovery button at the right.
    QQuickItem *field = find(*engine, "userNameField");
    QVERIFY(field);
    QCOMPARE(field->property("label").toString(), QStringLiteral("نام کاربری"));
    QQuickItem *forgot = find(*engine, "forgotButton");
    QVERIFY(forgot);
    // The button's top right corner in the field's coordinates: when both right edges line up, x
    // equals the field's width. For a field 300 wide, an x between 299 and 301 passes, which
    // leaves room for rounding.
    const QPointF forgotRight = forgot->mapToItem(field, QPointF(forgot->width(), 0));
    QVERIFY2(qAbs(forgotRight.x() - field->width()) < 1.0, "recovery button is not at the right edge");
    QQuickItem *submit = find(*engine, "submitButton");
    QCOMPARE(submit->height(), 54.0);
    QCOMPARE(accessibleName(submit), QStringLiteral("ورود به حساب"));
}

void QmlAppTest::validSessionShowsShellWithoutLogin()
{
    TestEnv env;
    env.signIn();
    auto engine = load();
    QTRY_VERIFY(find(*engine, "studentShell"));
    QVERIFY(!find(*engine, "loginScreen"));
    QVERIFY(find(*engine, "shellAppBar"));
}

// The secure store answered while the window was being made: the shell is part of the window as
// made (its first frame), and it is whole: its menu can open every page, as the navigator was live
// before it was built.
void QmlAppTest::sessionKnownBeforeTheWindowIsBuiltInto()
{
    TestEnv env;
    env.signIn();
    // A navigator as at the start of the process: not live, knowing no route.
    StudentApp::studentNavigatorKey().detach();
    StudentApp::studentNavigatorKey().setKnownRoutes({});
    Session::readTokenAhead();
    QTest::qWait(20);
    auto engine = load();
    QQuickItem *shell = find(*engine, "studentShell");
    QVERIFY(shell);
    // Nothing of the check is left behind, not even a stopped indicator fading out unseen.
    QVERIFY(!find(*engine, "bootstrapProgress"));
    // Every row of the menu can be chosen.
    QQuickWindow *w = window(*engine);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(QMetaObject::invokeMethod(find(*engine, "shellAppBar"), "menu"));
    QTRY_VERIFY(find(*engine, "menuRow0"));
    int rows = 0;
    for (QQuickItem *row = find(*engine, "menuRow0"); row;
         row = find(*engine, qPrintable(QStringLiteral("menuRow%1").arg(++rows))))
        QVERIFY2(row->isEnabled(), qPrintable(row->objectName()));
    QVERIFY(rows > 3);
}

void QmlAppTest::staleSessionLeavesOnlyTheLoginRoute()
{
    TestEnv env;
    env.signIn(QStringLiteral("old"), std::chrono::hours(72));
    SessionExpiry::install();
    auto engine = load();
    // The secure store answers on a later turn: until then the start screen shows its progress.
    QQuickItem *progress = find(*engine, "bootstrapProgress");
    QVERIFY(progress && progress->isVisible());
    QCOMPARE(
        QQmlProperty(progress, QStringLiteral("Accessible.name"), qmlContext(progress)).read().toString(),
        Bootstrap().checkingName());
    QTRY_VERIFY(find(*engine, "loginScreen"));
    QCOMPARE(StudentApp::studentNavigatorKey().routes(), QStringList{QStringLiteral("LoginScreen")});
    QCOMPARE(find(*engine, "navigator")->property("depth").toInt(), 1);
    QVERIFY(!find(*engine, "bootstrapProgress"));
    QVERIFY(!env.store.values.contains(Session::tokenKey));
}

void QmlAppTest::signingInThroughTheWindow()
{
    TestEnv env;
    env.server.route(
        "POST", "/api/auth/login",
        Reply::json(
            200,
            R"({"token":"tok-ui","user":{"role":"Student","studentId":1,"instituteBranchId":2,"name":"سارا"}})"));
    auto engine = load();
    QTRY_VERIFY(find(*engine, "loginScreen"));
    QQuickWindow *w = window(*engine);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QQuickItem *user = find(*engine, "userNameField");
    QQuickItem *password = find(*engine, "passwordField");
    user->forceActiveFocus();
    typeInto(w, QStringLiteral("sara"));
    QTest::keyClick(w, Qt::Key_Tab);
    QVERIFY(password->hasActiveFocus());
    typeInto(w, QStringLiteral("zefa1234"));
    QCOMPARE(password->property("echoMode").toInt(), 2 /* TextInput.Password */);
    QTest::keyClick(w, Qt::Key_Return);
    QTRY_VERIFY(find(*engine, "studentShell"));
    QCOMPARE(StudentApp::studentNavigatorKey().routes(), QStringList{QStringLiteral("StudentShell")});
    QTRY_VERIFY(!find(*engine, "loginScreen"));
    // The login has to be the first request the server receives. Whole objects are compared, so an
    // extra field fails as well as a wrong one.
    const Json sent = Json::parse(env.server.requests().constFirst().body.toStdString());
    QCOMPARE(sent, (Json{{"userName", "sara"}, {"password", "zefa1234"}}));
}

void QmlAppTest::expiryLeavesOnlyALoginScreen()
{
    TestEnv env;
    env.signIn();
    auto engine = load();
    QTRY_VERIFY(find(*engine, "studentShell"));
    SessionExpiry::install();
    runTask(Session::expire());
    // The route list is already changed when the expiry task has finished; the pages on screen may
    // follow later, which is why the next two checks wait.
    QCOMPARE(StudentApp::studentNavigatorKey().routes(), QStringList{QStringLiteral("LoginScreen")});
    QTRY_VERIFY(!find(*engine, "studentShell"));
    QTRY_VERIFY(find(*engine, "loginScreen"));
    auto *stack = find(*engine, "navigator");
    QCOMPARE(stack->property("depth").toInt(), 1);
    QVERIFY(!env.store.values.contains(Session::tokenKey));
}

// The route table of the window knows every screen the typed entry points open.
void QmlAppTest::everyRouteHasAPage()
{
    TestEnv env;
    auto engine = load();
    QTRY_VERIFY(find(*engine, "loginScreen"));
    for (Routes::Route route : Routes::all())
        QVERIFY2(Routes::canOpen(route), qPrintable(Routes::name(route)));
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QmlAppTest test;
    return QTest::qExec(&test, argc, argv);
}

// The window at start builds what it shows: the list of keys, the toast's content and the update
// card do not exist until they are shown.
void QmlAppTest::whatIsNotShownIsNotBuiltAtStart()
{
    TestEnv env;
    auto engine = load();
    QTRY_VERIFY(find(*engine, "loginScreen"));
    QQuickWindow *shownWindow = window(*engine);
    QVERIFY(QTest::qWaitForWindowExposed(shownWindow));

    QVERIFY(!shownWindow->findChild<QObject *>(QStringLiteral("shortcutsDialog")));
    QVERIFY(findQuickItem(shownWindow->contentItem(), QStringLiteral("toast")));
    QVERIFY(!findQuickItem(shownWindow->contentItem(), QStringLiteral("toastText")));
    QVERIFY(!findQuickItem(shownWindow->contentItem(), QStringLiteral("toastClose")));
    QVERIFY(!findQuickItem(shownWindow->contentItem(), QStringLiteral("updateCard")));
    QVERIFY(!findQuickItem(shownWindow->contentItem(), QStringLiteral("updateDownload")));

    // Shown, the list has every key; closed, it keeps no rows; shown again, the same list.
    QTest::keyClick(shownWindow, Qt::Key_F1);
    auto *dialog = shownWindow->findChild<QObject *>(QStringLiteral("shortcutsDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    auto *table = dialog->property("contentItem").value<QQuickItem *>();
    QVERIFY(table);
    QCOMPARE(table->property("count").toInt(), int(Shortcuts::entries().size()));
    QTest::keyClick(shownWindow, Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(table->property("count").toInt(), 0);
    QTest::keyClick(shownWindow, Qt::Key_F1);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(shownWindow->findChildren<QObject *>(QStringLiteral("shortcutsDialog")).size(), 1);
    QTest::keyClick(shownWindow, Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("visible").toBool());

    // The first toast builds its content and shows its text at once; its bar runs down from full.
    ToastHost::instance().show(QStringLiteral("پیام نخست"), ToastHost::Kind::Failure);
    QQuickItem *text = findQuickItem(shownWindow->contentItem(), QStringLiteral("toastText"), true);
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), QStringLiteral("پیام نخست"));
    // The toast holds its whole content: its text, laid out across it, and the bar under it.
    QQuickItem *toast = findQuickItem(shownWindow->contentItem(), QStringLiteral("toast"), true);
    QVERIFY(toast);
    QTRY_VERIFY(text->width() > toast->width() / 2);
    QVERIFY(toast->height() >= text->height() + 20 + 3);
    // In the failure's colour; the success below turns it to the success's.
    const QColor failure = toast->property("accent").value<QColor>();
    QCOMPARE(text->property("color").value<QColor>(), failure);
    QQuickItem *bar = findQuickItem(shownWindow->contentItem(), QStringLiteral("toastBar"), true);
    QVERIFY(bar);
    QTRY_VERIFY(bar->parentItem()->width() > 0);
    const qreal full = bar->parentItem()->width();
    QTRY_VERIFY(bar->width() < full && bar->width() > 0);
    // A second toast starts its bar from full again.
    QTRY_VERIFY(bar->width() < full * 0.9);
    ToastHost::instance().show(QStringLiteral("پیام دوم"), ToastHost::Kind::Success);
    QTRY_COMPARE(text->property("text").toString(), QStringLiteral("پیام دوم"));
    QVERIFY(bar->width() > full * 0.9);
    const QColor success = toast->property("accent").value<QColor>();
    QVERIFY(success != failure);
    QCOMPARE(text->property("color").value<QColor>(), success);
    QCOMPARE(bar->property("color").value<QColor>(), success);
}

void QmlAppTest::theFirstScreensAreReadAhead_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QByteArray>("screen");
    QTest::addColumn<int>("which");
    QTest::newRow("signed out: the login screen") << false << QByteArray("loginScreen") << 0;
    QTest::newRow("signed in: the shell") << true << QByteArray("studentShell") << 1;
}

// What is read ahead at start is what the start shows: the screens are read on the loading
// thread (still loading as the call returns, then ready, with no error), and the one the session
// calls for is the file the start screen then builds.
void QmlAppTest::theFirstScreensAreReadAhead()
{
    QFETCH(bool, signedIn);
    QFETCH(QByteArray, screen);
    QFETCH(int, which);
    TestEnv env;
    if (signedIn)
        env.signIn();
    auto engine = std::make_unique<QQmlApplicationEngine>();
    setUpEngine(*engine);
    QObject holder;
    const QList<QQmlComponent *> screens = readAhead(*engine, &holder);
    QCOMPARE(screens.size(), firstScreenUrls().size());
    for (QQmlComponent *component : screens)
        QVERIFY(component->isLoading());
    for (QQmlComponent *component : screens)
        QTRY_VERIFY2(component->isReady(), qPrintable(component->errorString()));
    engine->load(mainQmlUrl());
    QTRY_VERIFY(find(*engine, screen.constData()));
    QQmlContext *context = qmlContext(find(*engine, screen.constData()));
    QVERIFY(context);
    QCOMPARE(context->baseUrl(), firstScreenUrls().at(which));
}

#include "tst_qmlapp.moc"
