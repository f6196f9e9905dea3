/*
 * Keeps the branch's courses and lets the student add or remove them. start() subscribes to course
 * changes and runs the first load; load() fills m_records, from which courses() builds the cards
 * for the current mode. toggle() starts change(), which for a removal asks a question and waits
 * until answerRemoval() passes on the reply. change() never edits m_records itself: the list is
 * renewed by load().
 */
#include "StudentCoursesPage.h"

#include "base/Failures.h"
#include "base/Routes.h"
#include "frame/ShowToastError.h"
#include "frame/StudentWidgets.h"
#include "server/ApiClient.h"

#include <QCoroSignal>
#include <QPointer>

namespace zefamo {

namespace {
std::optional<qint64> courseNumber(const Json &course)
{
    return jsonId(jsonMember(course, "instituteBranchCourseId"));
}
} // namespace

StudentCoursesPage::StudentCoursesPage(QObject *parent) : QObject(parent)
{
    // Mode, records and busy marks all reach the list through this one connection, so any change
    // to them must end in changed().
    connect(this, &StudentCoursesPage::changed, this, [this] { m_rows.setRows(courses()); });
}

void StudentCoursesPage::setMyCourses(bool myCourses)
{
    if (m_myCourses == myCourses)
        return;
    m_myCourses = myCourses;
    Q_EMIT changed();
}

QString StudentCoursesPage::heading() const
{
    return m_myCourses ? QStringLiteral("دوره‌های من")
                       : QStringLiteral("جدیدترین دوره‌ها");
}

QString StudentCoursesPage::emptyText() const
{
    return m_myCourses
               ? QStringLiteral(
                     "هنوز دوره‌ای انتخاب نکرده‌اید؛ از دوره‌های جدید انتخاب کنید.")
               : QStringLiteral("دوره‌ای برای شعبه شما ارائه نشده است.");
}

bool StudentCoursesPage::detailsAvailable() const
{
    return Routes::canOpen(Routes::CourseDetailPage);
}

QVariantList StudentCoursesPage::courses() const
{
    QVariantList list;
    for (const Json &course : m_records) {
        const bool selected = CoursePreview::isSelected(course);
        if (m_myCourses && !selected)
            continue;
        const auto id = courseNumber(course);
        // A course without an id can never be busy, since m_busy holds ids only.
        const bool busy = id && m_busy.contains(*id);
        QVariantMap card = CoursePreview::present(course);
        card[QStringLiteral("id")] = id ? QVariant(*id) : QVariant();
        card[QStringLiteral("busy")] = busy;
        // Busy comes first: a selected course with a request under way shows the busy text, not
        // the remove action.
        card[QStringLiteral("actionText")] = busy ? busyText : selected ? removeActionText : selectActionText;
        list.append(card);
    }
    return list;
}

void StudentCoursesPage::start()
{
    // A second call would connect the reload handlers again and load twice for each change.
    if (m_started)
        return;
    m_started = true;
    connect(&ApiClient::courseChanges(), &ChangeCounter::changed, this, [this] { load(); });
    // What stands under the offline bar is brought up to date as soon as the portal answers again.
    m_offline.reloadOnReturn(this, [this] { load(); });
    load();
}

void StudentCoursesPage::reload()
{
    // Set before load(), whose first changed() then announces it.
    m_refreshing = true;
    load();
}

QCoro::Task<> StudentCoursesPage::load()
{
    QPointer<StudentCoursesPage> self(this);
    // Each load takes a new number. If load 2 starts while load 1 waits, load 1 finds 1 != 2 and
    // leaves everything, m_refreshing included, to load 2.
    const int generation = ++m_generation;
    // What was kept shows at once; a refresh keeps what is shown until the answer replaces it.
    if (!m_offline.showsSomething() &&
        m_offline.showKept(ApiClient::coursesPath(),
                           [this](const Json &answer) { m_records = ApiClient::itemsOf(answer); }))
        m_state = Load::Ready;
    else if (m_state != Load::Ready)
        m_state = Load::Loading;
    Q_EMIT changed();
    try {
        Json items = co_await ApiClient().courses();
        if (!self || generation != m_generation)
            co_return;
        m_records = std::move(items);
        m_offline.fresh();
        m_state = Load::Ready;
    } catch (const std::exception &e) {
        if (!self || generation != m_generation)
            co_return;
        // Courses already on screen may stay if the offline notice accepts the error; with nothing
        // shown, or an error it declines, the page turns to the failed state.
        if (m_state != Load::Ready || !m_offline.holdOn(e)) {
            m_offline.forget();
            m_errorText = ShowToastError::studentText(e);
            m_state = Load::Failed;
        }
    }
    m_refreshing = false;
    Q_EMIT changed();
}

// The pointer leads into m_records, so it must not be kept across a wait, during which a load may
// replace the records.
const Json *StudentCoursesPage::find(qint64 courseId) const
{
    for (const Json &course : m_records) {
        if (courseNumber(course) == courseId)
            return &course;
    }
    return nullptr;
}

void StudentCoursesPage::toggle(qint64 courseId)
{
    if (m_busy.contains(courseId) || !find(courseId))
        return;
    change(courseId);
}

QCoro::Task<> StudentCoursesPage::change(qint64 courseId)
{
    QPointer<StudentCoursesPage> self(this);
    // find() cannot return null here: toggle() has just checked it, and the coroutine runs
    // straight to its first wait.
    const bool selected = CoursePreview::isSelected(*find(courseId));
    // Marked before the first wait, so a second toggle of the same course is turned away, even
    // while the question is open.
    m_busy.insert(courseId);
    Q_EMIT changed();
    try {
        if (selected) {
            // The reply has to come after this emission returns, because waiting for it begins
            // only on the next line.
            Q_EMIT removalQuestion();
            const bool remove = co_await qCoro(this, &StudentCoursesPage::removalAnswered);
            if (!self)
                co_return;
            if (remove)
                co_await ApiClient().unselectCourse(courseId);
        } else {
            co_await ApiClient().selectCourse(courseId);
        }
    } catch (const std::exception &e) {
        ShowToastError::showError(e, self.data());
    }
    if (!self)
        co_return;
    // Reached after success, failure and a declined removal alike, so the course can be toggled
    // again.
    m_busy.remove(courseId);
    Q_EMIT changed();
}

void StudentCoursesPage::answerRemoval(bool remove)
{
    Q_EMIT removalAnswered(remove);
}

void StudentCoursesPage::openDetails(qint64 courseId)
{
    const Json *course = find(courseId);
    // Details open only for courses the student has selected.
    if (!course || !CoursePreview::isSelected(*course))
        return;
    Routes::openCourseDetail(courseId,
                             jsonText(jsonMember(*course, "title")).value_or(CoursePreview::missingTitle));
}

} // namespace zefamo
