#pragma once
// PostgreSQL types as ADO fields: data-type codes, sizes, and values
// converted between the server's text form and the VB value model.
//
//   smallint 2 Integer, integer 3 Long, bigint 20 Decimal, real 4 Single,
//   double precision 5 Double, money 6 Currency, numeric 131 Decimal,
//   boolean 11 Boolean, date 133, time 134, timestamp 135 Date,
//   char(n) 130, varchar 202, text 203 String, bytea 205 Byte(),
//   uuid 72 String "{XXXXXXXX-...}"; anything else 202 with its text.
#include "adodb/provider.h"

#include <QByteArray>
#include <libpq-fe.h>

namespace adodb::sqlserver {

namespace oid {
constexpr Oid Bool = 16, Bytea = 17, Char1 = 18, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25, Json = 114,
              Xml = 142, Float4 = 700, Float8 = 701, Money = 790, BpChar = 1042, VarChar = 1043, Date = 1082,
              Time = 1083, Timestamp = 1114, TimestampTz = 1184, TimeTz = 1266, Numeric = 1700, Uuid = 2950,
              Jsonb = 3802;
}

// Type code, size, precision and scale of a column (atttypmod as libpq gives it).
void describeType(Oid type, int typmod, ColumnInfo& column);

// The value of one field from its text form.
Variant valueFromText(Oid type, const char* text, int length);

// The text form of a value for a column of `type`; false for NULL (Null
// and Empty). Raises VB's conversion errors (13, 6) for values that cannot
// become the column's type.
bool valueToText(Oid type, const Variant& value, QByteArray& out);

// True when the server stores `value` in a column of `type` so that it
// reads back equal: no need to read it back as stored.
bool storedAsIs(Oid type, int typmod, const Variant& value);

// Types without an equality operator, left out when a row is located by
// all of its values.
bool comparable(Oid type);

// char(n), varchar and text: the types a sort orders without case.
bool isCharacterType(Oid type);

}  // namespace adodb::sqlserver
