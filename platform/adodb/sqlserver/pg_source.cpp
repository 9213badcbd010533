/*
 * Turns a table name or statement into an OpenedSource without reading any row. The text is
 * rewritten (a bare name becomes a select, "?" becomes $n), the server describes it, and one
 * catalog query describes the tables its columns come from. Columns of the first such table become
 * writable store columns, and a PgRowStore is attached when the caller asks for an updatable
 * source. Parameterless statements that cursorCanRead accepts are read through cursors and can be
 * re-sorted on the server by wrapping them in an ordered subquery. All others run again, as one
 * result, on each read.
 */
#include "pg_source.h"

#include "pg_cursor.h"
#include "pg_result_stream.h"
#include "pg_row_store.h"
#include "pg_types.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace adodb::sqlserver {

namespace {

// One table column as describeTables reads it. autoIncrement covers identity columns and columns
// whose default calls nextval.
struct TableColumn {
    QByteArray name;  // quoted
    bool notNull = false;
    bool autoIncrement = false;
    bool primaryKey = false;
};

// keyColumns is the number of key columns in the primary key, 0 for a table without one.
struct Table {
    QByteArray name;  // schema-qualified, quoted
    int keyColumns = 0;
    std::map<int, TableColumn> columns;  // by attribute number
};

// Identity and serial columns, key membership and nullability of the tables
// the result's columns come from, in one round trip.
std::map<Oid, Table> describeTables(PgLink& link, const std::vector<Oid>& tables)
{
    std::map<Oid, Table> out;
    if (tables.empty())
        return out;
    // The oids go as one array literal bound to $1::oid[]: for example 16384 and 16390 become
    // "{16384,16390}".
    QByteArray list = "{";
    for (Oid t : tables)
        list += (list.size() > 1 ? "," : "") + QByteArray::number(t);
    list += "}";
    // The left join to the primary-key index gives nulls for a table without one; the coalesces
    // turn those into false and 0.
    static const QByteArray sql = R"(
SELECT a.attrelid, a.attnum, quote_ident(a.attname), a.attnotnull,
       a.attidentity <> '' OR coalesce(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false),
       coalesce(a.attnum = ANY (k.indkey), false),
       coalesce(k.indnkeyatts, 0),
       quote_ident(n.nspname) || '.' || quote_ident(c.relname)
FROM pg_attribute a
JOIN pg_class c ON c.oid = a.attrelid
JOIN pg_namespace n ON n.oid = c.relnamespace
LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
LEFT JOIN pg_index k ON k.indrelid = a.attrelid AND k.indisprimary
WHERE a.attrelid = ANY ($1::oid[]) AND a.attnum > 0 AND NOT a.attisdropped)";
    const char* values[] = {list.constData()};
    const ResultPtr r = link.run(sql, 1, values);
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const auto text = [&](int col) { return QByteArray(PQgetvalue(r.get(), i, col)); };
        // Each row of a table writes the same name and key count again. Columns are keyed by
        // attnum, the number PQftablecol reports for result columns.
        Table& table = out[static_cast<Oid>(text(0).toUInt())];
        table.name = text(7);
        table.keyColumns = text(6).toInt();
        TableColumn& c = table.columns[text(1).toInt()];
        c.name = text(2);
        c.notNull = text(3) == "t";
        c.autoIncrement = text(4) == "t";
        // Booleans come back as the texts "t" and "f".
        c.primaryKey = text(5) == "t";
    }
    return out;
}

// The result points into texts, so it is valid only while texts lives unchanged. A null entry
// sends SQL NULL. nulls must be at least as long as texts.
std::vector<const char*> parameterValues(const std::vector<QByteArray>& texts, const std::vector<bool>& nulls)
{
    std::vector<const char*> values;
    for (size_t i = 0; i < texts.size(); ++i)
        values.push_back(nulls[i] ? nullptr : texts[i].constData());
    return values;
}

}  // namespace

