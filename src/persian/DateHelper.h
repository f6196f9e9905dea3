#pragma once

#include "base/JsonText.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace zefamo {

// Every date, clock time and grade shown to the student goes through here: server dates in ISO,
// Gregorian or Jalali form become Solar Hijri dates, clock times and time stamps in Persian
// digits. Nothing here raises; unreadable input comes back unchanged or as nothing.
class DateHelper
{
public:
    static inline const QString missingDate = QStringLiteral("ثبت نشده");
    static inline const QString stampSeparator = QStringLiteral(" • ");

    // A local date-time (the device's zone), or nothing. A JSON null counts as the empty text.
    static std::optional<QDateTime> parseDate(QStringView text);
    static std::optional<QDateTime> parseDate(const Json &value);

    static QString englishDigits(QStringView text);
    static QString persianDigits(QStringView text);
    static QString persianDigits(const Json &value);

    static QString toPersianDate(QStringView text);
    // Nothing (a JSON null) gives the missing-date placeholder; an empty text stays empty.
    static QString toPersianDateFromIso(const Json &value);
    static QString toPersianDateFromIso(const std::optional<QString> &value);
    static QString toPersianTime(QStringView text);
    static QString timestamp(QStringView text);
    static QString timestamp(const Json &value);
};

} // namespace zefamo
