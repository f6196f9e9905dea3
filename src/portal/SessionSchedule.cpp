/*
 * Holds a class's sessions in date order and works out which one is selected, which is nearest
 * today and what the date strip shows. take() replaces the whole schedule from one answer and then
 * announces it; the dates, range and message are read back from what it stored. Sessions are
 * identified by a date key, the day part of their date text, so selection, lookup and stepping to
 * a neighbour all compare those strings.
 */
#include "SessionSchedule.h"

#include "base/Clock.h"
#include "base/Failures.h"
#include "persian/DateHelper.h"

#include <algorithm>

namespace zefamo {

SessionSchedule::SessionSchedule(QObject *parent) : QObject(parent)
{
    // Each row carries its selected flag beside the session's own data, so either signal has to
    // rebuild the rows.
    const auto refreshDates = [this] { m_dateRows.setRows(dates()); };
    connect(this, &SessionSchedule::sessionsChanged, this, refreshDates);
    connect(this, &SessionSchedule::selectionChanged, this, refreshDates);
}

// Cuts off the time so that dates compare by day: "2024-05-10T08:30:00" becomes "2024-05-10", and
// text without a T stays whole.
QString SessionSchedule::dateKey(const Json &value)
{
    QString text = jsonTextOr(value);
    const qsizetype t = text.indexOf(u'T');
    if (t >= 0)
        text.truncate(t);
    return text;
}

// ISO weekdays start with Monday as 1, so 6 reads names[5], Saturday. Numbers outside 1 to 7, such
// as the 0 Qt gives for an invalid date, yield an empty name.
QString SessionSchedule::weekdayName(int isoWeekday)
{
    static const QStringList names = {QStringLiteral("دوشنبه"),   QStringLiteral("سه\u200cشنبه"),
                                      QStringLiteral("چهارشنبه"), QStringLiteral("پنجشنبه"),
                                      QStringLiteral("جمعه"),     QStringLiteral("شنبه"),
                                      QStringLiteral("یکشنبه")};
    return isoWeekday >= 1 && isoWeekday <= 7 ? names[isoWeekday - 1] : QString();
}

void SessionSchedule::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void SessionSchedule::setError(std::optional<QString> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void SessionSchedule::setSelectedDate(std::optional<QString> key)
{
    // Choosing the date already selected ends here, without a signal or a rebuild of the rows.
    if (key == m_selectedDate)
        return;
    m_selectedDate = std::move(key);
    Q_EMIT selectionChanged();
}

void SessionSchedule::take(const Json &answer)
{
    const Json &items = jsonMember(answer, "items");
    // A null list counts as no sessions. Throwing here, before any member is assigned, leaves the
    // previous schedule in place.
    if (!items.is_null() && !items.is_array())
        throw PlainFailure(QStringLiteral("items"));
    Json sessions = Json::array();
    if (items.is_array()) {
        for (const Json &s : items) {
            if (s.is_object())
                sessions.push_back(s);
        }
    }
    // Year-first date keys sort by time even as plain text. closestSession() and neighbour() rely
    // on this order; the stable sort keeps sessions of one day as the answer listed them.
    std::stable_sort(sessions.begin(), sessions.end(), [](const Json &a, const Json &b) {
        return dateKey(jsonMember(a, "sessionDate")) < dateKey(jsonMember(b, "sessionDate"));
    });
    m_sessions = std::move(sessions);
    const QString text = jsonTextOr(jsonMember(answer, "scheduleMessage")).trimmed();
    m_message = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    m_classStart = jsonText(jsonMember(answer, "classStartDate"));
    m_classEnd = jsonText(jsonMember(answer, "classEndDate"));
    const QString defaultKey = dateKey(jsonMember(answer, "defaultSessionDate"));
    // Has to follow the assignment of m_sessions, which both lookups search. The answer's default
    // date wins only if a session has it.
    m_todaySession = sessionOf(defaultKey) ? std::optional<QString>(defaultKey) : closestSession();
    // A date asked for that the schedule does not hold gives way to the session nearest today.
    if (!m_selectedDate || !sessionOf(*m_selectedDate))
        m_selectedDate = m_todaySession;
    // Both signals wait until every member is set, so their slots see the new sessions and the new
    // selection together.
    Q_EMIT sessionsChanged();
    Q_EMIT selectionChanged();
}

// The pointer leads into m_sessions and holds only until the next take(). If several sessions
// share a date, the first is returned.
const Json *SessionSchedule::sessionOf(const QString &key) const
{
    for (const Json &s : m_sessions) {
        if (dateKey(jsonMember(s, "sessionDate")) == key)
            return &s;
    }
    return nullptr;
}

QString SessionSchedule::weekday(const QString &key) const
{
    if (const Json *s = sessionOf(key)) {
        const QString name = jsonTextOr(jsonMember(*s, "dayName")).trimmed();
        if (!name.isEmpty())
            return name;
    }
    const auto parsed = DateHelper::parseDate(key);
    return parsed ? weekdayName(parsed->date().dayOfWeek()) : QString();
}

std::optional<QString> SessionSchedule::closestSession() const
{
    if (m_sessions.empty())
        return std::nullopt;
    const auto now = Clock::current().now();
    const QDateTime nowLocal =
        QDateTime::fromMSecsSinceEpoch(now.time_since_epoch().count() / 1000, Qt::LocalTime);
    // Comparing with midnight instead of the present moment keeps a session from earlier today
    // eligible.
    const QDateTime today(nowLocal.date(), QTime(0, 0), Qt::LocalTime);
    for (const Json &s : m_sessions) {
        const auto at = DateHelper::parseDate(jsonMember(s, "sessionDate"));
        if (at && *at >= today)
            return dateKey(jsonMember(s, "sessionDate"));
    }
    return dateKey(jsonMember(m_sessions.back(), "sessionDate"));
}

std::optional<QString> SessionSchedule::neighbour(int offset) const
{
    const int i = selectedIndex();
    // With three sessions and index 1 selected, offset 1 gives index 2, while offset 2 gives 3 and
    // so nothing. The test for a negative i matters because -1 + 1 would otherwise pass as index
    // 0.
    if (i < 0 || i + offset < 0 || i + offset >= int(m_sessions.size()))
        return std::nullopt;
    return dateKey(jsonMember(m_sessions[std::size_t(i + offset)], "sessionDate"));
}

QString SessionSchedule::emptyText() const
{
    return m_message.value_or(
        QStringLiteral("هنوز جلسه‌ای برای این کلاس مشخص نشده است."));
}

QString SessionSchedule::rangeText() const
{
    if (!m_classStart || !m_classEnd)
        return {};
    return QStringLiteral("بازهٔ کلاس: ") + DateHelper::toPersianDate(*m_classStart) + QStringLiteral(" تا ") +
           DateHelper::toPersianDate(*m_classEnd);
}

QVariantList SessionSchedule::dates() const
{
    QVariantList list;
    for (const Json &s : m_sessions) {
        const QString key = dateKey(jsonMember(s, "sessionDate"));
        list.append(QVariantMap{{QStringLiteral("key"), key},
                                {QStringLiteral("weekday"), weekday(key)},
                                {QStringLiteral("date"), DateHelper::toPersianDate(key)},
                                {QStringLiteral("selected"), m_selectedDate == key}});
    }
    return list;
}

int SessionSchedule::selectedIndex() const
{
    if (!m_selectedDate)
        return -1;
    for (std::size_t i = 0; i < m_sessions.size(); ++i) {
        if (dateKey(jsonMember(m_sessions[i], "sessionDate")) == *m_selectedDate)
            return int(i);
    }
    return -1;
}

bool SessionSchedule::canNext() const
{
    const int i = selectedIndex();
    // Without i >= 0, a missing selection (-1) would count as having a next session.
    return i >= 0 && i + 1 < int(m_sessions.size());
}

} // namespace zefamo
