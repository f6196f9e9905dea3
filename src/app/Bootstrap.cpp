#include "Bootstrap.h"

#include "app/Logging.h"
#include "server/Failures.h"
#include "server/Session.h"

#include <QPointer>

namespace zefamo {

void Bootstrap::start()
{
    if (m_started)
        return;
    m_started = true;
    check();
}

QCoro::Task<> Bootstrap::check()
{
    QPointer<Bootstrap> self(this);
    bool valid = false;
    try {
        valid = co_await Session::ensureValid();
    } catch (const std::exception &e) {
        // The stored session could not be read (the system's secure store failed): the student
        // signs in again; the login screen tells if the store still cannot be used.
        qCWarning(lcSession).noquote() << "session check failed:" << failureText(e);
    }
    if (!self)
        co_return;
    m_state = valid ? State::SignedIn : State::SignedOut;
    Q_EMIT stateChanged();
}

} // namespace zefamo
