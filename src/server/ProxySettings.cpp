/*
 * Keeps the proxy choice in QSettings, checks it, and installs it as Qt's application-wide proxy.
 * A choice read from the store passes through the same check that supplies the error text, so what
 * comes back can be applied as it is. Writing and applying do no check of their own, so a caller
 * checks a new choice first.
 */
#include "ProxySettings.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QUrl>

namespace zefamo {

namespace {
// Indexed by Mode, so the order must match the enum: "socks5" at index 3 becomes Socks5.
const char *const kModes[] = {"system", "none", "http", "socks5"};
} // namespace

ProxySettings::Choice ProxySettings::read(QSettings &store)
{
    Choice choice;
    const QString mode = store.value(modeKey).toString();
    // An unknown or missing mode matches nothing and leaves the default, System.
    for (int i = 0; i < 4; ++i) {
        if (mode == QLatin1String(kModes[i]))
            choice.mode = Mode(i);
    }
    choice.host = store.value(hostKey).toString().trimmed();
    choice.port = store.value(portKey).toInt();
    // A stored choice that cannot be used falls back to the system's.
    if (problem(choice))
        return Choice();
    return choice;
}

void ProxySettings::write(QSettings &store, const Choice &choice)
{
    store.setValue(modeKey, QString::fromLatin1(kModes[choice.mode]));
    if (choice.mode == Http || choice.mode == Socks5) {
        store.setValue(hostKey, choice.host.trimmed());
        store.setValue(portKey, choice.port);
    } else {
        // read() loads host and port for any mode, so leftovers would make a re-read Direct choice
        // differ from a fresh one.
        store.remove(hostKey);
        store.remove(portKey);
    }
    store.sync();
}

std::optional<QString> ProxySettings::problem(const Choice &choice)
{
    if (choice.mode != Http && choice.mode != Socks5)
        return std::nullopt;
    const QString host = choice.host.trimmed();
    // A host name or an address, nothing more: no scheme, path, user or space.
    const QUrl asUrl(QStringLiteral("http://") + host);
    // The port has its own field: "proxy.example.ir:8080" parses with port 8080 instead of -1 and
    // is refused.
    if (host.isEmpty() || !asUrl.isValid() || asUrl.host().isEmpty() || asUrl.port() != -1 ||
        !asUrl.path().isEmpty() || !asUrl.userInfo().isEmpty() || asUrl.hasQuery() || asUrl.hasFragment() ||
        host.contains(u' ') || host.contains(u'/') || host.contains(u'@') || host.contains(u'?') ||
        host.contains(u'#'))
        return QStringLiteral("نشانی پراکسی را درست بنویسید (مثلاً proxy.example.ir یا 10.0.0.1).");
    // This range also keeps the quint16 cast in apply() exact; 70000 would become 4464.
    if (choice.port < 1 || choice.port > 65535)
        return QStringLiteral("درگاه پراکسی عددی از ۱ تا ۶۵۵۳۵ است.");
    return std::nullopt;
}

void ProxySettings::apply(const Choice &choice)
{
    switch (choice.mode) {
    case System:
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
        // Turning this on resets any application proxy set earlier, such as a named one.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        break;
    case Direct:
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        break;
    case Http:
    case Socks5:
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(
            // An IPv6 address is written in brackets and given to the proxy without them.
            QNetworkProxy(choice.mode == Http ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy,
                          QUrl(QStringLiteral("http://") + choice.host.trimmed()).host(),
                          quint16(choice.port)));
        break;
    }
}

} // namespace zefamo
