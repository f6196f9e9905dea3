/*
 * Checks how DateHelper reads date and time text and shows it in Persian. Qt Test runs a slot once
 * per row of the table filled by the slot of the same name with the _data suffix. Wanted values
 * are fixed local dates or, for texts with an offset, Qt's own conversion to the local zone, so
 * the parsing table is not tied to one zone. Zone-dependent display is covered by a slot with
 * results written out per offset, and by another that compares two DateHelper results over about
 * two years of instants.
 */
#include "persian/DateHelper.h"

#include <QTimeZone>
#include <QtTest>

using namespace zefamo;

namespace {
QDateTime localMidnight(int y, int m, int d)
{
    // Built in local time, because parseDate() has to return local values and its test compares
    // the spec, the date and the clock time.
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime);
}

// The local date-time of an instant in the zone this test process runs in.
QDateTime localOf(const char *isoUtc)
{
    // The text must carry its own zone mark, such as the closing Z. Qt reads ISO text without one
    // as local time, and toLocalTime() would then change nothing.
    return QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate).toLocalTime();
}
} // namespace

// Runs once per time zone (the TZ of the process; see tests/CMakeLists.txt).
class DateHelperTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before the first test, and a failure here keeps the others from running.
    // Missing zone data is thus reported once instead of as a series of odd date mismatches.
    void initTestCase()
    {
        qInfo() << "time zone:" << QTimeZone::systemTimeZoneId();
        // A named zone without zone data on the machine silently behaves as UTC: the run is told.
        const QByteArray asked = qgetenv("TZ");
        // The slash picks out region names such as Asia/Tehran. A plain UTC, or an unset TZ (an
        // empty array here), skips the check.
        if (asked.contains('/'))
            QVERIFY2(QTimeZone(asked).isValid(), "no zone data for TZ=" + asked + " (Debian package tzdata)");
    }

    void parseDate_data();
    void parseDate();
    void toPersianDate_data();
    void toPersianDate();
    void instantAcrossMidnight();
    void toPersianDateFromIso_data();
    void toPersianDateFromIso();
    void toPersianTime_data();
    void toPersianTime();
    void digits();
    void timestamp_data();
    void timestamp();
    void shownDateIsTheParsedLocalDate();
};

