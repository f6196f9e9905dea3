/*
 * Drives the sessions page of one class: start selects the initial date and loads the schedule,
 * and the date then selected leads to the fetch of its detail. Both fetches show kept data first
 * and then wait for the server. They share one generation number, so starting either makes the
 * answers of earlier ones stale. Each has its own offline notice, and offlineText joins the two
 * into the text of one bar.
 */
#include "ClassSessionsPage.h"

#include "base/Assign.h"
#include "base/Navigator.h"
#include "frame/Zoom.h"
#include "server/LearningApi.h"
#include "server/OfflineStore.h"
#include "server/PortalReach.h"

#include <QPointer>
#include <algorithm>

namespace zefamo {

ClassSessionsPage::ClassSessionsPage(QObject *parent) : QObject(parent)
{
    connect(&Zoom::instance(), &Zoom::factorChanged, this, &ClassSessionsPage::dateScaleChanged);
    // What stands under the offline bar is brought up to date as soon as the portal answers again.
    connect(&PortalReach::instance(), &PortalReach::returned, this, [this] {
        // An empty text means nothing shown is waiting for an update. Loading the schedule also
        // selects its date again, so the detail is renewed with it.
        if (!offlineText().isEmpty())
            load();
    });
}

void ClassSessionsPage::tellOfflineText(const QString &before)
{
    if (offlineText() != before)
        Q_EMIT offlineTextChanged();
}

// The schedule's notice takes precedence; the detail's shows only when the schedule has none.
QString ClassSessionsPage::offlineText() const
{
    return m_scheduleNotice.text().isEmpty() ? m_detailNotice.text() : m_scheduleNotice.text();
}

bool ClassSessionsPage::showKeptDetail(const QString &key)
{
    // The notice may still speak of the session shown before, so it is cleared before this one is
    // looked up.
    m_detailNotice.forget();
    return m_detailNotice.showKept(LearningApi::sessionDetailPath(m_classId, key),
                                   [this](const Json &detail) {
                                       m_session.begin();
                                       m_session.take(detail);
                                       m_session.finish();
                                   });
}

qreal ClassSessionsPage::dateScale() const
{
    return std::clamp(Zoom::instance().factor(), 1.0, 2.0);
}

// The id is read when a request is built, so it has to be set before start().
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
    // Later calls do nothing, so the initial date can't override a day the student has chosen
    // since.
    if (m_started)
        return;
    m_started = true;
    if (!m_initialDate.isEmpty())
        m_schedule.setSelectedDate(SessionSchedule::dateKey(Json(toStd(m_initialDate))));
    load();
}

void ClassSessionsPage::load()
{
    // A running fetch is enough while there are sessions to show. Without any, a new fetch starts
    // and overtakes the old one.
    if (m_listFetching && m_schedule.hasSessions())
        return;
    fetchSchedule();
}

QCoro::Task<> ClassSessionsPage::fetchSchedule()
{
    QPointer<ClassSessionsPage> self(this);
    const int generation = ++m_generation;
    m_listFetching = true;
    m_schedule.setError(std::nullopt);
    // What was kept shows at once, the selected session with it; a refresh keeps what is shown.
    try {
        if (!m_scheduleNotice.showsSomething() &&
            m_scheduleNotice.showKept(LearningApi::schedulePath(m_classId),
                                      [this](const Json &answer) { m_schedule.take(answer); })) {
            // Calls showKeptDetail and not select, which would raise the generation and make this
            // very fetch stale.
            if (const auto key = m_schedule.selectedDate())
                showKeptDetail(*key);
        }
    } catch (const std::exception &) {
        // What was kept cannot be read: the page waits for the answer as it would without it.
        m_scheduleNotice.forget();
    }
    // The loading state is only for an empty page; kept sessions stay in view while the answer is
    // on its way.
    m_schedule.setLoading(!m_scheduleNotice.showsSomething());
    std::optional<QString> toSelect;
    try {
        const Json answer = co_await LearningApi::schedule(this, m_classId);
        if (!self)
            co_return;
        if (generation != m_generation) {
            // The student chose a day of the kept dates meanwhile: its detail is on its way, and the
            // dates stay as they are.
            m_listFetching = false;
            m_schedule.setLoading(false);
            co_return;
        }
        m_schedule.take(answer);
        // The text is read before the notice changes, so that tellOfflineText signals only a real
        // difference.
        const QString before = offlineText();
        m_scheduleNotice.fresh();
        tellOfflineText(before);
        m_listFetching = false;
        m_schedule.setLoading(false);
        // Read after take, as the new schedule may have changed the selection. The detail fetch
        // starts below, outside the try, so it isn't covered by the schedule's error handling.
        toSelect = m_schedule.selectedDate();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        if (generation != m_generation) {
            m_listFetching = false;
            m_schedule.setLoading(false);
            co_return;
        }
        m_listFetching = false;
        const QString before = offlineText();
        if (m_scheduleNotice.holdOn(e)) {
            // Out of reach: the sessions shown stay under the offline bar.
            tellOfflineText(before);
            co_return;
        }
        m_scheduleNotice.forget();
        tellOfflineText(before);
        // A LearningFailure carries a message to show; other exceptions get the general text.
        const auto *learning = dynamic_cast<const LearningFailure *>(&e);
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

// The key is taken by value because the coroutine outlives its caller: selectNext, for one, passes
// a local that is gone once the first wait begins.
QCoro::Task<> ClassSessionsPage::fetchDetail(QString key)
{
    QPointer<ClassSessionsPage> self(this);
    // Also makes a schedule fetch still under way stale, so its answer can't replace the dates
    // after the student has picked one.
    const int generation = ++m_generation;
    m_schedule.setSelectedDate(key);
    const QString before = offlineText();
    // The session as it was kept shows while its fresh detail comes.
    if (!showKeptDetail(key))
        m_session.begin();
    Q_EMIT revealSelectedDate();
    try {
        Json detail = co_await LearningApi::sessionDetail(this, m_classId, key);
        // A newer selection has taken over the session, so this run leaves without touching it,
        // and the newer one calls finish.
        if (!self || generation != m_generation)
            co_return;
        m_session.take(std::move(detail));
        m_detailNotice.fresh();
    } catch (const std::exception &e) {
        if (!self || generation != m_generation)
            co_return;
        // If the notice can hold on, the kept detail stays under the offline bar. Otherwise the
        // session is begun again before the failure is set on it.
        if (!m_detailNotice.holdOn(e)) {
            m_detailNotice.forget();
            m_session.begin();
            const auto *learning = dynamic_cast<const LearningFailure *>(&e);
            m_session.fail(learning ? learning->message : QStringLiteral("دریافت اطلاعات جلسه ممکن نشد."));
        }
    }
    tellOfflineText(before);
    // Reached after success and failure alike, so each fetch that isn't overtaken ends what begin
    // started.
    m_session.finish();
}

void ClassSessionsPage::selectPrevious()
{
    // Where the schedule has no neighbour to give, the selection stays as it is.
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
    // Selecting the same date again runs the whole detail fetch anew, kept data included.
    if (const auto key = m_schedule.selectedDate())
        select(*key);
}

void ClassSessionsPage::close()
{
    StudentApp::studentNavigatorKey().pop();
}

} // namespace zefamo
