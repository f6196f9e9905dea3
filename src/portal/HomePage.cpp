#include "HomePage.h"
#include "frame/ShowToastError.h"

#include "ClassDetailPage.h"
#include "base/Failures.h"
#include "base/FrameMarks.h"
#include "frame/StudentWidgets.h"
#include "server/ApiClient.h"
#include "server/OfflineStore.h"

#include <QPointer>

namespace zefamo {

HomePage::HomePage(QObject *parent) : QObject(parent)
{
    // What stands under the offline bar is brought up to date as soon as the portal answers again.
    m_offline.reloadOnReturn(this, [this] { reload(); });
}

void HomePage::start()
{
    if (m_started)
        return;
    m_started = true;
    loadDashboard();
}

void HomePage::reload()
{
    m_started = true;
    m_coursesRequested = true;
    loadDashboard();
    loadCourses();
}

void HomePage::openClass(int index)
{
    ClassDetailPage::open(m_classes, index);
}

QCoro::Task<> HomePage::loadDashboard()
{
    QPointer<HomePage> self(this);
    const int generation = ++m_dashboardGeneration;
    // What was kept shows at once; a refresh keeps what is shown until the answer replaces it.
    if (!m_offline.showsSomething() &&
        m_offline.showKept(ApiClient::dashboardPath(),
                           [this](const Json &answer) { showDashboard(answer); })) {
        m_state = Load::Ready;
        if (!m_coursesShown) {
            if (const auto kept = OfflineStore::answer(ApiClient::coursesPath())) {
                try {
                    showCourses(ApiClient::itemsOf(kept->value));
                } catch (const std::exception &) {
                    // Unreadable: the courses wait for their answer.
                }
            }
        }
        FrameMarks::reach("kept_dashboard");
    } else if (m_state != Load::Ready) {
        m_state = Load::Loading;
    }
    Q_EMIT changed();
    try {
        const Json answer = co_await ApiClient().dashboard();
        if (!self || generation != m_dashboardGeneration)
            co_return;
        showDashboard(answer);
        m_offline.fresh();
        m_state = Load::Ready;
        FrameMarks::reach("dashboard");
    } catch (const std::exception &e) {
        if (!self || generation != m_dashboardGeneration)
            co_return;
        if (m_state != Load::Ready || !m_offline.holdOn(e)) {
            m_offline.forget();
            m_errorText = ShowToastError::studentText(e);
            m_state = Load::Failed;
        }
    }
    Q_EMIT changed();
    if (m_state == Load::Ready && !m_coursesRequested) {
        m_coursesRequested = true;
        loadCourses();
    }
}

QCoro::Task<> HomePage::loadCourses()
{
    QPointer<HomePage> self(this);
    const int generation = ++m_coursesGeneration;
    // Courses already shown stay while they are brought up to date.
    m_coursesLoading = !m_coursesShown;
    Q_EMIT changed();
    Json courses = Json::array();
    bool unreachable = false;
    try {
        courses = co_await ApiClient().courses();
    } catch (const std::exception &failure) {
        // A failed courses load shows as no courses, unless those kept stay while out of reach.
        courses = Json::array();
        unreachable = isUnreachable(failure);
    }
    if (!self || generation != m_coursesGeneration)
        co_return;
    if (!unreachable || !m_coursesShown)
        showCourses(courses);
    m_coursesLoading = false;
    Q_EMIT changed();
}

void HomePage::showDashboard(const Json &answer)
{
    const Json &upcoming = jsonMember(answer, "upcomingClasses");
    m_classes = ClassCard::presentAll(upcoming.is_array() ? upcoming : Json::array());
}

void HomePage::showCourses(const Json &courses)
{
    QVariantList selected;
    for (const Json &course : courses) {
        if (CoursePreview::isSelected(course))
            selected.append(CoursePreview::present(course));
    }
    m_courses = selected;
    m_coursesShown = true;
    m_coursesLoading = false;
}

} // namespace zefamo
