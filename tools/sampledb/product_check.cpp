/*
 * Compares a parsed schema with the product's fixed table lists and collects every mismatch as a
 * message line instead of stopping at the first, so one run reports all faults. tableForKey links
 * an installer list key to a schema table through the mapped table names and keyOfTable.
 * productProblems uses it to check four things: that the tables are covered, that data files match
 * the lists, that identity columns sit where the loader's skip rule needs them, and that the
 * tables have the columns the transfer relies on.
 */
#include "product_check.h"

#include "product_tables.h"

#include <QSet>

namespace sampledb {

// Walks the mapped table names in order and looks up the first whose key matches, so ZR05 finds
// the mapped table whose name starts with ZR05. It returns null when no mapped name has the key or
// when the schema lacks that table, so callers must test the result.
const Table* tableForKey(const Schema& schema, const QString& key)
{
    for (const QString& name : mappedTables())
        if (keyOfTable(name) == key)
            return schema.table(name);
    return nullptr;
}

QStringList productProblems(const Schema& schema)
{
    QStringList problems;
    QSet<QString> known;
    // Every table of either list must exist in the schema, and together they form the known set
    // that the next loop checks the schema's own tables against.
    for (const QString& name : mappedTables() + transferTables()) {
        known.insert(name);
        if (!schema.table(name))
            problems << QStringLiteral("the table %1 is missing").arg(name);
    }
    for (const Table& t : schema.tables)
        if (!known.contains(t.name))
            problems << QStringLiteral("the table %1 is neither loaded by the installer nor copied by the transfer").arg(t.name);

    QSet<QString> loaded;
    for (const QString& key : standardKeys() + demoKeys()) {
        // A key that leads to no table is skipped; if its table is mapped but absent from the
        // schema, the loop above has already reported it.
        const Table* t = tableForKey(schema, key);
        if (!t)
            continue;
        loaded.insert(t->name);
        if (!t->hasDataFile())
            problems << QStringLiteral("the installer loads %1 (key %2), but the table has no rows=").arg(t->name, key);
        const bool skip = skipFirstFieldKeys().contains(key);
        // front() needs at least one column, which holds because the parser refuses a table
        // without columns.
        const bool firstIsIdentity = t->columns.front().identity;
        if (skip && !firstIsIdentity)
            problems << QStringLiteral("the loader skips the first field of %1: it must be an identity column").arg(t->name);
        if (!skip) {
            for (const Column& c : t->columns)
                if (c.identity)
                    problems << QStringLiteral("the loader writes every field of %1, so %2 cannot be an identity column")
                                    .arg(t->name, c.name);
        }
    }
    for (const Table& t : schema.tables) {
        if (t.hasDataFile() && !loaded.contains(t.name))
            problems << QStringLiteral("%1 has rows= but no installer list loads it").arg(t.name);
        // Starting at index 1 leaves only the first column free to be an identity.
        for (size_t i = 1; i < t.columns.size(); ++i)
            if (t.columns[i].identity)
                problems << QStringLiteral("%1.%2: an identity column must come first").arg(t.name, t.columns[i].name);
    }

    for (const MergedTable& m : mergedTables()) {
        const Table* t = schema.table(m.table);
        // A merged table that the schema lacks is not reported here, only a key column missing
        // from a table that is present.
        for (const QString& c : m.keyColumns)
            if (t && !t->column(c))
                problems << QStringLiteral("the transfer merges %1 by %2, which the table lacks").arg(m.table, c);
    }
    if (const Table* ba19 = schema.table(QStringLiteral("BA19_TIPOVALUTAZIONI")); ba19 && !ba19->column(QStringLiteral("BA19_ID")))
        problems << QStringLiteral("the transfer filters BA19_TIPOVALUTAZIONI on BA19_ID, which the table lacks");
    return problems;
}

}  // namespace sampledb
