#pragma once

#include "SessionDetail.h"
#include "SessionSchedule.h"

#include "frame/OfflineNotice.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace zefamo {

// The sessions of one class. It owns two parts: the schedule (the date strip and which date is
// selected) and the selected session (its times, note, the student's attendance, and its tasks with
// grades and feedback), and moves between sessions.
class ClassSessionsPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ClassSessionsPageLogic)
    Q_PROPERTY(qint64 classId READ classId WRITE setClassId NOTIFY classIdChanged)
    Q_PROPERTY(QString className READ className WRITE setClassName NOTIFY classNameChanged)
    Q_PROPERTY(QString initialDate READ initialDate WRITE setInitialDate NOTIFY initialDateChanged)
    Q_PROPERTY(QString title READ title NOTIFY classNameChanged)
    Q_PROPERTY(zefamo::SessionSchedule *schedule READ schedule CONSTANT)
    Q_PROPERTY(zefamo::SessionDetail *session READ session CONSTANT)
    // The offline bar's text: empty unless what is shown could not be brought up to date.
    Q_PROPERTY(QString offlineText READ offlineText NOTIFY offlineTextChanged)
    // The student's text size (the window's zoom) for the date strip, at least 1 and at most 2.
    Q_PROPERTY(qreal dateScale READ dateScale NOTIFY dateScaleChanged)
    Q_PROPERTY(QString previousName READ previousName CONSTANT)
    Q_PROPERTY(QString nextName READ nextName CONSTANT)
    Q_PROPERTY(QString todayText READ todayText CONSTANT)
    Q_PROPERTY(QString retryText READ retryText CONSTANT)
    Q_PROPERTY(QString attendanceTitle READ attendanceTitle CONSTANT)
    Q_PROPERTY(QString tasksHeading READ tasksHeading CONSTANT)
    Q_PROPERTY(QString noTasksText READ noTasksText CONSTANT)
public:
    explicit ClassSessionsPage(QObject *parent = nullptr);

    qint64 classId() const { return m_classId; }
    void setClassId(qint64 id);
    QString className() const { return m_className; }
    void setClassName(const QString &name);
    QString initialDate() const { return m_initialDate; }
    void setInitialDate(const QString &date);
    QString title() const { return QStringLiteral("جلسه‌ها • ") + m_className; }

    SessionSchedule *schedule() { return &m_schedule; }
    SessionDetail *session() { return &m_session; }
    QString offlineText() const;

    qreal dateScale() const;
    QString previousName() const { return QStringLiteral("جلسهٔ قبل"); }
    QString nextName() const { return QStringLiteral("جلسهٔ بعد"); }
    QString todayText() const { return QStringLiteral("جلسهٔ نزدیک امروز"); }
    QString retryText() const { return QStringLiteral("تلاش دوباره"); }
    QString attendanceTitle() const { return QStringLiteral("حضور من در این جلسه"); }
    QString tasksHeading() const { return QStringLiteral("تکالیف و محتوای این جلسه"); }
    QString noTasksText() const
    {
        return QStringLiteral("هنوز تکلیف یا محتوایی برای این جلسه ثبت نشده است.");
    }

    Q_INVOKABLE void start();
    Q_INVOKABLE void load();
    Q_INVOKABLE void select(const QString &key);
    Q_INVOKABLE void selectPrevious();
    Q_INVOKABLE void selectNext();
    Q_INVOKABLE void selectToday();
    Q_INVOKABLE void retryDetail();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void classIdChanged();
    void classNameChanged();
    void initialDateChanged();
    void dateScaleChanged();
    void offlineTextChanged();
    // The strip should bring the selected day into view.
    void revealSelectedDate();

private:
    QCoro::Task<> fetchSchedule();
    QCoro::Task<> fetchDetail(QString key);
    // Shows what was kept of the session on `key`; false when nothing was.
    bool showKeptDetail(const QString &key);
    // Tells of the offline bar's text when it differs from `before`.
    void tellOfflineText(const QString &before);

    qint64 m_classId = 0;
    QString m_className = QStringLiteral("کلاس");
    QString m_initialDate;
    bool m_started = false;
    bool m_listFetching = false;
    // Each fetch takes a new number; an answer for an older one is dropped.
    int m_generation = 0;
    SessionSchedule m_schedule{this};
    SessionDetail m_session{m_schedule, this};
    OfflineNotice m_scheduleNotice;
    OfflineNotice m_detailNotice;
};

} // namespace zefamo
