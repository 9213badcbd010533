#pragma once
// The merges of the two parameter tables: each Access row is looked up by
// its three key values in the SQL Server table and added when missing or
// written over the first row found, through the column transfer rule and the
// per-row error handling. No progress, no counting.
#include <QString>
#include <QStringList>

namespace fennoch {

struct MergeTable {
    QString table;
    QString sourceStatement;
    QStringList keyColumns;  // in lookup order
    QString title;           // of the error prompt
};

const MergeTable& pdcParmMerge();  // ZR26_PDCPARM
const MergeTable& mcMerge();       // ZR33_MC

// The steps of a merge, as the error table names them.
enum class MergeStep { SourceStatement, EndOfRowsTest, LookupOpen, FoundTest, Add, Columns, Store, Events, Move, Return };

// The lookup: the trimmed key columns compared with bound parameters.
QString lookupStatement(const MergeTable& merge);

void Merge(const MergeTable& merge);
void UpsertPdcParmTable();
void UpsertMcTable();

}  // namespace fennoch
