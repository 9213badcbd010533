#pragma once
// The product's fixed table lists, as the installer and the transfer use
// them: the installer's standard and demo lists (their keys name the data
// files), its key-to-table mapping with the tables whose first field the
// loader skips (all read from the installer's own table data), and the
// transfer's table list and merged tables. The tool checks the schema
// against them.
#include <QString>
#include <QStringList>

namespace sampledb {

// Keys of the installer's standard list (64) and demo list (32), in list order.
const QStringList& standardKeys();
const QStringList& demoKeys();

// The 105 tables of the installer's key-to-table mapping, in its order.
const QStringList& mappedTables();
// Keys of the 15 mapping rows whose first field the loader skips.
const QStringList& skipFirstFieldKeys();
// The mapping's key of a table: its first four characters, except the two
// tables keyed by their whole name.
QString keyOfTable(const QString& table);

// The transfer's 61 listed tables, in transfer order.
const QStringList& transferTables();

struct MergedTable {
    QString table;
    QStringList keyColumns;
};
// The two tables that the transfer merges by key, in merge order.
const std::vector<MergedTable>& mergedTables();

}  // namespace sampledb
