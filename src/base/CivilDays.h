#pragma once

#include <cstdint>

namespace zefamo {

// Proleptic Gregorian calendar arithmetic on day numbers (days since 1970-01-01).
struct CivilDate
{
    std::int64_t year;
    int month; // 1..12
    int day;   // 1..31
};

constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

constexpr std::int64_t floorMod(std::int64_t a, std::int64_t b)
{
    return a - floorDiv(a, b) * b;
}

// Day number of a valid Gregorian date.
constexpr std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Day number of year/month/day where month and day may lie outside their ranges: they roll over
// (month 13 is January of the next year, day 0 is the last day of the previous month).
constexpr std::int64_t daysFromCivilNormalised(std::int64_t y, std::int64_t m, std::int64_t d)
{
    y += floorDiv(m - 1, 12);
    m = floorMod(m - 1, 12) + 1;
    return daysFromCivil(y, int(m), 1) + (d - 1);
}

constexpr CivilDate civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return CivilDate{y + (m <= 2), m, d};
}

constexpr bool isGregorianLeap(std::int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

} // namespace zefamo
