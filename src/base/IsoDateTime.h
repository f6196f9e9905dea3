#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace zefamo {

// An ISO 8601 date or date-time as written: a calendar date with or without hyphens, optionally
// T or a blank and a time (hh, hh:mm, hh:mm:ss, with an optional fraction after "." or ","),
// optionally Z or a numeric offset (+hh, +hhmm, +hh:mm). Fields are kept as written; out-of-range
// values roll over when the moment is computed.
struct IsoDateTime
{
    std::int64_t year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
    bool hasZone = false;  // Z or an offset: the text names an instant
    int offsetSeconds = 0; // east of UTC

    static std::optional<IsoDateTime> parse(QStringView text);

    // Microseconds since the epoch of the instant the text names: the instant itself when a zone
    // was written, otherwise the wall-clock time read in the device's time zone.
    std::optional<std::int64_t> epochMicros() const;
    // The moment as a local date-time of the device (millisecond precision).
    std::optional<QDateTime> toLocal() const;
};

// Milliseconds since the epoch of a wall-clock time in the device's zone. A time that a clock
// change skips (a spring-forward gap) is read with the offset in force before the change, so it
// lands just after the gap, as clocks do.
std::optional<std::int64_t> localWallClockToEpochMs(const QDate &date, int msOfDay);

// "2026-12-16T09:19:17.123456Z" for a moment given in microseconds since the epoch.
QString formatUtcMicros(std::int64_t epochMicros);

} // namespace zefamo
