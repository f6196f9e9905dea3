#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zefamo {

using Json = nlohmann::json;

// The text form of a JSON value: an integer as its digits, a float in its shortest form keeping
// ".0" (45.0 stays "45.0"), a string as it is, true/false, objects and arrays as JSON text, and
// nothing for null (or a discarded value).
std::optional<QString> jsonText(const Json &value);
// The same, with null giving `fallback`.
QString jsonTextOr(const Json &value, const QString &fallback = {});
// A message the server wrote for the student: the value's text form, or nothing when it is null or
// blank (a toast with no words says nothing, so the caller's own message is used instead).
std::optional<QString> jsonMessage(const Json &value);
// The member `key` of an object, or null when absent or when `object` is not an object.
const Json &jsonMember(const Json &object, const char *key);
// The deepest nesting of lists and objects a server answer may have. Copying, writing out and
// comparing a parsed value recurse once per level, so a deeper answer could exhaust the stack.
inline constexpr int kJsonDepthLimit = 64;
// Whether JSON text nests lists and objects deeper than `limit` (read without recursion, strings
// skipped; the text need not be valid JSON).
bool jsonNestsDeeperThan(const QByteArray &bytes, int limit);
// Parses UTF-8 bytes; a value that is not JSON, or nests deeper than kJsonDepthLimit, gives a
// discarded value (never throws).
Json parseJson(const QByteArray &bytes);
// A whole number read from a server value, when it is one within [minimum, maximum]: an integer,
// or a float without a fraction (12.0 counts as 12). Anything else (a fraction, NaN, a value out of
// range, text) gives nothing, so a number never becomes an integer it does not fit.
std::optional<qint64> jsonWhole(const Json &value, qint64 minimum, qint64 maximum);
// An id of a server record: a whole number from 0 up to 2^53 (what every JSON reader keeps exact).
std::optional<qint64> jsonId(const Json &value);
// A count or a size: a number of zero or more, its fraction dropped and held within 2^53; anything
// else (missing, negative, not a number) is 0.
qint64 jsonCount(const Json &value);
QString toQString(const std::string &utf8);
std::string toStd(const QString &text);

} // namespace zefamo
