/*
 * Gives QML one C++-owned object through which it registers StudentApp::returnToLogin as the
 * session's expiry callback, replacing no pages itself.
 */
#include "SessionExpiry.h"

#include "base/Navigator.h"
#include "server/Session.h"

#include <QJSEngine>

namespace zefamo {

SessionExpiry *SessionExpiry::create(QQmlEngine *, QJSEngine *)
{
    static SessionExpiry *expiry = new SessionExpiry();
    QJSEngine::setObjectOwnership(expiry, QJSEngine::CppOwnership);
    return expiry;
}

void SessionExpiry::install()
{
    Session::setOnExpired(&StudentApp::returnToLogin);
}

} // namespace zefamo
