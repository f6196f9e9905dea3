/*
 * Checks the Jalali conversions against a table of leap years from 1200 to 1600. One slot walks
 * the whole range and shows that the day numbers are consecutive, but not which real day they
 * start on; the anchors tie them to known Gregorian dates, so the two prove the calendar only
 * together. The remaining slots cover dates that must be refused and compare the table with Qt's
 * own Jalali calendar.
 */
#include "persian/Jalali.h"

#include <QtTest>
#include <set>

using namespace zefamo;

namespace {
// The leap years of the official Solar Hijri calendar from 1200 to 1600.
const std::set<int> kLeapYears = {
    1201, 1205, 1210, 1214, 1218, 1222, 1226, 1230, 1234, 1238, 1243, 1247, 1251, 1255, 1259, 1263, 1267,
    1271, 1276, 1280, 1284, 1288, 1292, 1296, 1300, 1304, 1309, 1313, 1317, 1321, 1325, 1329, 1333, 1337,
    1342, 1346, 1350, 1354, 1358, 1362, 1366, 1370, 1375, 1379, 1383, 1387, 1391, 1395, 1399, 1403, 1408,
    1412, 1416, 1420, 1424, 1428, 1432, 1436, 1441, 1445, 1449, 1453, 1457, 1461, 1465, 1469, 1474, 1478,
    1482, 1486, 1490, 1494, 1498, 1502, 1507, 1511, 1515, 1519, 1523, 1527, 1531, 1535, 1540, 1544, 1548,
    1552, 1556, 1560, 1564, 1568, 1573, 1577, 1581, 1585, 1589, 1593, 1597};

// Works from the leap table and not from Jalali, so that the walk has a second source to compare
// with. Months 1 to 6 have 31 days, 7 to 11 have 30, and month 12 has 30 in a leap year, else 29.
int tableMonthLength(int year, int month)
{
    return month <= 6 ? 31 : month <= 11 ? 30 : (kLeapYears.count(year) ? 30 : 29);
}
} // namespace

class JalaliTest : public QObject
{
    Q_OBJECT
private slots:
    // Every day of 1200–1600, walked with the month lengths of the table above, is the day after
    // the one before it, and converts back to itself. With one anchor this fixes the whole calendar.
    void everyDayAgreesWithTheLeapTable()
    {
        const auto first = Jalali::toDays(1200, 1, 1);
        QVERIFY(first);
        // The counter starts at whatever number the first day has and is never reset at a month or
        // year end, so a gap or an overlap at any boundary shows up as a mismatch.
        std::int64_t expected = *first;
        for (int y = 1200; y <= 1600; ++y) {
            QCOMPARE(Jalali::isLeapYear(y), kLeapYears.count(y) == 1);
            for (int m = 1; m <= 12; ++m) {
                const int length = tableMonthLength(y, m);
                QCOMPARE(Jalali::monthLength(y, m), length);
                for (int d = 1; d <= length; ++d) {
                    const auto days = Jalali::toDays(y, m, d);
                    // The loop body runs for more than 146,000 days. A plain condition builds the
                    // message text only when a day fails.
                    if (!days || *days != expected)
                        QFAIL(
                            qPrintable(QStringLiteral("%1/%2/%3 is not the next day").arg(y).arg(m).arg(d)));
                    const auto back = Jalali::fromDays(expected);
                    if (!back || *back != (JalaliDate{y, m, d}))
                        QFAIL(qPrintable(QStringLiteral("%1/%2/%3 does not come back").arg(y).arg(m).arg(d)));
                    ++expected;
                }
                // The day after the last one must be refused and not rolled over: 30 Esfand for
                // 1402, 31 Esfand for 1403.
                QVERIFY(!Jalali::toDays(y, m, length + 1));
            }
        }
    }

