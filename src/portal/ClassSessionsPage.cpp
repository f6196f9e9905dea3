#include "ClassSessionsPage.h"

#include "base/Assign.h"
#include "base/Navigator.h"
#include "frame/Zoom.h"
#include "server/LearningApi.h"

#include <QPointer>
#include <algorithm>

namespace zefamo {

ClassSessionsPage::ClassSessionsPage(QObject *parent) : QObject(parent)
{
    connect(&Zoom::instance(), &Zoom::factorChanged, this, &ClassSessionsPage::dateScaleChanged);
}

qreal ClassSessionsPage::dateScale() const
{
    return std::clamp(Zoom::instance().factor(), 1.0, 2.0);
}

void ClassSessionsPage::setClassId(qint64 id)
{
    assignProperty(this, m_classId, id, &ClassSessionsPage::classIdChanged);
}

void ClassSessionsPage::setClassName(const QString &name)
{
    assignProperty(this, m_className, name, &ClassSessionsPage::classNameChanged);
}

void ClassSessionsPage::setInitialDate(const QString &date)
{
    assignProperty(this, m_initialDate, date, &ClassSessionsPage::initialDateChanged);
}

void ClassSessionsPage::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_initialDate.isEmpty())
        m_schedule.setSelectedDate(SessionSchedule::dateKey(Json(toStd(m_initialDate))));
    load();
}

void ClassSessionsPage::load()
{
    if (m_listFetching && m_schedule.hasSessions())
        return;
    fetchSchedule();
}

QCoro::Task<> ClassSessionsPage::fetchSchedule()
{
    QPointer<ClassSessionsPage> self(this);
    const int generation = ++m_generation;
    m_listFetching = true;
    m_schedule.setLoading(true);
    m_schedule.setError(std::nullopt);
    std::optional<QString> toSelect;
    try {
        const Json answer = co_await LearningApi::schedule(this, m_classId);
        if (!self || generation != m_generation)
            co_return;
        m_schedule.take(answer);
        m_listFetching = false;
        m_schedule.setLoading(false);
        toSelect = m_schedule.selectedDate();
    } catch (const std::exception &e) {
        if (!self || generation != m_generation)
            co_return;
        const auto *learning = dynamic_cast<const LearningFailure *>(&e);
        m_listFetching = false;
        m_schedule.setError(learning ? learning->message
                                     : QStringLiteral("دریافت جلسه‌ها ممکن نشد."));
        m_schedule.setLoading(false);
        co_return;
    }
    if (toSelect)
        select(*toSelect);
    else
        m_session.clear();
}

void ClassSessionsPage::select(const QString &key)
{
    fetchDetail(key);
}

QCoro::Task<> ClassSessionsPage::fetchDetail(QString key)
{
    QPointer<ClassSessionsPage> self(this);
    const int generation = ++m_generation;
    m_schedule.setSelectedDate(key);
    m_session.begin();
    Q_EMIT revealSelectedDate();
    try {
        Json detail = co_await LearningApi::sessionDetail(this, m_classId, key);
        if (!self || generation != m_generation)
            co_return;
        m_session.take(std::move(detail));
    } catch (const std::exception &e) {
        if (!self || generation != m_generation)
            co_return;
        const auto *learning = dynamic_cast<const LearningFailure *>(&e);
        m_session.fail(learning ? learning->message : QStringLiteral("دریافت اطلاعات جلسه ممکن نشد."));
    }
    m_session.finish();
}

void ClassSessionsPage::selectPrevious()
{
    if (const auto key = m_schedule.neighbour(-1))
        select(*key);
}

void ClassSessionsPage::selectNext()
{
    if (const auto key = m_schedule.neighbour(1))
        select(*key);
}

void ClassSessionsPage::selectToday()
{
    if (const auto key = m_schedule.todaySession())
        select(*key);
}

void ClassSessionsPage::retryDetail()
{
    if (const auto key = m_schedule.selectedDate())
        select(*key);
}

void ClassSessionsPage::close()
{
    StudentApp::studentNavigatorKey().pop();
}

} // namespace zefamo
