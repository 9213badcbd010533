#pragma once
// ADO's Sort criteria and the order of a sort the recordset makes itself
// (for providers that cannot have the source sort).
#include "adodb/adodb_export.h"
#include "provider.h"

#include <memory>
#include <vector>

namespace adodb {

// Parses Sort criteria: field names separated by commas, each optionally
// followed by a blank and ASC or DESC (without case); a name in brackets
// ("[Ship Address]") may hold blanks and commas. Names are looked up
// without case. Raises 3265 for a name that is not a field and 3001 for an
// item without a name. Empty criteria give no fields.
ADODB_EXPORT std::vector<SortField> parseSortCriteria(const QString& criteria, const std::vector<ColumnInfo>& columns);

// The criteria that sortBy's fields stand for ("[name] ASC, [other] DESC").
ADODB_EXPORT QString sortCriteria(const std::vector<SortField>& fields, const std::vector<ColumnInfo>& columns);

// Orders two values: Null and Empty first; numbers, dates and Booleans by
// value; anything else by its text, without case (case-folded, then by
// UTF-16 code unit; no locale). -1, 0 or 1.
ADODB_EXPORT int compareForSort(const Variant& a, const Variant& b);

// The given rows in the order of `fields` (ties keep their order), by position.
ADODB_EXPORT std::unique_ptr<RowPages> sortedRowPages(std::vector<Row> rows, const std::vector<SortField>& fields);

}  // namespace adodb
