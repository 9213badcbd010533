#include "variant.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace automation {

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr int kMaxDecimalExponent = 1000;
constexpr int64_t kMsPerDay = 86400000;

// VB rounds half to even when it narrows to an integer type.
double bankersRound(double v)
{
    double r = std::nearbyint(v);  // default rounding mode is to-nearest-even
    return r;
}

double parseNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        throw vbError(errc::TypeMismatch);
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qlonglong v = t.mid(2).toLongLong(&ok, 16);
        if (!ok)
            throw vbError(errc::TypeMismatch);
        return static_cast<double>(v);
    }
    bool ok = false;
    const double v = t.toDouble(&ok);  // C locale: '.' is the decimal point
    if (!ok || !std::isfinite(v))
        throw vbError(errc::TypeMismatch);
    return v;
}

QString numberText(double v, int digits)
{
    if (v == 0)
        return QStringLiteral("0");
    QString s = QString::number(v, 'g', digits);
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // VB writes 1E+20 and 1E-05.
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        const QChar sign = exp.front();
        exp = exp.mid(1);
        while (exp.size() < 2)
            exp.prepend(QLatin1Char('0'));
        s = mant + QLatin1Char('E') + sign + exp;
    }
    return s;
}

QString currencyText(int64_t scaled)
{
    const bool neg = scaled < 0;
    // Careful with INT64_MIN: work in unsigned.
    const uint64_t mag = neg ? (~static_cast<uint64_t>(scaled) + 1) : static_cast<uint64_t>(scaled);
    QString s = QString::number(mag / 10000);
    uint64_t frac = mag % 10000;
    if (frac) {
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return neg ? QLatin1Char('-') + s : s;
}

// Splits "[+-]digits[.digits][(e|E)[+-]digits]" into its parts; false when
// the text is not of that form. Hand-written: data loads call it per value.
struct DecimalParts {
    bool negative = false;
    QStringView intPart;
    QStringView fracPart;
    QStringView exponent;
};

bool splitDecimal(QStringView t, DecimalParts& p)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto digitsFrom = [&](qsizetype start) {
        qsizetype j = start;
        while (j < n && t[j] >= QLatin1Char('0') && t[j] <= QLatin1Char('9'))
            ++j;
        return j;
    };
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        p.negative = t[i++] == QLatin1Char('-');
    qsizetype j = digitsFrom(i);
    p.intPart = t.mid(i, j - i);
    i = j;
    if (i < n && t[i] == QLatin1Char('.')) {
        j = digitsFrom(++i);
        p.fracPart = t.mid(i, j - i);
        i = j;
    }
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        const qsizetype start = ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        j = digitsFrom(i);
        if (j == i)
            return false;
        p.exponent = t.mid(start, j - start);
        i = j;
    }
    return i == n;
}

