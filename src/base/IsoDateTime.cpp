/*
 * Reads ISO 8601 text into fields and turns those into moments, and writes moments back as UTC
 * text. The parser walks the text once, left to right, and gives nothing as soon as a part does
 * not fit or characters are left over. It checks digit counts, not calendar ranges, so month 13 or
 * hour 25 passes and is rolled over when the moment is computed. That computation counts
 * microseconds from days and time of day, then either subtracts the written offset or asks the
 * device's zone rules. Conversion to a local date-time builds on the same count.
 */
#include "IsoDateTime.h"

#include "CivilDays.h"

#include <QTimeZone>

namespace zefamo {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;
// QDateTime and the display code stay well inside this range of years.
constexpr std::int64_t kMaxYear = 275'000;

// A cursor over the text, which it views without owning. A failed read leaves the position where
// it was, so the caller can try another form next.
class Reader
{
public:
    explicit Reader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The end reads as a NUL character, so tests for a digit or separator fail there without a
    // bounds check of their own.
    char16_t peek() const { return atEnd() ? u'\0' : m_text[m_pos].unicode(); }
    bool accept(char16_t c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    qsizetype digitRun() const
    {
        qsizetype n = 0;
        while (m_pos + n < m_text.size() && isDigit(m_text[m_pos + n].unicode()))
            ++n;
        return n;
    }
    // Reads exactly `count` digits.
    bool digits(qsizetype count, std::int64_t &out)
    {
        if (digitRun() < count)
            return false;
        std::int64_t v = 0;
        for (qsizetype i = 0; i < count; ++i)
            v = v * 10 + (m_text[m_pos + i].unicode() - u'0');
        m_pos += count;
        out = v;
        return true;
    }
    qsizetype pos() const { return m_pos; }
    char16_t at(qsizetype i) const { return m_text[i].unicode(); }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<IsoDateTime> IsoDateTime::parse(QStringView text)
{
    Reader r(text);
    IsoDateTime v;
    std::int64_t n = 0;

    // Year: optional sign and 4 to 6 digits.
    bool negative = false;
    if (r.accept(u'-'))
        negative = true;
    else
        r.accept(u'+');
    qsizetype yearDigits = r.digitRun();
    // Without hyphens the year is followed directly by mmdd: take the digits that leave four.
    if (yearDigits >= 8)
        yearDigits -= 4;
    // Eight digits, as in 20261216, leave a year of four; ten leave six. A run of seven is refused
    // here, as is one of eleven or more.
    if (yearDigits < 4 || yearDigits > 6 || !r.digits(yearDigits, n))
        return std::nullopt;
    v.year = negative ? -n : n;

    r.accept(u'-');
    if (!r.digits(2, n))
        return std::nullopt;
    v.month = int(n);
    r.accept(u'-');
    if (!r.digits(2, n))
        return std::nullopt;
    v.day = int(n);

    // A date alone keeps its zero time and no zone, so it later means midnight on the device's
    // clock.
    if (r.atEnd())
        return v;
    if (!r.accept(u'T') && !r.accept(u' '))
        return std::nullopt;
    if (!r.digits(2, n))
        return std::nullopt;
    v.hour = int(n);

    auto readZone = [&]() -> bool {
        // Optional blank, then Z or a numeric offset, then the end.
        if (r.atEnd())
            return true;
        r.accept(u' ');
        if (r.accept(u'Z') || r.accept(u'z')) {
            v.hasZone = true;
            return r.atEnd();
        }
        int sign = 0;
        if (r.accept(u'+'))
            sign = 1;
        else if (r.accept(u'-'))
            sign = -1;
        else
            return false;
        std::int64_t hh = 0, mm = 0;
        if (!r.digits(2, hh))
            return false;
        if (!r.atEnd()) {
            r.accept(u':');
            if (!r.digits(2, mm))
                return false;
        }
        v.hasZone = true;
        // For -05:30 this is -(5 * 3600 + 30 * 60) = -19800; with hours alone the minutes stay 0.
        v.offsetSeconds = sign * int(hh * 3600 + mm * 60);
        return r.atEnd();
    };

    // Minutes and seconds, each optionally after a colon.
    const auto startsTimeField = [&]() { return Reader::isDigit(r.peek()) || (r.peek() == u':'); };
    if (startsTimeField()) {
        r.accept(u':');
        if (!r.digits(2, n))
            return std::nullopt;
        v.minute = int(n);
        if (startsTimeField()) {
            r.accept(u':');
            if (!r.digits(2, n))
                return std::nullopt;
            v.second = int(n);
            if (r.peek() == u'.' || r.peek() == u',') {
                r.accept(r.peek());
                const qsizetype fractionDigits = r.digitRun();
                if (fractionDigits == 0)
                    return std::nullopt;
                const qsizetype start = r.pos();
                int micros = 0;
                // Scaled to six digits: .5 gives 500000, and .1234567 is cut to 123456, not
                // rounded. The digits past the sixth are still consumed below, or the zone would
                // not be found after them.
                for (qsizetype i = 0; i < 6; ++i)
                    micros = micros * 10 + (i < fractionDigits ? r.at(start + i) - u'0' : 0);
                v.microsecond = micros;
                std::int64_t ignored = 0;
                for (qsizetype i = 0; i < fractionDigits; ++i)
                    r.digits(1, ignored);
            }
        }
    }
    if (!readZone())
        return std::nullopt;
    return v;
}

std::optional<std::int64_t> IsoDateTime::epochMicros() const
{
    // Keeps the count within 64 bits: 275,000 years are about 8.7e18 microseconds, and the limit
    // is about 9.2e18.
    if (year > kMaxYear || year < -kMaxYear)
        return std::nullopt;
    const std::int64_t days = daysFromCivilNormalised(year, month, day);
    const std::int64_t wall =
        days * kMicrosPerDay +
        (std::int64_t(hour) * 3600 + std::int64_t(minute) * 60 + second) * kMicrosPerSecond + microsecond;
    if (hasZone)
        return wall - std::int64_t(offsetSeconds) * kMicrosPerSecond;

    // Wall-clock time in the device's zone: roll the fields over, then let the zone rules speak.
    const std::int64_t wallDays = floorDiv(wall, kMicrosPerDay);
    const std::int64_t inDay = wall - wallDays * kMicrosPerDay;
    const CivilDate c = civilFromDays(wallDays);
    const auto ms = localWallClockToEpochMs(QDate(int(c.year), c.month, c.day), int(inDay / 1000));
    if (!ms)
        return std::nullopt;
    // The zone lookup works in milliseconds; the microseconds below that are added back here.
    return *ms * 1000 + (inDay % 1000);
}

std::optional<std::int64_t> localWallClockToEpochMs(const QDate &date, int msOfDay)
{
    const QTime time = QTime::fromMSecsSinceStartOfDay(msOfDay);
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local.toMSecsSinceEpoch();
    // In a gap: use the offset of the day before.
    const QDateTime before(date.addDays(-1), time, Qt::LocalTime);
    if (!before.isValid() || !date.isValid())
        return std::nullopt;
    // If clocks jump from 02:00 to 03:00 and the earlier offset is +1 h, 02:30 becomes 01:30 UTC,
    // which the new offset shows as 03:30.
    const std::int64_t wallAsUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    return wallAsUtc - std::int64_t(before.offsetFromUtc()) * 1000;
}

std::optional<QDateTime> IsoDateTime::toLocal() const
{
    const auto micros = epochMicros();
    if (!micros)
        return std::nullopt;
    // Rounding down drops the microseconds towards the earlier millisecond on both sides of 1970.
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(floorDiv(*micros, 1000), Qt::LocalTime);
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

QString formatUtcMicros(std::int64_t epochMicros)
{
    // The same downward split keeps the fields positive: -1 is written as
    // 1969-12-31T23:59:59.999999Z.
    const std::int64_t days = floorDiv(epochMicros, kMicrosPerDay);
    const std::int64_t inDay = epochMicros - days * kMicrosPerDay;
    const CivilDate c = civilFromDays(days);
    const std::int64_t seconds = inDay / kMicrosPerSecond;
    return QString::asprintf(
        "%04lld-%02d-%02dT%02lld:%02lld:%02lld.%06lldZ", static_cast<long long>(c.year), c.month, c.day,
        static_cast<long long>(seconds / 3600), static_cast<long long>((seconds / 60) % 60),
        static_cast<long long>(seconds % 60), static_cast<long long>(inDay % kMicrosPerSecond));
}

} // namespace zefamo
