#pragma once
// Numbers read from and written as texts, as VB does: the pieces the value
// model's own files share; not part of its interface.
#include <QString>
#include <cstdint>

namespace automation::detail {

// A text's number: decimal with '.' as the decimal point, or "&H" and hex
// digits; raises 13 for anything else.
double parseNumber(const QString& text);
// A Single (7 digits) or a Double (15) as CStr writes it.
QString numberText(double v, int digits);
// A Currency's scaled value as CStr writes it.
QString currencyText(int64_t scaled);
// The canonical text of a decimal (Decimal::text), empty when the text is
// not one; raises 6 for an exponent beyond any numeric type.
QString canonicalDecimal(const QString& text);

}  // namespace automation::detail
