// Numbers read from and written as texts, decimals in canonical form.
#include "number_text.h"

#include "variant.h"

#include <cmath>

namespace automation {

namespace {

// Exponents beyond ±1000 raise errc::Overflow in canonicalDecimal instead of padding the digits
// with that many zeros.
constexpr int kMaxDecimalExponent = 1000;

// Splits "[+-]digits[.digits][(e|E)[+-]digits]" into its parts; false when
// the text is not of that form. Hand-written: data loads call it per value.
struct DecimalParts {
    bool negative = false;
    QStringView intPart;
    QStringView fracPart;
    QStringView exponent;
};

// Each part is a view into t, so t must outlive p. The sign and both digit runs may be empty: "+",
// "." and "e5" split without error, and callers reject a split where both intPart and fracPart are
// empty.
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
    // The exponent view keeps its sign, so "1e-3" stores "-3"; an "e" with no digits after it, as
    // in "1e" or "1e+", fails the split.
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

}  // namespace

namespace detail {

// "&HFF" gives 255; an empty or blank text, a bad hex digit, or a non-finite result raises
// errc::TypeMismatch.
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

// Zero, including -0.0, comes back as "0", so no sign is written.
QString numberText(double v, int digits)
{
    if (v == 0)
        return QStringLiteral("0");
    QString s = QString::number(v, 'g', digits);
    // Traced for 1e20 at 15 digits: "1e+20" splits into mantissa "1", sign '+' and digits "20",
    // and is rebuilt as "1E+20"; a single exponent digit would be padded to two.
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

// The value is scaled by 10000: 12345 gives "1.2345", 10500 gives "1.05" (frac 500 becomes "0500",
// then "05"), and -50000 gives "-5".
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

// Traced for "-0012.3400e1": digits "00123400", point 4+1=5, int "00123" becomes "123", frac "400"
// becomes "4", giving "-123.4"; ".5e-2" pads to "005" with point 0 and gives "0.005".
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
    // A negative point prepends zeros and a point past the end appends them, so "1e3" becomes
    // "1000".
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
    // A value that reduces to zero, such as "-0.0", loses its sign.
    const bool zero = out == QLatin1String("0");
    if (parts.negative && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

}  // namespace detail

// True for a text splitDecimal accepts with at least one digit before or after the point; unlike
// canonicalDecimal it does not trim and sets no bound on the exponent.
bool isDecimalText(QStringView text)
{
    DecimalParts parts;
    return splitDecimal(text, parts) && !(parts.intPart.isEmpty() && parts.fracPart.isEmpty());
}

}  // namespace automation
