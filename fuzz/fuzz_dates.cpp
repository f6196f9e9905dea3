// Dates from the server: the ISO reader and every Persian form made from a date text.
#include "FuzzInput.h"
#include "base/IsoDateTime.h"
#include "persian/DateHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zefamo;
    const QString text = fuzz::text(data, size);
    if (const auto iso = IsoDateTime::parse(text)) {
        // Two-digit hours and minutes, kept as written (out-of-range values roll over).
        fuzz::check(std::abs(iso->offsetSeconds) <= 99 * 3600 + 99 * 60,
                    "a zone offset is two-digit hours and minutes");
        if (const auto local = iso->toLocal())
            fuzz::check(local->isValid(), "a moment read is a valid date-time");
    }
    if (const auto date = DateHelper::parseDate(QStringView(text)))
        fuzz::check(date->isValid(), "a date read is a valid date-time");

    const auto noAsciiDigits = [](const QString &shown) {
        for (const QChar c : shown) {
            if (c >= u'0' && c <= u'9')
                return false;
        }
        return true;
    };
    // A text that is no date (or no time) comes back unchanged; anything made from a date is Persian.
    const QString persian = DateHelper::toPersianDate(text);
    fuzz::check(persian == text || noAsciiDigits(persian), "a Persian date shows Persian digits");
    fuzz::check(DateHelper::toPersianDateFromIso(std::optional<QString>(text)) == persian,
                "a present value is read as its text");
    const QString time = DateHelper::toPersianTime(text);
    fuzz::check(time == text || (noAsciiDigits(time) && time.size() == 5),
                "a Persian time is hh:mm in Persian");
    if (!DateHelper::parseDate(QStringView(text)))
        fuzz::check(DateHelper::timestamp(QStringView(text)) == time, "a stamp without a date is its time");
    fuzz::check(noAsciiDigits(DateHelper::persianDigits(text)), "every ASCII digit is written in Persian");
    const QString english = DateHelper::englishDigits(DateHelper::persianDigits(text));
    fuzz::check(english.size() == text.size(), "digits are swapped one for one");
    return 0;
}
