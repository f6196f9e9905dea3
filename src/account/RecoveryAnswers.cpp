// How password recovery reads an answer: status, body and the Retry-After header in, the answer
// object or the student's message out. Nothing here touches the network or a screen, so it can be
// tested and fuzzed on its own.

#include "PasswordRecoveryPage.h"

#include <algorithm>
#include <cmath>

namespace zefamo {

std::optional<qint64> PasswordRecoveryPage::retryAfter(const Json &value, const QByteArray &header)
{
    if (value.is_number_integer())
        return value.is_number_unsigned()
                   ? qint64(std::min<quint64>(value.get<quint64>(), quint64(INT32_MAX)))
                   : qint64(std::clamp<qint64>(value.get<qint64>(), INT32_MIN, INT32_MAX));
    if (value.is_number_float()) {
        const double v = value.get<double>();
        return std::isfinite(v) ? qint64(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)))
                                : std::optional<qint64>();
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(std::clamp<qint64>(n, INT32_MIN, INT32_MAX)) : std::nullopt;
    }
    if (!value.is_null() && !value.is_discarded())
        return std::nullopt;
    if (header.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 n = header.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(std::clamp<qint64>(n, INT32_MIN, INT32_MAX)) : std::nullopt;
}

PasswordRecoveryPage::Answer PasswordRecoveryPage::answerOf(const HttpResponse &response)
{
    Answer answer;
    answer.object = parseJson(response.body);
    if (!answer.object.is_object())
        answer.object = Json::object();
    if (response.status >= 200 && response.status <= 299)
        return answer;
    answer.wait = retryAfter(jsonMember(answer.object, "retryAfterSeconds"), response.retryAfter);
    answer.failure = jsonMessage(jsonMember(answer.object, "message")).value_or(requestFailedMessage);
    return answer;
}

} // namespace zefamo