void DateHelperTest::parseDate_data()
{
    QTest::addColumn<QString>("text");
    // A default QDateTime() is invalid and stands for "parseDate() must return nothing".
    QTest::addColumn<QDateTime>("expected"); // invalid: nothing

    // 7 Mordad 1402 is 29 July 2023. The next rows spell this day in different ways and must all
    // give the same local midnight.
    const QDateTime mordad7 = localMidnight(2023, 7, 29);
    QTest::newRow("jalali short") << "1402/5/7" << mordad7;
    QTest::newRow("jalali hyphens") << "1402-05-07" << mordad7;
    QTest::newRow("jalali mixed separators") << "1402/05-7" << mordad7;
    QTest::newRow("jalali persian digits") << "۱۴۰۲/۰۵/۰۷" << mordad7;
    QTest::newRow("jalali arabic-indic digits") << "١٤٠٢/٠٥/٠٧" << mordad7;
    QTest::newRow("jalali padded with blanks") << "  1402/05/07\n" << mordad7;
    // The year decides the calendar: 1200 and 1600 are still read as Jalali, while 1199 and 1601
    // just outside are read as Gregorian, with the same slashed pattern.
    QTest::newRow("lowest jalali year") << "1200/01/01" << localMidnight(1821, 3, 21);
    QTest::newRow("highest jalali year")
        << "1600/12/29" << QDateTime(QDate(2222, 3, 20), QTime(0, 0), Qt::LocalTime);
    QTest::newRow("1199 is gregorian") << "1199/01/01" << localMidnight(1199, 1, 1);
    QTest::newRow("1601 is gregorian") << "1601/01/01" << localMidnight(1601, 1, 1);
    // A Jalali date that does not exist gives nothing. It must not fall through to the Gregorian
    // reading, which would accept 1402/07/31 as a day of the Gregorian year 1402.
    QTest::newRow("31 Mehr rejected") << "1402/07/31" << QDateTime();
    QTest::newRow("month 13 rejected") << "1402/13/01" << QDateTime();
    QTest::newRow("30 Esfand common year rejected") << "1402/12/30" << QDateTime();
    QTest::newRow("30 Esfand leap year") << "1403/12/30" << localMidnight(2025, 3, 20);
    // Gregorian dates are lenient where Jalali ones are strict: February 2024 has 29 days, so day
    // 30 is one past the end and becomes 1 March.
    QTest::newRow("gregorian 30 February rolls over") << "2024/02/30" << localMidnight(2024, 3, 1);
    QTest::newRow("gregorian month 13 rolls over") << "2024/13/01" << localMidnight(2025, 1, 1);
    // Day 0 is the day before the 1st. In 2024, a leap year, that is 29 February.
    QTest::newRow("gregorian day 0 rolls back") << "2024/03/00" << localMidnight(2024, 2, 29);
    // Month 0 is the December before, so the year drops to 2023 and the day stays 15.
    QTest::newRow("gregorian month 0 rolls back") << "2024/00/15" << localMidnight(2023, 12, 15);
    QTest::newRow("gregorian with blanks") << "  2024-01-05  " << localMidnight(2024, 1, 5);
    // Without Z or an offset, the clock time is taken as local and is not shifted.
    QTest::newRow("iso local") << "2024-01-05T10:30:00"
                               << QDateTime(QDate(2024, 1, 5), QTime(10, 30), Qt::LocalTime);
    QTest::newRow("iso blank separator, minutes only")
        << "2024-01-05 10:30" << QDateTime(QDate(2024, 1, 5), QTime(10, 30), Qt::LocalTime);
    QTest::newRow("iso basic form") << "20240105T103000"
                                    << QDateTime(QDate(2024, 1, 5), QTime(10, 30), Qt::LocalTime);
    QTest::newRow("iso date without hyphens") << "20240105" << localMidnight(2024, 1, 5);
    QTest::newRow("iso fraction") << "2024-01-05T10:30:15.250"
                                  << QDateTime(QDate(2024, 1, 5), QTime(10, 30, 15, 250), Qt::LocalTime);
    QTest::newRow("iso utc") << "2024-01-05T20:30:00Z" << localOf("2024-01-05T20:30:00Z");
    // Seven fraction digits are more than a QDateTime holds. The value keeps whole milliseconds,
    // so .1234567 becomes .123.
    QTest::newRow("iso utc long fraction")
        << "2024-01-05T20:30:00.1234567Z" << localOf("2024-01-05T20:30:00.123Z");
    // The offset is subtracted to reach UTC: 20:30 less 3:30 is 17:00Z.
    QTest::newRow("iso offset") << "2024-01-05T20:30:00+03:30" << localOf("2024-01-05T17:00:00Z");
    // A negative offset moves the other way and here crosses midnight: 20:30 plus 5:00 is 01:30Z
    // on 6 January.
    QTest::newRow("iso compact negative offset")
        << "2024-01-05T20:30:00-0500" << localOf("2024-01-06T01:30:00Z");
    QTest::newRow("iso persian digits") << "۲۰۲۴-۰۱-۰۵T۲۰:۳۰:۰۰Z" << localOf("2024-01-05T20:30:00Z");
    QTest::newRow("iso hour only") << "2024-01-05T20Z" << localOf("2024-01-05T20:00:00Z");
    // A valid date at the start is not enough. With a T and no time, or with words after it, the
    // whole text is refused.
    QTest::newRow("dangling T") << "2024-01-05T" << QDateTime();
    QTest::newRow("trailing words") << "2024-01-05 tomorrow" << QDateTime();
    QTest::newRow("bad offset") << "2024-01-05T10:00:00+3" << QDateTime();
    QTest::newRow("not a date") << "فردا" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    // Five year digits do not match the slashed pattern, and the parser must not pick 4020/05/07
    // out of the middle.
    QTest::newRow("five-digit slashed year is not the pattern") << "14020/05/07" << QDateTime();
}

