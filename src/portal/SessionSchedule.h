#pragma once

#include "base/JsonText.h"
#include "frame/RowsModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace zefamo {

// The schedule of a class as the date strip shows it: its sessions by date, the class's range and
// message, the session nearest today, and which date is selected.
class SessionSchedule : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the class sessions screen")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // These four come with each schedule answer.
    Q_PROPERTY(bool hasSessions READ hasSessions NOTIFY sessionsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY sessionsChanged)
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY sessionsChanged)
    Q_PROPERTY(QString message READ message NOTIFY sessionsChanged)
    // The dates for the strip, updated in place.
    Q_PROPERTY(zefamo::RowsModel *dateRows READ dateRows CONSTANT)
    // These four follow the selected date.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY selectionChanged)
    Q_PROPERTY(bool canNext READ canNext NOTIFY selectionChanged)
    Q_PROPERTY(bool showToday READ showToday NOTIFY selectionChanged)
public:
    explicit SessionSchedule(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasSessions() const { return !m_sessions.empty(); }
    QString emptyText() const;
    QString rangeText() const;
    QString message() const { return m_message.value_or(QString()); }
    RowsModel *dateRows() { return &m_dateRows; }
    QVariantList dates() const;
    int selectedIndex() const;
    bool canPrevious() const { return selectedIndex() >= 1; }
    bool canNext() const;
    bool showToday() const { return m_todaySession && m_todaySession != m_selectedDate; }

    std::optional<QString> selectedDate() const { return m_selectedDate; }
    std::optional<QString> todaySession() const { return m_todaySession; }
    // Date key of the first session on or after today, else of the last one.
    std::optional<QString> closestSession() const;
    // The key of the session `offset` places from the selected one, if there is one.
    std::optional<QString> neighbour(int offset) const;
    const Json *sessionOf(const QString &key) const;
    // The weekday of a session: as the server names it, else worked out from its date.
    QString weekday(const QString &key) const;

    void setLoading(bool loading);
    void setError(std::optional<QString> error);
    // Takes a schedule answer; throws when its list is not a list.
    void take(const Json &answer);
    void setSelectedDate(std::optional<QString> key);

    static QString dateKey(const Json &value);
    static QString weekdayName(int isoWeekday);

Q_SIGNALS:
    void loadingChanged();
    void errorChanged();
    void sessionsChanged();
    void selectionChanged();

private:
    bool m_loading = true;
    std::optional<QString> m_error;
    Json m_sessions = Json::array();
    std::optional<QString> m_selectedDate;
    std::optional<QString> m_todaySession;
    std::optional<QString> m_message;
    std::optional<QString> m_classStart;
    std::optional<QString> m_classEnd;
    RowsModel m_dateRows;
};

} // namespace zefamo
