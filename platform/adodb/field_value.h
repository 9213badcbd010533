#pragma once
// What a field holds once a value is assigned to it. ADO converts the value
// to the field's type at the assignment and fails there when it cannot
// (0x80040E21 "Multiple-step operation generated errors. Check each status
// value."); only what the server alone can judge (keys, constraints, text
// lengths) waits for the store.
//
//   2 Integer, 3 Long, 20 a whole Decimal of 64 bits, 17 Byte: whole
//   numbers, halves to even, within the type's range;
//   4 Single, 5 Double, 6 Currency: VB's conversions;
//   14/131 Decimal, its whole digits within precision - scale (a Double
//   that is not finite stays as it is);
//   11 Boolean (a text only as "True", "False" or a number);
//   7, 133, 134, 135 Date; texts and 72 String; 128, 204, 205 Byte();
//   Null and Empty as they are; other types unchanged.
#include "adodb/adodb_export.h"
#include "provider.h"

namespace adodb {

ADODB_EXPORT Variant fieldValue(const ColumnInfo& column, const Variant& value);

// The nearest whole number of a canonical decimal text, halves to even.
ADODB_EXPORT QString roundedWholeText(const QString& decimal);

}  // namespace adodb