void DateHelperTest::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const auto parsed = DateHelper::parseDate(text);
    if (!expected.isValid()) {
        // The message holds the value that was wrongly accepted, since the row name alone would
        // not show how the text was read.
        QVERIFY2(!parsed, qPrintable(parsed ? parsed->toString(Qt::ISODateWithMs) : QString()));
        return;
    }
    QVERIFY(parsed);
    // QDateTime equality compares instants, so a UTC value for the same moment would pass the next
    // check. The spec, date and time checks make sure that the value is expressed in local time.
    QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
    QCOMPARE(*parsed, expected);
    QCOMPARE(parsed->date(), expected.date());
    QCOMPARE(parsed->time(), expected.time());
}

void DateHelperTest::toPersianDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("jalali") << "1402/5/7"
                            << "۱۴۰۲/۰۵/۰۷";
    QTest::newRow("jalali persian digits") << "۱۴۰۲/۰۵/۰۷"
                                           << "۱۴۰۲/۰۵/۰۷";
    // Arabic-Indic digits are other characters than the Persian ones, even where they look alike,
    // so the output must be rewritten and not copied.
    QTest::newRow("jalali arabic-indic") << "١٤٠٢/٠٥/٠٧"
                                         << "۱۴۰۲/۰۵/۰۷";
    QTest::newRow("gregorian") << "2024-01-05"
                               << "۱۴۰۲/۱۰/۱۵";
    // 29 Esfand is the last day of the common year 1402. One second before midnight must not spill
    // into Nowruz.
    QTest::newRow("local date-time late in the day") << "2024-03-19T23:59:59"
                                                     << "۱۴۰۲/۱۲/۲۹";
    QTest::newRow("nowruz 1403") << "2024-03-20"
                                 << "۱۴۰۳/۰۱/۰۱";
    QTest::newRow("30 Esfand 1403") << "2025-03-20"
                                    << "۱۴۰۳/۱۲/۳۰";
    // The month and day are padded to two digits, but the year is not padded to four: 999 CE falls
    // in 377.
    QTest::newRow("year not padded") << "0999-01-01"
                                     << "۳۷۷/۱۰/۱۱";
    // A text that parseDate() refuses comes back exactly as given, with its Latin digits, so that
    // the reader still sees what was stored.
    QTest::newRow("rejected jalali unchanged") << "1402/07/31"
                                               << "1402/07/31";
    QTest::newRow("rejected persian digits unchanged") << "۱۴۰۲/۱۳/۰۱"
                                                       << "۱۴۰۲/۱۳/۰۱";
    QTest::newRow("text unchanged") << "نامشخص"
                                    << "نامشخص";
}

void DateHelperTest::toPersianDate()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(DateHelper::toPersianDate(text), shown);
}

