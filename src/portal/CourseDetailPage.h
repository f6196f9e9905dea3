/*
 * Holds one course for QML, found by its id and shown first from what was kept and then from the
 * server's answer. QML sets courseId and courseTitle, and reload starts the load for that id. Kept
 * and fresh answers both pass through show, which replaces the texts and the file rows together.
 */
#pragma once

#include "frame/RowsModel.h"

#include "frame/LoadingPage.h"

#include "base/JsonText.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace zefamo {

// One chosen course: its title, teacher, description and learning files.
class CourseDetailPage : public LoadingPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CourseDetailPageLogic)
    Q_PROPERTY(qint64 courseId READ courseId WRITE setCourseId NOTIFY changed)
    Q_PROPERTY(QString courseTitle READ courseTitle WRITE setCourseTitle NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString teacherLine READ teacherLine NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(zefamo::RowsModel *files READ filesModel CONSTANT)
    Q_PROPERTY(QString filesHeading READ filesHeading CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
public:
    RowsModel *filesModel() { return &m_filesModel; }
    using LoadingPage::LoadingPage;

    qint64 courseId() const { return m_courseId; }
    // Only stores the id and signals; it starts no load, so the id must be set before reload.
    void setCourseId(qint64 id);
    QString courseTitle() const { return m_courseTitle; }
    void setCourseTitle(const QString &title);
    // The title handed in by the opener stands in until an answer brings its own.
    QString title() const { return m_title.value_or(m_courseTitle); }
    QString teacherLine() const { return m_teacherLine; }
    QString description() const { return m_description; }
    QStringList files() const { return m_files; }
    QString filesHeading() const { return QStringLiteral("فایل‌های آموزشی"); }
    QString emptyText() const { return QStringLiteral("هنوز فایلی برای این دوره ثبت نشده است."); }

    void reload() override;

private:
    // Shows the course of an answer.
    void show(const Json &answer);
    QCoro::Task<> load();

    qint64 m_courseId = 0;
    QString m_courseTitle;
    std::optional<QString> m_title;
    QString m_teacherLine;
    QString m_description;
    // One JSON text per file record; entries that are not objects are left out.
    QStringList m_files;
    // The string list is converted to a list of variants, one row for each file.
    RowsModel m_filesModel{this, &LoadingPage::changed, [this] { return QVariant(files()).toList(); }};
};

} // namespace zefamo
