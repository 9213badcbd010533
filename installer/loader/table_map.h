#pragma once
// The installer's fixed table data: the key-to-table mapping and the items of
// the standard-table and demo-table lists. Nothing outside the program changes them.
#include <QString>
#include <optional>
#include <vector>

namespace dunvale {

// One row of the key-to-table mapping: the data file's key, the table it
// fills and whether the first field of each row is left to the server.
struct TableMapping {
    QString key;
    QString table;
    bool skipFirstField = false;
};

// The 105 rows in their fixed order.
const std::vector<TableMapping>& tableMappings();

// The row of a key (exact, case-sensitive), or nothing.
std::optional<TableMapping> lookupTable(const QString& key);

// An item of a table list: its key and the text shown in the "Tabella" column.
struct TableListEntry {
    QString key;
    QString text;
};

// The 64 standard tables of phase 3 and the 32 demo tables of phase 4, in
// the order the loader processes them.
const std::vector<TableListEntry>& standardTableList();
const std::vector<TableListEntry>& demoTableList();

}  // namespace dunvale
