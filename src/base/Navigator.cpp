/*
 * Keeps the stack of shown routes and asks for page changes through signals. Requests are ignored
 * until attach supplies the first route, and again after detach. While live, m_waiters is one
 * entry shorter than m_routes, because the first page has nobody waiting for its result.
 */
#include "Navigator.h"

#include "Routes.h"
#include "base/Logging.h"

#include <QJSEngine>

namespace zefamo {

void Navigator::attach(const QString &firstRoute)
{
    m_routes = {firstRoute};
    m_waiters.clear();
    m_live = true;
    Q_EMIT routesChanged();
    Q_EMIT liveChanged();
}

void Navigator::detach()
{
    m_routes.clear();
    m_waiters.clear();
    m_live = false;
    Q_EMIT routesChanged();
    Q_EMIT liveChanged();
}

void Navigator::push(const QString &route, const QVariantMap &properties)
{
    pushRoute(route, properties, {});
}

void Navigator::pushForResult(const QString &route, const QVariantMap &properties, QObject *receiver,
                              std::function<void(const QVariant &)> onClosed)
{
    pushRoute(route, properties, {receiver, std::move(onClosed)});
}

bool Navigator::pushRoute(const QString &route, const QVariantMap &properties, Waiter waiter)
{
    // An empty m_known accepts any route. A refused push drops its waiter without calling it.
    if (!m_live || (!m_known.isEmpty() && !m_known.contains(route)))
        return false;
    m_routes.append(route);
    m_waiters.append(std::move(waiter));
    qCDebug(lcApp).noquote() << "showing" << route;
    Q_EMIT routesChanged();
    Q_EMIT pushRequested(route, properties);
    return true;
}

void Navigator::pushAndRemoveAll(const QString &route)
{
    if (!m_live)
        return;
    m_routes = {route};
    // Callbacks of the removed pages are dropped, not called.
    m_waiters.clear();
    qCDebug(lcApp).noquote() << "showing" << route;
    Q_EMIT routesChanged();
    Q_EMIT replaceAllRequested(route);
}

void Navigator::pop()
{
    popWithResult(QVariant());
}

void Navigator::popWithResult(const QVariant &result)
{
    if (!m_live || m_routes.size() <= 1)
        return;
    m_routes.removeLast();
    // Taken off the list before the callback runs, so a callback that navigates again finds routes
    // and waiters in step.
    const Waiter waiter = m_waiters.isEmpty() ? Waiter{} : m_waiters.takeLast();
    Q_EMIT routesChanged();
    Q_EMIT popRequested();
    if (waiter.receiver && waiter.onClosed)
        waiter.onClosed(result);
}

Navigator &StudentApp::studentNavigatorKey()
{
    static Navigator *navigator = new Navigator();
    return *navigator;
}

StudentApp *StudentApp::create(QQmlEngine *, QJSEngine *)
{
    static StudentApp *app = new StudentApp();
    // Without this the QML engine could take ownership and delete the object that the static
    // pointer still refers to.
    QJSEngine::setObjectOwnership(app, QJSEngine::CppOwnership);
    return app;
}

void StudentApp::returnToLogin()
{
    Routes::openLogin();
}

} // namespace zefamo
