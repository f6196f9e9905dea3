#include "Bootstrap.h"

#include "base/Failures.h"
#include "base/Logging.h"
#include "frame/ShowToastError.h"
#include "server/Session.h"

#include <QPointer>

namespace zefamo {

void Bootstrap::begin()
{
    if (m_started)
        return;
    // The secure store answered while the window loaded: the page to show is built in the first
    // frame, with nothing in between.
    if (const auto known = Session::knownAtOnce()) {
        m_started = true;
        m_state = *known ? State::SignedIn : State::SignedOut;
        Q_EMIT stateChanged();
        return;
    }
    // Otherwise on the next turn of the event loop, once the navigator around this page is live (the
    // check may end a session, which goes through it).
    QMetaObject::invokeMethod(this, &Bootstrap::start, Qt::QueuedConnection);
}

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
