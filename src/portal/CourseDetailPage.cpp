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

// Every load, the first one, a retry and a pull-to-refresh alike, shows the progress indicator in
// place of the body until its answer arrives.
void CourseDetailPage::reload()
{
    load();
}

QCoro::Task<> CourseDetailPage::load()
{
    QPointer<CourseDetailPage> self(this);
    const int generation = beginLoad();
    try {
        const Json answer = co_await ApiClient().courseDetails(m_courseId);
        if (!self || !isCurrent(generation))
            co_return;
        m_title = jsonText(jsonMember(answer, "title"));
        m_teacherLine = QStringLiteral("استاد: ") +
                        jsonText(jsonMember(answer, "teacherName")).value_or(QStringLiteral("—"));
        m_description = jsonTextOr(jsonMember(answer, "description"));
        m_files.clear();
        const Json &files = jsonMember(answer, "files");
        if (files.is_array()) {
            for (const Json &file : files) {
                if (file.is_object())
                    m_files.append(toQString(file.dump(-1, ' ', false, Json::error_handler_t::replace)));
            }
        }
        finishLoad();
    } catch (const std::exception &e) {
        if (!self || !isCurrent(generation))
            co_return;
        failLoad(e);
    }
}

} // namespace zefamo
