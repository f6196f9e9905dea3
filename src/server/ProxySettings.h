#pragma once

#include <QString>
#include <optional>

class QSettings;

namespace zefamo {

// How the client reaches the portal: through the system's proxy (the default), directly, or through
// a proxy the student names (HTTP or SOCKS5). A setting of this computer; it applies to every
// request the client makes, from the moment it is applied.
class ProxySettings
{
public:
    enum Mode
    {
        System,
        Direct,
        Http,
        Socks5
    };
    struct Choice
    {
        Mode mode = System;
        QString host;
        int port = 0;
        bool operator==(const Choice &) const = default;
    };

    static inline const QString modeKey = QStringLiteral("computer_v1_proxy_mode");
    static inline const QString hostKey = QStringLiteral("computer_v1_proxy_host");
    static inline const QString portKey = QStringLiteral("computer_v1_proxy_port");

    static Choice read(QSettings &store);
    static void write(QSettings &store, const Choice &choice);
    // What is wrong with a choice, in the words the settings page shows; nothing when it can be used.
    static std::optional<QString> problem(const Choice &choice);
    // Makes every request from now on go the chosen way.
    static void apply(const Choice &choice);
};

} // namespace zefamo