void DateHelperTest::instantAcrossMidnight()
{
    // 2024-01-05T20:30:00Z is 6 January 00:00 at UTC+03:30 and still 5 January at UTC.
    const QString instant = QStringLiteral("2024-01-05T20:30:00Z");
    const QDateTime local = localOf("2024-01-05T20:30:00Z");
    const auto parsed = DateHelper::parseDate(instant);
    QVERIFY(parsed);
    QCOMPARE(*parsed, local);
    // The offset is taken at this instant, since a zone's offset can change over the year. It
    // selects the expected row below.
    const int offset = QTimeZone::systemTimeZone().offsetFromUtc(local);
    QString expectedDate;
    QString expectedClock;
    // 12600 seconds is UTC+03:30: 20:30 plus 3:30 is 24:00, so the date moves on to the 16th of
    // Dey and the clock shows 00:00.
    if (offset == 3 * 3600 + 1800) {
        QCOMPARE(parsed->date(), QDate(2024, 1, 6));
        QCOMPARE(parsed->time(), QTime(0, 0));
        expectedDate = QStringLiteral("۱۴۰۲/۱۰/۱۶");
        expectedClock = QStringLiteral("۰۰:۰۰");
    } else if (offset == 0) {
        expectedDate = QStringLiteral("۱۴۰۲/۱۰/۱۵");
        expectedClock = QStringLiteral("۲۰:۳۰");
    } else if (offset == -8 * 3600) {
        // Eight hours back from 20:30 is 12:30 on the same day.
        expectedDate = QStringLiteral("۱۴۰۲/۱۰/۱۵");
        expectedClock = QStringLiteral("۱۲:۳۰");
    } else {
        // A zone the run asked for but the machine does not know (no zone data) acts as UTC and
        // lands in the UTC row; any other offset is a zone this test has no row for.
        QFAIL(qPrintable(QStringLiteral("no expectation written for the offset %1 s (TZ=%2)")
                             .arg(offset)
                             .arg(qEnvironmentVariable("TZ"))));
    }
    QCOMPARE(DateHelper::toPersianDate(instant), expectedDate);
    // timestamp() shows the local clock, while toPersianTime() below keeps the digits of the text.
    // At UTC+03:30 the same input therefore gives 00:00 here and 20:30 there.
    QCOMPARE(DateHelper::timestamp(instant), expectedDate + QStringLiteral(" • ") + expectedClock);
    // The clock time of the text itself is read as written, whatever the zone.
    QCOMPARE(DateHelper::toPersianTime(instant), QStringLiteral("۲۰:۳۰"));
}

void DateHelperTest::toPersianDateFromIso_data()
{
    // The column holds raw JSON, so a string row needs its own quotes inside the byte array.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("shown");
    // Only null gets the "not recorded" label. An empty string stays empty, and timestamp() turns
    // null into an empty text instead.
    QTest::newRow("null") << QByteArray("null") << "ثبت نشده";
    QTest::newRow("empty string") << QByteArray("\"\"") << "";
    QTest::newRow("not a date") << QByteArray("\"بزودی\"") << "بزودی";
    QTest::newRow("date") << QByteArray("\"2024-01-05T00:00:00\"") << "۱۴۰۲/۱۰/۱۵";
    // Values that are neither strings nor null are shown as their JSON text, with Latin digits
    // kept.
    QTest::newRow("number is text") << QByteArray("12") << "12";
    QTest::newRow("boolean is text") << QByteArray("true") << "true";
}

void DateHelperTest::toPersianDateFromIso()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, shown);
    QCOMPARE(DateHelper::toPersianDateFromIso(Json::parse(json.toStdString())), shown);
}

void DateHelperTest::toPersianTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("single-digit hour") << "9:05"
                                       << "۰۹:۰۵";
    QTest::newRow("persian digits") << "۹:۰۵"
                                    << "۰۹:۰۵";
    QTest::newRow("arabic-indic digits") << "١٠:٤٥"
                                         << "۱۰:۴۵";
    QTest::newRow("seconds dropped") << "14:20:59"
                                     << "۱۴:۲۰";
    QTest::newRow("inside a label") << "شروع کلاس 8:00 صبح"
                                    << "۰۸:۰۰";
    QTest::newRow("first match wins") << "از 10:15 تا 11:45"
                                      << "۱۰:۱۵";
    // At most two digits before the colon belong to the hour, so the match starts at the 2 and the
    // leading 1 is dropped.
    QTest::newRow("three digits before colon") << "123:45"
                                               << "۲۳:۴۵";
    // The Z is ignored here: no conversion to local time takes place, so this row holds in every
    // zone.
    QTest::newRow("iso date-time as written") << "2024-01-05T10:30:00Z"
                                              << "۱۰:۳۰";
    // Minutes need two digits. Without a match the text is returned untouched, its digits
    // included.
    QTest::newRow("one minute digit is no time") << "10:3"
                                                 << "10:3";
    QTest::newRow("no clock") << "بدون ساعت"
                              << "بدون ساعت";
    QTest::newRow("no clock keeps persian digits") << "۱۲۳"
                                                   << "۱۲۳";
    QTest::newRow("empty") << ""
                           << "";
}

