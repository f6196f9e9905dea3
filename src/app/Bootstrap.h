#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zefamo {

// The start screen: waits for the stored session to be checked, then shows the shell or the login.
class Bootstrap : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BootstrapLogic)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString checkingName READ checkingName CONSTANT)
public:
    enum class State
    {
        Checking,
        SignedIn,
        SignedOut
    };
    Q_ENUM(State)

    using QObject::QObject;

    State state() const { return m_state; }
    QString checkingName() const { return QStringLiteral("در حال بررسی نشست"); }

    // Starts the check once; later calls do nothing.
    Q_INVOKABLE void start();
    // At the page's creation: settles at once what is already known, or starts the check on the next
    // turn of the event loop.
    Q_INVOKABLE void begin();

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<> check();

    State m_state = State::Checking;
    bool m_started = false;
};

} // namespace zefamo
