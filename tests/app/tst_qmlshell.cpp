#include "DemoPortal.h"
#include "TestEnv.h"

#include "QmlWatch.h"
#include "app/QmlPlugins.h"
#include "app/QuickItems.h"
#include "app/Startup.h"
#include "base/AppConfig.h"
#include "base/Navigator.h"
#include "frame/RowsModel.h"
#include "server/ApiClient.h"
#include "server/OfflineStore.h"
#include "server/Session.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace zefamo;

// The signed-in shell and its pages, loaded offscreen against the demo portal's sample institute.
class QmlShellTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QmlWatch::install();
        setUpApplication(*qGuiApp);
    }
    void init()
    {
        QmlWatch::problems().clear();
        env = std::make_unique<TestEnv>();
        port = portal.listen(0);
        QVERIFY(port);
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        const Json answer = runTask(ApiClient().login(QStringLiteral("sara"), QStringLiteral("zefa1234")));
        runTask(Session::save(jsonTextOr(answer["token"]), answer["user"]));
        dashboardAtStart = portal.requests(QStringLiteral("/api/portal/dashboard"));
        coursesAtStart = portal.requests(QStringLiteral("/api/portal/courses"));
        engine = std::make_unique<QQmlApplicationEngine>();
        setUpEngine(*engine);
        engine->load(mainQmlUrl());
        QVERIFY(!engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
        QTRY_VERIFY(find("studentShell"));
    }
    void cleanup()
    {
        engine.reset();
        env.reset();
        QVERIFY2(QmlWatch::problems().isEmpty(), qPrintable(QmlWatch::problems().join('\n')));
    }

    void everyPageLoadsWithoutQmlProblems();
    void narrowingKeepsTheTab();
    void tabsKeepTheirPages();
    void hiddenTabsAreLetGoAndComeBackAsLeft();
    void dashboardSeeAllLinksReachTheShell();
    void courseDetailShowsProgressUntilItHasABody();

private:
    QQuickItem *find(const char *name)
    {
        return findQuickItem(window->contentItem(), QString::fromLatin1(name), true);
    }
    QObject *logicOf(const char *name)
    {
        QQuickItem *item = find(name);
        return item ? item->property("logic").value<QObject *>() : nullptr;
    }

    DemoPortal portal;
    int dashboardAtStart = 0;
    int coursesAtStart = 0;
    quint16 port = 0;
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
};

