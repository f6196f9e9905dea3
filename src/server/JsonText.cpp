/*
 * Converts between JSON values, Qt strings and raw bytes, with null and discarded values standing
 * for "no text"; malformed input ends as a discarded value, a null or a fallback instead of an
 * exception.
 */
#include "JsonText.h"

namespace zefamo {

std::optional<QString> jsonText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return std::nullopt;
    case Json::value_t::string:
        return toQString(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        // Numbers, arrays and objects land here; invalid UTF-8 in a nested string becomes a
        // replacement character, where the default handler would throw.
        return toQString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

QString jsonTextOr(const Json &value, const QString &fallback)
{
    auto text = jsonText(value);
    return text ? *text : fallback;
}

std::optional<QString> jsonMessage(const Json &value)
{
    auto text = jsonText(value);
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

const Json &jsonMember(const Json &object, const char *key)
{
    // Static, so the reference outlives the call; a member that is found lives only as long as
    // `object`.
    static const Json null;
    if (!object.is_object())
        return null;
    auto it = object.find(key);
    return it == object.end() ? null : *it;
}

Json parseJson(const QByteArray &bytes)
{
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

QString toQString(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string toStd(const QString &text)
{
    return text.toStdString();
}

} // namespace zefamo
