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
// Parses UTF-8 bytes; a value that is not JSON gives a discarded value (never throws).
Json parseJson(const QByteArray &bytes);
QString toQString(const std::string &utf8);
std::string toStd(const QString &text);

} // namespace zefamo
