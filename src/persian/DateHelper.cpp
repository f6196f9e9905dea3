/*
 * Turns dates and clock times, from text or JSON, into Solar Hijri dates, Persian-digit times and
 * stamps. Digits are first made ASCII, then the text is tried as a slashed date and, failing that,
 * as ISO; a slashed year from 1200 to 1600 counts as Jalali, another as Gregorian. For display
 * both routes meet in a day number counted from 1970-01-01, which Jalali::fromDays turns into the
 * date shown. parseDate goes on to a local date-time instead. No state is shared, and
 * toPersianDate and toPersianTime give back their input when they can't read it.
 */
#include "DateHelper.h"

#include "Jalali.h"
#include "base/IsoDateTime.h"

#include <ctime>

namespace zefamo {

namespace {

constexpr char16_t kPersianZero = u'\u06F0';
constexpr char16_t kArabicIndicZero = u'\u0660';

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Reads "^(\d{4})[/\-](\d{1,2})[/\-](\d{1,2})$".
bool readSlashedDate(QStringView t, int &year, int &month, int &day)
{
    // The shortest match, 2024/1/5, has 8 characters and the longest, 2024/01/05, has 10. The
    // check also makes t[0] to t[3] valid to read below.
    if (t.size() < 8 || t.size() > 10)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!isAsciiDigit(t[i]))
            return false;
    }
    year = (t[0].unicode() - u'0') * 1000 + (t[1].unicode() - u'0') * 100 + (t[2].unicode() - u'0') * 10 +
           (t[3].unicode() - u'0');
    qsizetype pos = 4;
    // The two separators are tested apart, so 1403/1-5 is accepted as well.
    auto separator = [&]() {
        if (pos < t.size() && (t[pos] == u'/' || t[pos] == u'-')) {
            ++pos;
            return true;
        }
        return false;
    };
    auto number = [&](int &out) {
        int n = 0, count = 0;
        // Up to three digits are taken so that a third one shows in count and the field is
        // refused.
        while (pos < t.size() && count < 3 && isAsciiDigit(t[pos])) {
            n = n * 10 + (t[pos].unicode() - u'0');
            ++pos;
            ++count;
        }
        out = n;
        return count == 1 || count == 2;
    };
    // The order of the calls is the order of the text, as each moves pos on. Reading must end
    // exactly at the end, so a time after the date makes this fail and leaves the text to the ISO
    // parser. After a failure the out values may be half filled and mean nothing.
    return separator() && number(month) && separator() && number(day) && pos == t.size();
}

std::optional<QDateTime> localMidnight(std::int64_t days)
{
    const CivilDate c = civilFromDays(days);
    // The bound comes before the cast below, so the year surely fits in an int.
    if (c.year < -270000 || c.year > 270000)
        return std::nullopt;
    const auto ms = localWallClockToEpochMs(QDate(int(c.year), c.month, c.day), 0);
    if (!ms)
        return std::nullopt;
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(*ms, Qt::LocalTime);
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

void appendPadded(QString &out, int value)
{
    if (value < 10)
        out += u'0';
    out += QString::number(value);
}

QString textForm(const Json &value)
{
    return jsonTextOr(value);
}

// The local calendar day (days since 1970-01-01) of an instant, by the C library's zone rules,
// the same rules QDateTime's local time follows.
std::optional<std::int64_t> localDayOfInstant(std::int64_t epochMicros)
{
    // Rounds down, not towards zero: one microsecond before 1970 becomes second -1, still on the
    // day before in UTC, where truncation would give second 0 and the wrong day.
    const std::time_t seconds = std::time_t(floorDiv(epochMicros, 1'000'000));
    std::tm parts{};
#ifdef _WIN32
    if (localtime_s(&parts, &seconds) != 0)
        return std::nullopt;
#else
    if (!localtime_r(&seconds, &parts))
        return std::nullopt;
#endif
    // std::tm counts years from 1900 and months from 0.
    return daysFromCivil(std::int64_t(parts.tm_year) + 1900, parts.tm_mon + 1, parts.tm_mday);
}

// The local calendar day a text names, without building a date-time: what toPersianDate needs.
std::optional<std::int64_t> localDay(QStringView input)
{
    // The view below points into this string, so it has to stay alive as long as text is used.
    const QString converted = DateHelper::englishDigits(input);
    const QStringView text = QStringView(converted).trimmed();
    int year = 0, month = 0, day = 0;
    if (readSlashedDate(text, year, month, day)) {
        // An impossible Jalali date such as 1403/13/1 gives nothing here, while Gregorian fields
        // out of range go through the normalising conversion.
        if (year >= 1200 && year <= 1600)
            return Jalali::toDays(year, month, day);
        return daysFromCivilNormalised(year, month, day);
    }
    const auto iso = IsoDateTime::parse(text);
    if (!iso)
        return std::nullopt;
    if (iso->hasZone) {
        const auto micros = iso->epochMicros();
        if (!micros)
            return std::nullopt;
        return localDayOfInstant(*micros);
    }
    // Wall-clock time: its calendar day, once the fields have rolled over.
    if (iso->year > 270000 || iso->year < -270000)
        return std::nullopt;
    // The sum is in seconds, to match the 86,400 it is divided by. An hour of 24 with no minutes
    // gives 86,400 and so moves the date on by one day.
    const std::int64_t minutes = (std::int64_t(iso->hour) * 60 + iso->minute) * 60 + iso->second;
    return daysFromCivilNormalised(iso->year, iso->month, iso->day) + floorDiv(minutes, 86'400);
}

// Expects a value of zero or more and a width of at most 12, the size of the buffer. Digits are
// collected from the last to the first and written out backwards: 5 with width 2 is stored as 5, 0
// and appended as ۰۵. The do loop gives zero its one digit.
void appendPersianNumber(QString &out, int value, int width)
{
    char16_t buffer[12];
    int n = 0;
    do {
        buffer[n++] = char16_t(kPersianZero + value % 10);
        value /= 10;
    } while (value > 0 && n < 11);
    while (n < width)
        buffer[n++] = kPersianZero;
    while (n > 0)
        out += QChar(buffer[--n]);
}

} // namespace

// Replaces one character by one, so length and positions stay as in the input; both the Persian
// and the Arabic-Indic digits are covered.
QString DateHelper::englishDigits(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= kPersianZero && u <= kPersianZero + 9)
            c = QChar(u'0' + (u - kPersianZero));
        else if (u >= kArabicIndicZero && u <= kArabicIndicZero + 9)
            c = QChar(u'0' + (u - kArabicIndicZero));
    }
    return out;
}

