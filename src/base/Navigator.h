#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace zefamo {

// The root navigation stack, by route name. The application root attaches its stack view and
// follows the requests; code without a screen at hand navigates through it.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root navigator is StudentApp.navigator")
    Q_PROPERTY(QStringList routes READ routes NOTIFY routesChanged)
    Q_PROPERTY(bool live READ isLive NOTIFY liveChanged)
public:
    using QObject::QObject;

    QStringList routes() const { return m_routes; }
    bool isLive() const { return m_live; }

    Q_INVOKABLE void attach(const QString &firstRoute);
    // The routes the attached stack view can open.
    Q_INVOKABLE void setKnownRoutes(const QStringList &routes) { m_known = routes; }
    Q_INVOKABLE bool canOpen(const QString &route) const { return m_known.contains(route); }
    Q_INVOKABLE void detach();

    Q_INVOKABLE void push(const QString &route, const QVariantMap &properties = {});
    Q_INVOKABLE void pushAndRemoveAll(const QString &route);
    Q_INVOKABLE void pop();
    // Opens `route`; when that page is closed (by `popWithResult`, or by `pop` with no result) and
    // `receiver` still lives, `onClosed` gets the result. A page removed by `pushAndRemoveAll`
    // hands back nothing.
    void pushForResult(const QString &route, const QVariantMap &properties, QObject *receiver,
                       std::function<void(const QVariant &)> onClosed);
    // Closes the top page handing `result` to whoever opened it for a result.
    Q_INVOKABLE void popWithResult(const QVariant &result);

    // A screen kept inside the top page (a tab of the signed-in home) was left for another one:
    // for what waits until the student has settled on one screen, the screen changed.
    Q_INVOKABLE void leaveKeptScreen() { Q_EMIT keptScreenLeft(); }
    // The student has settled: pages that keep screens hidden to come back to let them go now,
    // keeping what it takes to build them again as they were.
    void releaseKeptScreens() { Q_EMIT keptScreensReleaseRequested(); }

Q_SIGNALS:
    void routesChanged();
    void keptScreenLeft();
    void keptScreensReleaseRequested();
    void liveChanged();
    void pushRequested(const QString &route, const QVariantMap &properties);
    void replaceAllRequested(const QString &route);
    void popRequested();

private:
    struct Waiter
    {
        QPointer<QObject> receiver;
        std::function<void(const QVariant &)> onClosed;
    };
    bool pushRoute(const QString &route, const QVariantMap &properties, Waiter waiter);

    QStringList m_routes;
    // One per route above the first, in the same order.
    QList<Waiter> m_waiters;
    QStringList m_known;
    bool m_live = false;
};

// Process-wide parts of the application root.
class StudentApp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(zefamo::Navigator *navigator READ navigatorObject CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
public:
    static Navigator &studentNavigatorKey();
    static StudentApp *create(QQmlEngine *, QJSEngine *);

    Navigator *navigatorObject() const { return &studentNavigatorKey(); }
    QString title() const { return QStringLiteral("زفامو"); }

    // Makes the login screen the only route, when a navigator is live.
    static void returnToLogin();

private:
    using QObject::QObject;
};

} // namespace zefamo
