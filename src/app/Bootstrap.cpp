#include "Bootstrap.h"

#include "base/Failures.h"
#include "base/Logging.h"
#include "base/Navigator.h"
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
        const State state = *known ? State::SignedIn : State::SignedOut;
        const auto settle = [self = QPointer<Bootstrap>(this), state] {
            if (!self || self->m_state != State::Checking)
                return;
            self->m_state = state;
            Q_EMIT self->stateChanged();
        };
        Navigator &navigator = StudentApp::studentNavigatorKey();
        if (navigator.isLive()) {
            settle();
            return;
        }
        // This page is made inside the navigator's own creation: its page is built the moment the
        // navigator is live (what it can open is known then, which the shell's menu asks), still
        // within the window's creation. Without a navigator, on the next turn.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(&navigator, &Navigator::liveChanged, this, [&navigator, settle, once] {
            if (!navigator.isLive())
                return;
            QObject::disconnect(*once);
            settle();
        });
        QMetaObject::invokeMethod(this, settle, Qt::QueuedConnection);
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
