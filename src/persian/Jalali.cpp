/*
 * Converts between Jalali dates and day numbers counted from 1970-01-01. jalCal finds the March
 * day on which a Jalali year begins and its place in the leap cycle; toDays counts forward from
 * that day and fromDays measures the distance to it. The Gregorian forms go through the same day
 * numbers. jalCal itself checks no range, so its callers test isConvertibleYear first.
 */
#include "Jalali.h"

#include <array>

namespace zefamo {

namespace {

// Years in which the pattern of leap years changes (the standard table).
constexpr std::array<int, 20> kBreaks = {-61,  9,    38,   199,  426,  686,  756,  818,  1111, 1181,
                                         1210, 1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178};

constexpr int tdiv(int a, int b)
{
    return a / b;
} // truncating, as the algorithm is written
constexpr int tmod(int a, int b)
{
    return a - (a / b) * b;
}

struct YearInfo
{
    int leap;  // 0 for a leap year
    int gy;    // the Gregorian year in which the Jalali year begins
    int march; // the day of March on which it begins
};

YearInfo jalCal(int jy)
{
    const int gy = jy + 621;
    int leapJ = -14;
    int jp = kBreaks[0];
    int jump = 0;
    // Adds up the leap years of the whole intervals before jy, 8 for each 33 years and one for
    // each full 4 left over. It stops with jump as the length of the interval that holds jy.
    for (std::size_t i = 1; i < kBreaks.size(); ++i) {
        const int jm = kBreaks[i];
        jump = jm - jp;
        if (jy < jm)
            break;
        leapJ += tdiv(jump, 33) * 8 + tdiv(tmod(jump, 33), 4);
        jp = jm;
    }
    int n = jy - jp;
    leapJ += tdiv(n, 33) * 8 + tdiv(tmod(n, 33) + 3, 4);
    if (tmod(jump, 33) == 4 && jump - n == 4)
        leapJ += 1;
    const int leapG = tdiv(gy, 4) - tdiv((tdiv(gy, 100) + 1) * 3, 4) - 150;
    // The start moves by the difference of the two leap counts: for 1403 both are 341, which gives
    // 20 March 2024.
    const int march = 20 + leapJ - leapG;
    if (jump - n < 6)
        n = n - jump + tdiv(jump + 4, 33) * 33;
    int leap = tmod(tmod(n + 1, 33) - 1, 4);
    // Truncating division gives -1 when n + 1 is a multiple of 33; that year is the fourth after a
    // leap year.
    if (leap == -1)
        leap = 4;
    return {leap, gy, march};
}

} // namespace

bool Jalali::isConvertibleYear(std::int64_t jy)
{
    return jy >= kBreaks.front() && jy < kBreaks.back();
}

bool Jalali::isLeapYear(int jy)
{
    return isConvertibleYear(jy) && jalCal(jy).leap == 0;
}

int Jalali::monthLength(int jy, int jm)
{
    if (jm <= 6)
        return 31;
    if (jm <= 11)
        return 30;
    return isLeapYear(jy) ? 30 : 29;
}

std::optional<std::int64_t> Jalali::toDays(std::int64_t jy, std::int64_t jm, std::int64_t jd)
{
    // The month is tested before monthLength, which takes any number up to 6 as a 31-day month.
    if (!isConvertibleYear(jy) || jm < 1 || jm > 12 || jd < 1 || jd > monthLength(int(jy), int(jm)))
        return std::nullopt;
    const YearInfo info = jalCal(int(jy));
    const int m = int(jm);
    // m / 7 is 0 up to month 6 and 1 after it, which takes off a day for each 30-day month passed:
    // month 12 starts 341 - 5 = 336 days in.
    return daysFromCivil(info.gy, 3, info.march) + (m - 1) * 31 - (m / 7) * (m - 7) + jd - 1;
}

std::optional<CivilDate> Jalali::toGregorian(std::int64_t jy, std::int64_t jm, std::int64_t jd)
{
    const auto days = toDays(jy, jm, jd);
    if (!days)
        return std::nullopt;
    return civilFromDays(*days);
}

std::optional<JalaliDate> Jalali::fromDays(std::int64_t days)
{
    const CivilDate g = civilFromDays(days);
    int jy = int(g.year) - 621;
    // The year before is tested too, since a day before the March start belongs to it.
    if (!isConvertibleYear(jy) || !isConvertibleYear(jy - 1))
        return std::nullopt;
    const YearInfo info = jalCal(jy);
    std::int64_t k = days - daysFromCivil(g.year, 3, info.march);
    if (k >= 0) {
        // The first six months have 186 days, numbered 0 to 185.
        if (k <= 185)
            return JalaliDate{jy, int(1 + k / 31), int(k % 31 + 1)};
        k -= 186;
    } else {
        jy -= 1;
        k += 179;
        // A leap of 1 means the year just ended was a leap year with one more day. 20 March 2025
        // has k = -1, then 179, which is 1403/12/30.
        if (info.leap == 1)
            k += 1;
    }
    return JalaliDate{jy, int(7 + k / 30), int(k % 30 + 1)};
}

std::optional<JalaliDate> Jalali::fromGregorian(std::int64_t gy, int gm, int gd)
{
    return fromDays(daysFromCivil(gy, gm, gd));
}

} // namespace zefamo
