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

// Opens a saved recordset to be read forward once: the schema is read here,
// each row as it is fetched, so memory does not grow with the file. A fault
// further on is raised when the reading reaches it (at the end, for a
// broken tail). The stream knows its count at once, from a pass over the
// file's bytes that keeps nothing. Each read from the start reads the file again.
OpenedSource openFileForward(const QString& path);

// Writes columns and rows in the same format (for tests and for producing
// the shipped data files). Raises a run-time error when the file cannot be written.
ADODB_EXPORT void writeFile(const QString& path, const std::vector<ColumnInfo>& columns, const std::vector<Row>& rows);

}  // namespace adodb::persisted
