/*
 * Converts between the text of persisted rowset values and Variants, and between ADO column types
 * and the schema's dt:type and rs:dbtype attributes. parseValue, checkValue and parseApartValue
 * read a value according to its codec's type, and formatValue writes one. adoTypeOf reads a
 * column's type description, writeDataType writes it, and xmlAttributeName turns a column name
 * into an attribute name. Numbers, dates and Booleans are parsed from UTF-16 text: the UTF-8
 * overloads widen short ASCII values on the stack, pass text types through without parsing, and
 * parse binary values straight from their bytes. Reading fails with nullopt and a reason in
 * `problem`; formatting throws a VB error for a value its type cannot hold.
 */
#include "rowset_datatypes.h"

#include "adodb/errors.h"

#include <QDateTime>
#include <algorithm>
#include <cctype>
#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>

namespace adodb::persisted {

using namespace automation;

namespace {

// Shared by parseBoolean and by the rs:long and rs:fixedlength attributes of writeDataType.
const QLatin1String kTrue("true");

bool isLongText(DataTypeEnum t)
{
    return t == adLongVarChar || t == adLongVarWChar || t == adLongVarBinary;
}

// The trimmed text as ASCII in `buf`, for the standard number parsers; empty
// when it is too long or not ASCII.
std::string_view ascii(QStringView text, char (&buf)[64])
{
    const QStringView t = text.trimmed();
    // Text of 64 or more characters is refused, so every accepted number fits in buf.
    if (t.isEmpty() || t.size() >= static_cast<qsizetype>(sizeof buf))
        return {};
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].unicode() > 127)
            return {};
        buf[i] = static_cast<char>(t[i].unicode());
    }
    std::string_view v(buf, static_cast<size_t>(t.size()));
    // std::from_chars takes no leading '+', so one is dropped: "+42" becomes "42", while "+-5"
    // keeps its '+' and fails, as does a lone "+".
    if (v.size() > 1 && v.front() == '+' && v[1] != '-')
        v.remove_prefix(1);
    return v;
}

std::optional<qlonglong> parseInteger(QStringView text, qlonglong min, qlonglong max)
{
    char buf[64];
    const std::string_view t = ascii(text, buf);
    long long v = 0;
    // from_chars must consume the whole text in base 10: "12abc" and "0x10" stop early and are
    // refused, and a value outside long long reports an error instead of wrapping.
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || v < min || v > max)
        return std::nullopt;
    return v;
}

