/*
 * Hands out the values compiled in through the ZEFAMO_ macros and holds the one that can change at
 * run time, the API origin. setApiBaseUrl trims an address, has isAcceptableOrigin judge it and
 * stores it without trailing slashes in one static string. apiBaseUrl reads that string at each
 * call and falls back to the built-in origin while it is empty.
 */
#include "AppConfig.h"

#include "BuildConfig.h"

#include <QHostAddress>

namespace zefamo {

namespace {
QString &overrideUrl()
{
    static QString value;
    return value;
}

// An origin without the slashes that may follow the host, so that paths join as "origin/api/…".
QString normalisedOrigin(QString url)
{
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}
} // namespace

QString AppConfig::apiBaseUrl()
{
    static const QString builtIn = normalisedOrigin(QStringLiteral(ZEFAMO_API_BASE_URL));
    const QString &o = overrideUrl();
    return o.isEmpty() ? builtIn : o;
}

bool AppConfig::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    return address.isLoopback();
}

bool AppConfig::isAcceptableOrigin(const QUrl &url, QString *error)
{
    // Writes the reason only when the caller gave a place for it, and returns false so that each
    // check can end in one statement.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!url.isValid() || url.host().isEmpty())
        return fail(QStringLiteral("not an absolute address with a host"));
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return fail(QStringLiteral("an origin has no user, query or fragment"));
    const QString path = url.path();
    for (QChar c : path) {
        if (c != u'/')
            return fail(QStringLiteral("an origin has no path"));
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme == QLatin1String("http")) {
        if (isLoopbackHost(url.host()))
            return true;
        return fail(QStringLiteral("plain http is accepted only for loopback hosts"));
    }
    return fail(QStringLiteral("the scheme must be https"));
}

bool AppConfig::setApiBaseUrl(const QString &url, QString *error)
{
    const QString trimmed = url.trimmed();
    // Strict mode makes a malformed address invalid instead of repairing it. A refusal leaves the
    // earlier override in force.
    if (!isAcceptableOrigin(QUrl(trimmed, QUrl::StrictMode), error))
        return false;
    overrideUrl() = normalisedOrigin(trimmed);
    return true;
}

QString AppConfig::applicationId()
{
    return QStringLiteral(ZEFAMO_APPLICATION_ID);
}
QString AppConfig::applicationKind()
{
    return QStringLiteral(ZEFAMO_APPLICATION_KIND);
}
QString AppConfig::platform()
{
    return QStringLiteral(ZEFAMO_PLATFORM);
}
QString AppConfig::channel()
{
    return QStringLiteral(ZEFAMO_CHANNEL);
}
QString AppConfig::supportEmail()
{
    return QStringLiteral(ZEFAMO_SUPPORT_EMAIL);
}
QString AppConfig::websiteUrl()
{
    return QStringLiteral(ZEFAMO_WEBSITE_URL);
}
QString AppConfig::bazaarUrl()
{
    return QStringLiteral(ZEFAMO_BAZAAR_URL);
}
QString AppConfig::myketUrl()
{
    return QStringLiteral(ZEFAMO_MYKET_URL);
}
int AppConfig::buildNumber()
{
    return ZEFAMO_BUILD_NUMBER;
}
QString AppConfig::version()
{
    return QStringLiteral(ZEFAMO_VERSION);
}

} // namespace zefamo
