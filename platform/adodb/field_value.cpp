/*
 * Converts a value assigned to a field into the column's type before it is stored. fieldValue
 * passes Null and Empty through; every other value goes to converted, which switches on the column
 * type. converted narrows whole numbers through wholeNumber with range checks, checks decimals
 * against precision and scale through decimalValue, and leaves texts and byte arrays alone when
 * they already have that kind. Any RuntimeError raised on the way, such as an overflow, is
 * replaced by ADO's type-conversion error.
 */
#include "field_value.h"

#include "errors.h"

#include <cmath>
#include <limits>

namespace adodb {

using namespace automation;

namespace {

// An empty view counts as all nines, so at scale 0 a rounding carry is never blocked by the
// fraction.
bool allNines(QStringView digits)
{
    for (QChar c : digits)
        if (c != QLatin1Char('9'))
            return false;
    return true;
}

// Digits before the point once the value is rounded to `scale` places, as
// the server rounds a numeric (halves away from zero).
int wholeDigitsAtScale(const QString& canonical, int scale)
{
    // The sign is dropped because only the count of whole digits matters.
    QStringView t(canonical);
    if (t.startsWith(QLatin1Char('-')))
        t = t.mid(1);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QStringView whole = dot < 0 ? t : t.left(dot);
    const QStringView fraction = dot < 0 ? QStringView() : t.mid(dot + 1);
    // A whole part of "0" counts as no digits, so values below one need only the scale's places.
    const bool zero = whole == QLatin1String("0");
    int digits = zero ? 0 : static_cast<int>(whole.size());
    // Only the digit just after the kept places decides the rounding, which gives halves away from
    // zero.
    const bool roundsUp = fraction.size() > scale && fraction[scale] >= QLatin1Char('5');
    // A carry adds a digit only when it runs through every kept nine. For example, "0.96" at scale
    // 1 becomes 1.0 (one digit), and "99.95" at scale 1 becomes 100.0 (three digits).
    if (roundsUp && allNines(fraction.left(scale)) && (zero || allNines(whole)))
        ++digits;
    return digits;
}

qint64 wholeNumber(const Variant& value, qint64 min, qint64 max)
{
    bool ok = true;
    qint64 n = 0;
    switch (value.type()) {
    // Whole values as they are: rows of numbers convert without text.
    case VarType::Integer: case VarType::Long: case VarType::Byte: n = value.toLong(); break;
    // True is taken as -1, as in VB.
    case VarType::Boolean: n = value.toBoolean() ? -1 : 0; break;
    // Any other type goes through its decimal text and roundedWholeText, so halves round to even.
    // A result beyond qint64 makes toLongLong fail, and that is reported as Overflow as well.
    default: n = roundedWholeText(value.toDecimal().text).toLongLong(&ok); break;
    }
    if (!ok || n < min || n > max)
        throw vbError(errc::Overflow);
    return n;
}

Variant decimalValue(const ColumnInfo& column, const Variant& value)
{
    const VarType vt = value.type();
    // The server keeps NaN and the infinities in a numeric; no Decimal holds them.
    if ((vt == VarType::Double || vt == VarType::Single) && !std::isfinite(value.toDouble()))
        return value;
    const Decimal d = value.toDecimal();
    // A precision of 0 skips the check. Example: precision 5, scale 2 allows 3 whole digits, so
    // 999.995 rounds to 1000.00, has 4 digits and raises Overflow.
    if (column.precision > 0 && wholeDigitsAtScale(d.text, column.numericScale) > column.precision - column.numericScale)
        throw vbError(errc::Overflow);
    // A Decimal is returned untouched; any other type becomes a Decimal built from its canonical
    // text.
    return vt == VarType::Decimal ? value : Variant::fromDecimal(d.text);
}

Variant converted(const ColumnInfo& column, const Variant& value)
{
    switch (column.type) {
    // The static_cast cannot lose anything, because wholeNumber has already checked the type's
    // range.
    case adSmallInt: return Variant::fromInteger(static_cast<int16_t>(wholeNumber(value, -32768, 32767)));
    case adInteger:
        return Variant::fromLong(static_cast<int32_t>(wholeNumber(value, -2147483648LL, 2147483647LL)));
    case adBigInt:
        // A bigint is held as a Decimal of its whole digits.
        return Variant::fromDecimal(QString::number(wholeNumber(value, std::numeric_limits<qint64>::min(),
                                                                std::numeric_limits<qint64>::max())));
    case adUnsignedTinyInt: return Variant::fromByte(static_cast<uint8_t>(wholeNumber(value, 0, 255)));
    case adSingle: return Variant::fromSingle(value.toSingle());
    case adDouble: return Variant::fromDouble(value.toDouble());
    case adCurrency: return Variant::fromCurrency(value.toCurrency());
    case adDecimal: case adNumeric: return decimalValue(column, value);
    case adBoolean: return Variant::fromBoolean(value.toBoolean());
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp: return Variant::fromDate(value.toDate());
    case adChar: case adWChar: case adVarChar: case adLongVarChar: case adVarWChar: case adLongVarWChar: case adGUID:
        // A text stays as it is held (a long one as its UTF-8).
        return value.type() == VarType::String ? value : Variant::fromString(value.toString());
    case adBinary: case adVarBinary: case adLongVarBinary:
        return value.type() == VarType::ByteArray ? value : Variant::fromBytes(value.toBytes());
    default: return value;
    }
}

}  // namespace

// Rounds by the text alone: "2.5" gives "2", "3.5" gives "4", "9.5" gives "10", and "-0.4" gives
// "0" because a negative zero loses its sign.
QString roundedWholeText(const QString& decimal)
{
    QString t = decimal;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t.remove(0, 1);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return negative ? QLatin1Char('-') + t : t;
    QString whole = t.left(dot);
    const QString fraction = t.mid(dot + 1);
    // A half is exactly "5" followed only by zeros; "0.51" is above a half and always rounds up.
    const bool half = fraction.startsWith(QLatin1Char('5')) && fraction.mid(1).count(QLatin1Char('0')) == fraction.size() - 1;
    const QChar first = fraction.front();
    // At an exact half the last whole digit decides: it goes up only when that digit is odd.
    const bool up = first > QLatin1Char('5') || (first == QLatin1Char('5') && !half)
                    || (half && (whole.back().digitValue() % 2) != 0);
    if (up) {
        qsizetype i = whole.size() - 1;
        // The carry turns trailing nines into zeros; running past the first digit prepends a 1, so
        // "99" becomes "100".
        while (i >= 0 && whole[i] == QLatin1Char('9'))
            whole[i--] = QLatin1Char('0');
        if (i < 0)
            whole.prepend(QLatin1Char('1'));
        else
            whole[i] = QChar(whole[i].unicode() + 1);
    }
    if (whole == QLatin1String("0"))
        return whole;
    return negative ? QLatin1Char('-') + whole : whole;
}

Variant fieldValue(const ColumnInfo& column, const Variant& value)
{
    // Null and Empty are stored as they are, whatever the column type.
    if (value.isNull() || value.isEmpty())
        return value;
    try {
        return converted(column, value);
    } catch (const RuntimeError&) {
        // The conversion error replaces whatever the conversion raised, so callers see one number
        // for every failed assignment.
        throw adoError(errc::TypeConversion);
    }
}

}  // namespace adodb
