#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace zefamo {

// Wires the end of the session to the navigation: when the session ends, the login screen becomes
// the only page.
class SessionExpiry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static SessionExpiry *create(QQmlEngine *, QJSEngine *);

    // Installs the return to the login screen as the session's expiry hook (done each time the
    // root is built).
    Q_INVOKABLE static void install();

private:
    using QObject::QObject;
};

} // namespace zefamo
