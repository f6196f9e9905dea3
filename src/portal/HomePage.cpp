#include "HomePage.h"
#include "frame/ShowToastError.h"

#include "ClassDetailPage.h"
#include "base/Failures.h"
#include "base/FrameMarks.h"
#include "frame/StudentWidgets.h"
#include "server/ApiClient.h"

#include <QPointer>

namespace zefamo {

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
    m_state = Load::Loading;
    Q_EMIT changed();
    try {
        const Json answer = co_await ApiClient().dashboard();
        if (!self || generation != m_dashboardGeneration)
            co_return;
        const Json &upcoming = jsonMember(answer, "upcomingClasses");
        m_classes = ClassCard::presentAll(upcoming.is_array() ? upcoming : Json::array());
        m_state = Load::Ready;
        FrameMarks::reach("dashboard");
    } catch (const std::exception &e) {
        if (!self || generation != m_dashboardGeneration)
            co_return;
        m_errorText = ShowToastError::studentText(e);
        m_state = Load::Failed;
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
    m_coursesLoading = true;
    Q_EMIT changed();
    Json courses = Json::array();
    try {
        courses = co_await ApiClient().courses();
    } catch (const std::exception &) {
        // A failed courses load shows as no courses.
        courses = Json::array();
    }
    if (!self || generation != m_coursesGeneration)
        co_return;
    QVariantList selected;
    for (const Json &course : courses) {
        if (CoursePreview::isSelected(course))
            selected.append(CoursePreview::present(course));
    }
    m_courses = selected;
    m_coursesLoading = false;
    Q_EMIT changed();
}

} // namespace zefamo