// Changes ASCII digits only; Arabic-Indic ones pass through as they are.
QString DateHelper::persianDigits(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        if (isAsciiDigit(c))
            c = QChar(char16_t(kPersianZero + (c.unicode() - u'0')));
    }
    return out;
}

QString DateHelper::persianDigits(const Json &value)
{
    return persianDigits(textForm(value));
}

std::optional<QDateTime> DateHelper::parseDate(const Json &value)
{
    return parseDate(textForm(value));
}

std::optional<QDateTime> DateHelper::parseDate(QStringView input)
{
    const QString converted = englishDigits(input);
    const QStringView text = QStringView(converted).trimmed();

    int year = 0, month = 0, day = 0;
    if (readSlashedDate(text, year, month, day)) {
        // The same year range as in localDay; the two must agree, or timestamp would join a clock
        // time and a date read under different calendars.
        if (year >= 1200 && year <= 1600) {
            const auto days = Jalali::toDays(year, month, day);
            if (!days)
                return std::nullopt;
            return localMidnight(*days);
        }
        return localMidnight(daysFromCivilNormalised(year, month, day));
    }

    const auto iso = IsoDateTime::parse(text);
    if (!iso)
        return std::nullopt;
    return iso->toLocal();
}

QString DateHelper::toPersianDate(QStringView text)
{
    // Only the day is worked out, so this doesn't depend on local midnight being a valid time.
    // 2024/3/20, for example, becomes ۱۴۰۳/۰۱/۰۱.
    const auto day = localDay(text);
    if (!day)
        return text.toString();
    const auto jalali = Jalali::fromDays(*day);
    // A negative year is refused because appendPersianNumber has no sign; the text then comes back
    // with its own digits.
    if (!jalali || jalali->year < 0)
        return text.toString();
    QString out;
    out.reserve(10);
    appendPersianNumber(out, jalali->year, 1);
    out += u'/';
    appendPersianNumber(out, jalali->month, 2);
    out += u'/';
    appendPersianNumber(out, jalali->day, 2);
    return out;
}

QString DateHelper::toPersianDateFromIso(const Json &value)
{
    if (value.is_null() || value.is_discarded())
        return missingDate;
    return toPersianDate(textForm(value));
}

QString DateHelper::toPersianDateFromIso(const std::optional<QString> &value)
{
    if (!value)
        return missingDate;
    return toPersianDate(*value);
}

// Finds the first clock time anywhere in the text and drops what surrounds it, so 14:30:15 gives
// ۱۴:۳۰.
QString DateHelper::toPersianTime(QStringView input)
{
    const QString text = englishDigits(input);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!isAsciiDigit(text[i]))
            continue;
        // (\d{1,2}):(\d{2}) at i, the longer hour first.
        for (int hourDigits = 2; hourDigits >= 1; --hourDigits) {
            const qsizetype colon = i + hourDigits;
            // Two minute digits must follow the colon. In 9:05 the two-digit hour fails here, as 2
            // + 2 reaches the length 4, and the one-digit hour then matches and is padded to
            // 09:05.
            if (colon + 2 >= n)
                continue;
            bool digits = true;
            for (qsizetype k = i; k < colon; ++k)
                digits = digits && isAsciiDigit(text[k]);
            if (!digits || text[colon] != u':' || !isAsciiDigit(text[colon + 1]) ||
                !isAsciiDigit(text[colon + 2]))
                continue;
            QString out;
            if (hourDigits == 1)
                out += u'0';
            out += text.mid(i, hourDigits);
            out += u':';
            out += text.mid(colon + 1, 2);
            return persianDigits(out);
        }
    }
    return input.toString();
}

QString DateHelper::timestamp(QStringView text)
{
    const auto parsed = parseDate(text);
    // A text that is no date may still hold a bare clock time, so that is tried before the text is
    // given back.
    if (!parsed)
        return toPersianTime(text);
    const QTime time = parsed->time();
    // The hour needs no padding here, since toPersianTime adds it; the minute does, since that
    // method wants two digits.
    QString clock = QString::number(time.hour());
    clock += u':';
    appendPadded(clock, time.minute());
    return toPersianDate(text) + stampSeparator + toPersianTime(clock);
}

QString DateHelper::timestamp(const Json &value)
{
    return timestamp(textForm(value));
}

} // namespace zefamo
