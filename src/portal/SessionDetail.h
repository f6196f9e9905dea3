#pragma once

#include "base/JsonText.h"
#include "frame/RowsModel.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace zefamo {

class SessionSchedule;

// The selected session: its heading, times, note, the student's attendance, and its tasks with
// grades and feedback.
class SessionDetail : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the class sessions screen")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY headingChanged)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY headingChanged)
    // These come with each answer for the session (or its failure).
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY detailChanged)
    Q_PROPERTY(QString noDetailText READ noDetailText NOTIFY detailChanged)
    Q_PROPERTY(QString note READ note NOTIFY detailChanged)
    Q_PROPERTY(QString attendanceText READ attendanceText NOTIFY detailChanged)
    Q_PROPERTY(zefamo::RowsModel *times READ timesModel CONSTANT)
    Q_PROPERTY(zefamo::RowsModel *tasks READ tasksModel CONSTANT)
public:
    // `schedule` gives the selected date, its weekday for the heading, and the times a detail
    // leaves out.
    SessionDetail(const SessionSchedule &schedule, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    QString heading() const;
    bool canRetry() const;
    bool hasDetail() const { return m_detail.has_value(); }
    QString noDetailText() const;
    QString note() const;
    QString attendanceText() const;
    QStringList times() const;
    QVariantList tasks() const;
    RowsModel *timesModel() { return &m_timesModel; }
    RowsModel *tasksModel() { return &m_tasksModel; }

    // The selected session is being fetched.
    void begin();
    void take(Json detail);
    void fail(const QString &message);
    void finish();
    // No session is selected.
    void clear();

    // "—" for nothing, whole numbers without decimals, others with two, in Persian digits.
    static QString number(const Json &value);
    static QString attendanceLine(const Json &entry);

Q_SIGNALS:
    void loadingChanged();
    void headingChanged();
    void detailChanged();

private:
    const SessionSchedule &m_schedule;
    bool m_loading = false;
    std::optional<Json> m_detail;
    std::optional<QString> m_error;
    RowsModel m_tasksModel{this,
                           &SessionDetail::detailChanged,
                           [this] { return tasks(); },
                           {"date", "description", "feedback", "fileJson", "hasFile", "homework", "key",
                            "kind", "scoreLine", "selected", "title", "weekday"}};
    RowsModel m_timesModel{this, &SessionDetail::detailChanged,
                           [this] { return QVariant(times()).toList(); }};
};

} // namespace zefamo
