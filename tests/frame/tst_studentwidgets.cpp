/*
 * Checks the functions that turn JSON records into the texts and flags shown for classes, scores
 * and courses, and the rule that decides when a window counts as wide. They are called without any
 * object, on plain values, so no window or QML engine is involved. Most tables keep the JSON as
 * raw text that the test parses, which makes the type of a value part of the case: 0, an empty
 * string and null are three different inputs.
 */
#include "frame/ResponsiveLayout.h"
#include "frame/StudentWidgets.h"

#include <QtTest>
#include <limits>

using namespace zefamo;

namespace {
Json parse(const char *text)
{
    return Json::parse(text);
}
} // namespace

class StudentWidgetsTest : public QObject
{
    Q_OBJECT
private slots:
    // The values are JSON text, so a string carries its own quotes while 3 is a number. Known
    // words are matched exactly, including case: Active is translated, active comes back as it is.
    // Other words and numbers are passed through, and null gives an empty text.
    void persianClassStatus_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("Hold") << QByteArray("\"Hold\"") << "در حال برگزاری";
        QTest::newRow("Active") << QByteArray("\"Active\"") << "در حال برگزاری";
        QTest::newRow("active lower case") << QByteArray("\"active\"") << "active";
        QTest::newRow("Pending") << QByteArray("\"Pending\"") << "در انتظار شروع";
        QTest::newRow("Finish") << QByteArray("\"Finish\"") << "پایان‌یافته";
        QTest::newRow("Cancel") << QByteArray("\"Cancel\"") << "لغوشده";
        QTest::newRow("Canceled") << QByteArray("\"Canceled\"") << "لغوشده";
        QTest::newRow("other text") << QByteArray("\"Paused\"") << "Paused";
        QTest::newRow("number") << QByteArray("3") << "3";
        QTest::newRow("nothing") << QByteArray("null") << "";
    }
    void persianClassStatus()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QCOMPARE(StudentWidgets::persianClassStatus(Json::parse(value.toStdString())), text);
    }

    // Only null and the empty string count as no score and give a dash; 0 is a real score. Digits
    // become Persian ones, also inside a string such as "19.75", and 17.0 keeps its decimal place.
    // A single blank is kept, so that case ends in two spaces: the one after the colon and the
    // blank itself. No range is applied, so 45 is shown too.
    void scoreChip_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << QByteArray("0") << "کل: ۰";
        QTest::newRow("empty text") << QByteArray("\"\"") << "کل: —";
        QTest::newRow("nothing") << QByteArray("null") << "کل: —";
        QTest::newRow("float keeps its form") << QByteArray("17.0") << "کل: ۱۷.۰";
        QTest::newRow("half") << QByteArray("18.5") << "کل: ۱۸.۵";
        QTest::newRow("blank text is shown") << QByteArray("\" \"") << "کل:  ";
        QTest::newRow("out of range is not judged") << QByteArray("45") << "کل: ۴۵";
        QTest::newRow("text grade") << QByteArray("\"عالی\"") << "کل: عالی";
        QTest::newRow("a number sent as text") << QByteArray("\"19.75\"") << "کل: ۱۹.۷۵";
    }
    void scoreChip()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QCOMPARE(ScoreChip::text(QStringLiteral("کل"), Json::parse(value.toStdString())), text);
    }

    // With no key present, name, teacher and both dates get a fallback text, while the status
    // stays empty. The branch and the schedule have flags instead, which are false here.
    void emptyClassRecord()
    {
        const QVariantMap card = ClassCard::present(Json::object());
        QCOMPARE(card["name"].toString(), QStringLiteral("کلاس"));
        QCOMPARE(card["teacher"].toString(), QStringLiteral("استاد ثبت نشده"));
        QCOMPARE(card["status"].toString(), QString());
        QCOMPARE(card["dates"].toString(), QStringLiteral("ثبت نشده تا ثبت نشده"));
        QVERIFY(!card["hasBranch"].toBool());
        QVERIFY(!card["hasSchedule"].toBool());
        // There are always five chips in this order, even with no marks. markZeroAndEmpty() relies
        // on the first one being the total.
        const QStringList scores = card["scores"].toStringList();
        QCOMPARE(scores,
                 (QStringList{"کل: —", "پایانی: —", "کوییز: —", "نمرهٔ پایانی تکالیف: —", "فعالیت: —"}));
    }

    void classRecordFields_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("field");
        // Typed as QVariant so that one table can hold both texts and flags.
        QTest::addColumn<QVariant>("expected");
        // Empty and null differ for the teacher: an empty string was sent and is kept, null is
        // replaced by the fallback.
        QTest::newRow("empty teacher stays empty")
            << QByteArray(R"({"teacherName":""})") << "teacher" << QVariant(QString());
        QTest::newRow("null teacher falls back") << QByteArray(R"({"teacherName":null})") << "teacher"
                                                 << QVariant(QStringLiteral("استاد ثبت نشده"));
        QTest::newRow("empty branch left out")
            << QByteArray(R"({"branchName":""})") << "hasBranch" << QVariant(false);
        // The text is not trimmed before the test for emptiness, so two blanks are enough to make
        // the branch count as present.
        QTest::newRow("blank branch counts as present")
            << QByteArray(R"({"branchName":"  "})") << "hasBranch" << QVariant(true);
        // The time keeps its Latin digits; unlike dates and scores, the schedule is not converted.
        QTest::newRow("schedule shown as sent") << QByteArray(R"({"schedule":"شنبه 16:00"})") << "schedule"
                                                << QVariant(QStringLiteral("شنبه 16:00"));
        // Each date is handled by itself. The one sent is converted to the Persian calendar, 5
        // January 2024 being 15 Dey 1402, and the other gets the fallback.
        QTest::newRow("one missing date") << QByteArray(R"({"startDate":"2024-01-05"})") << "dates"
                                          << QVariant(QStringLiteral("۱۴۰۲/۱۰/۱۵ تا ثبت نشده"));
        QTest::newRow("status through the table") << QByteArray(R"({"statusTitle":"Finish"})") << "status"
                                                  << QVariant(QStringLiteral("پایان‌یافته"));
        QTest::newRow("numeric name as text")
            << QByteArray(R"({"name":101})") << "name" << QVariant(QStringLiteral("101"));
    }
    void classRecordFields()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const QVariantMap card = ClassCard::present(Json::parse(record.toStdString()));
        QCOMPARE(card.value(field), expected);
    }

    // Goes through the whole card to show that the record's mark feeds the first chip, and that
    // present() keeps 0 apart from an empty mark on the way.
    void markZeroAndEmpty()
    {
        QCOMPARE(ClassCard::present(parse(R"({"mark":0})"))["scores"].toStringList().first(),
                 QStringLiteral("کل: ۰"));
        QCOMPARE(ClassCard::present(parse(R"({"mark":""})"))["scores"].toStringList().first(),
                 QStringLiteral("کل: —"));
    }

    // Only the JSON value true selects a course. The string "true" and the number 1 do not, and
    // neither does a missing key.
    void courseSelection_data()
    {
        QTest::addColumn<QByteArray>("course");
        QTest::addColumn<bool>("selected");
        QTest::newRow("true") << QByteArray(R"({"selected":true})") << true;
        QTest::newRow("text true") << QByteArray(R"({"selected":"true"})") << false;
        QTest::newRow("one") << QByteArray(R"({"selected":1})") << false;
        QTest::newRow("missing") << QByteArray(R"({})") << false;
    }
    void courseSelection()
    {
        QFETCH(QByteArray, course);
        QFETCH(bool, selected);
        QCOMPARE(CoursePreview::isSelected(Json::parse(course.toStdString())), selected);
        // None of the records in the table has a title, so each of them has to show the fallback.
        QCOMPARE(CoursePreview::present(Json::parse(course.toStdString()))["title"].toString(),
                 QStringLiteral("دوره"));
    }

    // The limit of 900 belongs to the wide side, and 899.5 shows that the width is not rounded up
    // to it. A wide window loses 40 to its margins, so 900 gives 860, but the content stops at
    // 1440: 2000 does not give 1960. A narrow window keeps its full width.
    void wideWindows_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<qreal>("content");
        QTest::newRow("900") << qreal(900) << true << qreal(860);
        QTest::newRow("899.5") << qreal(899.5) << false << qreal(899.5);
        QTest::newRow("1200") << qreal(1200) << true << qreal(1160);
        QTest::newRow("2000") << qreal(2000) << true << qreal(1440);
        // A width that is not a number has to count as narrow.
        QTest::newRow("not a number")
            << std::numeric_limits<qreal>::quiet_NaN() << false << std::numeric_limits<qreal>::quiet_NaN();
    }
    void wideWindows()
    {
        QFETCH(qreal, width);
        QFETCH(bool, wide);
        QFETCH(qreal, content);
        QCOMPARE(ResponsiveLayout::isWide(width), wide);
        // For that row only isWide() is checked; contentWidth() is not called.
        if (!std::isnan(content))
            QCOMPARE(ResponsiveLayout::contentWidth(width), content);
    }
};

QTEST_GUILESS_MAIN(StudentWidgetsTest)
#include "tst_studentwidgets.moc"