std::optional<double> parseDouble(QStringView text)
{
    char buf[64];
    const std::string_view t = ascii(text, buf);
    double v = 0;
    // The default general format takes both "1.5" and "2e-3"; "inf" and "nan" parse but are
    // refused as not finite, and a value beyond double's range fails through the error code.
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A small cursor over a value's text for the date and number formats.
class Scanner {
public:
    // The text is trimmed, so surrounding white space never makes a date or time fail, and atEnd
    // at the close sees only the value itself.
    explicit Scanner(QStringView text) : m_text(text.trimmed()) {}
    bool atEnd() const { return m_pos >= m_text.size(); }
    bool take(char16_t c)
    {
        if (!atEnd() && m_text[m_pos].unicode() == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Exactly `count` digits as a number, or -1.
    int digits(int count)
    {
        int v = 0;
        // The position moves on even when a digit is missing; callers stop at -1, so a partial
        // advance is never used.
        for (int i = 0; i < count; ++i, ++m_pos) {
            if (atEnd() || !isDigit(m_text[m_pos]))
                return -1;
            v = v * 10 + (m_text[m_pos].unicode() - u'0');
        }
        return v;
    }
    // One or more digits, as text.
    QStringView run()
    {
        const qsizetype from = m_pos;
        while (!atEnd() && isDigit(m_text[m_pos]))
            ++m_pos;
        return m_text.mid(from, m_pos - from);
    }
    static bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Milliseconds of a fraction of a second given by its digits.
int fractionMs(QStringView digits)
{
    int ms = 0;
    // Only the first three digits count, and the fourth rounds: ".5" gives 500, ".1234" gives 123,
    // and ".9996" gives 1000.
    for (int i = 0; i < 3; ++i)
        ms = ms * 10 + (i < digits.size() ? digits[i].unicode() - u'0' : 0);
    if (digits.size() > 3 && digits[3].unicode() >= u'5')
        ++ms;  // may reach 1000: the caller adds it as milliseconds
    return ms;
}

// hh:mm[:ss[.fraction]] at the scanner; the time without its fraction, and the fraction in ms.
bool scanTime(Scanner& s, QTime& time, int& ms)
{
    // Hours and minutes take exactly two digits each, so "9:30" is refused; seconds are optional,
    // and a fraction is read only after them.
    const int h = s.digits(2);
    if (h < 0 || !s.take(u':'))
        return false;
    const int m = s.digits(2);
    int sec = 0;
    ms = 0;
    if (m < 0)
        return false;
    if (s.take(u':')) {
        sec = s.digits(2);
        if (sec < 0)
            return false;
        if (s.take(u'.')) {
            const QStringView f = s.run();
            if (f.isEmpty())
                return false;
            ms = fractionMs(f);
        }
    }
    // QTime refuses out-of-range parts such as 24:00 or 12:60.
    time = QTime(h, m, sec);
    return time.isValid();
}

// yyyy-mm-dd[Thh:mm[:ss[.fraction]]][Z|+hh:mm]; the zone, when given, is
// dropped: the value is the one written.
std::optional<QDateTime> parseDateTime(QStringView text)
{
    Scanner s(text);
    const int y = s.digits(4);
    if (y < 0 || !s.take(u'-'))
        return std::nullopt;
    const int mo = s.digits(2);
    if (mo < 0 || !s.take(u'-'))
        return std::nullopt;
    const int d = s.digits(2);
    // QDate checks the calendar, so 2023-02-29 is refused; a missing day also leaves it invalid.
    const QDate date(y, mo, d);
    if (d < 0 || !date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    int ms = 0;
    // A date alone gives midnight; either 'T' or a space may come before the time.
    if ((s.take(u'T') || s.take(u' ')) && !scanTime(s, time, ms))
        return std::nullopt;
    // An offset is read only to be skipped: two digits, an optional colon and two digits, with no
    // range check, so "+05:30" and "+0530" both pass.
    if (!s.take(u'Z') && (s.take(u'+') || s.take(u'-'))) {
        if (s.digits(2) < 0)
            return std::nullopt;
        s.take(u':');
        if (s.digits(2) < 0)
            return std::nullopt;
    }
    if (!s.atEnd())
        return std::nullopt;
    // The fraction is added after the date-time is built, so a rounded-up 1000 ms carries into the
    // next second, and 2020-12-31T23:59:59.9996 becomes midnight of the next day.
    return QDateTime(date, time, Qt::UTC).addMSecs(ms);
}

std::optional<QTime> parseTime(QStringView text)
{
    Scanner s(text);
    QTime time;
    int ms = 0;
    if (!scanTime(s, time, ms) || !s.atEnd()) {
        // A time written as a full date-time keeps its time of day.
        if (const auto dt = parseDateTime(text))
            return dt->time();
        return std::nullopt;
    }
    // Capped at 999 because QTime::addMSecs wraps at midnight: 23:59:59.9996 becomes 23:59:59.999
    // instead of 00:00:00.
    return time.addMSecs(std::min(ms, 999));
}

// Binary data from its hexadecimal or base64 text, read as bytes: binary
// values are long, and widening them first would double their size.
std::optional<Variant> parseBinary(bool base64, QByteArrayView ascii, QString& problem)
{
    const QByteArrayView t = ascii.trimmed();
    // fromRawData wraps t's bytes without copying them; the caller's bytes outlive raw, which
    // exists only within this call.
    const QByteArray raw = QByteArray::fromRawData(t.data(), t.size());
    if (base64) {
        // AbortOnBase64DecodingErrors makes any character outside the base64 alphabet fail the
        // value instead of being skipped.
        if (const auto r = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors))
            return Variant::fromBytes(*r);
        problem = QStringLiteral("is not base64 text");
        return std::nullopt;
    }
    // Hex needs an even count of hex digits in either case: "abc" and "0x12" fail, and empty text
    // gives empty bytes.
    const bool hex = t.size() % 2 == 0
                     && std::all_of(t.begin(), t.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (hex)
        return Variant::fromBytes(QByteArray::fromHex(raw));
    problem = QStringLiteral("is not hexadecimal text");
    return std::nullopt;
}

std::optional<bool> parseBoolean(QStringView text)
{
    const QStringView t = text.trimmed();
    // "-1" counts as true alongside "1", and the words match in any case, so "TRUE" and "False"
    // work; "yes" and "2" are refused.
    if (t == u"1" || t == u"-1" || t.compare(kTrue, Qt::CaseInsensitive) == 0)
        return true;
    if (t == u"0" || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

bool isBinaryType(DataTypeEnum t)
{
    return t == adBinary || t == adVarBinary || t == adLongVarBinary;
}

template <typename T>
QString shortestText(T v)
{
    if (!std::isfinite(v))
        throw vbError(errc::Overflow);
    char buf[64];
    // to_chars with no format gives the shortest text that reads back to the same value, so 0.1f
    // is written "0.1" and not a longer decimal expansion.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}

bool isTextType(DataTypeEnum t)
{
    switch (t) {
    case adChar:
    case adWChar:
    case adVarChar:
    case adVarWChar:
    case adLongVarChar:
    case adLongVarWChar:
    // GUIDs are held as text, so their values are neither checked nor converted.
    case adGUID: return true;
    default: return false;
    }
}

// Calls f with UTF-8 text as UTF-16: short ASCII text (every number, date
// and Boolean) is widened on the stack, anything else decoded.
template <typename F>
auto withUtf16(QByteArrayView utf8, F&& f)
{
    char16_t buf[64];
    // Each ASCII byte is one UTF-16 unit, so widening is a plain copy; a byte of 0x80 or more, or
    // a value longer than buf, sends the text to utf8Text instead.
    if (utf8.size() <= static_cast<qsizetype>(std::size(buf))) {
        qsizetype i = 0;
        for (; i < utf8.size(); ++i) {
            const auto b = static_cast<uchar>(utf8[i]);
            if (b >= 0x80)
                break;
            buf[i] = b;
        }
        if (i == utf8.size())
            return f(QStringView(buf, utf8.size()));
    }
    const QString text = utf8Text(utf8);
    return f(QStringView(text));
}

bool isNameStart(QChar c)
{
    // A name starts with a Unicode letter or '_'; a digit or anything else there is escaped by
    // xmlAttributeName.
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    // Later characters may also be digits, '-', '.' or combining marks. ':' is not among them, so
    // a column name never yields a prefixed attribute.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
           c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining;
}

bool looksLikeEscape(const QString& name, qsizetype i)
{
    // Compiled once. It matches "_x", four hex digits and "_" starting at i, which is the form
    // xmlAttributeName writes for an escaped character.
    static const QRegularExpression re(QStringLiteral("^_x[0-9A-Fa-f]{4}_"));
    return re.match(QStringView(name).mid(i)).hasMatch();
}

}  // namespace

std::optional<DataTypeEnum> adoTypeOf(const XmlTypeDescription& d)
{
    // Both are compared trimmed and in lower case, so "dateTime" matches "datetime"; dt:type picks
    // the type, and dbtype only chooses among its variants.
    const QString t = d.dtType.trimmed().toLower();
    const QString db = d.dbType.trimmed().toLower();
    if (t == QLatin1String("i1"))
        return adTinyInt;
    if (t == QLatin1String("ui1"))
        return adUnsignedTinyInt;
    if (t == QLatin1String("i2"))
        return adSmallInt;
    if (t == QLatin1String("int") || t == QLatin1String("i4"))
        return adInteger;
    if (t == QLatin1String("i8"))
        return adBigInt;
    if (t == QLatin1String("r4"))
        return adSingle;
    if (t == QLatin1String("float") || t == QLatin1String("r8"))
        return adDouble;
    if (t == QLatin1String("fixed.14.4"))
        return adCurrency;
    // dbtype currency or decimal picks those types; any other dbtype, or none, means numeric.
    if (t == QLatin1String("number")) {
        if (db == QLatin1String("currency"))
            return adCurrency;
        if (db == QLatin1String("decimal"))
            return adDecimal;
        return adNumeric;
    }
    if (t == QLatin1String("boolean"))
        return adBoolean;
    if (t == QLatin1String("datetime") || t == QLatin1String("datetime.tz"))
        return db == QLatin1String("variantdate") ? adDate : adDBTimeStamp;
    if (t == QLatin1String("date"))
        return adDBDate;
    if (t == QLatin1String("time") || t == QLatin1String("time.tz"))
        return adDBTime;
    // A missing dt:type means a string: dbtype "str" selects the ANSI types and anything else the
    // wide ones, and long takes precedence over fixed length.
    if (t.isEmpty() || t == QLatin1String("string")) {
        const bool ansi = db == QLatin1String("str");
        if (d.isLong)
            return ansi ? adLongVarChar : adLongVarWChar;
        if (d.fixedLength)
            return ansi ? adChar : adWChar;
        return ansi ? adVarChar : adVarWChar;
    }
    if (t == QLatin1String("uuid"))
        return adGUID;
    // Both encodings map to the same types; which one the text uses is the codec's base64 flag,
    // which is not set here.
    if (t == QLatin1String("bin.hex") || t == QLatin1String("bin.base64")) {
        if (d.isLong)
            return adLongVarBinary;
        return d.fixedLength ? adBinary : adVarBinary;
    }
    // Any other dt:type gives nullopt.
    return std::nullopt;
}

std::optional<Variant> parseValue(const ValueCodec& codec, QStringView text, QString& problem)
{
    // Stores the reason for the caller's message; every failing case returns through it.
    auto fail = [&](const char* what) -> std::optional<Variant> {
        problem = QString::fromLatin1(what);
        return std::nullopt;
    };
    switch (codec.type) {
    case adTinyInt:
        // parseInteger checks the range, so "200" or "-129" is refused instead of narrowed; the
        // value is held as a 16-bit integer Variant.
        if (const auto v = parseInteger(text, -128, 127))
            return Variant::fromInteger(static_cast<int16_t>(*v));
        return fail("is not an integer from -128 to 127");
    case adUnsignedTinyInt:
        if (const auto v = parseInteger(text, 0, 255))
            return Variant::fromByte(static_cast<uint8_t>(*v));
        return fail("is not an integer from 0 to 255");
    case adSmallInt:
        if (const auto v = parseInteger(text, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()))
            return Variant::fromInteger(static_cast<int16_t>(*v));
        return fail("is not a 16-bit integer");
    case adInteger:
        if (const auto v = parseInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()))
            return Variant::fromLong(static_cast<int32_t>(*v));
        return fail("is not a 32-bit integer");
    case adBigInt:
        // Kept as a decimal Variant of the parsed integer's text, so "+007" becomes "7".
        if (const auto v = parseInteger(text, std::numeric_limits<qlonglong>::min(), std::numeric_limits<qlonglong>::max()))
            return Variant::fromDecimal(QString::number(*v));
        return fail("is not a 64-bit integer");
    case adSingle:
        // A double beyond float's largest finite value is refused instead of narrowed; a smaller
        // one is rounded to float precision.
        if (const auto v = parseDouble(text); v && std::fabs(*v) <= std::numeric_limits<float>::max())
            return Variant::fromSingle(static_cast<float>(*v));
        return fail("is not a single-precision number");
    case adDouble:
        if (const auto v = parseDouble(text))
            return Variant::fromDouble(*v);
        return fail("is not a number");
    case adCurrency:
    case adNumeric:
    case adDecimal: {
        // Exact decimal text: never through a double.
        if (!isDecimalText(text))
            return fail("is not a decimal number");
        // A RuntimeError from fromDecimal or toCurrency becomes a reason: Overflow gives the range
        // message, and any other error number gives the decimal one.
        try {
            const Variant d = Variant::fromDecimal(text.trimmed().toString());
            if (codec.type == adCurrency)
                return Variant::fromCurrency(d.toCurrency());
            return d;
        } catch (const RuntimeError& e) {
            return fail(e.number() == errc::Overflow ? "is out of the range of a currency value"
                                                     : "is not a decimal number");
        }
    }
    case adBoolean:
        if (const auto v = parseBoolean(text))
            return Variant::fromBoolean(*v);
        return fail("is not a Boolean (1, 0, true or false)");
    case adDate:
    case adDBTimeStamp:
    case adDBDate:
        // adDBDate accepts the same form, so a date that carries a time of day is accepted and
        // keeps that time.
        if (const auto dt = parseDateTime(text))
            return Variant::fromDateTime(*dt);
        return fail("is not a date (yyyy-mm-dd or yyyy-mm-ddThh:mm:ss)");
    case adDBTime:
        if (const auto t = parseTime(text))
            return Variant::fromDateTime(QDateTime(QDate(1899, 12, 30), *t, Qt::UTC));
        return fail("is not a time of day (hh:mm:ss)");
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
        // A character outside Latin-1 becomes '?', which neither form accepts.
        return parseBinary(codec.base64, text.trimmed().toLatin1(), problem);
    default:
        // Text types, GUIDs and any type without a case of its own keep the string as given,
        // untrimmed.
        return Variant::fromString(text.toString());
    }
}

bool checkValue(const ValueCodec& codec, QStringView text, QString& problem)
{
    switch (codec.type) {
    case adNumeric:
    case adDecimal:
        if (!isDecimalText(text)) {
            problem = QStringLiteral("is not a decimal number");
            return false;
        }
        // Only an exponent can take a well-formed decimal out of range.
        if (text.contains(u'e', Qt::CaseInsensitive))
            return parseValue(codec, text, problem).has_value();
        return true;
    default:
        // Text types accept any text; every other type is parsed in full and the resulting Variant
        // is discarded.
        return isTextType(codec.type) || parseValue(codec, text, problem).has_value();
    }
}

std::optional<Variant> parseValue(const ValueCodec& codec, QByteArrayView utf8, QString& problem)
{
    // Decoded without trimming, so surrounding spaces are part of a string value.
    if (isTextType(codec.type))
        return Variant::fromString(utf8Text(utf8));
    // Binary text is parsed from its bytes, so a long value is never widened; a non-ASCII byte
    // fits neither hex nor base64, so the value fails.
    if (isBinaryType(codec.type))
        return parseBinary(codec.base64, utf8, problem);
    return withUtf16(utf8, [&](QStringView text) { return parseValue(codec, text, problem); });
}

std::optional<Variant> parseApartValue(const ValueCodec& codec, const QByteArray& utf8, QString& problem)
{
    // A text value kept apart is handed over as its own UTF-8 buffer and does not go through a
    // view.
    if (isTextType(codec.type))
        return Variant::fromUtf8(utf8);
    return parseValue(codec, QByteArrayView(utf8), problem);
}

bool checkValue(const ValueCodec& codec, QByteArrayView utf8, QString& problem)
{
    if (isTextType(codec.type))
        return true;
    // A binary value can be checked only by decoding it, so the check costs a full parse.
    if (isBinaryType(codec.type))
        return parseValue(codec, utf8, problem).has_value();
    return withUtf16(utf8, [&](QStringView text) { return checkValue(codec, text, problem); });
}

QString formatValue(DataTypeEnum type, const Variant& value)
{
    switch (type) {
    case adTinyInt: {
        // toInteger gives 16 bits, so the i1 range is checked here: 200 throws Overflow.
        const int16_t v = value.toInteger();
        if (v < -128 || v > 127)
            throw vbError(errc::Overflow);
        return QString::number(v);
    }
    case adUnsignedTinyInt: return QString::number(value.toByte());
    case adSmallInt: return QString::number(value.toInteger());
    case adInteger: return QString::number(value.toLong());
    case adBigInt: {
        // The decimal text is read back as a 64-bit integer: "1.5" throws TypeMismatch, and a
        // whole number beyond the range, such as 9223372036854775808, throws Overflow.
        const QString text = value.toDecimal().text;
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        if (!ok)
            throw vbError(text.contains(QLatin1Char('.')) ? errc::TypeMismatch : errc::Overflow);
        return QString::number(v);
    }
    // shortestText throws Overflow for an infinite or NaN value.
    case adSingle: return shortestText(value.toSingle());
    case adDouble: return shortestText(value.toDouble());
    case adCurrency: return Variant::fromCurrency(value.toCurrency()).toString();
    case adNumeric:
    case adDecimal: return value.toDecimal().text;
    // Written as "1" or "0", which parseBoolean reads back.
    case adBoolean: return value.toBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case adDate:
    case adDBTimeStamp: return isoDateText(value.toDate(), DateParts::DateTime, 'T');
    case adDBDate: return isoDateText(value.toDate(), DateParts::Date);
    case adDBTime: return isoDateText(value.toDate(), DateParts::Time);
    case adBinary:
    case adVarBinary:
    // Always written as lowercase hexadecimal, matching the bin.hex type that writeDataType
    // declares; base64 is only read.
    case adLongVarBinary: return QString::fromLatin1(value.toBytes().toHex());
    default: return value.toString();
    }
}

void writeDataType(QXmlStreamWriter& xml, const ColumnInfo& c)
{
    QString dtType;
    QString dbType;
    // The defined size is the default maxLength; each fixed-size type replaces it with its own
    // byte size.
    long maxLength = c.definedSize;
    int precision = 0;
    bool scale = false;
    // A type is fixed length unless its case clears the flag, which only the string and binary
    // cases do.
    bool fixed = true;
    switch (c.type) {
    case adTinyInt: dtType = QStringLiteral("i1"); maxLength = 1; precision = 3; break;
    case adUnsignedTinyInt: dtType = QStringLiteral("ui1"); maxLength = 1; precision = 3; break;
    case adSmallInt: dtType = QStringLiteral("i2"); maxLength = 2; precision = 5; break;
    case adInteger: dtType = QStringLiteral("int"); maxLength = 4; precision = 10; break;
    case adBigInt: dtType = QStringLiteral("i8"); maxLength = 8; precision = 19; break;
    case adSingle: dtType = QStringLiteral("r4"); maxLength = 4; precision = 7; break;
    case adDouble: dtType = QStringLiteral("float"); maxLength = 8; precision = 15; break;
    case adCurrency:
        dtType = QStringLiteral("number"); dbType = QStringLiteral("currency"); maxLength = 8; precision = 19;
        break;
    case adNumeric:
    case adDecimal:
        dtType = QStringLiteral("number");
        // adoTypeOf reads "number" with dbtype "numeric" back as adNumeric and with "decimal" as
        // adDecimal.
        dbType = c.type == adNumeric ? QStringLiteral("numeric") : QStringLiteral("decimal");
        maxLength = 19;
        precision = c.precision;
        // Only these two types write rs:scale, taken from the column's numericScale.
        scale = true;
        break;
    case adBoolean: dtType = QStringLiteral("boolean"); maxLength = 2; break;
    case adDate:
        dtType = QStringLiteral("dateTime"); dbType = QStringLiteral("variantdate"); maxLength = 16;
        break;
    case adDBTimeStamp:
        dtType = QStringLiteral("dateTime"); dbType = QStringLiteral("timestamp"); maxLength = 16; precision = 23;
        break;
    case adDBDate: dtType = QStringLiteral("date"); maxLength = 6; precision = 10; break;
    case adDBTime: dtType = QStringLiteral("time"); maxLength = 6; precision = 8; break;
    case adGUID: dtType = QStringLiteral("uuid"); maxLength = 16; break;
    case adChar:
    case adVarChar:
    case adLongVarChar:
        dtType = QStringLiteral("string"); dbType = QStringLiteral("str"); fixed = c.type == adChar;
        break;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: dtType = QStringLiteral("bin.hex"); fixed = c.type == adBinary; break;
    // Wide strings, and any type without a case of its own, are written as string with no dbtype,
    // and only adWChar is marked fixed.
    default: dtType = QStringLiteral("string"); fixed = c.type == adWChar; break;
    }
    // A long text or binary column with no defined size gets the largest length: 1073741823 for
    // wide text and 2147483647 for the others.
    if (isLongText(c.type) && maxLength <= 0)
        maxLength = c.type == adLongVarWChar ? 1073741823 : 2147483647;

    xml.writeStartElement(kSchemaNs, QStringLiteral("datatype"));
    xml.writeAttribute(kDataTypeNs, QStringLiteral("type"), dtType);
    if (!dbType.isEmpty())
        xml.writeAttribute(kRowsetNs, QStringLiteral("dbtype"), dbType);
    // Left out when it is not positive, as for a string column with no defined size.
    if (maxLength > 0)
        xml.writeAttribute(kDataTypeNs, QStringLiteral("maxLength"), QString::number(maxLength));
    if (scale)
        xml.writeAttribute(kRowsetNs, QStringLiteral("scale"), QString::number(c.numericScale));
    // A precision of 0, as for Boolean, GUID, string and binary columns, leaves the attribute out.
    if (precision > 0)
        xml.writeAttribute(kRowsetNs, QStringLiteral("precision"), QString::number(precision));
    // rs:long and rs:fixedlength exclude each other, so a long column is never marked fixed.
    if (isLongText(c.type))
        xml.writeAttribute(kRowsetNs, QStringLiteral("long"), kTrue);
    else if (fixed)
        xml.writeAttribute(kRowsetNs, QStringLiteral("fixedlength"), kTrue);
    if (!c.nullable)
        xml.writeAttribute(kRowsetNs, QStringLiteral("maybenull"), QStringLiteral("false"));
    xml.writeEndElement();
}

QString xmlAttributeName(const QString& columnName)
{
    QString out;
    out.reserve(columnName.size());
    for (qsizetype i = 0; i < columnName.size(); ++i) {
        const QChar c = columnName.at(i);
        // An underscore that starts text of the form _xHHHH_ is escaped itself, so that literal
        // text is never decoded as an escape: "_x0041_" becomes "_x005F_x0041_".
        const bool ok = (i == 0 ? isNameStart(c) : isNameChar(c)) && !(c == QLatin1Char('_') && looksLikeEscape(columnName, i));
        if (ok) {
            out += c;
            continue;
        }
        char32_t code = c.unicode();
        // A surrogate pair is escaped as one code point with eight hex digits; a lone surrogate
        // gets four.
        if (c.isHighSurrogate() && i + 1 < columnName.size() && columnName.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, columnName.at(i + 1));
            ++i;
        }
        const QString hex = QString::number(static_cast<uint>(code), 16).toUpper();
        // Uppercase hex padded to at least four digits: a space becomes "_x0020_", so "Order Date"
        // gives "Order_x0020_Date" and "1st" gives "_x0031_st".
        out += QStringLiteral("_x") + hex.rightJustified(code > 0xFFFF ? 8 : 4, QLatin1Char('0')) + QLatin1Char('_');
    }
    return out;
}

}  // namespace adodb::persisted
