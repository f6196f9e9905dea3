/*
 * Turns the JSON detail of one class session into Persian texts and rows for display, and tracks
 * the load that brings it. A load runs through begin, then take or fail, then finish; the text
 * methods work from whatever detail is held when they are called. The heading and the fallback
 * times come from the schedule, which is held by reference and must outlive this object. Loading
 * and content have separate signals.
 */
#include "SessionDetail.h"

#include "SessionSchedule.h"
#include "persian/DateHelper.h"

#include <cmath>
#include <limits>

namespace zefamo {

namespace {
// Gives the first element, or a shared null when the value is empty or not an array, so callers
// need no check of their own. The result refers into the array, which must stay alive while it is
// used.
const Json &firstOf(const Json &array)
{
    static const Json null;
    return array.is_array() && !array.empty() ? array[0] : null;
}

QString trimmedText(const Json &value)
{
    return jsonTextOr(value).trimmed();
}
} // namespace

SessionDetail::SessionDetail(const SessionSchedule &schedule, QObject *parent)
    : QObject(parent), m_schedule(schedule)
{
    // The heading names the selected date with its weekday, which the schedule's answer may name.
    connect(&schedule, &SessionSchedule::selectionChanged, this, &SessionDetail::headingChanged);
    connect(&schedule, &SessionSchedule::sessionsChanged, this, &SessionDetail::headingChanged);
}

// Null or discarded values become a dash, and other values end in Persian digits.
QString SessionDetail::number(const Json &value)
{
    if (value.is_null() || value.is_discarded())
        return QStringLiteral("—");
    if (value.is_number()) {
        // A whole number is written as one only when it fits; a huge or odd value keeps its text form.
        if (const auto whole =
                jsonWhole(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()))
            return DateHelper::persianDigits(QString::number(*whole));
        // A value such as 17.5 gets here and is written with two decimals, as 17.50. From 1e15
        // upwards, or when not finite, it takes its text form instead.
        const double d = value.get<double>();
        if (std::isfinite(d) && std::abs(d) < 1e15)
            return DateHelper::persianDigits(QString::number(d, 'f', 2));
        return DateHelper::persianDigits(jsonTextOr(value));
    }
    return DateHelper::persianDigits(jsonTextOr(value));
}

// The status is matched exactly, capitals included; any other text reads as not yet recorded. A
// late entry whose lateMinutes is null shows a dash for the number.
QString SessionDetail::attendanceLine(const Json &entry)
{
    const QString status = jsonTextOr(jsonMember(entry, "status"));
    if (status == u"Late")
        return QStringLiteral("تأخیر: ") + number(jsonMember(entry, "lateMinutes")) +
               QStringLiteral(" دقیقه");
    if (status == u"Absent")
        return QStringLiteral("غایب");
    if (status == u"Present")
        return QStringLiteral("حاضر");
    return QStringLiteral("وضعیت حضور هنوز ثبت نشده است.");
}

// Drops the previous outcome before any signal goes out, so a listener never reads old detail
// during a new load. Calling it again while loading does not repeat loadingChanged.
void SessionDetail::begin()
{
    m_error.reset();
    m_detail.reset();
    if (!m_loading) {
        m_loading = true;
        Q_EMIT loadingChanged();
    }
    Q_EMIT detailChanged();
}

// Leaves the loading flag alone, as fail does; finish must still follow.
void SessionDetail::take(Json detail)
{
    m_detail = std::move(detail);
    Q_EMIT detailChanged();
}

void SessionDetail::fail(const QString &message)
{
    m_error = message;
    Q_EMIT detailChanged();
}

void SessionDetail::finish()
{
    if (!m_loading)
        return;
    m_loading = false;
    Q_EMIT loadingChanged();
}

// Removes the detail but keeps an error message, which noDetailText goes on returning until begin
// resets it.
void SessionDetail::clear()
{
    m_detail.reset();
    Q_EMIT detailChanged();
}

bool SessionDetail::canRetry() const
{
    return m_schedule.selectedDate().has_value();
}

QString SessionDetail::heading() const
{
    const auto date = m_schedule.selectedDate();
    if (!date)
        return {};
    // The trim removes the leading space left when the schedule has no weekday name for the date.
    return QStringLiteral("جلسهٔ ") +
           (m_schedule.weekday(*date) + u' ' + DateHelper::toPersianDate(*date)).trimmed();
}

QString SessionDetail::noDetailText() const
{
    return m_error.value_or(QStringLiteral("جلسه‌ای برای نمایش وجود ندارد."));
}

QStringList SessionDetail::times() const
{
    QStringList list;
    if (!m_detail)
        return list;
    // A copy rather than a reference, because the schedule's times may replace it below.
    Json entries = jsonMember(*m_detail, "times");
    if (!entries.is_array()) {
        // A detail without its times takes them from the schedule.
        if (const auto date = m_schedule.selectedDate()) {
            if (const Json *s = m_schedule.sessionOf(*date))
                entries = jsonMember(*s, "times");
        }
    }
    if (!entries.is_array())
        return list;
    for (const Json &t : entries) {
        if (!t.is_object())
            continue;
        list.append(DateHelper::toPersianTime(jsonTextOr(jsonMember(t, "fromTime"))) +
                    QStringLiteral(" تا ") + DateHelper::toPersianTime(jsonTextOr(jsonMember(t, "toTime"))));
    }
    return list;
}

QString SessionDetail::note() const
{
    return m_detail ? trimmedText(jsonMember(*m_detail, "note")) : QString();
}

QString SessionDetail::attendanceText() const
{
    if (!m_detail)
        return {};
    // Only the first attendance entry is read; later ones are ignored.
    const Json &entry = firstOf(jsonMember(*m_detail, "attendance"));
    if (!entry.is_object())
        return QStringLiteral("حضور و غیاب این جلسه هنوز ثبت نشده است.");
    QString text = attendanceLine(entry);
    const QString entryNote = trimmedText(jsonMember(entry, "note"));
    if (!entryNote.isEmpty())
        text += u'\n' + entryNote;
    return text;
}

QVariantList SessionDetail::tasks() const
{
    QVariantList list;
    if (!m_detail)
        return list;
    const Json &items = jsonMember(*m_detail, "tasks");
    if (!items.is_array())
        return list;
    for (const Json &task : items) {
        // Skipped entries leave no gap, so a row's index can differ from the task's index in the
        // answer.
        if (!task.is_object())
            continue;
        const Json &homeworkFlag = jsonMember(task, "isHomework");
        // Only a JSON true marks homework; a number 1 or the text "true" counts as learning
        // content.
        const bool homework = homeworkFlag.is_boolean() && homeworkFlag.get<bool>();
        QVariantMap card;
        card[QStringLiteral("homework")] = homework;
        card[QStringLiteral("title")] = jsonTextOr(jsonMember(task, "title"));
        card[QStringLiteral("kind")] = homework ? QStringLiteral("تکلیف") : QStringLiteral("محتوای آموزشی");
        card[QStringLiteral("description")] = jsonTextOr(jsonMember(task, "description"));
        const bool hasFile = !jsonMember(task, "file").is_null();
        card[QStringLiteral("hasFile")] = hasFile;
        // The whole task is written out, not just its file value, in the record form that
        // LearningFileTile::setRecordJson parses. The replace handler substitutes invalid UTF-8,
        // where the default would throw.
        card[QStringLiteral("fileJson")] =
            hasFile ? toQString(task.dump(-1, ' ', false, Json::error_handler_t::replace)) : QString();
        // Only homework cards carry the scoreLine and feedback keys.
        if (homework) {
            const Json &grade = firstOf(jsonMember(task, "grades"));
            const Json &score = jsonMember(grade, "score");
            card[QStringLiteral("scoreLine")] =
                grade.is_object() && grade.contains("score")
                    ? QStringLiteral("نمرهٔ این تکلیف: ") + number(score) + QStringLiteral(" از ۲۰")
                    : QStringLiteral("نمرهٔ این تکلیف هنوز ثبت نشده است.");
            const QString feedback = trimmedText(jsonMember(grade, "feedback"));
            card[QStringLiteral("feedback")] =
                feedback.isEmpty() ? QString() : QStringLiteral("نظر استاد: ") + feedback;
        }
        list.append(card);
    }
    return list;
}

} // namespace zefamo
