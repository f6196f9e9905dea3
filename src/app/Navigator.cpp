/*
 * Keeps the list of open routes and reports each change by signal, leaving the page work to
 * whoever handles the requests. Pushes and pops count only between attach() and detach(). The one
 * StudentApp navigator also serves session expiry, which returns to the login route through it.
 */
#include "Navigator.h"

#include "server/Session.h"

#include <QJSEngine>

namespace zefamo {

void Navigator::attach(const QString &firstRoute)
{
    m_routes = {firstRoute};
    m_live = true;
    Q_EMIT routesChanged();
    Q_EMIT liveChanged();
}

void Navigator::detach()
{
    m_routes.clear();
    m_live = false;
    Q_EMIT routesChanged();
    Q_EMIT liveChanged();
}

void Navigator::push(const QString &route, const QVariantMap &properties)
{
    // An empty m_known accepts every route; otherwise an unlisted name is dropped with no signal.
    if (!m_live || (!m_known.isEmpty() && !m_known.contains(route)))
        return;
    m_routes.append(route);
    // The list changes before the request goes out, so its handlers already read the new routes.
    Q_EMIT routesChanged();
    Q_EMIT pushRequested(route, properties);
}

void Navigator::pushAndRemoveAll(const QString &route)
{
    if (!m_live)
        return;
    m_routes = {route};
    Q_EMIT routesChanged();
    Q_EMIT replaceAllRequested(route);
}

void Navigator::pop()
{
    // The first route stays: with one entry left, pop does nothing.
    if (!m_live || m_routes.size() <= 1)
        return;
    m_routes.removeLast();
    Q_EMIT routesChanged();
    Q_EMIT popRequested();
}

Navigator &StudentApp::studentNavigatorKey()
{
    static Navigator *navigator = new Navigator();
    return *navigator;
}

StudentApp *StudentApp::create(QQmlEngine *, QJSEngine *)
{
    static StudentApp *app = new StudentApp();
    // Without this the QML engine could delete an object the static pointer still refers to.
    QJSEngine::setObjectOwnership(app, QJSEngine::CppOwnership);
    return app;
}

void StudentApp::returnToLogin()
{
    Navigator &navigator = studentNavigatorKey();
    if (navigator.isLive())
        navigator.pushAndRemoveAll(QStringLiteral("LoginScreen"));
}

void StudentApp::installExpiryHook()
{
    Session::setOnExpired(&StudentApp::returnToLogin);
}

} // namespace zefamo
