/*
 * Keeps the state of a page made of two independent loads, a dashboard with classes and a list of
 * courses. On start the courses wait for the dashboard to be ready, while reload runs both at
 * once. Each load has its own generation counter, so a newer request for one part never discards
 * the answer of the other. Both report through the single changed signal.
 */
#pragma once

#include "frame/RowsModel.h"

#include "frame/LoadState.h"
#include "frame/OfflineNotice.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The first tab: the student's current classes and chosen courses.
class HomePage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HomePageLogic)
    Q_PROPERTY(zefamo::Load::State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The offline bar's text: empty unless what is shown could not be brought up to date.
    Q_PROPERTY(QString offlineText READ offlineText NOTIFY changed)
    Q_PROPERTY(zefamo::RowsModel *classes READ classesModel CONSTANT)
    Q_PROPERTY(bool coursesLoading READ coursesLoading NOTIFY changed)
    Q_PROPERTY(zefamo::RowsModel *courses READ coursesModel CONSTANT)
    Q_PROPERTY(QString classesTitle READ classesTitle CONSTANT)
    Q_PROPERTY(QString coursesTitle READ coursesTitle CONSTANT)
    Q_PROPERTY(QString noClassesText READ noClassesText CONSTANT)
    Q_PROPERTY(QString noCoursesText READ noCoursesText CONSTANT)
public:
    RowsModel *coursesModel() { return &m_coursesModel; }
    RowsModel *classesModel() { return &m_classesModel; }
    explicit HomePage(QObject *parent = nullptr);

    Load::State state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    QString offlineText() const { return m_offline.text(); }
    QVariantList classes() const { return m_classes; }
    bool coursesLoading() const { return m_coursesLoading; }
    QVariantList courses() const { return m_courses; }
    QString classesTitle() const { return QStringLiteral("کلاس‌های من"); }
    QString coursesTitle() const { return QStringLiteral("دوره‌های من"); }
    QString noClassesText() const { return QStringLiteral("کلاس فعالی برای شما ثبت نشده است."); }
    QString noCoursesText() const { return QStringLiteral("دوره جدیدی ثبت نشده است."); }

    // First showing: the dashboard load (the courses follow its first success).
    Q_INVOKABLE void start();
    // Both loads anew, side by side.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void openClass(int index);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> loadDashboard();
    QCoro::Task<> loadCourses();
    void showDashboard(const Json &answer);
    // Keeps only the courses that count as selected and marks the courses as shown, even when none
    // remain.
    void showCourses(const Json &courses);

    bool m_started = false;
    // Keeps the courses from being loaded twice: reload sets it before the dashboard load, which
    // would otherwise start them itself on becoming ready.
    bool m_coursesRequested = false;
    // Raised at the start of each dashboard load. If loads 1 and 2 overlap, the answer to 1 finds
    // the counter at 2 and is dropped.
    int m_dashboardGeneration = 0;
    int m_coursesGeneration = 0;
    Load::State m_state = Load::Loading;
    // Written when m_state turns to Failed and not cleared by a later success, so read it together
    // with the state.
    QString m_errorText;
    QVariantList m_classes;
    // Starts true because the courses are still to come while the first dashboard load runs.
    bool m_coursesLoading = true;
    QVariantList m_courses;
    OfflineNotice m_offline;
    // Once true, a refresh leaves the courses in view, and an unreachable server does not replace
    // them with an empty list.
    bool m_coursesShown = false;
    RowsModel m_classesModel{
        this,
        &HomePage::changed,
        [this] { return classes(); },
        {"branch", "dates", "hasBranch", "hasSchedule", "name", "schedule", "scores", "status", "teacher"}};
    RowsModel m_coursesModel{
        this, &HomePage::changed, [this] { return courses(); }, {"description", "selected", "title"}};
};

} // namespace zefamo
