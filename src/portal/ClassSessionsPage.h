#pragma once

#include "base/JsonText.h"
#include "frame/RowsModel.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace zefamo {

// The schedule of one class: the date strip, and the selected session with its times, note, the
// student's attendance, and its tasks with grades and feedback.
class ClassSessionsPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ClassSessionsPageLogic)
    Q_PROPERTY(qint64 classId READ classId WRITE setClassId NOTIFY changed)
    Q_PROPERTY(QString className READ className WRITE setClassName NOTIFY changed)
    Q_PROPERTY(QString initialDate READ initialDate WRITE setInitialDate NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool listLoading READ listLoading NOTIFY changed)
    Q_PROPERTY(QString listError READ listError NOTIFY changed)
    Q_PROPERTY(bool hasSessions READ hasSessions NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed)
    Q_PROPERTY(QString scheduleMessage READ scheduleMessage NOTIFY changed)
    // The same dates for the strip, updated in place.
    Q_PROPERTY(zefamo::RowsModel *dateRows READ dateRows CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY changed)
    Q_PROPERTY(bool canNext READ canNext NOTIFY changed)
    Q_PROPERTY(bool showToday READ showToday NOTIFY changed)
    Q_PROPERTY(bool detailLoading READ detailLoading NOTIFY changed)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY changed)
    Q_PROPERTY(QString noDetailText READ noDetailText NOTIFY changed)
    Q_PROPERTY(bool canRetryDetail READ canRetryDetail NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(zefamo::RowsModel *times READ timesModel CONSTANT)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QString attendanceText READ attendanceText NOTIFY changed)
    Q_PROPERTY(zefamo::RowsModel *tasks READ tasksModel CONSTANT)
    Q_PROPERTY(qreal dateScale READ dateScale CONSTANT)
    Q_PROPERTY(QString previousName READ previousName CONSTANT)
    Q_PROPERTY(QString nextName READ nextName CONSTANT)
    Q_PROPERTY(QString todayText READ todayText CONSTANT)
    Q_PROPERTY(QString retryText READ retryText CONSTANT)
    Q_PROPERTY(QString attendanceTitle READ attendanceTitle CONSTANT)
    Q_PROPERTY(QString tasksHeading READ tasksHeading CONSTANT)
    Q_PROPERTY(QString noTasksText READ noTasksText CONSTANT)
public:
    RowsModel *timesModel() { return &m_timesModel; }
    RowsModel *tasksModel() { return &m_tasksModel; }
    explicit ClassSessionsPage(QObject *parent = nullptr);

    qint64 classId() const { return m_classId; }
    void setClassId(qint64 id);
    QString className() const { return m_className; }
    void setClassName(const QString &name);
    QString initialDate() const { return m_initialDate; }
    void setInitialDate(const QString &date);

    QString title() const { return QStringLiteral("جلسه‌ها • ") + m_className; }
    bool listLoading() const { return m_listLoading; }
    QString listError() const { return m_listError.value_or(QString()); }
    bool hasSessions() const { return !m_sessions.empty(); }
    QString emptyText() const;
    QString rangeText() const;
    QString scheduleMessage() const { return m_scheduleMessage.value_or(QString()); }
    QVariantList dates() const;
    RowsModel *dateRows() { return &m_dateRows; }
    int selectedIndex() const;
    bool canPrevious() const { return selectedIndex() >= 1; }
    bool canNext() const;
    bool showToday() const { return m_todaySession && m_todaySession != m_selectedDate; }
    bool detailLoading() const { return m_detailLoading; }
    bool hasDetail() const { return m_detail.has_value(); }
    QString noDetailText() const;
    bool canRetryDetail() const { return m_selectedDate.has_value(); }
    QString heading() const;
    QStringList times() const;
    QString note() const;
    QString attendanceText() const;
    QVariantList tasks() const;
    qreal dateScale() const { return 1.0; }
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

    static QString dateKey(const Json &value);
    // "—" for nothing, whole numbers without decimals, others with two, in Persian digits.
    static QString number(const Json &value);
    static QString attendanceLine(const Json &entry);
    static QString weekdayName(int isoWeekday);

    Q_INVOKABLE void start();
    Q_INVOKABLE void load();
    Q_INVOKABLE void select(const QString &key);
    Q_INVOKABLE void selectPrevious();
    Q_INVOKABLE void selectNext();
    Q_INVOKABLE void selectToday();
    Q_INVOKABLE void retryDetail();
    Q_INVOKABLE void close();

    // Date key of the first session on or after today, else of the last one.
    std::optional<QString> closestSession() const;
    std::optional<QString> selectedDate() const { return m_selectedDate; }
    std::optional<QString> todaySession() const { return m_todaySession; }

Q_SIGNALS:
    void changed();
    // The strip should bring the selected day into view.
    void revealSelectedDate();

private:
    QCoro::Task<> fetchSchedule();
    QCoro::Task<> fetchDetail(QString key);
    QString weekday(const QString &key) const;
    const Json *sessionOf(const QString &key) const;

    qint64 m_classId = 0;
    QString m_className = QStringLiteral("کلاس");
    RowsModel m_dateRows;
    QString m_initialDate;
    bool m_started = false;
    Json m_sessions = Json::array();
    std::optional<QString> m_selectedDate;
    std::optional<QString> m_todaySession;
    std::optional<QString> m_scheduleMessage;
    std::optional<QString> m_classStart;
    std::optional<QString> m_classEnd;
    bool m_listLoading = true;
    bool m_listFetching = false;
    std::optional<QString> m_listError;
    std::optional<Json> m_detail;
    bool m_detailLoading = false;
    std::optional<QString> m_detailError;
    int m_generation = 0;
    RowsModel m_tasksModel{this,
                           &ClassSessionsPage::changed,
                           [this] { return tasks(); },
                           {"date", "description", "feedback", "fileJson", "hasFile", "homework", "key",
                            "kind", "scoreLine", "selected", "title", "weekday"}};
    RowsModel m_timesModel{this, &ClassSessionsPage::changed, [this] { return QVariant(times()).toList(); }};
};

} // namespace zefamo
