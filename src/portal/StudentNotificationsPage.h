#pragma once

#include "frame/LoadState.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The student's notifications; tapping an unread one marks it read.
class StudentNotificationsPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zefamo::Load::State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QVariantList notifications READ notifications NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
public:
    using QObject::QObject;

    Load::State state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    // id, unread, title, subtitle
    QVariantList notifications() const { return m_notifications; }
    QString title() const { return QStringLiteral("اعلانها"); }
    QString emptyText() const { return QStringLiteral("اعلان جدیدی ندارید."); }

    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    // Only unread rows react; each tap sends its own request.
    Q_INVOKABLE void markRead(int index);
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load();
    QCoro::Task<> mark(qint64 id);

    bool m_started = false;
    int m_generation = 0;
    Load::State m_state = Load::Loading;
    QString m_errorText;
    QVariantList m_notifications;
};

} // namespace zefamo
