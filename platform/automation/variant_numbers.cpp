// Variant's conversions to numbers (CDbl, CSng, CInt, CLng, CByte, CBool,
// CCur, CDec) and the narrowing VB checks.
#include "variant.h"

#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace automation {

using detail::canonicalDecimal;
using detail::currencyText;
using detail::numberText;
using detail::parseNumber;

namespace {

// VB rounds half to even when it narrows to an integer type.
double bankersRound(double v)
{
    // nearbyint rounds 2.5 to 2, 3.5 to 4 and -0.5 to -0.
    double r = std::nearbyint(v);  // default rounding mode is to-nearest-even
    return r;
}

// A canonical decimal scaled by 10,000 exactly, the fifth and later
// decimals rounded half to even; raises 6 outside Currency's range.
Currency currencyOfDecimal(QString c)
{
    // Expects canonical text: an optional '-', digits, and an optional '.' followed by digits.
    const bool neg = c.startsWith(QLatin1Char('-'));
    if (neg)
        c.remove(0, 1);
    const int dot = c.indexOf(QLatin1Char('.'));
    const QString ip = dot < 0 ? c : c.left(dot);
    const QString fp = dot < 0 ? QString() : c.mid(dot + 1);
    // At most 15 integer digits keep the scaled value below 10^19, which fits in uint64_t; the
    // range check below then decides the rest.
    if (ip.size() > 15)
        throw vbError(errc::Overflow);
    // Unsigned, so that the negative limit (one beyond the positive) fits.
    uint64_t v = ip.toULongLong() * 10000 + (fp + QStringLiteral("0000")).left(4).toULongLong();
    // Digits past the fourth decimal round half to even. "1.23455" gives 12345, which is odd, so
    // it becomes 12346; "1.23445" stays at 12344.
    if (fp.size() > 4) {
        const QString rest = fp.mid(4);
        const int first = rest.front().digitValue();
        const bool more = std::any_of(rest.begin() + 1, rest.end(), [](QChar c) { return c != QLatin1Char('0'); });
        if (first > 5 || (first == 5 && (more || (v % 2) != 0)))
            ++v;
    }
    // The limit is 2^63-1 for a positive value and 2^63 for a negative one.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (neg ? 1 : 0);
    if (v > limit)
        throw vbError(errc::Overflow);
    // The unsigned negation turns v = 2^63 into the int64_t minimum.
    return Currency{neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v)};
}

}  // namespace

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

// True is -1, as in VB. Strings are read by parseNumber, and types not listed raise TypeMismatch.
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
        // A Decimal whose text does not fit a finite double raises Overflow.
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

// The rounding happens before the range test, so 32767.5 rounds to 32768 and overflows, while
// -32768.5 rounds to -32768 and fits.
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

// "True" and "False" match in any case once trimmed; any other string is a number, and a nonzero
// number is true.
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

// Currency, Decimal and decimal-looking strings are scaled exactly from their text. Everything
// else goes through a double times 10,000, so a Long 3 gives 30000.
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

// Single keeps 7 significant digits and other numbers keep 15, the same precisions toString uses.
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

}  // namespace automation
