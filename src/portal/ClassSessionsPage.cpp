#include "ClassSessionsPage.h"

#include "base/Clock.h"
#include "base/Navigator.h"
#include "persian/DateHelper.h"
#include "server/LearningApi.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zefamo {

namespace {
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

ClassSessionsPage::ClassSessionsPage(QObject *parent) : QObject(parent)
{
    connect(this, &ClassSessionsPage::changed, this, [this] { m_dateRows.setRows(dates()); });
}

void ClassSessionsPage::setClassId(qint64 id)
{
    m_classId = id;
    Q_EMIT changed();
}

void ClassSessionsPage::setClassName(const QString &name)
{
    m_className = name;
    Q_EMIT changed();
}

void ClassSessionsPage::setInitialDate(const QString &date)
{
    m_initialDate = date;
    Q_EMIT changed();
}

QString ClassSessionsPage::dateKey(const Json &value)
{
    QString text = jsonTextOr(value);
    const qsizetype t = text.indexOf(u'T');
    if (t >= 0)
        text.truncate(t);
    return text;
}

QString ClassSessionsPage::weekdayName(int isoWeekday)
{
    static const QStringList names = {QStringLiteral("دوشنبه"),   QStringLiteral("سه\u200cشنبه"),
                                      QStringLiteral("چهارشنبه"), QStringLiteral("پنجشنبه"),
                                      QStringLiteral("جمعه"),     QStringLiteral("شنبه"),
                                      QStringLiteral("یکشنبه")};
    return isoWeekday >= 1 && isoWeekday <= 7 ? names[isoWeekday - 1] : QString();
}

QString ClassSessionsPage::number(const Json &value)
{
    if (value.is_null() || value.is_discarded())
        return QStringLiteral("—");
    if (value.is_number()) {
        // A whole number is written as one only when it fits; a huge or odd value keeps its text form.
        if (const auto whole =
                jsonWhole(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()))
            return DateHelper::persianDigits(QString::number(*whole));
        const double d = value.get<double>();
        if (std::isfinite(d) && std::abs(d) < 1e15)
            return DateHelper::persianDigits(QString::number(d, 'f', 2));
        return DateHelper::persianDigits(jsonTextOr(value));
    }
    return DateHelper::persianDigits(jsonTextOr(value));
}

QString ClassSessionsPage::attendanceLine(const Json &entry)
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

const Json *ClassSessionsPage::sessionOf(const QString &key) const
{
    for (const Json &s : m_sessions) {
        if (dateKey(jsonMember(s, "sessionDate")) == key)
            return &s;
    }
    return nullptr;
}

QString ClassSessionsPage::weekday(const QString &key) const
{
    if (const Json *s = sessionOf(key)) {
        const QString name = trimmedText(jsonMember(*s, "dayName"));
        if (!name.isEmpty())
            return name;
    }
    const auto parsed = DateHelper::parseDate(key);
    return parsed ? weekdayName(parsed->date().dayOfWeek()) : QString();
}

std::optional<QString> ClassSessionsPage::closestSession() const
{
    if (m_sessions.empty())
        return std::nullopt;
    const auto now = Clock::current().now();
    const QDateTime nowLocal =
        QDateTime::fromMSecsSinceEpoch(now.time_since_epoch().count() / 1000, Qt::LocalTime);
    const QDateTime today(nowLocal.date(), QTime(0, 0), Qt::LocalTime);
    for (const Json &s : m_sessions) {
        const auto at = DateHelper::parseDate(jsonMember(s, "sessionDate"));
        if (at && *at >= today)
            return dateKey(jsonMember(s, "sessionDate"));
    }
    return dateKey(jsonMember(m_sessions.back(), "sessionDate"));
}

QString ClassSessionsPage::emptyText() const
{
    return m_scheduleMessage.value_or(
        QStringLiteral("هنوز جلسه‌ای برای این کلاس مشخص نشده است."));
}

QString ClassSessionsPage::rangeText() const
{
    if (!m_classStart || !m_classEnd)
        return {};
    return QStringLiteral("بازهٔ کلاس: ") + DateHelper::toPersianDate(*m_classStart) + QStringLiteral(" تا ") +
           DateHelper::toPersianDate(*m_classEnd);
}

QVariantList ClassSessionsPage::dates() const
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

int ClassSessionsPage::selectedIndex() const
{
    if (!m_selectedDate)
        return -1;
    for (std::size_t i = 0; i < m_sessions.size(); ++i) {
        if (dateKey(jsonMember(m_sessions[i], "sessionDate")) == *m_selectedDate)
            return int(i);
    }
    return -1;
}

bool ClassSessionsPage::canNext() const
{
    const int i = selectedIndex();
    return i >= 0 && i + 1 < int(m_sessions.size());
}

QString ClassSessionsPage::noDetailText() const
{
    return m_detailError.value_or(QStringLiteral("جلسه‌ای برای نمایش وجود ندارد."));
}

QString ClassSessionsPage::heading() const
{
    if (!m_selectedDate)
        return {};
    return QStringLiteral("جلسهٔ ") +
           (weekday(*m_selectedDate) + u' ' + DateHelper::toPersianDate(*m_selectedDate)).trimmed();
}

QStringList ClassSessionsPage::times() const
{
    QStringList list;
    if (!m_detail)
        return list;
    Json entries = jsonMember(*m_detail, "times");
    if (!entries.is_array() && m_selectedDate) {
        if (const Json *s = sessionOf(*m_selectedDate))
            entries = jsonMember(*s, "times");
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

QString ClassSessionsPage::note() const
{
    return m_detail ? trimmedText(jsonMember(*m_detail, "note")) : QString();
}

QString ClassSessionsPage::attendanceText() const
{
    if (!m_detail)
        return {};
    const Json &entry = firstOf(jsonMember(*m_detail, "attendance"));
    if (!entry.is_object())
        return QStringLiteral("حضور و غیاب این جلسه هنوز ثبت نشده است.");
    QString text = attendanceLine(entry);
    const QString entryNote = trimmedText(jsonMember(entry, "note"));
    if (!entryNote.isEmpty())
        text += u'\n' + entryNote;
    return text;
}

QVariantList ClassSessionsPage::tasks() const
{
    QVariantList list;
    if (!m_detail)
        return list;
    const Json &items = jsonMember(*m_detail, "tasks");
    if (!items.is_array())
        return list;
    for (const Json &task : items) {
        if (!task.is_object())
            continue;
        const Json &homeworkFlag = jsonMember(task, "isHomework");
        const bool homework = homeworkFlag.is_boolean() && homeworkFlag.get<bool>();
        QVariantMap card;
        card[QStringLiteral("homework")] = homework;
        card[QStringLiteral("title")] = jsonTextOr(jsonMember(task, "title"));
        card[QStringLiteral("kind")] = homework ? QStringLiteral("تکلیف") : QStringLiteral("محتوای آموزشی");
        card[QStringLiteral("description")] = jsonTextOr(jsonMember(task, "description"));
        const bool hasFile = !jsonMember(task, "file").is_null();
        card[QStringLiteral("hasFile")] = hasFile;
        card[QStringLiteral("fileJson")] =
            hasFile ? toQString(task.dump(-1, ' ', false, Json::error_handler_t::replace)) : QString();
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

void ClassSessionsPage::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_initialDate.isEmpty())
        m_selectedDate = dateKey(Json(toStd(m_initialDate)));
    load();
}

void ClassSessionsPage::load()
{
    if (m_listFetching && !m_sessions.empty())
        return;
    fetchSchedule();
}

QCoro::Task<> ClassSessionsPage::fetchSchedule()
{
    QPointer<ClassSessionsPage> self(this);
    const int generation = ++m_generation;
    m_listLoading = true;
    m_listFetching = true;
    m_listError.reset();
    Q_EMIT changed();
    std::optional<QString> toSelect;
    try {
        const Json answer = co_await LearningApi::schedule(this, m_classId);
        if (!self || generation != m_generation)
            co_return;
        const Json &items = jsonMember(answer, "items");
        if (!items.is_null() && !items.is_array())
            throw PlainFailure(QStringLiteral("items"));
        Json sessions = Json::array();
        if (items.is_array()) {
            for (const Json &s : items) {
                if (s.is_object())
                    sessions.push_back(s);
            }
        }
        std::stable_sort(sessions.begin(), sessions.end(), [](const Json &a, const Json &b) {
            return dateKey(jsonMember(a, "sessionDate")) < dateKey(jsonMember(b, "sessionDate"));
        });
        m_sessions = std::move(sessions);
        const QString message = trimmedText(jsonMember(answer, "scheduleMessage"));
        m_scheduleMessage = message.isEmpty() ? std::nullopt : std::optional<QString>(message);
        m_classStart = jsonText(jsonMember(answer, "classStartDate"));
        m_classEnd = jsonText(jsonMember(answer, "classEndDate"));
        const QString defaultKey = dateKey(jsonMember(answer, "defaultSessionDate"));
        m_todaySession = sessionOf(defaultKey) ? std::optional<QString>(defaultKey) : closestSession();
        if (!m_selectedDate || !sessionOf(*m_selectedDate))
            m_selectedDate = m_todaySession;
        m_listLoading = false;
        m_listFetching = false;
        toSelect = m_selectedDate;
        Q_EMIT changed();
    } catch (const std::exception &e) {
        if (!self || generation != m_generation)
            co_return;
        const auto *learning = dynamic_cast<const LearningFailure *>(&e);
        m_listError =
            learning ? learning->message : QStringLiteral("دریافت جلسه‌ها ممکن نشد.");
        m_listLoading = false;
        m_listFetching = false;
        Q_EMIT changed();
        co_return;
    }
    if (toSelect) {
        select(*toSelect);
    } else {
        m_detail.reset();
        Q_EMIT changed();
    }
}

void ClassSessionsPage::select(const QString &key)
{
    fetchDetail(key);
}

QCoro::Task<> ClassSessionsPage::fetchDetail(QString key)
{
    QPointer<ClassSessionsPage> self(this);
    const int generation = ++m_generation;
    m_selectedDate = key;
    m_detailLoading = true;
    m_detailError.reset();
    m_detail.reset();
    Q_EMIT changed();
    Q_EMIT revealSelectedDate();
    try {
        Json detail = co_await LearningApi::sessionDetail(this, m_classId, key);
        if (!self || generation != m_generation)
            co_return;
        m_detail = std::move(detail);
    } catch (const std::exception &e) {
        if (!self || generation != m_generation)
            co_return;
        const auto *learning = dynamic_cast<const LearningFailure *>(&e);
        m_detailError = learning ? learning->message : QStringLiteral("دریافت اطلاعات جلسه ممکن نشد.");
    }
    m_detailLoading = false;
    Q_EMIT changed();
}

void ClassSessionsPage::selectPrevious()
{
    if (canPrevious())
        select(dateKey(jsonMember(m_sessions[std::size_t(selectedIndex() - 1)], "sessionDate")));
}

void ClassSessionsPage::selectNext()
{
    if (canNext())
        select(dateKey(jsonMember(m_sessions[std::size_t(selectedIndex() + 1)], "sessionDate")));
}

void ClassSessionsPage::selectToday()
{
    if (m_todaySession)
        select(*m_todaySession);
}

void ClassSessionsPage::retryDetail()
{
    if (m_selectedDate)
        select(*m_selectedDate);
}

void ClassSessionsPage::close()
{
    StudentApp::studentNavigatorKey().pop();
}

} // namespace zefamo