void QmlShellTest::everyPageLoadsWithoutQmlProblems()
{
    window->resize(420, 820);
    QObject *shell = logicOf("studentShell");
    QVERIFY(shell);
    // Home: the sample classes and chosen courses arrive.
    const QString courses = QStringLiteral("/api/portal/courses");
    QTRY_VERIFY(find("classStrip"));
    // The dashboard's own courses were asked for (what was kept shows until they come).
    QTRY_COMPARE(portal.requests(courses), coursesAtStart + 1);
    for (int tab : {1, 2, 3, 0}) {
        shell->setProperty("currentIndex", tab);
        QCoreApplication::processEvents();
    }
    shell->setProperty("currentIndex", 3);
    QTRY_VERIFY(find("historyList"));
    shell->setProperty("currentIndex", 2);
    QTRY_VERIFY(find("courseList"));

    // The classes list, both views, and a class.
    StudentApp::studentNavigatorKey().push(QStringLiteral("ClassesPage"));
    QTRY_VERIFY(find("classList"));
    QMetaObject::invokeMethod(logicOf("classesPage"), "select", Q_ARG(bool, true));
    QTRY_VERIFY(find("classList"));
    QMetaObject::invokeMethod(logicOf("classesPage"), "openClass", Q_ARG(int, 0));
    QTRY_VERIFY(find("classDetailPage"));
    QCOMPARE(StudentApp::studentNavigatorKey().routes(),
             (QStringList{"Bootstrap", "ClassesPage", "ClassDetailPage"}));
    // Its files, and on to its sessions with today's session and its tasks.
    QTRY_VERIFY(find("learningFileTile"));
    QMetaObject::invokeMethod(logicOf("classDetailPage"), "openSessions");
    QTRY_VERIFY(find("sessionDetail"));
    QTRY_VERIFY(find("taskCard"));
    QVERIFY(find("dateStrip"));
    // Whatever the server sends is drawn as plain text on every page built so far.
    const QStringList styled = QmlWatch::nonPlainTexts(window->contentItem());
    QVERIFY2(styled.isEmpty(), qPrintable(styled.join(u'\n')));
    StudentApp::studentNavigatorKey().pop();
    QTRY_VERIFY(!find("classSessionsPage"));
    StudentApp::studentNavigatorKey().pop();
    StudentApp::studentNavigatorKey().pop();
    QTRY_VERIFY(!find("classesPage"));

    // The menu sheet opens over the shell; its rows are built only then.
    QQuickItem *bar = find("shellAppBar");
    QVERIFY(bar);
    auto *sheet = window->findChild<QObject *>(QStringLiteral("menuSheet"));
    QVERIFY(sheet);
    QVERIFY(!findQuickItem(sheet->property("contentItem").value<QQuickItem *>(), QStringLiteral("menuRow0")));
    QMetaObject::invokeMethod(bar, "menu");
    QTRY_VERIFY(find("menuRow0"));
    // The notifications row opens its page; the sheet closes first.
    QMetaObject::invokeMethod(logicOf("studentShell"), "openMenuRow", Q_ARG(int, 4));
    QTRY_VERIFY(find("notificationList"));
    StudentApp::studentNavigatorKey().pop();
    QTRY_VERIFY(!find("notificationsPage"));
    QMetaObject::invokeMethod(logicOf("studentShell"), "openMenuRow", Q_ARG(int, 3));
    QTRY_VERIFY(find("attendanceList"));
    QVERIFY(find("absenceSummary"));
    StudentApp::studentNavigatorKey().pop();
    QTRY_VERIFY(!find("attendancePage"));
    // A chosen course opens its details with its files.
    StudentApp::studentNavigatorKey().push(
        QStringLiteral("CourseDetailPage"),
        {{QStringLiteral("courseId"), 31}, {QStringLiteral("courseTitle"), QStringLiteral("پایتون")}});
    QTRY_VERIFY(find("learningFileTile"));
    StudentApp::studentNavigatorKey().pop();
    QMetaObject::invokeMethod(bar, "menu");
    QTRY_VERIFY(find("menuRow0"));
    window->resize(1280, 800);
    QTRY_VERIFY(find("sideRail"));
    const QStringList styledAtEnd = QmlWatch::nonPlainTexts(window->contentItem());
    QVERIFY2(styledAtEnd.isEmpty(), qPrintable(styledAtEnd.join(u'\n')));
}

void QmlShellTest::narrowingKeepsTheTab()
{
    window->resize(1000, 760);
    window->show();
    QTRY_VERIFY(find("sideRail"));
    // A wide window has no tab bar, not even a hidden one.
    QVERIFY(!findQuickItem(window->contentItem(), QStringLiteral("zefaTabBar")));
    logicOf("studentShell")->setProperty("currentIndex", 3);
    QTRY_VERIFY(find("historyTab"));
    window->resize(800, 760);
    QTRY_VERIFY(!find("sideRail"));
    QVERIFY(find("zefaTabBar"));
    QCOMPARE(logicOf("studentShell")->property("currentIndex").toInt(), 3);
    QVERIFY(find("historyTab"));
    QVERIFY(!find("homeTab"));
    // The tab bar's cell for tab 3 is the selected one, and a cell chosen there is the shell's tab.
    QVERIFY(find("tab3")->property("selected").toBool());
    QVERIFY(QMetaObject::invokeMethod(find("zefaTabBar"), "select", Q_ARG(int, 1)));
    QTRY_COMPARE(logicOf("studentShell")->property("currentIndex").toInt(), 1);
    QTRY_VERIFY(find("tab1")->property("selected").toBool());
}

void QmlShellTest::tabsKeepTheirPages()
{
    QObject *shell = logicOf("studentShell");
    QTRY_VERIFY(find("classStrip"));
    QQuickItem *home = find("homeTab");
    QVERIFY(home);
    const QString dashboard = QStringLiteral("/api/portal/dashboard");
    // The shell's first showing loaded the dashboard once.
    const int requestsBefore = portal.requests(dashboard);
    QCOMPARE(requestsBefore, dashboardAtStart + 1);
    shell->setProperty("currentIndex", 3);
    QTRY_VERIFY(find("historyTab"));
    shell->setProperty("currentIndex", 0);
    QTRY_VERIFY(find("homeTab"));
    // The same page object, not a new one, and it did not reload.
    QCOMPARE(find("homeTab"), home);
    QCOMPARE(home->property("logic").value<QObject *>()->property("state").toInt(), 2 /* Ready */);
    QTest::qWait(50);
    QCOMPARE(portal.requests(dashboard), requestsBefore);
}

