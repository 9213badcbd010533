#pragma once
// Row streams of the Access provider: rows read from the reader process,
// and the filtered, sorted and counted forms built on them.
#include "adodb/provider.h"
#include "jet_statement.h"
#include "reader_process.h"

namespace adodb::jet {

// Opens the file in the reader and reads its catalog; raises the provider's
// error for a missing file, a file that is not an Access database or a
// damaged one.
void checkDatabase(const QString& path, const ReaderLimits& limits);

// Rows of a whole table, in file order, read as they are fetched. The
// columns are known on return; a table that is not in the file raises here.
std::unique_ptr<RowStream> openTable(const QString& path, const QString& table, const ReaderLimits& limits);

// Rows in the table, counted by the reader.
long countRows(const QString& path, const QString& table, const ReaderLimits& limits);

// One row, one Long field named `alias`.
std::unique_ptr<RowStream> countStream(const QString& alias, long count);

// The rows of `source` that satisfy `where` (all of them when null).
std::unique_ptr<RowStream> filtered(std::unique_ptr<RowStream> source, std::unique_ptr<Condition> where);

// All rows of `source`, sorted in memory by `keys` (stable). Meant for the
// small tables that are read in order (parameter tables).
std::unique_ptr<RowStream> sorted(std::unique_ptr<RowStream> source, const std::vector<OrderKey>& keys);

}  // namespace adodb::jet
