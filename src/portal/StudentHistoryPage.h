#pragma once

#include "frame/LoadState.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The fourth tab: the student's finished classes with their scores, loaded once per shell.
class StudentHistoryPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zefamo::Load::State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QVariantList classes READ classes NOTIFY changed)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
public:
    using QObject::QObject;

    Load::State state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    QVariantList classes() const { return m_classes; }
    QString heading() const { return QStringLiteral("تاریخچه من"); }
    QString emptyText() const { return QStringLiteral("تاریخچه کلاس یا دورهای برای نمایش وجود ندارد."); }

    Q_INVOKABLE void start();
    // Only after a failure: the same load again.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void openClass(int index);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load();

    bool m_started = false;
    Load::State m_state = Load::Loading;
    QString m_errorText;
    QVariantList m_classes;
};

} // namespace zefamo
