// How the portal and learning clients read an answer: status, body and content type in, a value or
// a failure out. Nothing here touches the network, the session or a screen, so each reader can be
// tested and fuzzed on its own.

#include "ApiClient.h"
#include "ContentType.h"
#include "LearningApi.h"
#include "base/PersianNumber.h"

namespace zefamo {

QString ApiClient::serverMessage(const HttpResponse &response)
{
    const QString text = QString::fromUtf8(response.body).trimmed();
    // A body nested too deep to read is no message at all.
    if (text.isEmpty() || jsonNestsDeeperThan(response.body, kJsonDepthLimit))
        return {};
    const Json parsed = parseJson(text.toUtf8());
    if (parsed.is_object()) {
        for (const char *key : {"message", "title", "detail", "error"}) {
            if (auto value = jsonMessage(jsonMember(parsed, key)))
                return *value;
        }
        return text;
    }
    if (text.size() <= 800)
        return text;
    // 800 UTF-16 units, but never half of a character written with two.
    return text.left(text.at(799).isHighSurrogate() ? 799 : 800);
}

Json ApiClient::decodeMap(const HttpResponse &response)
{
    Json answer = Json::object();
    if (jsonNestsDeeperThan(response.body, kJsonDepthLimit))
        throw ApiException(malformedMessage, response.status);
    if (!response.body.isEmpty()) {
        // Read as text first: bytes that are not UTF-8 become U+FFFD, and the text is then parsed.
        const QString text = QString::fromUtf8(response.body);
        Json parsed = parseJson(text.toUtf8());
        if (parsed.is_object())
            answer = std::move(parsed);
        else if (parsed.is_discarded())
            answer = Json{{"message", toStd(text)}};
    }
    if (response.status >= 200 && response.status <= 299)
        return answer;
    const auto message = jsonMessage(jsonMember(answer, "message"));
    throw ApiException(message ? *message
                               : QStringLiteral("انجام درخواست ممکن نشد (") + persianNumber(response.status) +
                                     u')',
                       response.status);
}

Json ApiClient::answerOf(const HttpResponse &response)
{
    const int status = response.status;
    if (status >= 200 && status <= 299)
        return decodeMap(response);
    const QString errorText = status < 400 ? QString() : serverMessage(response);
    if (status == 401) {
        throw ApiException(errorText.isEmpty()
                               ? QStringLiteral("نشست شما پایان یافته است. لطفاً دوباره وارد شوید.")
                               : sessionEndedMessage + QStringLiteral(": ") + errorText,
                           401);
    }
    if (status == 403)
        throw ApiException(
            errorText.isEmpty() ? QStringLiteral("شما اجازه انجام این عملیات را ندارید.") : errorText, 403);
    throw ApiException(errorText.isEmpty() ? QStringLiteral("خطای سرور (") + persianNumber(status) + u')'
                                           : errorText,
                       status);
}

Json ApiClient::itemsOf(const Json &answer)
{
    const Json &items = jsonMember(answer, "items");
    if (items.is_null())
        return Json::array();
    if (!items.is_array())
        throw PlainFailure(malformedMessage);
    return items;
}

Json LearningApi::answerOf(const HttpResponse &response)
{
    if (response.status == 401)
        throw LearningFailure(sessionEndedMessage);
    const bool isJson = declaresJson(response.contentType) && !response.body.isEmpty();
    Json body;
    if (isJson) {
        body = parseJson(response.body);
        if (body.is_discarded())
            throw LearningFailure(connectionMessage);
    }
    const int status = response.status > 0 ? response.status : 500;
    if (status >= 400) {
        if (body.is_object()) {
            throw LearningFailure(jsonMessage(jsonMember(body, "message"))
                                      .value_or(QStringLiteral("اجازهٔ انجام این عملیات را ندارید.")));
        }
        throw LearningFailure(QStringLiteral("انجام درخواست ممکن نشد."));
    }
    if (!body.is_object())
        throw PlainFailure(QStringLiteral("پاسخ سرور شکل درستی ندارد."));
    return body;
}

} // namespace zefamo
