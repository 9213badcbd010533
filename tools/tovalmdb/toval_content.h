#pragma once
// The sample Access database of the transfer, Toval.mdb: the 61 listed
// tables and the two merged ones, with the sample schema's columns and rows,
// plus the rows and shapes that put the column transfer rule to work.
#include "schema_model.h"

#include "adodb/provider.h"

#include <QString>
#include <vector>

namespace tovalmdb {

struct SampleTable {
    QString name;
    std::vector<sampledb::Column> columns;  // in the Access table's order
    std::vector<adodb::Row> rows;
};

// The tables in transfer order, the merged ones last. Deterministic.
std::vector<SampleTable> sampleTables(const sampledb::Schema& schema);

// Writes them as a Jet 4 file.
void writeSample(const std::vector<SampleTable>& tables, const QString& path);

// The table written with its columns in reverse order.
inline constexpr char16_t kReorderedTable[] = u"ZR18_ZONA";
// The table that holds a row repeating the primary key of its first row.
inline constexpr char16_t kDuplicateKeyTable[] = u"ZR01_SCHEMA";

}  // namespace tovalmdb
