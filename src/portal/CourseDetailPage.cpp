#include "CourseDetailPage.h"

#include "base/Failures.h"
#include "base/JsonText.h"
#include "server/ApiClient.h"

#include <QPointer>

namespace zefamo {

void CourseDetailPage::setCourseId(qint64 id)
{
    m_courseId = id;
    Q_EMIT changed();
}

void CourseDetailPage::setCourseTitle(const QString &title)
{
    m_courseTitle = title;
    Q_EMIT changed();
}

// The first load shows the progress indicator (or what was kept of the course) until its answer
// arrives; a retry or a pull-to-refresh brings what is shown up to date in place.
void CourseDetailPage::reload()
{
    load();
}

QCoro::Task<> CourseDetailPage::load()
{
    QPointer<CourseDetailPage> self(this);
    const int generation = beginLoad();
    showKept(ApiClient::courseDetailsPath(m_courseId), [this](const Json &answer) { show(answer); });
    try {
        const Json answer = co_await ApiClient().courseDetails(m_courseId);
        if (!self || !isCurrent(generation))
            co_return;
        show(answer);
        finishLoad();
    } catch (const std::exception &e) {
        if (!self || !isCurrent(generation))
            co_return;
        failLoad(e);
    }
}

void CourseDetailPage::show(const Json &answer)
{
    m_title = jsonText(jsonMember(answer, "title"));
    m_teacherLine =
        QStringLiteral("استاد: ") + jsonText(jsonMember(answer, "teacherName")).value_or(QStringLiteral("—"));
    m_description = jsonTextOr(jsonMember(answer, "description"));
    m_files.clear();
    const Json &files = jsonMember(answer, "files");
    if (files.is_array()) {
        for (const Json &file : files) {
            if (file.is_object())
                m_files.append(toQString(file.dump(-1, ' ', false, Json::error_handler_t::replace)));
        }
    }
}

} // namespace zefamo