    void anchors_data()
    {
        QTest::addColumn<int>("jy");
        QTest::addColumn<int>("jm");
        QTest::addColumn<int>("jd");
        QTest::addColumn<QDate>("gregorian");
        QTest::newRow("1200 Nowruz") << 1200 << 1 << 1 << QDate(1821, 3, 21);
        QTest::newRow("1300 Nowruz") << 1300 << 1 << 1 << QDate(1921, 3, 21);
        QTest::newRow("22 Bahman 1357") << 1357 << 11 << 22 << QDate(1979, 2, 11);
        QTest::newRow("1399 Nowruz") << 1399 << 1 << 1 << QDate(2020, 3, 20);
        QTest::newRow("1402/05/07") << 1402 << 5 << 7 << QDate(2023, 7, 29);
        // Worked out from Nowruz 1403, 20 March 2024: 1402 has 365 days and so began on 21 March
        // 2023. 15 Dey is day 6 × 31 + 3 × 30 + 15 = 291, thus 290 days later, on 5 January 2024.
        QTest::newRow("15 Dey 1402") << 1402 << 10 << 15 << QDate(2024, 1, 5);
        QTest::newRow("1403 Nowruz") << 1403 << 1 << 1 << QDate(2024, 3, 20);
        // This row and the next are consecutive days across a leap year's end. Were 1403 taken as
        // common, this date would not exist and Nowruz 1404 would fall on 20 March.
        QTest::newRow("30 Esfand 1403") << 1403 << 12 << 30 << QDate(2025, 3, 20);
        QTest::newRow("1404 Nowruz") << 1404 << 1 << 1 << QDate(2025, 3, 21);
    }
    void anchors()
    {
        QFETCH(int, jy);
        QFETCH(int, jm);
        QFETCH(int, jd);
        QFETCH(QDate, gregorian);
        const auto g = Jalali::toGregorian(jy, jm, jd);
        QVERIFY(g);
        QCOMPARE(QDate(int(g->year), g->month, g->day), gregorian);
        const auto j = Jalali::fromGregorian(gregorian.year(), gregorian.month(), gregorian.day());
        QVERIFY(j);
        // The extra parentheses are needed: the preprocessor would take the commas inside the
        // braces as separators between macro arguments.
        QCOMPARE(*j, (JalaliDate{jy, jm, jd}));
    }

    void invalidDatesAreRejected_data()
    {
        QTest::addColumn<int>("jy");
        QTest::addColumn<int>("jm");
        QTest::addColumn<int>("jd");
        QTest::newRow("month 0") << 1402 << 0 << 1;
        QTest::newRow("month 13") << 1402 << 13 << 1;
        QTest::newRow("day 0") << 1402 << 1 << 0;
        QTest::newRow("31 Mehr") << 1402 << 7 << 31;
        QTest::newRow("32 Farvardin") << 1402 << 1 << 32;
        QTest::newRow("30 Esfand in a common year") << 1402 << 12 << 30;
        // The table has 1436 as the leap year, so 1437 ends on 29 Esfand. A 33-year rule would
        // accept this date.
        QTest::newRow("30 Esfand 1437 (common, unlike the 33-year rule)") << 1437 << 12 << 30;
    }
    void invalidDatesAreRejected()
    {
        QFETCH(int, jy);
        QFETCH(int, jm);
        QFETCH(int, jd);
        QVERIFY(!Jalali::toDays(jy, jm, jd));
    }

    // The arithmetic 33-year rule (QCalendar's Jalali) departs from the official calendar in exactly
    // these twenty years of 1200–1600; this client follows the official one.
    void departsFromThe33YearRuleOnlyWhereExpected()
    {
        QCalendar rule(QCalendar::System::Jalali);
        QList<int> differing;
        for (int y = 1200; y <= 1600; ++y) {
            // This compares the table with Qt and does not call the client's code. That Jalali
            // follows the table is shown by the day walk above.
            if (rule.isLeapYear(y) != (kLeapYears.count(y) == 1))
                differing << y;
        }
        // The years come in ten neighbouring pairs, because a leap day moved by one year makes
        // both years differ. For 1209 and 1210 the table has 1210 where the rule has 1209; for
        // 1436 and 1437 it has 1436 where the rule has 1437.
        QCOMPARE(differing, (QList<int>{1209, 1210, 1242, 1243, 1275, 1276, 1436, 1437, 1469, 1470,
                                        1502, 1503, 1535, 1536, 1564, 1565, 1568, 1569, 1597, 1598}));
    }
};

QTEST_GUILESS_MAIN(JalaliTest)
#include "tst_jalali.moc"
