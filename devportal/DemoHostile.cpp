/*
 * Damages a JSON answer in place, in a repeatable way. rewrite() starts a counter that
 * rewriteValue() carries through the whole tree, and the counter picks what replaces the next text
 * or number. Keys needed for sign-in and navigation, numeric ids and records that name one of the
 * two special files are passed over. The remaining functions supply the contents of those files
 * and a long notification list.
 */
#include "DemoHostile.h"

#include <string>

using nlohmann::json;

namespace DemoHostile {

namespace {

bool keepsItsValue(const std::string &key)
{
    // What the client needs to sign in, to open records and to name a session in a path.
    return key == "token" || key == "role" || key == "file" || key == "key" || key == "date" ||
           key == "status" || key == "kind";
}

bool isIdKey(const std::string &key)
{
    return key == "id" || (key.size() > 2 && key.compare(key.size() - 2, 2, "Id") == 0);
}

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): نام is 6 bytes but 3
// characters.
std::size_t characters(const std::string &utf8)
{
    std::size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

// About 10,000 characters, whole words of the original.
std::string longText(const std::string &seed)
{
    // The fallback keeps an empty seed from producing nothing but spaces; with its space it is 4
    // characters long and is repeated 2,500 times.
    const std::string unit = (seed.empty() ? std::string("نام") : seed) + " ";
    std::string text;
    while (characters(text) < 10'000)
        text += unit;
    return text;
}

json hostileText(const std::string &original, quint16 port, int variant)
{
    const std::string pixel = "http://127.0.0.1:" + std::to_string(port) + "/__pixel";
    switch (variant % 9) {
    case 0:
        return "<b>پررنگ</b> <img src=\"" + pixel + "\"> <a href=\"" + pixel + "\">پیوند</a> " + original;
    case 1:
        return longText(original);
    case 2:
        return "\u202E" + original + " abc \u202D" + original + " \u2066x\u2069";
    case 3:
        return "👩‍🎓🎓🏳️‍🌈 " + original +
               " ز\u0651\u0651\u0651\u064B\u064Be\u0301\u0301\u0301\u0301\u0301";
    case 4:
        return 12345.5;
    case 5:
        return nullptr;
    case 6:
        return json(); // dropped by the caller: a missing field
    case 7:
        return "<html><body><h1>" + original + "</h1><img src=\"" + pixel + "\"/></body></html>";
    default:
        return "\n\t   " + original + "   \r\n";
    }
}

bool keptAsItIs(const json &record)
{
    // rewriteValue() asks this before it touches the record, while fileName still has its original
    // value; a match leaves nested values alone too.
    const auto name = record.find("fileName");
    if (name == record.end() || !name->is_string())
        return false;
    const QString text = QString::fromStdString(name->get<std::string>());
    return text == scriptFileName || text == disguisedFileName;
}

void rewriteValue(json &value, quint16 port, int &counter)
{
    if (value.is_object()) {
        if (keptAsItIs(value))
            return;
        std::vector<std::string> drop;
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string &key = it.key();
            json &field = it.value();
            if (keepsItsValue(key))
                continue;
            if (field.is_string()) {
                const int variant = counter++;
                // The key is only noted here and erased after the loop, because erasing now would
                // invalidate the iterator.
                if (variant % 9 == 6)
                    drop.push_back(key);
                else
                    field = hostileText(field.get<std::string>(), port, variant);
            } else if (field.is_number() && !isIdKey(key)) {
                // Numbers advance the same counter as texts, but only multiples of 3 replace them:
                // a number met at 3 becomes text, one met at 4 stays.
                if (counter++ % 3 == 0)
                    field = "هجده و نیم";
            } else {
                // Numeric ids, booleans and nulls also come here and stay unchanged, as only
                // objects and arrays are handled.
                rewriteValue(field, port, counter);
            }
        }
        for (const std::string &key : drop)
            value.erase(key);
    } else if (value.is_array()) {
        for (json &item : value) {
            // Nothing is removed from an array: variant 6 leaves a null in the item's place.
            if (item.is_string())
                item = hostileText(item.get<std::string>(), port, counter++);
            else
                rewriteValue(item, port, counter);
        }
    }
}

} // namespace

QByteArray scriptFileContent()
{
    return QByteArrayLiteral("@echo off\r\necho zefamo\r\n");
}

QByteArray disguisedFileContent()
{
    // The head of a DOS program, which content sniffing takes for a Windows executable, and no code.
    QByteArray bytes(512, '\0');
    bytes.replace(0, 2, "MZ");
    // The text is exactly 38 bytes long, so the replacement keeps the size at 512.
    bytes.replace(0x4E, 38, "This program cannot be run in DOS mode");
    return bytes;
}

void rewrite(json &answer, quint16 port)
{
    int counter = 0;
    rewriteValue(answer, port, counter);
}

json manyNotifications(int count)
{
    json items = json::array();
    // Ids start at 100,000, well clear of the seeded ids 1 to 5; every other item, beginning with
    // the first, is already read.
    for (int i = 0; i < count; ++i) {
        items.push_back(json{{"appNotificationId", 100'000 + i},
                             {"isRead", i % 2 == 0},
                             {"title", "اعلان شمارهٔ " + std::to_string(i + 1)},
                             {"message", "متن اعلان"},
                             {"createdAtUtc", "2026-11-01T08:00:00Z"}});
    }
    return items;
}

} // namespace DemoHostile
