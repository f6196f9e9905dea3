// How the update gate reads the check's answer and its numbers. Nothing here touches the network,
// the preferences or a screen, so each reader can be tested and fuzzed on its own.

#include "AppUpdateGate.h"

namespace zefamo {

qint64 AppUpdateGate::integer(const Json &value)
{
    const auto text = jsonText(value);
    if (!text)
        return 0;
    bool ok = false;
    // The conversion also fails for a number beyond 64 bits, so that reads as 0 and not as a
    // wrapped value.
    const qint64 n = text->toLongLong(&ok);
    return ok ? n : 0;
}

qint64 AppUpdateGate::integer(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    bool ok = false;
    const qint64 n = value.toString().toLongLong(&ok);
    return ok ? n : 0;
}

bool AppUpdateGate::matchesFor(const Json &answer, const QString &platform, const QString &channel)
{
    const auto exact = [&answer](const char *key, const QString &want) {
        const Json &v = jsonMember(answer, key);
        return v.is_string() && toQString(v.get<std::string>()) == want;
    };
    // The object test comes first, so members are looked up only in an object.
    return answer.is_object() && exact("app", app) && exact("platform", platform) &&
           exact("channel", channel);
}

std::optional<Json> AppUpdateGate::answerOf(const HttpResponse &response, const QString &platform,
                                            const QString &channel)
{
    if (response.status != 200)
        return std::nullopt;
    Json answer = parseJson(response.body);
    if (!matchesFor(answer, platform, channel))
        return std::nullopt;
    return answer;
}

bool AppUpdateGate::hasUpdateFor(const Json &info, qint64 build)
{
    const Json &flag = jsonMember(info, "hasUpdate");
    // The number and the portal's flag must agree: build 12 with latest 12 gives false even when
    // the flag is true. A latest number that cannot be read counts as 0 and offers nothing to a
    // build of 0 or more.
    return build < integer(jsonMember(info, "latestBuildNumber")) && flag.is_boolean() && flag.get<bool>();
}

bool AppUpdateGate::requiredFor(const Json &info, qint64 build)
{
    // The minimum counts only when an update is offered: build 10 with latest 15 and minimum 12 is
    // blocked, but not if "hasUpdate" is false.
    return hasUpdateFor(info, build) && build < integer(jsonMember(info, "minSupportedBuildNumber"));
}

std::optional<QUrl> AppUpdateGate::downloadAddress(const Json &info)
{
    const Json &address = jsonMember(info, "downloadUrl");
    if (!address.is_string())
        return std::nullopt;
    // Strict parsing rejects a malformed address instead of repairing it. QUrl lower-cases the
    // scheme, so "HTTPS" passes the comparison too.
    const QUrl url(toQString(address.get<std::string>()), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace zefamo
