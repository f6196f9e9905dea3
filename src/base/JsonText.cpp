/*
 * Turns loosely typed JSON into plain Qt values, treating an unexpected type as an ordinary case.
 * Bytes enter through parseJson, which measures nesting first and answers bad input with a
 * discarded value; jsonMember then looks up fields and the other helpers convert them. An absent
 * field reads as null, which converts to nothing, the fallback or 0, so lookups can be chained
 * without checks between them.
 */
#include "JsonText.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
        // By default dump throws on a string that is not valid UTF-8; the replace handler writes
        // U+FFFD instead.
        return toQString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

QString jsonTextOr(const Json &value, const QString &fallback)
{
    auto text = jsonText(value);
    // An empty string counts as text and is returned, not replaced by the fallback.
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
    // One shared null lets a miss return a reference too. A hit refers into the object itself, so
    // the result must not outlive it.
    static const Json null;
    if (!object.is_object())
        return null;
    auto it = object.find(key);
    return it == object.end() ? null : *it;
}

bool jsonNestsDeeperThan(const QByteArray &bytes, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // With a limit of 1, [[1]] reaches depth 2 at the second bracket and stops there.
            if (++depth > limit)
                return true;
            break;
        case ']':
        case '}':
            // Stray closers stay at 0; a negative depth would hide as many later openers from the
            // limit.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

Json parseJson(const QByteArray &bytes)
{
    if (jsonNestsDeeperThan(bytes, kJsonDepthLimit))
        return Json(Json::value_t::discarded);
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

namespace {
constexpr qint64 kExactLimit = qint64(1) << 53;
} // namespace

std::optional<qint64> jsonWhole(const Json &value, qint64 minimum, qint64 maximum)
{
    // Unsigned is tested first because is_number_integer is also true for unsigned values.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        const auto whole = qint64(n);
        return whole >= minimum && whole <= maximum ? std::optional(whole) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto whole = value.get<std::int64_t>();
        return whole >= minimum && whole <= maximum ? std::optional<qint64>(whole) : std::nullopt;
    }
    // 12.0 equals its floor and passes, 12.5 does not. The largest qint64 rounds up to 2^63 as a
    // double, which no longer fits, so the 9.2e18 cap protects the cast.
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The comparisons fail for NaN; the bounds are checked as doubles before any conversion.
        if (!(d == std::floor(d)) || !(d >= double(minimum)) || !(d <= double(maximum)) ||
            std::abs(d) > 9.2e18)
            return std::nullopt;
        return qint64(d);
    }
    return std::nullopt;
}

std::optional<qint64> jsonId(const Json &value)
{
    return jsonWhole(value, 0, kExactLimit);
}

qint64 jsonCount(const Json &value)
{
    if (!value.is_number())
        return 0;
    if (value.is_number_unsigned())
        return qint64(std::min<std::uint64_t>(value.get<std::uint64_t>(), std::uint64_t(kExactLimit)));
    if (value.is_number_integer())
        return std::clamp<qint64>(value.get<std::int64_t>(), 0, kExactLimit);
    const double d = value.get<double>();
    // Written as a negation so that NaN gives 0 too; 7.9 becomes 7 below.
    if (!(d > 0))
        return 0;
    return d >= double(kExactLimit) ? kExactLimit : qint64(std::floor(d));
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
