/*
 * Tests the class sessions page, which loads a class's schedule, picks a day and then loads that
 * day's detail. The page hands the results to two objects, schedule() for the strip of days and
 * session() for the chosen day, and the tests read both. A handler answers by address: a path
 * ending in "/sessions" is the schedule, a longer one with a date is the detail. The starting day
 * depends on the clock, so tests that rely on it set the clock before they start the page.
 */
#include "SignalLog.h"
#include "TestEnv.h"

#include "base/Navigator.h"
#include "portal/ClassSessionsPage.h"

#include <QtTest>

using namespace zefamo;
using Reply = RecordingServer::Reply;

namespace {
QByteArray schedule(const QByteArray &defaultDate = "null", const QByteArray &extra = "")
{
    // The days are sent out of order (15, 1, 8 May) so that the tests notice if the page does not
    // sort them. Only 8 May has a day name, with blanks around it. The default date is pasted in
    // as raw JSON, so a caller must supply the quotes.
    return R"({"items":[{"sessionDate":"2024-05-15T00:00:00","times":[]},{"sessionDate":"2024-05-01T00:00:00"},
                        {"sessionDate":"2024-05-08T00:00:00","dayName":" چهارشنبه "}],
              "classStartDate":"2024-05-01","classEndDate":"2024-06-30","defaultSessionDate":)" +
           defaultDate + extra + "}";
}

// Sets the controlled clock to local noon (or `hour`) of a day.
void setToday(FakeClock &clock, QDate date, int hour = 12)
{
    // Noon keeps the value well away from both ends of the local day, whatever the zone of the
    // test process.
    const QDateTime local(date, QTime(hour, 0), Qt::LocalTime);
    // The controlled clock counts in microseconds since the epoch and Qt gives milliseconds, hence
    // the factor of 1000.
    clock.set(Clock::TimePoint(std::chrono::microseconds(local.toMSecsSinceEpoch() * 1000)));
}
} // namespace

class ClassSessionsTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { StudentApp::studentNavigatorKey().attach(QStringLiteral("ClassSessionsPage")); }

    void closestSession_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("selected");
        // The next session wins over the nearest one: from 9 May, the session of the 8th is one
        // day back and that of the 15th six days ahead, yet the 15th is chosen.
        QTest::newRow("between sessions") << QDate(2024, 5, 9) << "2024-05-15";
        // With nothing left ahead, the page falls back to the last session.
        QTest::newRow("after the last") << QDate(2024, 5, 20) << "2024-05-15";
        QTest::newRow("before the first") << QDate(2024, 4, 1) << "2024-05-01";
        QTest::newRow("on a session day") << QDate(2024, 5, 8) << "2024-05-08";
    }
    void closestSession()
    {
        QFETCH(QDate, today);
        QFETCH(QString, selected);
        TestEnv env;
        env.signIn();
        setToday(env.clock, today);
        env.signIn();
        env.server.setHandler([](const RecordingServer::Request &r) {
            // The server's default, 1 January 2030, is not among the days. It has to be ignored,
            // which leaves the choice to the clock.
            return r.path.endsWith("/sessions") ? Reply::json(200, schedule("\"2030-01-01\""))
                                                : Reply::json(200, "{}");
        });
        ClassSessionsPage page;
        page.setClassId(5);
        page.start();
        QTRY_VERIFY(!page.session()->loading() && page.session()->hasDetail());
        QCOMPARE(page.schedule()->selectedDate(), std::optional<QString>(selected));
        QCOMPARE(page.schedule()->todaySession(), std::optional<QString>(selected));
        // The last request must be for the chosen day's detail, with the date in its plain form
        // and without the time part that the schedule carries.
        QCOMPARE(env.server.requests().constLast().path,
                 QByteArray("/api/learning/classes/5/sessions/") + selected.toLatin1());
    }

    void sessionEarlierTodayStillCounts()
    {
        TestEnv env;
        // At 18:00 the session of 08:00 is over. Days are compared and not instants, so 8 May is
        // still chosen over 9 May, which the server even lists first.
        setToday(env.clock, QDate(2024, 5, 8), 18);
        env.signIn();
        env.server.setHandler([](const RecordingServer::Request &r) {
            return r.path.endsWith("/sessions")
                       ? Reply::json(
                             200,
                             R"({"items":[{"sessionDate":"2024-05-09T08:00:00"},{"sessionDate":"2024-05-08T08:00:00"}]})")
                       : Reply::json(200, "{}");
        });
        ClassSessionsPage page;
        page.start();
        QTRY_VERIFY(page.session()->hasDetail());
        QCOMPARE(page.schedule()->selectedDate(), std::optional<QString>(QStringLiteral("2024-05-08")));
    }

    void initialDateWins_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("selected");
        QTest::newRow("in the schedule") << "2024-05-01"
                                         << "2024-05-01";
        // The initial date may come with a time. It is cut down to its day before it is looked up
        // in the schedule.
        QTest::newRow("a date-time in the schedule") << "2024-05-01T09:00:00Z"
                                                     << "2024-05-01";
        // An initial date without a session is dropped, and the server's default of 8 May takes
        // its place, although the clock stands at 1 May.
        QTest::newRow("not in the schedule") << "2024-05-02"
                                             << "2024-05-08";
    }
    void initialDateWins()
    {
        QFETCH(QString, initial);
        QFETCH(QString, selected);
        TestEnv env;
        setToday(env.clock, QDate(2024, 5, 1));
        env.signIn();
        env.server.setHandler([](const RecordingServer::Request &r) {
            return r.path.endsWith("/sessions") ? Reply::json(200, schedule("\"2024-05-08T00:00:00\""))
                                                : Reply::json(200, "{}");
        });
        ClassSessionsPage page;
        page.setInitialDate(initial);
        page.start();
        QTRY_VERIFY(page.session()->hasDetail());
        QCOMPARE(page.schedule()->selectedDate(), std::optional<QString>(selected));
        // The initial date moves only the selection. The session counted as today's stays the
        // server's default.
        QCOMPARE(page.schedule()->todaySession(), std::optional<QString>(QStringLiteral("2024-05-08")));
        // The way back to today's session is offered only while another day is selected.
        QCOMPARE(page.schedule()->showToday(), selected != u"2024-05-08");
    }

    void navigationAndHeader()
    {
        TestEnv env;
        setToday(env.clock, QDate(2024, 5, 1));
        env.signIn();
        env.server.setHandler([](const RecordingServer::Request &r) {
            return r.path.endsWith("/sessions") ? Reply::json(200, schedule()) : Reply::json(200, "{}");
        });
        ClassSessionsPage page;
        page.setClassName(QStringLiteral("پایتون"));
        page.start();
        QTRY_VERIFY(page.session()->hasDetail());
        QCOMPARE(page.title(), QStringLiteral("جلسه‌ها • پایتون"));
        // The range is the class's start and end, not its first and last session. Counted from
        // Nowruz on 20 March 2024, 1 May is 42 days later, 12 Ordibehesht, and 30 June is 102 days
        // later, 10 Tir.
        QCOMPARE(page.schedule()->rangeText(), QStringLiteral("بازهٔ کلاس: ۱۴۰۳/۰۲/۱۲ تا ۱۴۰۳/۰۴/۱۰"));
        // The clock stands at 1 May, which the server sent second. Index 0 shows that the days are
        // sorted by date.
        QCOMPARE(page.schedule()->selectedIndex(), 0);
        QVERIFY(!page.schedule()->canPrevious());
        QVERIFY(page.schedule()->canNext());
        page.selectNext();
        QTRY_VERIFY(page.session()->hasDetail());
        QCOMPARE(page.schedule()->selectedIndex(), 1);
        // The server's day name, trimmed; a day without one takes its weekday (with the non-joiner).
        QCOMPARE(page.session()->heading(), QStringLiteral("جلسهٔ چهارشنبه ۱۴۰۳/۰۲/۱۹"));
        page.selectNext();
        QTRY_VERIFY(page.session()->hasDetail());
        QVERIFY(!page.schedule()->canNext());
        // 1 May 2024 came without a day name, so the weekday is worked out from the date.
        QCOMPARE(page.schedule()->dates().constFirst().toMap()["weekday"].toString(),
                 QStringLiteral("چهارشنبه"));
        // Days are numbered as in QDate, from Monday as 1, so 2 is Tuesday and 4 is Thursday.
        QCOMPARE(SessionSchedule::weekdayName(2), QStringLiteral("سه\u200cشنبه"));
        QCOMPARE(SessionSchedule::weekdayName(4), QStringLiteral("پنجشنبه"));
    }

    void emptySchedule_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        // The server's message is trimmed first, so one made of blanks counts as missing and gives
        // way to the built-in text.
        QTest::newRow("with a message")
            << QByteArray(R"({"items":[],"scheduleMessage":"  به‌زودی  "})") << "به‌زودی";
        QTest::newRow("without one")
            << QByteArray(R"({"items":[],"scheduleMessage":"  "})")
            << "هنوز جلسه‌ای برای این کلاس مشخص نشده است.";
    }
    void emptySchedule()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        TestEnv env;
        env.signIn();
        // No class id is set on the page, so it asks for class 0.
        env.server.route("GET", "/api/learning/classes/0/sessions", Reply::json(200, answer));
        ClassSessionsPage page;
        page.start();
        QTRY_VERIFY(!page.schedule()->loading());
        QVERIFY(!page.schedule()->hasSessions());
        QCOMPARE(page.schedule()->emptyText(), text);
        // Without days there is nothing to select, so no request for a session detail may follow.
        QCOMPARE(env.server.requestCount(), 1);
    }

    // Choosing another day leaves the strip's list as it is: only the selection and the session move.
    void choosingADayNotifiesOnlyTheSelection()
    {
        TestEnv env;
        setToday(env.clock, QDate(2024, 5, 1));
        env.signIn();
        env.server.setHandler([](const RecordingServer::Request &r) {
            return r.path.endsWith("/sessions") ? Reply::json(200, schedule())
                                                : Reply::json(200, R"({"note":"مرور"})");
        });
        ClassSessionsPage page;
        page.setClassId(5);
        page.start();
        QTRY_VERIFY(!page.session()->loading() && page.session()->hasDetail());
        // The logs are attached after the first load has finished, so they hold only what the
        // change of day causes. From here on the name schedule means this log and hides the helper
        // function of that name.
        SignalLog schedule(page.schedule());
        SignalLog session(page.session());
        SignalLog screen(&page);
        // A reset or inserted rows would mean that the strip was rebuilt for a mere change of
        // selection.
        QSignalSpy rowsReset(page.schedule()->dateRows(), &QAbstractItemModel::modelReset);
        QSignalSpy rowsMoved(page.schedule()->dateRows(), &QAbstractItemModel::rowsInserted);
        page.selectNext();
        QTRY_VERIFY(!page.session()->loading() && page.session()->hasDetail());
        QCOMPARE(page.schedule()->selectedDate(), std::optional<QString>(QStringLiteral("2024-05-08")));
        QCOMPARE(schedule.emitted(), QStringList{QStringLiteral("selectionChanged")});
        QCOMPARE(session.emitted(),
                 (QStringList{QStringLiteral("loadingChanged"), QStringLiteral("headingChanged"),
                              QStringLiteral("detailChanged")}));
        // The page itself sends just the request to bring the chosen day into view.
        QCOMPARE(screen.emitted(), QStringList{QStringLiteral("revealSelectedDate")});
        QCOMPARE(rowsReset.count(), 0);
        QCOMPARE(rowsMoved.count(), 0);
        QCOMPARE(page.session()->heading(), QStringLiteral("جلسهٔ چهارشنبه ۱۴۰۳/۰۲/۱۹"));
    }

    void lastChosenDayWins()
    {
        TestEnv env;
        setToday(env.clock, QDate(2024, 5, 1));
        env.signIn();
        env.server.setHandler([](const RecordingServer::Request &r) {
            if (r.path.endsWith("/sessions"))
                return Reply::json(200, schedule());
            // The last ten characters of the path are the date, so the note tells which day an
            // answer belongs to.
            Reply detail = Reply::json(200, R"({"note":")" + r.path.right(10) + R"("})");
            // The answer for 8 May is held back for 300 ms, so that it would come after the one
            // for 15 May, which is asked for later.
            detail.delayMs = r.path.endsWith("2024-05-08") ? 300 : 0;
            return detail;
        });
        ClassSessionsPage page;
        page.start();
        QTRY_VERIFY(page.session()->hasDetail());
        page.select(QStringLiteral("2024-05-08"));
        page.select(QStringLiteral("2024-05-15"));
        QTRY_VERIFY(page.session()->hasDetail());
        // Waiting 400 ms outlasts the delay of 300 ms. Without it the test would end before a late
        // answer could overwrite the newer one.
        QTest::qWait(400);
        QCOMPARE(page.session()->note(), QStringLiteral("2024-05-15"));
        QVERIFY(!page.session()->loading());
    }

    void tasksAndAttendance()
    {
        TestEnv env;
        setToday(env.clock, QDate(2024, 5, 1));
        env.signIn();
        env.server.setHandler([](const RecordingServer::Request &r) {
            if (r.path.endsWith("/sessions"))
                return Reply::json(200, schedule());
            return Reply::json(200, R"({"note":"  مرور  ","attendance":[{"status":"Late","note":" دیر "}],
                "times":[{"fromTime":"9:05","toTime":"10:30:00"}],
                "tasks":[{"isHomework":true,"title":"ت۱","grades":[{"score":18,"feedback":"  خوب  "}]},
                         {"isHomework":true,"title":"ت۲","grades":[{"score":17.5}]},
                         {"isHomework":true,"title":"ت۳"},
                         {"isHomework":"true","title":"م","file":"/api/learning/classes/5/tasks/1/download"}]})");
        });
        ClassSessionsPage page;
        page.start();
        QTRY_VERIFY(page.session()->hasDetail());
        QCOMPARE(page.session()->note(), QStringLiteral("مرور"));
        // A missing number of minutes is shown as a dash, and the trimmed note follows on its own
        // line.
        QCOMPARE(page.session()->attendanceText(), QStringLiteral("تأخیر: — دقیقه\nدیر"));
        // Both ends take the clock format of hours and minutes: 9:05 gains a leading zero and
        // 10:30:00 loses its seconds.
        QCOMPARE(page.session()->times(), QStringList{QStringLiteral("۰۹:۰۵ تا ۱۰:۳۰")});
        const QVariantList tasks = page.session()->tasks();
        QCOMPARE(tasks.size(), 4);
        QCOMPARE(tasks[0].toMap()["scoreLine"].toString(), QStringLiteral("نمرهٔ این تکلیف: ۱۸ از ۲۰"));
        QCOMPARE(tasks[0].toMap()["feedback"].toString(), QStringLiteral("نظر استاد: خوب"));
        // A whole score is shown without decimals, as with 18 above, and a fractional one with
        // two, so 17.5 becomes 17.50.
        QCOMPARE(tasks[1].toMap()["scoreLine"].toString(), QStringLiteral("نمرهٔ این تکلیف: ۱۷.۵۰ از ۲۰"));
        QCOMPARE(tasks[2].toMap()["scoreLine"].toString(),
                 QStringLiteral("نمرهٔ این تکلیف هنوز ثبت نشده است."));
        QCOMPARE(tasks[3].toMap()["kind"].toString(), QStringLiteral("محتوای آموزشی"));
        // isHomework must be a real boolean. The text "true" makes the task learning content, and
        // its map then has no scoreLine key at all, unlike ungraded homework, which has one saying
        // so.
        QVERIFY(!tasks[3].toMap().contains(QStringLiteral("scoreLine")));
        QVERIFY(tasks[3].toMap()["hasFile"].toBool());
    }

    void attendanceTexts_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("text");
        QTest::newRow("late") << QByteArray(R"({"status":"Late","lateMinutes":12})") << "تأخیر: ۱۲ دقیقه";
        QTest::newRow("absent") << QByteArray(R"({"status":"Absent"})") << "غایب";
        QTest::newRow("present") << QByteArray(R"({"status":"Present"})") << "حاضر";
        // The case has to match here too, but an unknown status reads as "not recorded yet",
        // whereas the attendance page shows it as present.
        QTest::newRow("other") << QByteArray(R"({"status":"present"})") << "وضعیت حضور هنوز ثبت نشده است.";
    }
    void attendanceTexts()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, text);
        // The line is made from the JSON record alone, so neither a server nor a page is needed.
        QCOMPARE(SessionDetail::attendanceLine(Json::parse(entry.toStdString())), text);
    }

    void failures()
    {
        TestEnv env;
        env.signIn();
        env.server.route("GET", "/api/learning/classes/0/sessions",
                         Reply::json(403, R"({"message":"عضو این کلاس نیستید"})"));
        ClassSessionsPage page;
        page.start();
        QTRY_VERIFY(!page.schedule()->loading());
        // A message in the answer goes before any text of the page's own.
        QCOMPARE(page.schedule()->error(), QStringLiteral("عضو این کلاس نیستید"));
        // "items" is an object here and not a list. The status is 200, yet the page has to treat
        // the answer as a failed load and show its general text.
        env.server.route("GET", "/api/learning/classes/0/sessions", Reply::json(200, R"({"items":{"a":1}})"));
        page.load();
        QTRY_VERIFY(!page.schedule()->loading());
        QCOMPARE(page.schedule()->error(), QStringLiteral("دریافت جلسه‌ها ممکن نشد."));
        env.server.route("GET", "/api/learning/classes/0/sessions", Reply::json(200, schedule()));
        // This test sets no date, so both ends of the schedule get an answer: a clock after the
        // last session selects 15 May, one before the first selects 1 May.
        env.server.route("GET", "/api/learning/classes/0/sessions/2024-05-15", Reply::json(200, "[]"));
        env.server.route("GET", "/api/learning/classes/0/sessions/2024-05-01", Reply::json(200, "[]"));
        page.load();
        QTRY_VERIFY(!page.schedule()->loading() && !page.session()->loading());
        // An array is valid JSON but no session record. The schedule stays usable, and the failure
        // is kept to the session, which offers a retry.
        QVERIFY(!page.session()->hasDetail());
        QCOMPARE(page.session()->noDetailText(), QStringLiteral("دریافت اطلاعات جلسه ممکن نشد."));
        QVERIFY(page.session()->canRetry());
    }
};

QTEST_GUILESS_MAIN(ClassSessionsTest)
#include "tst_classsessions.moc"
