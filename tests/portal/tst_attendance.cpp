/*
 * Runs the student attendance page against a recording server and checks what it shows and where
 * its entries lead. Each test signs in, sets the answer for the attendance address and only then
 * starts the page, because loading begins at start(). Answers arrive asynchronously, so the tests
 * wait for the page's state before they read its entries. The navigator is shared by the tests and
 * is therefore set up again before each one.
 */
#include "TestEnv.h"

#include "base/Navigator.h"
#include "portal/StudentAttendancePage.h"

#include <QtTest>

using namespace zefamo;
using Reply = RecordingServer::Reply;

class AttendanceTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        StudentApp::studentNavigatorKey().setKnownRoutes({});
        StudentApp::studentNavigatorKey().attach(QStringLiteral("StudentAttendancePage"));
    }

    void entriesAndAbsenceCount()
    {
        TestEnv env;
        env.signIn();
        env.server.route("GET", "/api/attendance/me", Reply::json(200, R"({"items":[
            {"status":"Absent","className":"پایتون","teacherName":"مریم","sessionDate":"2024-01-05T00:00:00","note":"بدون اطلاع","classId":501},
            {"status":"Late","lateMinutes":15,"classId":501},
            {"status":"Late","classId":502,"note":""},
            {"status":"absent","classId":503},
            {"status":"Present","classId":501,"sessionDate":"2024-03-05T09:00:00Z"},
            "not a record"]})"));
        StudentAttendancePage page;
        page.start();
        QTRY_COMPARE(page.state(), Load::Ready);
        const QVariantList entries = page.entries();
        // Six items were sent. The bare string is not an object and is dropped, without failing
        // the rest of the list.
        QCOMPARE(entries.size(), 5);
        // The status is matched with its exact case: "Absent" counts, but "absent" does not and is
        // labelled as present below.
        QCOMPARE(page.absenceTitle(), QStringLiteral("تعداد غیبت‌ها: ۱"));
        QStringList labels;
        for (const QVariant &e : entries)
            labels << e.toMap()["label"].toString();
        // A late entry without lateMinutes says that the minutes are unknown, and does not show
        // zero.
        QCOMPARE(labels, (QStringList{"غایب", "۱۵ دقیقه تأخیر", "نامشخص دقیقه تأخیر", "حاضر", "حاضر"}));
        // The note goes on a second line. An empty note, as in the third entry, adds no line
        // break.
        QCOMPARE(entries[0].toMap()["subtitle"].toString(),
                 QStringLiteral("۱۴۰۲/۱۰/۱۵ • استاد: مریم\nبدون اطلاع"));
        QCOMPARE(entries[1].toMap()["title"].toString(), QStringLiteral("کلاس"));
        QCOMPARE(entries[2].toMap()["subtitle"].toString(), QStringLiteral("ثبت نشده • استاد: —"));
    }

    void entryOpensTheSessionsAtItsDate()
    {
        TestEnv env;
        env.signIn();
        env.server.route("GET", "/api/attendance/me", Reply::json(200, R"({"items":[
            {"status":"Present","classId":501,"className":"پایتون","sessionDate":"2024-03-05T09:00:00Z"},
            {"status":"Present","classId":502,"sessionDate":"1402/12/15"}]})"));
        Navigator &navigator = StudentApp::studentNavigatorKey();
        // The spy must exist before openEntry() is called. Each recorded signal holds the page
        // name first and its arguments second.
        QSignalSpy pushed(&navigator, &Navigator::pushRequested);
        StudentAttendancePage page;
        page.start();
        QTRY_COMPARE(page.state(), Load::Ready);
        page.openEntry(0);
        page.openEntry(1);
        QCOMPARE(pushed.count(), 2);
        QCOMPARE(pushed[0][0].toString(), QStringLiteral("ClassSessionsPage"));
        const QVariantMap first = pushed[0][1].toMap();
        QCOMPARE(first["classId"].toLongLong(), 501);
        QCOMPARE(first["className"].toString(), QStringLiteral("پایتون"));
        // The time and zone mark are gone, leaving the plain date form that the sessions page uses
        // for its days. The Jalali text of the second entry is passed on as it is.
        QCOMPARE(first["initialDate"].toString(), QStringLiteral("2024-03-05"));
        const QVariantMap second = pushed[1][1].toMap();
        QCOMPARE(second["className"].toString(), QStringLiteral("کلاس"));
        QCOMPARE(second["initialDate"].toString(), QStringLiteral("1402/12/15"));
    }

    void emptyAndFailure()
    {
        TestEnv env;
        env.signIn();
        // The body is empty, so there is no server message to show, and the page builds its text
        // from the status code in Persian digits.
        env.server.route("GET", "/api/attendance/me", Reply::json(503, ""));
        StudentAttendancePage page;
        page.start();
        QTRY_COMPARE(page.state(), Load::Failed);
        QCOMPARE(page.errorText(), QStringLiteral("خطای سرور (۵۰۳)"));
        // A later route for the same address replaces the earlier one. An answer without "items"
        // counts as an empty list and not as a failure.
        env.server.route("GET", "/api/attendance/me", Reply::json(200, "{}"));
        page.reload();
        QTRY_COMPARE(page.state(), Load::Ready);
        QVERIFY(page.entries().isEmpty());
        QCOMPARE(page.absenceTitle(), QStringLiteral("تعداد غیبت‌ها: ۰"));
    }
};

QTEST_GUILESS_MAIN(AttendanceTest)
#include "tst_attendance.moc"
