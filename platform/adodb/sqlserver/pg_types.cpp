/*
 * Converts between PostgreSQL's text-format values and VB Variants, keyed on the column's type
 * oid, and describes each type as an ADO column. Dates use VB's serial: days since 1899-12-30,
 * with the time of day as the fraction. The parsers accept only text they consume in full, and
 * anything they reject comes back as a string. valueToText writes values in forms the server
 * reads, and returns false for a null. storedAsIs and the small predicates answer questions about
 * a type without converting anything.
 */
#include "pg_types.h"

#include "adodb/field_value.h"

#include <QDate>
#include <charconv>
#include <cmath>

namespace adodb::sqlserver {

using namespace automation;

namespace {

// The Julian day of serial 0. Subtracting it turns a QDate's Julian day into a count of serial
// days.
const qint64 kEpochJulianDay = QDate(1899, 12, 30).toJulianDay();
constexpr qint64 kMsPerDay = 86400000;

template <typename T>
bool parseInt(const char* s, int len, T& out)
{
    const auto [end, ec] = std::from_chars(s, s + len, out);
    return ec == std::errc() && end == s + len;
}

double parseFloat(const char* s, int len)
{
    double v = 0;
    const auto [end, ec] = std::from_chars(s, s + len, v);
    if (ec == std::errc() && end == s + len)
        return v;
    // Text that from_chars does not take whole is matched against PostgreSQL's infinity spellings;
    // anything else becomes NaN.
    const QByteArray t(s, len);
    if (t == "Infinity")
        return HUGE_VAL;
    if (t == "-Infinity")
        return -HUGE_VAL;
    return std::nan("");
}

// Reads "digits" of a fixed width at s[pos].
bool digits(const char* s, int len, int pos, int width, int& out)
{
    // Fails on a text too short for the width, or on any non-digit.
    if (pos + width > len)
        return false;
    out = 0;
    for (int i = pos; i < pos + width; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// "HH:MM:SS[.ffffff]" at s[pos]; milliseconds since midnight (rounded).
bool parseTime(const char* s, int len, int pos, double& ms)
{
    int h, m, sec;
    if (!digits(s, len, pos, 2, h) || s[pos + 2] != ':' || !digits(s, len, pos + 3, 2, m) || s[pos + 5] != ':'
        || !digits(s, len, pos + 6, 2, sec))
        return false;
    // Takes any number of fraction digits, each worth a tenth of the one before. "13:05:30.25"
    // gives (47100 + 30.25) * 1000 = 47130250 ms.
    double frac = 0;
    int i = pos + 8;
    if (i < len && s[i] == '.') {
        double scale = 0.1;
        for (++i; i < len && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10)
            frac += (s[i] - '0') * scale;
    }
    ms = ((h * 60.0 + m) * 60.0 + sec + frac) * 1000.0;
    return true;
}

// "YYYY-MM-DD" (four or more year digits) at the start; days since 1899-12-30.
bool parseDate(const char* s, int len, qint64& days, int& next)
{
    int y = 0;
    int i = 0;
    // The year takes every leading digit, at least four of them. next then indexes the character
    // after the day: 10 for a four-digit year.
    while (i < len && s[i] >= '0' && s[i] <= '9')
        y = y * 10 + (s[i++] - '0');
    int m, d;
    if (i < 4 || i >= len || s[i] != '-' || !digits(s, len, i + 1, 2, m) || s[i + 3] != '-'
        || !digits(s, len, i + 4, 2, d))
        return false;
    next = i + 6;
    // A " BC" suffix is refused, so such dates come back as text.
    if (len >= next + 3 && QByteArray(s + len - 3, 3) == " BC")
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    days = date.toJulianDay() - kEpochJulianDay;
    return true;
}

// VB's Date serial: the time of day as the fraction, also before 1899-12-30.
Variant dateValue(qint64 days, double ms)
{
    const double frac = ms / kMsPerDay;
    // Before the epoch the fraction moves away from zero. Day -1 with ms 21600000 (frac 0.25)
    // gives -1.25, not -0.75.
    return Variant::fromDate(Date{days >= 0 ? days + frac : days - frac});
}

// 9 and 17 significant digits are enough for a float and a double to read back as the same value.
// NaN and the infinities use PostgreSQL's spellings.
QByteArray floatText(double v, int digits)
{
    if (std::isnan(v))
        return QByteArrayLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    return QByteArray::number(v, 'g', digits);
}

}  // namespace

void describeType(Oid type, int typmod, ColumnInfo& c)
{
    switch (type) {
    case oid::Int2: c.type = adSmallInt; c.definedSize = 2; c.precision = 5; break;
    case oid::Int4: c.type = adInteger; c.definedSize = 4; c.precision = 10; break;
    case oid::Int8: c.type = adBigInt; c.definedSize = 8; c.precision = 19; break;
    case oid::Float4: c.type = adSingle; c.definedSize = 4; c.precision = 7; break;
    case oid::Float8: c.type = adDouble; c.definedSize = 8; c.precision = 15; break;
    case oid::Money: c.type = adCurrency; c.definedSize = 8; c.precision = 19; c.numericScale = 2; break;
    case oid::Numeric:
        c.type = adNumeric;
        c.definedSize = 19;
        // A numeric typmod, less 4, holds the precision above bit 16 and the scale below it.
        // numeric(10,2) has typmod 655366; less 4 that is 655362, which gives precision 10 and
        // scale 2. An unconstrained numeric (typmod below 4) reports precision 38 and leaves the
        // scale as it was.
        if (typmod >= 4) {
            c.precision = ((typmod - 4) >> 16) & 0xffff;
            c.numericScale = (typmod - 4) & 0xffff;
        } else {
            c.precision = 38;
        }
        break;
    case oid::Bool: c.type = adBoolean; c.definedSize = 2; break;
    case oid::Date: c.type = adDBDate; c.definedSize = 6; break;
    case oid::Time: case oid::TimeTz: c.type = adDBTime; c.definedSize = 6; break;
    case oid::Timestamp: case oid::TimestampTz: c.type = adDBTimeStamp; c.definedSize = 16; break;
    // char(n) and varchar(n) carry n + 4 in typmod, so typmod 14 gives size 10. A char without a
    // typmod counts as 1.
    case oid::BpChar: c.type = adWChar; c.definedSize = typmod >= 4 ? typmod - 4 : 1; break;
    case oid::VarChar: c.type = adVarWChar; c.definedSize = typmod >= 4 ? typmod - 4 : 1073741823; break;
    case oid::Text: c.type = adLongVarWChar; c.definedSize = 1073741823; break;
    case oid::Bytea: c.type = adLongVarBinary; c.definedSize = 2147483647; break;
    case oid::Uuid: c.type = adGUID; c.definedSize = 16; break;
    // Any other type is reported as variable-length wide text, matching valueFromText's fallback
    // to a string.
    default: c.type = adVarWChar; c.definedSize = 1073741823; break;
    }
}

Variant valueFromText(Oid type, const char* s, int len)
{
    switch (type) {
    // Bool text is "t" or "f"; anything that does not start with t reads as false.
    case oid::Bool: return Variant::fromBoolean(len > 0 && s[0] == 't');
    case oid::Int2: {
        int16_t v = 0;
        // Int2 becomes an Integer and Int4 a Long. When parsing fails, the break falls through to
        // the text fallback.
        if (parseInt(s, len, v))
            return Variant::fromInteger(v);
        break;
    }
    case oid::Int4: {
        int32_t v = 0;
        if (parseInt(s, len, v))
            return Variant::fromLong(v);
        break;
    }
    // Int8 becomes a Decimal built from its text.
    case oid::Int8: return Variant::fromDecimal(QString::fromLatin1(s, len));
    case oid::Float4: return Variant::fromSingle(static_cast<float>(parseFloat(s, len)));
    case oid::Float8: return Variant::fromDouble(parseFloat(s, len));
    case oid::Numeric: {
        const QString t = QString::fromLatin1(s, len);
        // NaN and the infinities become Doubles through parseFloat; every other numeric keeps its
        // text as a Decimal.
        if (t == QLatin1String("NaN") || t.endsWith(QLatin1String("Infinity")))
            return Variant::fromDouble(parseFloat(s, len));
        return Variant::fromDecimal(t);
    }
    case oid::Money: {
        // C locale: "$1,234.56", "-$1,234.56".
        QString t;
        // Only digits, '.' and '-' are kept, so "-$1,234.56" becomes "-1234.56".
        for (int i = 0; i < len; ++i)
            if ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == '-')
                t += QLatin1Char(s[i]);
        return Variant::fromCurrency(Variant::fromDecimal(t).toCurrency());
    }
    case oid::Date: {
        qint64 days;
        int next;
        // A date must end right after the day; anything longer, or a BC date, falls back to text.
        if (parseDate(s, len, days, next) && next == len)
            return dateValue(days, 0);
        break;
    }
    case oid::Time: case oid::TimeTz: {
        double ms;
        if (parseTime(s, len, 0, ms))
            return Variant::fromDate(Date{ms / kMsPerDay});
        break;
    }
    case oid::Timestamp: case oid::TimestampTz: {
        // The zone of a timestamptz (the session's) is dropped: a VB Date has none.
        qint64 days;
        int next;
        double ms;
        // The time must follow a single space. Text after its seconds and fraction, such as the
        // zone, is not read.
        if (parseDate(s, len, days, next) && next < len && s[next] == ' ' && parseTime(s, len, next + 1, ms))
            return dateValue(days, ms);
        break;
    }
    case oid::Bytea: {
        // The hex form "\x..." is decoded directly. The escape form goes through libpq, whose
        // buffer is freed once copied.
        if (len >= 2 && s[0] == '\\' && s[1] == 'x')
            return Variant::fromBytes(QByteArray::fromHex(QByteArray::fromRawData(s + 2, len - 2)));
        size_t n = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
        QByteArray bytes(reinterpret_cast<const char*>(raw), static_cast<int>(n));
        PQfreemem(raw);
        return Variant::fromBytes(bytes);
    }
    case oid::Uuid:
        // The text is upper-cased and wrapped in braces.
        return Variant::fromString(QLatin1Char('{') + QString::fromLatin1(s, len).toUpper() + QLatin1Char('}'));
    default: break;
    }
    // Values outside VB's types (infinite dates, BC dates, other types) as text.
    return Variant::fromString(QString::fromUtf8(s, len));
}

bool valueToText(Oid type, const Variant& value, QByteArray& out)
{
    // Returns false, with out empty, for Null and Empty, meaning the value has no text to send.
    out.clear();
    if (value.isNull() || value.isEmpty())
        return false;
    const VarType vt = value.type();
    switch (type) {
    case oid::Bool: out = value.toBoolean() ? "t" : "f"; return true;
    case oid::Int2: case oid::Int4: case oid::Int8:
        // Whole-number variants print directly and Boolean prints as VB's -1 or 0. Everything else
        // prints as its Decimal text rounded to a whole number.
        if (vt == VarType::Integer || vt == VarType::Long || vt == VarType::Byte)
            out = QByteArray::number(value.toLong());
        else if (vt == VarType::Boolean)
            out = value.toBoolean() ? "-1" : "0";
        else
            out = roundedWholeText(value.toDecimal().text).toLatin1();
        return true;
    case oid::Float4: out = floatText(value.toSingle(), 9); return true;
    case oid::Float8: out = floatText(value.toDouble(), 17); return true;
    case oid::Numeric:
        // Non-finite doubles get PostgreSQL's text for them; finite ones go through Decimal.
        if (vt == VarType::Double || vt == VarType::Single) {
            const double d = value.toDouble();
            if (!std::isfinite(d)) {
                out = floatText(d, 17);
                return true;
            }
        }
        out = value.toDecimal().text.toLatin1();
        return true;
    case oid::Money: out = Variant::fromCurrency(value.toCurrency()).toString().toLatin1(); return true;
    case oid::Date: case oid::Time: case oid::TimeTz: case oid::Timestamp: case oid::TimestampTz: {
        // Date columns get only the date part, time columns only the time part, and timestamps
        // both, separated by a space.
        const automation::DateParts parts = type == oid::Date ? automation::DateParts::Date
                                            : type == oid::Time || type == oid::TimeTz ? automation::DateParts::Time
                                                                                       : automation::DateParts::DateTime;
        automation::appendIsoDate(value.toDate(), parts, ' ', true, out);
        return true;
    }
    // bytea in hex form: "\x" followed by two hex digits per byte.
    case oid::Bytea: out = "\\x" + value.toBytes().toHex(); return true;
    // Other types send the value's UTF-8 text.
    default: out = value.toUtf8(); return true;
    }
}

bool storedAsIs(Oid type, int typmod, const Variant& value)
{
    // True only for the pairs listed; any other variant type or column type gives false.
    switch (value.type()) {
    case VarType::Boolean: return type == oid::Bool;
    case VarType::Integer: return type == oid::Int2;
    case VarType::Long: return type == oid::Int4;
    case VarType::Double: return type == oid::Float8;
    case VarType::String: return type == oid::VarChar || type == oid::Text;
    // A Date matches a date column only when it has no time part: serial 2.0 passes, 2.5 does not.
    case VarType::Date: return type == oid::Date && std::trunc(value.toDate().serial) == value.toDate().serial;
    case VarType::Decimal: {
        if (type != oid::Numeric)
            return false;
        if (typmod < 4)
            return true;
        const QString text = value.toDecimal().text;
        const int dot = text.indexOf(QLatin1Char('.'));
        const int scale = (typmod - 4) & 0xffff;
        // The digits after the point must fit the column's scale. "1.234" against numeric(10,2)
        // has 3 > 2, so it gives false, while "5" has 0. An unconstrained numeric takes any
        // Decimal.
        return (dot < 0 ? 0 : text.size() - dot - 1) <= scale;
    }
    default: return false;
    }
}

bool comparable(Oid type)
{
    // Json and Xml are the only types excluded.
    return type != oid::Json && type != oid::Xml;
}

bool isCharacterType(Oid type)
{
    // Only char, varchar and text count.
    return type == oid::BpChar || type == oid::VarChar || type == oid::Text;
}

}  // namespace adodb::sqlserver
