#pragma once
// ADO's persisted-XML recordset format: the rowset schema (column names,
// types, lengths, nullability) followed by one z:row element per record with
// one attribute per non-null field.
#include "adodb/adodb_export.h"
#include "adodb/provider.h"

namespace adodb::persisted {

// Opens a saved recordset for reading: the whole file is read and checked
// here and its rows kept in memory, compactly, in file order; values are
// made as rows are read (in order, or by position for a static cursor). A
// requery reads the file again. Raises a run-time error with a clear text
// for a missing, malformed or truncated file.
ADODB_EXPORT OpenedSource openFile(const QString& path);

// Writes columns and rows in the same format (for tests and for producing
// the shipped data files). Raises a run-time error when the file cannot be written.
ADODB_EXPORT void writeFile(const QString& path, const std::vector<ColumnInfo>& columns, const std::vector<Row>& rows);

}  // namespace adodb::persisted
