/*
 * Checks that the entry points in Routes drive the navigator as expected: which route they push,
 * with which properties, and when they replace the whole stack instead. The navigator is one
 * shared object reached through studentNavigatorKey, so init gives each test a stack holding only
 * the shell and cleanup detaches it again. The tests watch it from two sides, through its signals
 * with QSignalSpy and through the stack that routes() returns. No screen is created.
 */
#include "base/Navigator.h"
#include "base/Routes.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zefamo;

// The typed entry points: each opens its screen by the name the route table knows, with the
// properties that screen declares.
class RoutesTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Navigator &navigator = StudentApp::studentNavigatorKey();
        // An empty table switches the check off, so the tests below can open a screen without
        // listing it first. It also undoes the table that canOpenFollowsTheRouteTable leaves
        // behind.
        navigator.setKnownRoutes({});
        navigator.attach(Routes::name(Routes::StudentShell));
    }
    // Qt Test calls this after a failed test too, so the next init finds the navigator detached.
    void cleanup() { StudentApp::studentNavigatorKey().detach(); }

    void namesAreTheScreensNames()
    {
        QCOMPARE(Routes::name(Routes::ClassSessionsPage), QStringLiteral("ClassSessionsPage"));
        QCOMPARE(Routes::name(Routes::LoginScreen), QStringLiteral("LoginScreen"));
        QStringList names;
        for (Routes::Route route : Routes::all())
            names.append(Routes::name(route));
        // A route added to or taken from Routes::all() must change this number as well.
        QCOMPARE(names.size(), 18);
        // A set drops duplicates, so equal sizes mean that no two routes share a name.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        QVERIFY(!names.contains(QString()));
    }

    void entryPointsPushTheirRouteAndProperties_data()
    {
        // A row carries the call itself, so one test body serves all the entry points. The lambdas
        // are wrapped in std::function by hand because the type put into a row must match the type
        // of its column.
        QTest::addColumn<std::function<void()>>("open");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariantMap>("properties");
        using Map = QVariantMap;
        QTest::newRow("profile") << std::function<void()>([] { Routes::openProfile(); }) << "ProfilePage"
                                 << Map{};
        QTest::newRow("change password")
            << std::function<void()>([] { Routes::openChangePassword(); }) << "ChangePasswordPage" << Map{};
        QTest::newRow("downloaded files")
            << std::function<void()>([] { Routes::openDownloadedFiles(); }) << "DownloadedFilesPage" << Map{};
        QTest::newRow("settings") << std::function<void()>([] { Routes::openSettings(); }) << "SettingsPage"
                                  << Map{};
        QTest::newRow("classes") << std::function<void()>([] { Routes::openClasses(); }) << "ClassesPage"
                                 << Map{};
        // The record travels as its JSON text, not parsed into separate properties.
        QTest::newRow("class") << std::function<void()>([] { Routes::openClassDetail(R"({"classId":5})"); })
                               << "ClassDetailPage" << Map{{"recordJson", R"({"classId":5})"}};
        // Without a date there is no initialDate property at all, rather than an empty one; the
        // row below shows it present.
        QTest::newRow("sessions") << std::function<void()>([] { Routes::openClassSessions(501, "الف"); })
                                  << "ClassSessionsPage" << Map{{"classId", 501}, {"className", "الف"}};
        QTest::newRow("sessions on a date")
            << std::function<void()>([] { Routes::openClassSessions(7, "ب", QStringLiteral("2026-01-02")); })
            << "ClassSessionsPage" << Map{{"classId", 7}, {"className", "ب"}, {"initialDate", "2026-01-02"}};
        QTest::newRow("course") << std::function<void()>([] { Routes::openCourseDetail(31, "پایتون"); })
                                << "CourseDetailPage"
                                << Map{{"courseId", qint64(31)}, {"courseTitle", "پایتون"}};
        QTest::newRow("notifications") << std::function<void()>([] { Routes::openNotifications(); })
                                       << "StudentNotificationsPage" << Map{};
        QTest::newRow("attendance") << std::function<void()>([] { Routes::openAttendance(); })
                                    << "StudentAttendancePage" << Map{};
        // A null shell is left out of the properties; chatsCarryTheShell covers the other case.
        QTest::newRow("chats without a shell")
            << std::function<void()>([] { Routes::openChats(nullptr); }) << "ChatsPage" << Map{};
        QTest::newRow("direct chats")
            << std::function<void()>([] { Routes::openDirectChats(); }) << "DirectChatsPage" << Map{};
        QTest::newRow("class conversation") << std::function<void()>([] { Routes::openChatRoom(501, "الف"); })
                                            << "ChatRoom" << Map{{"classId", 501}, {"className", "الف"}};
        QTest::newRow("direct conversation")
            << std::function<void()>([] { Routes::openDirectChat("teacher", 201, "استاد"); })
            << "DirectChatPage" << Map{{"recipientType", "teacher"}, {"recipientId", 201}, {"name", "استاد"}};
    }
    void entryPointsPushTheirRouteAndProperties()
    {
        QFETCH(std::function<void()>, open);
        QFETCH(QString, route);
        QFETCH(QVariantMap, properties);
        Navigator &navigator = StudentApp::studentNavigatorKey();
        // The spy must exist before open() runs, since it records only what is emitted after it
        // was made.
        QSignalSpy pushed(&navigator, &Navigator::pushRequested);
        open();
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed[0][0].toString(), route);
        const QVariantMap sent = pushed[0][1].toMap();
        // QVariantMap keeps its keys sorted, so the two lists can be compared directly. A missing
        // property fails here, and so does one too many.
        QCOMPARE(sent.keys(), properties.keys());
        // Values are compared as text, so 501 held as an int equals 501 held as a qint64.
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            QCOMPARE(sent.value(it.key()).toString(), it.value().toString());
        // The new screen lies on top of the shell, which stays below it to go back to.
        QCOMPARE(navigator.routes(), (QStringList{QStringLiteral("StudentShell"), route}));
    }

    void chatsCarryTheShell()
    {
        QObject shell;
        QSignalSpy pushed(&StudentApp::studentNavigatorKey(), &Navigator::pushRequested);
        Routes::openChats(&shell);
        QCOMPARE(pushed.size(), 1);
        // The pointer itself must arrive: the screen is to work with this very shell object.
        QCOMPARE(pushed[0][1].toMap().value(QStringLiteral("shell")).value<QObject *>(), &shell);
    }

    void loginAndShellReplaceEverything()
    {
        Navigator &navigator = StudentApp::studentNavigatorKey();
        // Two screens are pushed first, so the stack is three deep and openLogin has something to
        // clear.
        Routes::openProfile();
        Routes::openChangePassword();
        QSignalSpy replaced(&navigator, &Navigator::replaceAllRequested);
        Routes::openLogin();
        // One entry is left. Had login been pushed, the shell and both pages would still lie
        // beneath it.
        QCOMPARE(navigator.routes(), QStringList{QStringLiteral("LoginScreen")});
        Routes::openStudentShell();
        QCOMPARE(navigator.routes(), QStringList{QStringLiteral("StudentShell")});
        // One signal for each replacement, in the order of the calls. The two pushes before are
        // not counted, since they emit another signal.
        QCOMPARE(replaced.size(), 2);
        QCOMPARE(replaced[0][0].toString(), QStringLiteral("LoginScreen"));
        QCOMPARE(replaced[1][0].toString(), QStringLiteral("StudentShell"));
    }

    void recoveryHandsBackItsResult()
    {
        QObject receiver;
        QVariant result;
        // The callback writes into result, which is declared before it and outlives the call.
        Routes::openPasswordRecovery(&receiver, [&](const QVariant &r) { result = r; });
        QCOMPARE(StudentApp::studentNavigatorKey().routes().constLast(),
                 QStringLiteral("PasswordRecoveryPage"));
        // Closing the page with a value is what runs the callback; until then result stays
        // invalid.
        StudentApp::studentNavigatorKey().popWithResult(true);
        QCOMPARE(result, QVariant(true));
    }

    void canOpenFollowsTheRouteTable()
    {
        Navigator &navigator = StudentApp::studentNavigatorKey();
        // From here the table has entries, so only these two routes can be opened.
        navigator.setKnownRoutes({Routes::name(Routes::StudentShell), Routes::name(Routes::ClassesPage)});
        QVERIFY(Routes::canOpen(Routes::ClassesPage));
        QVERIFY(!Routes::canOpen(Routes::ProfilePage));
        // A screen the table does not have is not opened.
        Routes::openProfile();
        // The refused push leaves the stack as it was: no entry is added for a screen that cannot
        // be shown.
        QCOMPARE(navigator.routes(), QStringList{QStringLiteral("StudentShell")});
    }
};

// No GUI application is needed, since opening a route only emits signals and changes a list.
QTEST_GUILESS_MAIN(RoutesTest)
#include "tst_routes.moc"