// Once the student has settled elsewhere, the pages of hidden tabs go; a tab shown again is built
// as it was left: scrolled to the same place, with what it showed and without asking again, and a
// course choice made before it went is still on its way and lands.
void QmlShellTest::hiddenTabsAreLetGoAndComeBackAsLeft()
{
    window->resize(1000, 420);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QObject *shell = logicOf("studentShell");
    Navigator &navigator = StudentApp::studentNavigatorKey();
    const auto inside = [this](const char *tab, const char *name) {
        QQuickItem *page = find(tab);
        return page ? findQuickItem(page, QString::fromLatin1(name)) : nullptr;
    };

    // The dashboard scrolled down, the keyboard on the class strip's last card.
    const QString courses = QStringLiteral("/api/portal/courses");
    QTRY_VERIFY(find("classStrip"));
    // The dashboard's own courses were asked for (what was kept shows until they come).
    QTRY_COMPARE(portal.requests(courses), coursesAtStart + 1);
    QPointer<QQuickItem> home = find("homeTab");
    QQuickItem *homeList = inside("homeTab", "homeList");
    QQuickItem *strip = inside("homeTab", "classStrip");
    QVERIFY(homeList && strip);
    const int cards = strip->property("count").toInt();
    QVERIFY(cards > 1);
    QTRY_VERIFY(homeList->property("contentHeight").toReal() > homeList->height() + 60);
    homeList->setProperty("contentY", 57);
    strip->setProperty("currentIndex", cards - 1);
    // The strip reads from the right: scrolled 120 px on from its first card.
    const auto fromStart = [](QQuickItem *list) {
        return -(list->property("contentX").toReal() + list->width());
    };
    QTRY_COMPARE(fromStart(strip), 0.0);
    strip->setProperty("contentX", strip->property("contentX").toReal() - 120);
    QCOMPARE(fromStart(strip), 120.0);
    const int dashboards = portal.requests(QStringLiteral("/api/portal/dashboard"));

    // To the catalogue: the dashboard's page is kept until the student settles there.
    shell->setProperty("currentIndex", 2);
    QTRY_VERIFY(find("courseCard"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(home);
    navigator.releaseKeptScreens();
    QTRY_VERIFY(home.isNull());
    QPointer<QQuickItem> page = find("catalogueTab");
    QPointer<QObject> logic = logicOf("catalogueTab");
    QVERIFY(page && logic);
    // The window narrows while the dashboard is away.
    window->resize(900, 420);
    QQuickItem *list = inside("catalogueTab", "courseList");
    QVERIFY(list);
    // Scrolled to a place that is no row's top, past the first rows.
    QTRY_VERIFY(list->property("contentHeight").toReal() > list->height() + 300);
    const qreal place = list->property("originY").toReal() + 251;
    list->setProperty("contentY", place);
    // What was kept shows at once; the catalogue's own request follows.
    QTRY_COMPARE(portal.requests(courses), coursesAtStart + 2);
    const int asked = portal.requests(courses);

    // Back to the dashboard, built again as it was left, without asking the portal again.
    shell->setProperty("currentIndex", 0);
    QTRY_VERIFY(find("homeTab"));
    homeList = inside("homeTab", "homeList");
    strip = inside("homeTab", "classStrip");
    QVERIFY(homeList && strip);
    QTRY_COMPARE(homeList->property("contentY").toReal(), 57.0);
    QCOMPARE(strip->property("currentIndex").toInt(), cards - 1);
    QCOMPARE(fromStart(strip), 120.0);
    QCOMPARE(portal.requests(QStringLiteral("/api/portal/dashboard")), dashboards);
    window->resize(1000, 420);
    navigator.releaseKeptScreens();
    QTRY_VERIFY(page.isNull());
    // The tab shown stays.
    QCOMPARE(inside("homeTab", "homeList"), homeList);
    QVERIFY(logic);

    // The catalogue again: the same logic, the same place, nothing asked again.
    shell->setProperty("currentIndex", 2);
    QTRY_VERIFY(find("catalogueTab"));
    QCOMPARE(logicOf("catalogueTab"), logic.data());
    list = inside("catalogueTab", "courseList");
    QVERIFY(list);
    QCOMPARE(list->property("contentY").toReal(), place);
    QTest::qWait(100);
    QCOMPARE(list->property("contentY").toReal(), place);
    QCOMPARE(portal.requests(courses), asked);

    // A choice on its way to the portal while the tab goes (a course not yet chosen) lands, and
    // the tab built again shows it.
    auto *rows = logic->property("courseRows").value<RowsModel *>();
    QVERIFY(rows);
    int row = 0;
    while (row < rows->count() && rows->get(row).value(QStringLiteral("selected")).toBool())
        ++row;
    QVERIFY(row < rows->count());
    const qint64 course = rows->get(row).value(QStringLiteral("id")).toLongLong();
    portal.faults().delayMs = 3000;
    const auto undelay = qScopeGuard([this] { portal.faults().delayMs = 0; });
    QMetaObject::invokeMethod(logic, "toggle", Q_ARG(qint64, course));
    QVERIFY(rows->get(row).value(QStringLiteral("busy")).toBool());
    page = find("catalogueTab");
    shell->setProperty("currentIndex", 0);
    QTRY_VERIFY(find("homeTab"));
    navigator.releaseKeptScreens();
    QTRY_VERIFY(page.isNull());
    // Still on its way as the page went.
    QVERIFY(rows->get(row).value(QStringLiteral("busy")).toBool());
    shell->setProperty("currentIndex", 2);
    QTRY_VERIFY(find("catalogueTab"));
    QTRY_VERIFY_WITH_TIMEOUT(rows->get(row).value(QStringLiteral("selected")).toBool(), 10000);
    QVERIFY(!rows->get(row).value(QStringLiteral("busy")).toBool());
}

// The dashboard is built inside its tab's loader: its "see all" links still reach the shell.
void QmlShellTest::dashboardSeeAllLinksReachTheShell()
{
    QObject *shell = logicOf("studentShell");
    QTRY_VERIFY(find("homeTab"));
    QVERIFY(QMetaObject::invokeMethod(find("homeTab"), "seeAllCourses"));
    QCOMPARE(shell->property("currentIndex").toInt(), 2);
    QTRY_VERIFY(find("catalogueTab"));
    shell->setProperty("currentIndex", 0);
    QTRY_VERIFY(find("homeTab"));
    QVERIFY(QMetaObject::invokeMethod(find("homeTab"), "seeAllClasses"));
    QTRY_COMPARE(StudentApp::studentNavigatorKey().routes().constLast(), QStringLiteral("ClassesPage"));
    StudentApp::studentNavigatorKey().pop();
    QTRY_COMPARE(StudentApp::studentNavigatorKey().routes().size(), 1);
}

void QmlShellTest::courseDetailShowsProgressUntilItHasABody()
{
    portal.faults().delayMs = 300;
    // Nothing kept of the course: opening shows the progress indicator, and no body (no empty
    // teacher line, no empty-files text).
    OfflineStore::removeAccount(OfflineStore::accountFolder());
    StudentApp::studentNavigatorKey().push(
        QStringLiteral("CourseDetailPage"),
        {{QStringLiteral("courseId"), 31}, {QStringLiteral("courseTitle"), QStringLiteral("پایتون")}});
    QTRY_VERIFY(find("courseDetailProgress"));
    QVERIFY(!find("courseDetailList"));
    QTRY_VERIFY(find("learningFileTile"));
    QVERIFY(!find("courseDetailProgress"));
    // A reload (pull-to-refresh, F5) keeps the body, its file rows among it, until the answer
    // replaces it in place.
    const int asked = portal.requests(QStringLiteral("/api/portal/courses/31"));
    QMetaObject::invokeMethod(logicOf("courseDetailPage"), "reload");
    QTRY_COMPARE(portal.requests(QStringLiteral("/api/portal/courses/31")), asked + 1);
    QVERIFY(find("learningFileTile"));
    QVERIFY(!find("courseDetailProgress"));
    QTest::qWait(400);
    QVERIFY(find("learningFileTile"));
    QVERIFY(!find("courseDetailProgress"));
    // A failed load and its retry.
    portal.faults().failures.insert(QStringLiteral("/api/portal/courses/31"), 500);
    QMetaObject::invokeMethod(logicOf("courseDetailPage"), "reload");
    QTRY_VERIFY(find("retryButton"));
    portal.faults().failures.clear();
    // The retry shows the course as it was kept at once, while its answer comes.
    QMetaObject::invokeMethod(find("retryButton"), "clicked");
    QTRY_VERIFY(find("learningFileTile"));
    QVERIFY(!find("retryButton"));
    QVERIFY(!find("courseDetailProgress"));
    portal.faults().delayMs = 0;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QmlShellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qmlshell.moc"
