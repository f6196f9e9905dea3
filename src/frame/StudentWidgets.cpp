#include "StudentWidgets.h"

#include "persian/DateHelper.h"

#include <QJSEngine>

namespace zefamo {

StudentWidgets *StudentWidgets::create(QQmlEngine *, QJSEngine *)
{
    static StudentWidgets *widgets = new StudentWidgets();
    // Without this the QML engine would own the object and delete it at its end, leaving the
    // static pointer dangling for the next engine.
    QJSEngine::setObjectOwnership(widgets, QJSEngine::CppOwnership);
    return widgets;
}

QString StudentWidgets::persianClassStatus(const Json &value)
{
    const auto text = jsonText(value);
    if (!text)
        return {};
    // Matching is exact and case-sensitive: "Active" is translated, while "active" falls through
    // to the last line unchanged.
    if (*text == u"Hold" || *text == u"Active")
        return QStringLiteral("در حال برگزاری");
    if (*text == u"Pending")
        return QStringLiteral("در انتظار شروع");
    if (*text == u"Finish")
        return QStringLiteral("پایان‌یافته");
    if (*text == u"Cancel" || *text == u"Canceled")
        return QStringLiteral("لغوشده");
    return *text;
}

QString ScoreChip::text(const QString &label, const Json &value)
{
    // A score is a number the student reads: in Persian digits, whether sent as a number or as text.
    const QString shown = DateHelper::persianDigits(jsonTextOr(value));
    // The dash depends on the text being empty, not on its value, so a score of "0" is still shown
    // as a number.
    return label + QStringLiteral(": ") + (shown.isEmpty() ? QStringLiteral("—") : shown);
}

QVariantMap ClassCard::present(const Json &record)
{
    QVariantMap card;
    card[QStringLiteral("name")] = jsonText(jsonMember(record, "name")).value_or(missingName);
    card[QStringLiteral("teacher")] = jsonText(jsonMember(record, "teacherName")).value_or(missingTeacher);
    const QString branch = jsonTextOr(jsonMember(record, "branchName"));
    card[QStringLiteral("branch")] = branch;
    card[QStringLiteral("hasBranch")] = !branch.isEmpty();
    card[QStringLiteral("status")] = StudentWidgets::persianClassStatus(jsonMember(record, "statusTitle"));
    card[QStringLiteral("dates")] = DateHelper::toPersianDateFromIso(jsonMember(record, "startDate")) +
                                    QStringLiteral(" تا ") +
                                    DateHelper::toPersianDateFromIso(jsonMember(record, "endDate"));
    const QString schedule = jsonTextOr(jsonMember(record, "schedule"));
    card[QStringLiteral("schedule")] = schedule;
    card[QStringLiteral("hasSchedule")] = !schedule.isEmpty();
    card[QStringLiteral("scores")] = QStringList{
        ScoreChip::text(QStringLiteral("کل"), jsonMember(record, "mark")),
        ScoreChip::text(QStringLiteral("پایانی"), jsonMember(record, "final")),
        ScoreChip::text(QStringLiteral("کوییز"), jsonMember(record, "quiz")),
        ScoreChip::text(QStringLiteral("نمرهٔ پایانی تکالیف"), jsonMember(record, "homework")),
        ScoreChip::text(QStringLiteral("فعالیت"), jsonMember(record, "activity")),
    };
    // With the replace handler, invalid UTF-8 in the record becomes U+FFFD; the default handler
    // would throw and lose the whole card.
    card[QStringLiteral("record")] = toQString(record.dump(-1, ' ', false, Json::error_handler_t::replace));
    return card;
}

QVariantList ClassCard::presentAll(const Json &records)
{
    QVariantList cards;
    if (!records.is_array())
        return cards;
    cards.reserve(qsizetype(records.size()));
    for (const Json &record : records)
        cards.append(present(record));
    return cards;
}

bool CoursePreview::isSelected(const Json &course)
{
    const Json &selected = jsonMember(course, "selected");
    // The type test comes first because get<bool>() throws on other types; 1 or "true" therefore
    // counts as not selected.
    return selected.is_boolean() && selected.get<bool>();
}

QVariantMap CoursePreview::present(const Json &course)
{
    QVariantMap card;
    card[QStringLiteral("title")] = jsonText(jsonMember(course, "title")).value_or(missingTitle);
    card[QStringLiteral("description")] = jsonTextOr(jsonMember(course, "description"));
    card[QStringLiteral("selected")] = isSelected(course);
    return card;
}

} // namespace zefamo
