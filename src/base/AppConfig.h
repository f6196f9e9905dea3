#pragma once

#include <QString>
#include <QUrl>

namespace zefamo {

// Settings fixed when the client is built, and the one run-time override: the API origin
// (for the demo portal and the tests).
class AppConfig
{
public:
    static QString apiBaseUrl();
    // Accepts an https origin, or an http origin on a loopback host. On refusal returns false
    // and sets `error`.
    static bool setApiBaseUrl(const QString &url, QString *error = nullptr);
    static bool isAcceptableOrigin(const QUrl &url, QString *error = nullptr);
    static bool isLoopbackHost(const QString &host);

    static QString applicationId();
    static QString applicationKind();
    static QString platform();
    static QString channel();
    static QString supportEmail();
    static QString websiteUrl();
    static QString bazaarUrl();
    static QString myketUrl();
    static int buildNumber();
    static QString version();
};

} // namespace zefamo
