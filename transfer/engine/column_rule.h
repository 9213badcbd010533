#pragma once
// The column transfer rule: writes the row the destination recordset is on
// from the row the source recordset is on, column by column, through the
// per-row error handling. Used by the table copy and by the merges.
//
// For each source position j: the destination column at position j must not
// be auto-increment; the value of the source column named N goes to the
// destination column named N. A Null becomes 0 (16-bit) for numbers, nothing
// for dates, the empty string otherwise; a value for a text column becomes
// text with every apostrophe replaced by a grave accent; other values go
// unchanged.
#include "row_errors.h"

#include "adodb/recordset.h"

namespace fennoch {

enum class RuleOutcome { Completed, Integrity, Abort };

// The steps of one column, as the error table names them. Ignore after a
// failing step continues with `next` of that step's row.
enum class ColumnStep { AutoIncrementTest, NullTest, NullCase, ValueCase, NextColumn };

RuleOutcome applyColumnRule(adodb::Recordset* source, adodb::Recordset* destination, RowErrors& errors);

// The rule's text replacement: every apostrophe becomes a grave accent.
QString withGraveAccents(const QString& text);

// Destination types that get text (and the apostrophe replacement).
bool isTextType(int adoType);

}  // namespace fennoch
