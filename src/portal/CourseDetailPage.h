#pragma once

#include "frame/LoadState.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace zefamo {

// One chosen course: its title, teacher, description and learning files.
class CourseDetailPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 courseId READ courseId WRITE setCourseId NOTIFY changed)
    Q_PROPERTY(QString courseTitle READ courseTitle WRITE setCourseTitle NOTIFY changed)
    Q_PROPERTY(zefamo::Load::State state READ state NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString teacherLine READ teacherLine NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QStringList files READ files NOTIFY changed)
    Q_PROPERTY(QString filesHeading READ filesHeading CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
public:
    using QObject::QObject;

    qint64 courseId() const { return m_courseId; }
    void setCourseId(qint64 id);
    QString courseTitle() const { return m_courseTitle; }
    void setCourseTitle(const QString &title);
    Load::State state() const { return m_state; }
    bool refreshing() const { return m_refreshing; }
    QString errorText() const { return m_errorText; }
    QString title() const { return m_title.value_or(m_courseTitle); }
    QString teacherLine() const { return m_teacherLine; }
    QString description() const { return m_description; }
    QStringList files() const { return m_files; }
    QString filesHeading() const { return QStringLiteral("فایلهای آموزشی"); }
    QString emptyText() const { return QStringLiteral("هنوز فایلی برای این دوره ثبت نشده است."); }

    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load();

    qint64 m_courseId = 0;
    QString m_courseTitle;
    bool m_started = false;
    bool m_refreshing = false;
    int m_generation = 0;
    Load::State m_state = Load::Loading;
    QString m_errorText;
    std::optional<QString> m_title;
    QString m_teacherLine;
    QString m_description;
    QStringList m_files;
};

} // namespace zefamo
