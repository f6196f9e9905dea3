#pragma once

#include "base/CivilDays.h"

#include <optional>

namespace zefamo {

struct JalaliDate
{
    int year;
    int month; // 1..12
    int day;   // 1..31
    bool operator==(const JalaliDate &) const = default;
};

// The Solar Hijri calendar by the standard break-year algorithm (exact for the official calendar
// across 1178–1633; years outside -61..3177 are not convertible).
class Jalali
{
public:
    static bool isConvertibleYear(std::int64_t jy);
    static bool isLeapYear(int jy);
    static int monthLength(int jy, int jm);
    // Day number (days since 1970-01-01) of a valid Jalali date; nothing for an invalid one
    // (month outside 1–12, day outside 1 to the month's length, or a year out of range).
    static std::optional<std::int64_t> toDays(std::int64_t jy, std::int64_t jm, std::int64_t jd);
    static std::optional<CivilDate> toGregorian(std::int64_t jy, std::int64_t jm, std::int64_t jd);
    static std::optional<JalaliDate> fromDays(std::int64_t days);
    static std::optional<JalaliDate> fromGregorian(std::int64_t gy, int gm, int gd);
};

} // namespace zefamo
