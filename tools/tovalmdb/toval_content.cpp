/*
 * Builds the sample tables for the Access file from the schema and writes them through the Jet 4
 * writer. sampleTables looks up each transfer table and then each merged table, and throws
 * SchemaError for a name the schema lacks. It generates the rows with one DataGenerator and then
 * edits them in a fixed order: texts, zeros for Null numerics, the duplicate-key row, the merge
 * rows, and finally the column reversal. The reversal comes last, so every earlier edit indexes
 * columns in schema order. writeSample maps each column with jetColumn, adds the rows in order,
 * and saves once at the end.
 */
#include "toval_content.h"

#include "data_generator.h"
#include "product_tables.h"

#include "jet4_writer.h"

#include <algorithm>

namespace tovalmdb {

using automation::Variant;
using sampledb::Column;
using sampledb::SqlType;

namespace {

jet4::Jet4Column jetColumn(const Column& c)
{
    using jet4::Jet4Type;
    // Char and Varchar of length 1 to 255 become Text of that length; any other length becomes
    // Memo, so Varchar(300) is written as Memo.
    switch (c.type) {
    case SqlType::SmallInt: return {c.name, Jet4Type::Integer};
    case SqlType::Integer: return c.identity ? jet4::Jet4Column(c.name, Jet4Type::Long, true)
                                             : jet4::Jet4Column(c.name, Jet4Type::Long);
    case SqlType::BigInt: return jet4::Jet4Column::numeric(c.name, 19, 0);
    case SqlType::Real: return {c.name, Jet4Type::Single};
    case SqlType::Double: return {c.name, Jet4Type::Double};
    case SqlType::Numeric: return jet4::Jet4Column::numeric(c.name, c.precision, c.scale);
    case SqlType::Boolean: return {c.name, Jet4Type::Boolean};
    case SqlType::Date: case SqlType::Timestamp: case SqlType::Time: return {c.name, Jet4Type::DateTime};
    case SqlType::Char: case SqlType::Varchar:
        return c.length > 0 && c.length <= 255 ? jet4::Jet4Column(c.name, Jet4Type::Text, c.length)
                                               : jet4::Jet4Column(c.name, Jet4Type::Memo);
    case SqlType::Text: return {c.name, Jet4Type::Memo};
    case SqlType::Bytea: return {c.name, Jet4Type::Ole};
    }
    // This is reached only for a type value outside the enumerators listed, and it falls back to
    // Memo.
    return {c.name, Jet4Type::Memo};
}

bool isKey(const Column& c)
{
    // Any one of these flags counts. The added texts leave such columns as generated, so the keys
    // keep their generated values.
    return c.primaryKey || c.uniqueKey || c.naturalKey || c.identity;
}

bool isText(const Column& c)
{
    return c.type == SqlType::Varchar || c.type == SqlType::Char || c.type == SqlType::Text;
}

QString fitted(const QString& text, const Column& c)
{
    // Text columns and columns with no positive length keep the whole string; others are cut to
    // their length.
    return c.type == SqlType::Text || c.length <= 0 ? text : text.left(c.length);
}

// Texts with apostrophes and accents in the first non-key text column of
// row 1, and in every memo column of row 2.
void addTexts(const std::vector<Column>& columns, std::vector<adodb::Row>& rows)
{
    // Only the first qualifying column of rows[1] (the second row) is changed. With length 12, the
    // phrase is cut to "Dell'Orto l'", which still ends on an apostrophe.
    if (rows.size() > 1)
        for (size_t i = 0; i < columns.size(); ++i)
            if (!isKey(columns[i]) && isText(columns[i]) && columns[i].type != SqlType::Char &&
                (columns[i].length >= 12 || columns[i].type == SqlType::Text)) {
                rows[1][i] = Variant::fromString(fitted(QStringLiteral("Dell'Orto l'è più città"), columns[i]));
                break;
            }
    // Every non-key Text column of rows[2] gets the note, uncut, because Text has no length.
    if (rows.size() > 2)
        for (size_t i = 0; i < columns.size(); ++i)
            if (!isKey(columns[i]) && columns[i].type == SqlType::Text)
                rows[2][i] = Variant::fromString(QStringLiteral("Nota dell'analista: l'esercizio è chiuso, perché 'così'"));
}

// Numeric columns hold no Null: the rule gives them an empty text, which
// the server refuses (that case has its own test).
void noNullNumerics(const std::vector<Column>& columns, std::vector<adodb::Row>& rows)
{
    // Every Null in a Numeric or BigInt column, in any row, becomes the decimal 0.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].type == SqlType::Numeric || columns[i].type == SqlType::BigInt)
            for (adodb::Row& row : rows)
                if (row[i].isNull())
                    row[i] = Variant::fromDecimal(QStringLiteral("0"));
}

int columnIndex(const std::vector<Column>& columns, const QString& name)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name)
            return static_cast<int>(i);
    // -1 means no column has that name.
    return -1;
}