// "Customers" and "dbo.Orders" become "select * from Customers" and "select * from dbo.Orders",
// and "[Orders]" loses its brackets. Anything else, such as a full statement, comes back
// unchanged.
QString sourceStatement(const QString& source)
{
    static const QRegularExpression bareName(QStringLiteral(R"(^\s*(\[[^\]]+\]|[A-Za-z_][\w.]*)\s*$)"));
    const auto m = bareName.match(source);
    if (!m.hasMatch())
        return source;
    QString name = m.captured(1);
    if (name.startsWith(QLatin1Char('[')))
        name = name.mid(1, name.size() - 2);
    return QStringLiteral("select * from ") + name;
}

// A quote opens on ' or " and closes on the same character, so "a = ? and b = '?'" becomes "a = $1
// and b = '?'". A doubled quote closes and reopens at once, so its contents stay skipped.
QString numberedParameters(const QString& statement)
{
    QString out;
    int n = 0;
    QChar quote;
    for (const QChar c : statement) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out;
}

// The statement's columns are renamed by position, meridel_c1 onward, so sort fields and
// tie-breaks name columns by index whatever the statement called them. With three columns and a
// descending sort on column 1, the order starts "meridel_c2 DESC NULLS LAST", followed by the
// tie-break columns.
QString sortedStatement(const QString& statement, int columns, const std::vector<SortField>& fields,
                        const std::vector<int>& tiebreak, const std::vector<int>& texts)
{
    // A closing semicolon would end the subquery early.
    static const QRegularExpression closing(QStringLiteral(R"([\s;]+$)"));
    const auto name = [](int position) { return QStringLiteral("meridel_c%1").arg(position + 1); };
    // A text's key: its lower case compared byte by byte ("C"; UTF-8's byte
    // order is the code points'). Texts of ASCII alone are lowered by the
    // "C" rules, the same for them and without the wide-character round trip
    // that lowering in the column's own locale costs every row.
    const auto key = [&](int position) {
        if (std::find(texts.begin(), texts.end(), position) == texts.end())
            return name(position);
        return QStringLiteral("(CASE WHEN octet_length(%1::text) = char_length(%1::text) THEN lower(%1::text COLLATE \"C\") "
                              "ELSE lower(%1::text) END) COLLATE \"C\"")
            .arg(name(position));
    };
    QStringList renamed;
    for (int i = 0; i < columns; ++i)
        renamed.append(name(i));
    QStringList order;
    for (const SortField& f : fields)
        order.append(key(f.column) + (f.descending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" ASC NULLS FIRST")));
    for (int position : tiebreak)
        order.append(name(position));
    // The statement on lines of its own: a comment at its end stays there.
    return QStringLiteral("SELECT * FROM (\n%1\n) AS meridel_sorted (%2) ORDER BY %3")
        .arg(QString(statement).remove(closing), renamed.join(QStringLiteral(", ")), order.join(QStringLiteral(", ")));
}

OpenedSource openSource(const std::shared_ptr<PgLink>& link, const std::shared_ptr<PgReader>& reader,
                        const QString& source, bool updatable)
{
    return openSource(link, reader, sourceStatement(source), updatable, {});
}

