#include "DateHelper.h"

#include "IsoDateTime.h"
#include "Jalali.h"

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
    if (t.size() < 8 || t.size() > 10)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!isAsciiDigit(t[i]))
            return false;
    }
    year = (t[0].unicode() - u'0') * 1000 + (t[1].unicode() - u'0') * 100 + (t[2].unicode() - u'0') * 10
           + (t[3].unicode() - u'0');
    qsizetype pos = 4;
    auto separator = [&]() {
        if (pos < t.size() && (t[pos] == u'/' || t[pos] == u'-')) {
            ++pos;
            return true;
        }
        return false;
    };
    auto number = [&](int &out) {
        int n = 0, count = 0;
        while (pos < t.size() && count < 3 && isAsciiDigit(t[pos])) {
            n = n * 10 + (t[pos].unicode() - u'0');
            ++pos;
            ++count;
        }
        out = n;
        return count == 1 || count == 2;
    };
    return separator() && number(month) && separator() && number(day) && pos == t.size();
}

std::optional<QDateTime> localMidnight(std::int64_t days)
{
    const CivilDate c = civilFromDays(days);
    if (c.year < -270000 || c.year > 270000)
        return std::nullopt;
    const QDateTime dt(QDate(int(c.year), c.month, c.day), QTime(0, 0), Qt::LocalTime);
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

} // namespace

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
    const auto parsed = parseDate(text);
    if (!parsed)
        return text.toString();
    const QDate local = parsed->date();
    const auto jalali = Jalali::fromGregorian(local.year(), local.month(), local.day());
    if (!jalali)
        return text.toString();
    QString out;
    out.reserve(10);
    out += QString::number(jalali->year);
    out += u'/';
    appendPadded(out, jalali->month);
    out += u'/';
    appendPadded(out, jalali->day);
    return persianDigits(out);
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
            if (colon + 2 >= n)
                continue;
            bool digits = true;
            for (qsizetype k = i; k < colon; ++k)
                digits = digits && isAsciiDigit(text[k]);
            if (!digits || text[colon] != u':' || !isAsciiDigit(text[colon + 1]) || !isAsciiDigit(text[colon + 2]))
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
    if (!parsed)
        return toPersianTime(text);
    const QTime time = parsed->time();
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