QString canonicalDecimal(const QString& text)
{
    const QString trimmed = text.trimmed();
    DecimalParts parts;
    if (!splitDecimal(trimmed, parts))
        return {};
    QString intPart = parts.intPart.toString();
    QString fracPart = parts.fracPart.toString();
    if (intPart.isEmpty() && fracPart.isEmpty())
        return {};
    bool expOk = true;
    const int exp = parts.exponent.isEmpty() ? 0 : parts.exponent.toInt(&expOk);
    // Far beyond any numeric type: refuse before writing out the digits.
    if (!expOk || exp > kMaxDecimalExponent || exp < -kMaxDecimalExponent)
        throw vbError(errc::Overflow);
    QString digits = intPart + fracPart;
    int point = intPart.size() + exp;  // position of the decimal point in digits
    while (point < 0) {
        digits.prepend(QLatin1Char('0'));
        ++point;
    }
    while (point > digits.size())
        digits.append(QLatin1Char('0'));
    intPart = digits.left(point);
    fracPart = digits.mid(point);
    while (intPart.size() > 1 && intPart.front() == QLatin1Char('0'))
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    while (fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    QString out = intPart;
    if (!fracPart.isEmpty())
        out += QLatin1Char('.') + fracPart;
    const bool zero = out == QLatin1String("0");
    if (parts.negative && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

// A canonical decimal scaled by 10,000 exactly, the fifth and later
// decimals rounded half to even; raises 6 outside Currency's range.
Currency currencyOfDecimal(QString c)
{
    const bool neg = c.startsWith(QLatin1Char('-'));
    if (neg)
        c.remove(0, 1);
    const int dot = c.indexOf(QLatin1Char('.'));
    const QString ip = dot < 0 ? c : c.left(dot);
    const QString fp = dot < 0 ? QString() : c.mid(dot + 1);
    if (ip.size() > 15)
        throw vbError(errc::Overflow);
    // Unsigned, so that the negative limit (one beyond the positive) fits.
    uint64_t v = ip.toULongLong() * 10000 + (fp + QStringLiteral("0000")).left(4).toULongLong();
    if (fp.size() > 4) {
        const QString rest = fp.mid(4);
        const int first = rest.front().digitValue();
        const bool more = std::any_of(rest.begin() + 1, rest.end(), [](QChar c) { return c != QLatin1Char('0'); });
        if (first > 5 || (first == 5 && (more || (v % 2) != 0)))
            ++v;
    }
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (neg ? 1 : 0);
    if (v > limit)
        throw vbError(errc::Overflow);
    return Currency{neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v)};
}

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

bool isDecimalText(QStringView text)
{
    DecimalParts parts;
    return splitDecimal(text, parts) && !(parts.intPart.isEmpty() && parts.fracPart.isEmpty());
}

QString vbErrorText(int32_t number)
{
    switch (number) {
    case errc::Overflow: return QStringLiteral("Overflow");
    case errc::TypeMismatch: return QStringLiteral("Type mismatch");
    case errc::InvalidUseOfNull: return QStringLiteral("Invalid use of Null");
    case errc::InvalidProcedureCall: return QStringLiteral("Invalid procedure call or argument");
    case errc::ObjectRequired: return QStringLiteral("Object required");
    case errc::ObjectNotSet: return QStringLiteral("Object variable or With block variable not set");
    case errc::SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case errc::FileNotFound: return QStringLiteral("File not found");
    case errc::PathFileAccessError: return QStringLiteral("Path/File access error");
    case errc::InvalidFileFormat: return QStringLiteral("Invalid file format");
    case errc::ResourceNotFound: return QStringLiteral("Resource not found");
    case errc::InvalidPicture: return QStringLiteral("Invalid picture");
    case errc::SetNotPermitted: return QStringLiteral("Set not permitted");
    case errc::CantCreateObject: return QStringLiteral("ActiveX component can't create object");
    case errc::MemberNotFound: return QStringLiteral("Object doesn't support this property or method");
    case errc::WrongArguments: return QStringLiteral("Wrong number of arguments or invalid property assignment");
    case errc::NoConnection: return QStringLiteral("The object does not offer this event interface");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

RuntimeError vbError(int32_t number)
{
    return RuntimeError(number, vbErrorText(number));
}

int16_t checkedInteger(int64_t v)
{
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        throw vbError(errc::Overflow);
    return static_cast<int16_t>(v);
}

int32_t checkedLong(int64_t v)
{
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw vbError(errc::Overflow);
    return static_cast<int32_t>(v);
}

Date dateFromDateTime(const QDateTime& dt)
{
    const QDateTime utc = dt.timeSpec() == Qt::LocalTime ? QDateTime(dt.date(), dt.time(), Qt::UTC) : dt;
    const int64_t days = kEpoch.daysTo(utc.date());
    const double frac = static_cast<double>(utc.time().msecsSinceStartOfDay()) / kMsPerDay;
    return Date{days >= 0 ? days + frac : days - frac};
}

namespace {

// The day and the time of day (ms) of a serial, rounded to the millisecond.
void splitSerial(Date d, int64_t& days, int64_t& ms)
{
    const double day = std::trunc(d.serial);
    ms = std::llround(std::fabs(d.serial - day) * kMsPerDay);
    days = static_cast<int64_t>(day);
    if (ms >= kMsPerDay) {  // rounding reached midnight
        ms -= kMsPerDay;
        days += d.serial >= 0 ? 1 : -1;
    }
}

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
    char buf[48];
    char* p = buf;
    if (parts != DateParts::Time) {
        const QDate date = kEpoch.addDays(days);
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
        p = putDigits(p, ms / 3600000, 2);
        *p++ = ':';
        p = putDigits(p, ms / 60000 % 60, 2);
        *p++ = ':';
        p = putDigits(p, ms / 1000 % 60, 2);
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

Variant Variant::null()
{
    Variant v;
    v.m_type = VarType::Null;
    return v;
}

#define VARIANT_FACTORY(Name, Arg, Type, Expr) \
    Variant Variant::Name(Arg v)              \
    {                                         \
        Variant r;                            \
        r.m_type = VarType::Type;             \
        r.m_value = Expr;                     \
        return r;                             \
    }
VARIANT_FACTORY(fromInteger, int16_t, Integer, int64_t(v))
VARIANT_FACTORY(fromLong, int32_t, Long, int64_t(v))
VARIANT_FACTORY(fromByte, uint8_t, Byte, int64_t(v))
VARIANT_FACTORY(fromSingle, float, Single, double(v))
VARIANT_FACTORY(fromDouble, double, Double, v)
VARIANT_FACTORY(fromCurrency, Currency, Currency, v)
VARIANT_FACTORY(fromDate, Date, Date, v)
VARIANT_FACTORY(fromString, QString, String, std::move(v))
VARIANT_FACTORY(fromBoolean, bool, Boolean, v)
VARIANT_FACTORY(fromBytes, QByteArray, ByteArray, std::move(v))
VARIANT_FACTORY(fromObject, std::shared_ptr<Object>, Object, std::move(v))
#undef VARIANT_FACTORY

Variant Variant::fromUtf8(QByteArray utf8)
{
    Variant r;
    r.m_type = VarType::String;
    r.m_value = Utf8Text{std::move(utf8)};
    return r;
}

Variant Variant::fromDateTime(const QDateTime& v)
{
    return fromDate(dateFromDateTime(v));
}

Variant Variant::fromDecimal(const QString& text)
{
    const QString c = canonicalDecimal(text);
    if (c.isEmpty())
        throw vbError(errc::TypeMismatch);
    Variant r;
    r.m_type = VarType::Decimal;
    r.m_value = Decimal{c};
    return r;
}

bool Variant::isNumeric() const
{
    switch (m_type) {
    case VarType::Integer: case VarType::Long: case VarType::Single: case VarType::Double:
    case VarType::Currency: case VarType::Decimal: case VarType::Byte: case VarType::Boolean:
    case VarType::Empty:
        return true;
    case VarType::String:
        try {
            parseNumber(text());
            return true;
        } catch (const RuntimeError&) {
            return false;
        }
    default:
        return false;
    }
}

QString Variant::typeName() const
{
    switch (m_type) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Integer: return QStringLiteral("Integer");
    case VarType::Long: return QStringLiteral("Long");
    case VarType::Single: return QStringLiteral("Single");
    case VarType::Double: return QStringLiteral("Double");
    case VarType::Currency: return QStringLiteral("Currency");
    case VarType::Date: return QStringLiteral("Date");
    case VarType::String: return QStringLiteral("String");
    case VarType::Object: return QStringLiteral("Object");
    case VarType::Boolean: return QStringLiteral("Boolean");
    case VarType::Decimal: return QStringLiteral("Decimal");
    case VarType::Byte: return QStringLiteral("Byte");
    case VarType::ByteArray: return QStringLiteral("Byte()");
    }
    return QStringLiteral("Unknown");
}

QString Variant::toString() const
{
    switch (m_type) {
    case VarType::Empty: return {};
    case VarType::Null: throw vbError(errc::InvalidUseOfNull);
    case VarType::Integer: case VarType::Long: case VarType::Byte:
        return QString::number(std::get<int64_t>(m_value));
    case VarType::Single: return numberText(std::get<double>(m_value), 7);
    case VarType::Double: return numberText(std::get<double>(m_value), 15);
    case VarType::Currency: return currencyText(std::get<Currency>(m_value).scaled);
    case VarType::Decimal: return std::get<Decimal>(m_value).text;
    case VarType::Boolean: return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::String: return text();
    case VarType::Date: {
        const Date d = std::get<Date>(m_value);
        const bool hasTime = dateTimeFromDate(d).time().msecsSinceStartOfDay() != 0;
        const bool hasDate = std::trunc(d.serial) != 0;
        if (!hasDate && hasTime)
            return isoDateText(d, DateParts::Time);
        return isoDateText(d, hasTime ? DateParts::DateTime : DateParts::Date);
    }
    case VarType::ByteArray: {
        const QByteArray& b = std::get<QByteArray>(m_value);
        return QString(reinterpret_cast<const QChar*>(b.constData()), b.size() / 2);
    }
    case VarType::Object: throw vbError(errc::TypeMismatch);
    }
    throw vbError(errc::TypeMismatch);
}

double Variant::toDouble() const
{
    switch (m_type) {
    case VarType::Empty: return 0;
    case VarType::Null: throw vbError(errc::InvalidUseOfNull);
    case VarType::Integer: case VarType::Long: case VarType::Byte:
        return static_cast<double>(std::get<int64_t>(m_value));
    case VarType::Single: case VarType::Double: return std::get<double>(m_value);
    case VarType::Currency: return static_cast<double>(std::get<Currency>(m_value).scaled) / 10000.0;
    case VarType::Decimal: {
        const double d = std::get<Decimal>(m_value).text.toDouble();
        if (!std::isfinite(d))
            throw vbError(errc::Overflow);
        return d;
    }
    case VarType::Boolean: return std::get<bool>(m_value) ? -1 : 0;
    case VarType::Date: return std::get<Date>(m_value).serial;
    case VarType::String: return parseNumber(text());
    default: throw vbError(errc::TypeMismatch);
    }
}

float Variant::toSingle() const
{
    const double d = toDouble();
    if (std::fabs(d) > std::numeric_limits<float>::max())
        throw vbError(errc::Overflow);
    return static_cast<float>(d);
}

int16_t Variant::toInteger() const
{
    const double d = bankersRound(toDouble());
    if (!(d >= -32768.0 && d <= 32767.0))
        throw vbError(errc::Overflow);
    return static_cast<int16_t>(d);
}

int32_t Variant::toLong() const
{
    const double d = bankersRound(toDouble());
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        throw vbError(errc::Overflow);
    return static_cast<int32_t>(d);
}

uint8_t Variant::toByte() const
{
    const double d = bankersRound(toDouble());
    if (!(d >= 0 && d <= 255))
        throw vbError(errc::Overflow);
    return static_cast<uint8_t>(d);
}

bool Variant::toBoolean() const
{
    switch (m_type) {
    case VarType::Boolean: return std::get<bool>(m_value);
    case VarType::String: {
        const QString t = text().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        return parseNumber(t) != 0;
    }
    default: return toDouble() != 0;
    }
}

Currency Variant::toCurrency() const
{
    if (m_type == VarType::Currency)
        return std::get<Currency>(m_value);
    if (m_type == VarType::Decimal)
        return currencyOfDecimal(std::get<Decimal>(m_value).text);
    if (m_type == VarType::String) {
        const QString c = canonicalDecimal(text());
        if (!c.isEmpty())
            return currencyOfDecimal(c);
    }
    // 2^63 is exact as a double: the range is [-2^63, 2^63).
    const double d = bankersRound(toDouble() * 10000.0);
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        throw vbError(errc::Overflow);
    return Currency{static_cast<int64_t>(d)};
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

Decimal Variant::toDecimal() const
{
    switch (m_type) {
    case VarType::Decimal: return std::get<Decimal>(m_value);
    case VarType::Null: throw vbError(errc::InvalidUseOfNull);
    case VarType::String: {
        const QString c = canonicalDecimal(text());
        if (c.isEmpty())
            throw vbError(errc::TypeMismatch);
        return Decimal{c};
    }
    case VarType::Currency: return Decimal{canonicalDecimal(currencyText(std::get<Currency>(m_value).scaled))};
    case VarType::Integer: case VarType::Long: case VarType::Byte:
        return Decimal{QString::number(std::get<int64_t>(m_value))};
    case VarType::Single: return Decimal{canonicalDecimal(numberText(std::get<double>(m_value), 7))};
    default: return Decimal{canonicalDecimal(numberText(toDouble(), 15))};
    }
}

QByteArray Variant::toBytes() const
{
    switch (m_type) {
    case VarType::ByteArray: return std::get<QByteArray>(m_value);
    case VarType::Null: throw vbError(errc::InvalidUseOfNull);
    case VarType::String: {
        const QString s = text();
        return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    }
    default: throw vbError(errc::TypeMismatch);
    }
}

std::shared_ptr<Object> Variant::toObject() const
{
    if (m_type != VarType::Object)
        throw vbError(errc::ObjectRequired);
    return std::get<std::shared_ptr<Object>>(m_value);
}

QByteArray Variant::toUtf8() const
{
    if (const auto* held = std::get_if<Utf8Text>(&m_value))
        return held->bytes;
    return toString().toUtf8();
}

QString utf8Text(QByteArrayView utf8)
{
    if (!utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

QString Variant::text() const
{
    if (const auto* held = std::get_if<Utf8Text>(&m_value))
        return utf8Text(held->bytes);
    return std::get<QString>(m_value);
}

bool Variant::operator==(const Variant& other) const
{
    if (m_type != other.m_type)
        return false;
    if (m_type == VarType::String && m_value.index() != other.m_value.index())
        return text() == other.text();
    return m_value == other.m_value;
}

}  // namespace automation