// Merge rows: a key with an apostrophe, a key with a Null part, and a later
// row repeating an earlier key with other values (it overwrites the first).
void addMergeRows(const sampledb::MergedTable& merged, SampleTable& t)
{
    // With no rows there is no base row to copy, so no merge rows are added.
    if (t.rows.empty())
        return;
    // The base row is taken by value, so the push_backs below cannot invalidate it.
    const adodb::Row base = t.rows.front();
    const int k0 = columnIndex(t.columns, merged.keyColumns[0]);
    const int k1 = columnIndex(t.columns, merged.keyColumns[1]);
    // Only the first column is checked for identity. When it is one, each copy gets a default
    // Variant there in place of the first row's value.
    const int id = t.columns.front().identity ? 0 : -1;
    auto fresh = [&] {
        adodb::Row r = base;
        if (id >= 0)
            r[static_cast<size_t>(id)] = Variant();
        return r;
    };
    // This row keeps the base's second key part and puts "P'9" in the first one.
    adodb::Row apostrophe = fresh();
    apostrophe[static_cast<size_t>(k0)] =
        Variant::fromString(fitted(QStringLiteral("P'9"), t.columns[static_cast<size_t>(k0)]));
    t.rows.push_back(apostrophe);
    // This row keeps the base's first key part and Nulls the second one.
    adodb::Row nullKey = fresh();
    nullKey[static_cast<size_t>(k1)] = Variant::null();
    t.rows.push_back(nullKey);
    // This row keeps the base's keys, so it repeats the first row's key. Its first plain text
    // column that is neither a key nor a merge key is rewritten. If there is no such column, it
    // equals the base apart from the identity column.
    adodb::Row again = fresh();
    for (size_t i = 0; i < t.columns.size(); ++i)
        if (!isKey(t.columns[i]) && !merged.keyColumns.contains(t.columns[i].name) && isText(t.columns[i]) &&
            t.columns[i].type != SqlType::Char) {
            again[i] = Variant::fromString(fitted(QStringLiteral("Riscritta dall'ultima riga"), t.columns[i]));
            break;
        }
    t.rows.push_back(again);
}

}  // namespace

std::vector<SampleTable> sampleTables(const sampledb::Schema& schema)
{
    sampledb::DataGenerator generator(schema);
    std::vector<SampleTable> out;
    // Transfer tables come first and merged tables last, and the output vector keeps this order.
    QStringList names = sampledb::transferTables();
    for (const auto& m : sampledb::mergedTables())
        names.append(m.table);
    for (const QString& name : names) {
        const sampledb::Table* table = schema.table(name);
        if (!table)
            throw sampledb::SchemaError(QStringLiteral("the schema has no table %1").arg(name));
        SampleTable t{name, table->columns, generator.rows(*table)};
        addTexts(t.columns, t.rows);
        noNullNumerics(t.columns, t.rows);
        // The copy keeps every value of the first row, its key included, except column 1.
        if (name == QStringView(kDuplicateKeyTable) && !t.rows.empty()) {
            adodb::Row copy = t.rows.front();
            copy[1] = Variant::fromString(QStringLiteral("Riga con chiave ripetuta"));
            t.rows.push_back(copy);
        }
        for (const auto& m : sampledb::mergedTables())
            if (m.table == name)
                addMergeRows(m, t);
        // Columns and each row are reversed together, so every value stays with its column.
        if (name == QStringView(kReorderedTable)) {
            std::reverse(t.columns.begin(), t.columns.end());
            for (adodb::Row& row : t.rows)
                std::reverse(row.begin(), row.end());
        }
        out.push_back(std::move(t));
    }
    return out;
}

void writeSample(const std::vector<SampleTable>& tables, const QString& path)
{
    // Tables go into the file in vector order, and nothing is written until save.
    jet4::Jet4Writer writer;
    for (const SampleTable& t : tables) {
        std::vector<jet4::Jet4Column> columns;
        for (const Column& c : t.columns)
            columns.push_back(jetColumn(c));
        jet4::Jet4Table& table = writer.addTable(t.name, columns);
        for (const adodb::Row& row : t.rows)
            table.addRow(row);
    }
    writer.save(path);
}

}  // namespace tovalmdb
