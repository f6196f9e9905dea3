#include "Bootstrap.h"

#include "base/Failures.h"
#include "base/Logging.h"
#include "frame/ShowToastError.h"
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
    std::exception_ptr failure;
    try {
        // A token an earlier sign-out could not remove goes first.
        co_await Session::finishPendingRemoval();
        valid = co_await Session::ensureValid();
    } catch (const std::exception &e) {
        // The stored session could not be read (the system's secure store failed or gave no answer
        // in time): the student signs in again, told why.
        qCWarning(lcSession).noquote() << "session check failed:" << failureText(e);
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_state = valid ? State::SignedIn : State::SignedOut;
    Q_EMIT stateChanged();
    if (failure)
        ShowToastError::showError(failure, this);
}

} // namespace zefamo