OpenedSource openSource(const std::shared_ptr<PgLink>& link, const std::shared_ptr<PgReader>& reader,
                        const QString& written, bool updatable, const std::vector<Variant>& parameters)
{
    // Without parameters the text is left as written, so any "?" in it stays literal.
    const QString statement = parameters.empty() ? written : numberedParameters(written);
    const QByteArray sql = statement.toUtf8();
    // Parameters go as texts; the server types them from their place.
    auto texts = std::make_shared<std::vector<QByteArray>>();
    auto nulls = std::make_shared<std::vector<bool>>();
    for (const Variant& v : parameters) {
        // Null and Empty both bind as SQL NULL.
        nulls->push_back(v.isNull() || v.isEmpty());
        texts->push_back(nulls->back() ? QByteArray() : v.toString().toUtf8());
    }
    const int count = static_cast<int>(parameters.size());
    // The unnamed statement: described, never executed, replaced by the next one.
    const ResultPtr description = link->describe(sql, count);
    const PGresult* d = description.get();

    OpenedSource opened;
    // With no columns, the statement runs now (as a batch when nothing is bound). An empty
    // OpenedSource comes back, with no columns, rows or store.
    if (PQnfields(d) == 0) {
        // A statement without rows runs once, at open.
        if (count == 0)
            link->runBatch(statement);
        else
            link->run(sql, count, parameterValues(*texts, *nulls).data());
        return opened;
    }
    opened.columns = resultColumns(d);
    std::vector<Oid> tableOids;
    // Collects the distinct source tables in column order. Expression columns report InvalidOid
    // and are left out.
    for (int i = 0; i < PQnfields(d); ++i) {
        const Oid t = PQftable(d, i);
        if (t != InvalidOid && std::find(tableOids.begin(), tableOids.end(), t) == tableOids.end())
            tableOids.push_back(t);
    }
    const std::map<Oid, Table> tables = describeTables(*link, tableOids);

    // Rows are written into the table of the first column that has one.
    const Oid target = tableOids.empty() ? InvalidOid : tableOids.front();
    std::vector<StoreColumn> store(opened.columns.size());
    for (int i = 0; i < PQnfields(d); ++i) {
        ColumnInfo& c = opened.columns[static_cast<size_t>(i)];
        StoreColumn& s = store[static_cast<size_t>(i)];
        s.type = PQftype(d, i);
        s.typmod = PQfmod(d, i);
        // Columns whose table or attribute was not described keep only their type in the store and
        // are not writable.
        const auto table = tables.find(PQftable(d, i));
        if (table == tables.end())
            continue;
        const auto column = table->second.columns.find(PQftablecol(d, i));
        if (column == table->second.columns.end())
            continue;
        c.autoIncrement = column->second.autoIncrement;
        c.nullable = !column->second.notNull;
        // Only the target table's columns are writable. Columns from joined tables still get
        // autoIncrement and nullability.
        if (table->first == target) {
            s.writable = true;
            s.name = column->second.name;
            s.autoIncrement = column->second.autoIncrement;
            s.primaryKey = column->second.primaryKey;
        }
    }

    std::vector<ColumnInfo> columns = opened.columns;
    // Cursor reads need a statement with no parameters that cursorCanRead accepts.
    if (count == 0 && cursorCanRead(statement)) {
        opened.rows = [link, sql, columns] { return cursorStream(link, sql, columns); };
        opened.pages = [link, reader, sql] { return cursorPages(link, reader, sql); };
        // Ties sort by the table's primary key when every column of it is among the rows'.
        std::vector<int> key;
        for (size_t i = 0; i < store.size(); ++i)
            if (store[i].writable && store[i].primaryKey)
                key.push_back(static_cast<int>(i));
        const auto table = tables.find(target);
        // Take a key of (a, b) with only a selected: one key column is found against keyColumns 2,
        // so no tie-break is used. A table without a primary key gives none either.
        if (table == tables.end() || static_cast<int>(key.size()) < table->second.keyColumns)
            key.clear();
        std::vector<int> texts;
        // The positions of character columns, which sortedStatement sorts by their lower-cased
        // key.
        for (size_t i = 0; i < store.size(); ++i)
            if (isCharacterType(store[i].type))
                texts.push_back(static_cast<int>(i));
        const int width = PQnfields(d);
        opened.sortedPages = [link, reader, statement, width, key, texts](const std::vector<SortField>& fields) {
            return cursorPages(link, reader, sortedStatement(statement, width, fields, key, texts).toUtf8());
        };
    } else {
        // Statements with bound values (lookups of a row or a few) are read as one result.
        opened.rows = [link, sql, columns, texts, nulls, count]() -> std::unique_ptr<RowStream> {
            return std::make_unique<PgResultStream>(link->run(sql, count, parameterValues(*texts, *nulls).data()),
                                                    columns);
        };
    }
    const auto table = tables.find(target);
    // A store needs both an updatable request and a described target table, so a statement that
    // reads no table gets none.
    if (updatable && table != tables.end())
        opened.store = std::make_unique<PgRowStore>(link, table->second.name, std::move(store),
                                                    table->second.keyColumns);
    return opened;
}

}  // namespace adodb::sqlserver
