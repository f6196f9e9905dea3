#pragma once

#include "frame/LoadState.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The student's classes, running or finished, switched by a two-segment control.
class ClassesPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool history READ history NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(zefamo::Load::State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QVariantList classes READ classes NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString runningText READ runningText CONSTANT)
    Q_PROPERTY(QString historyText READ historyText CONSTANT)
public:
    using QObject::QObject;

    bool history() const { return m_history; }
    QString title() const;
    Load::State state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    QVariantList classes() const { return m_classes; }
    QString emptyText() const;
    QString runningText() const { return QStringLiteral("در حال برگزاری"); }
    QString historyText() const { return QStringLiteral("تاریخچه"); }

    // Opens in the running view with its first load.
    Q_INVOKABLE void start();
    Q_INVOKABLE void select(bool history);
    Q_INVOKABLE void refresh() { select(m_history); }
    Q_INVOKABLE void openClass(int index);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load(bool history, int generation);

    bool m_started = false;
    bool m_history = false;
    int m_generation = 0;
    Load::State m_state = Load::Loading;
    QString m_errorText;
    QVariantList m_classes;
};

} // namespace zefamo
