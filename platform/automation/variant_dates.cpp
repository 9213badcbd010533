// Date serials: to and from Qt date-times, their ISO text, and CDate.
#include "variant.h"

#include <cmath>
#include <optional>

namespace automation {

namespace {

// Serial 0 is this day, and whole days are counted from it in either direction.
const QDate kEpoch(1899, 12, 30);
constexpr int64_t kMsPerDay = 86400000;

// Tries the formats in order and keeps the first one that fits: date-times, then dates at
// midnight, then bare times on the epoch day. So "14:30" gives serial 0.6041666…, and every result
// is labelled UTC.
std::optional<QDateTime> parseDateText(const QString& input)
{
    const QString t = input.trimmed();
    static const char* const dateTimeFormats[] = {
        "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
        "yyyy-MM-dd HH:mm",        "yyyy-MM-ddTHH:mm",        "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm",
        "d/M/yyyy H:mm:ss",        "d/M/yyyy H:mm",
    };
    for (const char* f : dateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return QDateTime(dt.date(), dt.time(), Qt::UTC);
    }
    static const char* const dateFormats[] = {"yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy", "yyyyMMdd"};
    for (const char* f : dateFormats) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0), Qt::UTC);
    }
    static const char* const timeFormats[] = {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"};
    for (const char* f : timeFormats) {
        const QTime tm = QTime::fromString(t, QLatin1String(f));
        if (tm.isValid())
            return QDateTime(kEpoch, tm, Qt::UTC);
    }
    return std::nullopt;
}

}  // namespace

Date dateFromDateTime(const QDateTime& dt)
{
    // A local time keeps its wall-clock date and time under a UTC label, so the serial does not
    // shift with the machine's zone; other specs are read as given.
    const QDateTime utc = dt.timeSpec() == Qt::LocalTime ? QDateTime(dt.date(), dt.time(), Qt::UTC) : dt;
    const int64_t days = kEpoch.daysTo(utc.date());
    const double frac = static_cast<double>(utc.time().msecsSinceStartOfDay()) / kMsPerDay;
    // The VB sign rule applies: the time of day adds to the magnitude. Day -1 at 06:00 is -1.25,
    // not -0.75.
    return Date{days >= 0 ? days + frac : days - frac};
}

namespace {

// The day and the time of day (ms) of a serial, rounded to the millisecond.
// A serial read from a file may be anything: one that no calendar reaches
// (or NaN) is an overflow before it is converted to whole days.
void splitSerial(Date d, int64_t& days, int64_t& ms)
{
    // Written as a negation so that NaN and infinities also fail the test and raise Overflow.
    constexpr double kFarBeyondAnyCalendar = 1e15;
    if (!(std::fabs(d.serial) < kFarBeyondAnyCalendar))
        throw vbError(errc::Overflow);
    const double day = std::trunc(d.serial);
    // The time always comes from the magnitude of the fraction. For -1.25, day is -1 and ms is
    // 0.25 * 86400000 = 21600000, which is 06:00.
    ms = std::llround(std::fabs(d.serial - day) * kMsPerDay);
    days = static_cast<int64_t>(day);
    if (ms >= kMsPerDay) {  // rounding reached midnight
        ms -= kMsPerDay;
        // For example, 1.9999999999 rounds to 86400000 ms, so it becomes day 2 at 0 ms; a negative
        // serial steps one day further from zero instead.
        days += d.serial >= 0 ? 1 : -1;
    }
}

// Writes exactly `width` digits, zero-padded on the left and filled from the right, and returns
// the end of what it wrote.
char* putDigits(char* to, int64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        to[i] = static_cast<char>('0' + value % 10);
    return to + width;
}

}  // namespace

QDateTime dateTimeFromDate(Date d)
{
    int64_t days = 0;
    int64_t ms = 0;
    splitSerial(d, days, ms);
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

void appendIsoDate(Date d, DateParts parts, char separator, bool alwaysMilliseconds, QByteArray& out)
{
    int64_t days = 0;
    int64_t ms = 0;
    splitSerial(d, days, ms);
    // 48 bytes leave room for the longest output: ten date characters, a separator and twelve time
    // characters.
    char buf[48];
    char* p = buf;
    if (parts != DateParts::Time) {
        const QDate date = kEpoch.addDays(days);
        // Years that do not fit four digits are formatted by Qt and go straight into `out`. Any
        // separator and time are still written into buf, so they follow that date text.
        if (date.year() < 1 || date.year() > 9999) {
            out += date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        } else {
            p = putDigits(p, date.year(), 4);
            *p++ = '-';
            p = putDigits(p, date.month(), 2);
            *p++ = '-';
            p = putDigits(p, date.day(), 2);
        }
        if (parts == DateParts::DateTime)
            *p++ = separator;
    }
    if (parts != DateParts::Date) {
        // For example, 45296789 ms gives 12, then 34 minutes, 56 seconds and 789 ms.
        p = putDigits(p, ms / 3600000, 2);
        *p++ = ':';
        p = putDigits(p, ms / 60000 % 60, 2);
        *p++ = ':';
        p = putDigits(p, ms / 1000 % 60, 2);
        // The milliseconds are written only when asked for or when they are not zero.
        if (alwaysMilliseconds || ms % 1000) {
            *p++ = '.';
            p = putDigits(p, ms % 1000, 3);
        }
    }
    out.append(buf, p - buf);
}

QString isoDateText(Date d, DateParts parts, char separator, bool alwaysMilliseconds)
{
    QByteArray text;
    appendIsoDate(d, parts, separator, alwaysMilliseconds, text);
    return QString::fromLatin1(text);
}

Date Variant::toDate() const
{
    switch (m_type) {
    case VarType::Date: return std::get<Date>(m_value);
    case VarType::Null: throw vbError(errc::InvalidUseOfNull);
    case VarType::String: {
        const auto dt = parseDateText(text());
        if (!dt)
            throw vbError(errc::TypeMismatch);
        return dateFromDateTime(*dt);
    }
    case VarType::Boolean: case VarType::Object: case VarType::ByteArray:
        throw vbError(errc::TypeMismatch);
    default: {
        const double d = toDouble();
        // VB's date range: 100-01-01 to 9999-12-31.
        if (!(d >= -657434.0 && d < 2958466.0))
            throw vbError(errc::Overflow);
        return Date{d};
    }
    }
}

}  // namespace automation
