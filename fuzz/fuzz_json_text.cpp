// JSON read from the server and the text forms the screens show.
#include "FuzzInput.h"
#include "base/JsonText.h"
#include "persian/DateHelper.h"

#include <cmath>

namespace {

void checkValue(const zefamo::Json &value, int depth)
{
    using namespace zefamo;
    // A failed check aborts, so once this one passes, a value that is not null has a text and the
    // dereferences below are valid.
    const auto text = jsonText(value);
    fuzz::check(text.has_value() == !value.is_null(), "only null has no text form");
    if (value.is_number_integer()) {
        // Signed and unsigned integers are read back separately because 18446744073709551615 fits
        // quint64 but would overflow toLongLong().
        bool ok = false;
        if (value.is_number_unsigned())
            fuzz::check(text->toULongLong(&ok) == value.get<std::uint64_t>() && ok, "an integer reads back");
        else
            fuzz::check(text->toLongLong(&ok) == value.get<std::int64_t>() && ok, "an integer reads back");
    } else if (value.is_number_float()) {
        bool ok = false;
        const double back = text->toDouble(&ok);
        // NaN never equals itself, so it is accepted by name.
        fuzz::check(ok && (back == value.get<double>() || std::isnan(back)), "a fraction reads back exactly");
        // A fraction such as 1.0 must not be shown as "1", which would read back as an integer.
        fuzz::check(text->contains(u'.') || text->contains(u'e') || text->contains(u"inf") ||
                        text->contains(u"nan"),
                    "a fraction never looks like an integer");
    } else if (value.is_string()) {
        fuzz::check(*text == toQString(value.get<std::string>()), "a string is its own text");
    } else if (value.is_structured()) {
        const Json again = parseJson(text->toUtf8());
        fuzz::check(again == value, "a list or object reads back from its text");
        // Each level writes and parses its whole subtree again, so the limit bounds the cost.
        // Members are visited down to depth 4: in [[[[[1]]]]] the innermost list is still checked,
        // but the 1 inside it only as part of that list's text.
        if (depth < 4) {
            for (const auto &member : value)
                checkValue(member, depth + 1);
        }
    }
    // The date forms of a value are read from its text form; the dates target goes deeper.
    if (depth == 0) {
        (void)DateHelper::persianDigits(value);
        (void)DateHelper::toPersianDateFromIso(value);
        (void)DateHelper::timestamp(value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zefamo;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Json value = parseJson(bytes);
    // Broken JSON is an expected input and ends the run quietly.
    if (value.is_discarded())
        return 0;
    checkValue(value, 0);
    fuzz::check(jsonMember(value, "message").is_null() || value.is_object(), "only an object has members");
    return 0;
}