void DateHelperTest::toPersianTime()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(DateHelper::toPersianTime(text), shown);
}

void DateHelperTest::digits()
{
    QCOMPARE(DateHelper::persianDigits(Json(12)), QStringLiteral("۱۲"));
    QCOMPARE(DateHelper::persianDigits(Json(17.5)), QStringLiteral("۱۷.۵"));
    // A floating-point 45 keeps its ".0", as in the JSON text of the number. Code that wants a
    // bare 45 has to pass an integer.
    QCOMPARE(DateHelper::persianDigits(Json(45.0)), QStringLiteral("۴۵.۰"));
    // persianDigits() replaces just the ASCII digits and leaves Arabic-Indic ones alone, while
    // englishDigits() below converts both families.
    QCOMPARE(DateHelper::persianDigits(Json("a١٢3")), QStringLiteral("a١٢۳"));
    QCOMPARE(DateHelper::persianDigits(QStringLiteral("0123456789")), QStringLiteral("۰۱۲۳۴۵۶۷۸۹"));
    QCOMPARE(DateHelper::englishDigits(QStringLiteral("۰۱۲۳۴۵۶۷۸۹-٠١٢٣٤٥٦٧٨٩x")),
             QStringLiteral("0123456789-0123456789x"));
}

void DateHelperTest::timestamp_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("shown");
    // A label that is no date but holds a clock time shows that time alone, without the words
    // around it or a date part.
    QTest::newRow("label with clock") << QByteArray("\"ارسال 14:20\"") << "۱۴:۲۰";
    QTest::newRow("local date-time") << QByteArray("\"2024-01-05T09:05:00\"") << "۱۴۰۲/۱۰/۱۵ • ۰۹:۰۵";
    // A date without a time counts as local midnight, so 00:00 is shown and not left out.
    QTest::newRow("jalali date at midnight") << QByteArray("\"1402/05/07\"") << "۱۴۰۲/۰۵/۰۷ • ۰۰:۰۰";
    QTest::newRow("null") << QByteArray("null") << "";
    QTest::newRow("not a date nor a time") << QByteArray("\"دیروز\"") << "دیروز";
}

void DateHelperTest::timestamp()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, shown);
    QCOMPARE(DateHelper::timestamp(Json::parse(json.toStdString())), shown);
}

// The display date and the parsed local date-time agree, around zone changes too (Tehran and Los
// Angeles both moved their clocks in these years).
void DateHelperTest::shownDateIsTheParsedLocalDate()
{
    const QDateTime start(QDate(1977, 1, 1), QTime(0, 0), Qt::UTC);
    // A step is 197 minutes, which shares no factor with the 1440 minutes of a day, so the walk
    // reaches every minute of the day. The 6000 steps span about 820 days, from January 1977 to
    // around 1 April 1979.
    for (qint64 step = 0; step < 6000; ++step) {
        const QDateTime at = start.addSecs(step * (3 * 3600 + 17 * 60));
        // The first form ends in Z and is converted to local time. The second drops the zone, so
        // the same digits are read as a local clock time, which may be one that a clock change
        // skipped or repeated.
        for (const QString &text :
             {at.toString(Qt::ISODate), at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))}) {
            const auto parsed = DateHelper::parseDate(text);
            QVERIFY(parsed);
            const QDate local = parsed->date();
            // The expected text comes from the date alone, which has no clock time that a zone
            // change could shift.
            const QString expected = DateHelper::toPersianDate(local.toString(QStringLiteral("yyyy-MM-dd")));
            if (DateHelper::toPersianDate(text) != expected)
                QFAIL(qPrintable(text + QStringLiteral(" shows ") + DateHelper::toPersianDate(text) +
                                 QStringLiteral(" but parses to ") + parsed->toString(Qt::ISODate)));
        }
    }
}

// The tests need an event loop at most, so they run on a QCoreApplication without a display.
QTEST_GUILESS_MAIN(DateHelperTest)
#include "tst_datehelper.moc"
