// How the chat client reads what a server sends: answers, attachment paths and file names. Nothing
// here touches the network or a screen, so each reader can be tested and fuzzed on its own.

#include "ChatApi.h"
#include "base/FileSafety.h"
#include "base/MediaPlatformNative.h"
#include "server/ContentType.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace zefamo {

namespace {
bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}
} // namespace

bool ChatApi::isDownloadPath(const QString &path)
{
    if (!path.startsWith(QLatin1String("/api/chat/")))
        return false;
    // Dots written as %2E climb just as well once the address is read: the check sees them decoded.
    const QString decoded = QUrl::fromPercentEncoding(path.toUtf8());
    return !path.contains(QLatin1String("..")) && !decoded.contains(QLatin1String(".."));
}

QString ChatApi::statusMessage(int status, const QByteArray &body, bool readJson)
{
    Json decoded;
    if (readJson && isUtf8(body))
        decoded = parseJson(body);
    if (decoded.is_object()) {
        if (const auto message = jsonMessage(jsonMember(decoded, "message")))
            return *message;
        if (const auto title = jsonMessage(jsonMember(decoded, "title")))
            return *title;
        return requestMessage;
    }
    switch (status) {
    case 413:
        return tooLargeMessage;
    case 403:
        return forbiddenMessage;
    default:
        return fetchMessage;
    }
}

Json ChatApi::answerOf(const HttpResponse &response, bool bytes)
{
    if (response.status == 401)
        throw ChatFailure(sessionMessage);
    const bool isJson = declaresJson(response.contentType);
    if (response.status < 200 || response.status > 299)
        throw ChatFailure(statusMessage(response.status, response.body, bytes || isJson));
    if (bytes || !isJson || response.body.isEmpty())
        return Json();
    Json json = parseJson(response.body);
    if (json.is_discarded())
        throw ChatFailure(networkMessage);
    return json;
}

Json ChatApi::itemsOf(const Json &answer)
{
    if (!answer.is_object())
        throw PlainFailure(QStringLiteral("پاسخ سرور شکل درستی ندارد."));
    const Json &items = jsonMember(answer, "items");
    if (items.is_null())
        return Json::array();
    if (!items.is_array())
        throw PlainFailure(QStringLiteral("پاسخ سرور شکل درستی ندارد."));
    return items;
}

} // namespace zefamo
