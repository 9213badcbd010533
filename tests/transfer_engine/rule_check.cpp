/*
 * Checks a copied table against what the transfer rule says it should hold. The destination's
 * columns and unique keys come from the server. Each source row is turned into canonical text per
 * destination column, and rows that would repeat an already accepted key are dropped. The expected
 * rows and the destination rows, converted the same way, are sorted and compared. Auto-increment
 * columns are left out on both sides because the server picks their values.
 */
#include "rule_check.h"

#include "column_rule.h"

#include "adodb/recordset.h"

#include <QSet>
#include <algorithm>
#include <map>

namespace transfertest {

using automation::Variant;
using automation::VarType;

namespace {

bool isNumber(int t)
{
    return t == adodb::adSmallInt || t == adodb::adInteger || t == adodb::adSingle || t == adodb::adDouble ||
           t == adodb::adCurrency || t == adodb::adDecimal || t == adodb::adNumeric || t == adodb::adBigInt;
}

// Turns a value into text that compares equal whichever side it came from. Numbers go through
// double with 6 significant digits for adSingle and 12 otherwise, so 3 and a decimal 3.00 both
// give "3", and 1.5 gives "1.5". Dates and times become ISO text, booleans True or False, and
// binary data hex.
QString canonical(const Variant& v, int destType)
{
    if (v.isNull() || v.isEmpty())
        return QStringLiteral("<null>");
    if (isNumber(destType))
        return QString::number(v.toDouble(), 'g', destType == adodb::adSingle ? 6 : 12);
    switch (destType) {
    case adodb::adDBDate: return automation::dateTimeFromDate(v.toDate()).date().toString(Qt::ISODate);
    case adodb::adDBTime: return automation::dateTimeFromDate(v.toDate()).time().toString(Qt::ISODate);
    case adodb::adDate: case adodb::adDBTimeStamp:
        return automation::dateTimeFromDate(v.toDate()).toString(Qt::ISODate);
    case adodb::adBoolean: return v.toBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case adodb::adLongVarBinary: case adodb::adVarBinary: case adodb::adBinary:
        return QString::fromLatin1(v.toBytes().toHex());
    default: {
        QString s = v.toString();
        // Fixed-width adWChar values come back padded with blanks, so trailing blanks are dropped:
        // "ab  " gives "ab".
        while (s.endsWith(QLatin1Char(' ')) && destType == adodb::adWChar)
            s.chop(1);
        return s;
    }
    }
}

struct DestColumn {
    QString name;
    int type;
    bool autoIncrement;
};

}  // namespace

long rowCount(adodb::Connection& connection, const QString& table)
{
    const auto rs = connection.Execute(QStringLiteral("Select count(*) as Tot from ") + table);
    return rs->Fields(QStringLiteral("Tot")).Value().toLong();
}

QStringList ruleDifferences(adodb::Connection& access, adodb::Connection& sql, const QString& table,
                            const QString& filter)
{
    adodb::Recordset dest;
    // A static, read-only recordset is opened once and serves both for the column list and for
    // reading the stored rows at the end.
    dest.Open(QStringLiteral("select * from ") + table, &sql, adodb::adOpenStatic, adodb::adLockReadOnly);
    std::vector<DestColumn> columns;
    for (int i = 0; i < dest.Fields().Count(); ++i)
        columns.push_back({dest.Fields(i).Name(), dest.Fields(i).Type(),
                           dest.Fields(i).Properties(QStringLiteral("ISAUTOINCREMENT")).Value().toBoolean()});

    // Unique keys of the server (primary key included), as column lists.
    std::vector<QStringList> uniqueKeys;
    {
        // For each unique index on the table, this returns its column names in index order, joined
        // by commas. The name is lower-cased because the regclass cast looks it up as written, and
        // tables created without quotes are stored under lower-case names.
        const auto keys = sql.Execute(QStringLiteral(
            "SELECT string_agg(a.attname, ',' ORDER BY k.ord) AS cols FROM pg_index i "
            "CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, ord) "
            "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
            "WHERE i.indisunique AND i.indrelid = '") + table.toLower() + QStringLiteral("'::regclass GROUP BY i.indexrelid"));
        while (!keys->Eof()) {
            // A key holding a server-generated column never refuses a row.
            const QStringList key = keys->Fields(0).Value().toString().split(QLatin1Char(','));
            const bool generated = std::any_of(columns.begin(), columns.end(), [&](const DestColumn& c) {
                return c.autoIncrement && key.contains(c.name, Qt::CaseInsensitive);
            });
            if (!generated)
                uniqueKeys.push_back(key);
            keys->MoveNext();
        }
    }

    QStringList expected;
    // There is one set per kept key, holding the key texts of the rows accepted so far.
    std::vector<QSet<QString>> seen(uniqueKeys.size());
    const auto source = access.Execute(QStringLiteral("select * from ") + table + QLatin1Char(' ') + filter);
    while (!source->Eof()) {
        std::map<QString, QString> row;  // lower-case name -> canonical
        for (const DestColumn& c : columns) {
            if (c.autoIncrement)
                continue;
            Variant v;
            bool present = false;
            // Source columns are matched by name without regard to case. A destination column with
            // no source column expects "<null>".
            for (int j = 0; j < source->Fields().Count(); ++j)
                if (source->Fields(j).Name().compare(c.name, Qt::CaseInsensitive) == 0) {
                    v = source->Fields(j).Value();
                    present = true;
                }
            QString text;
            if (!present) {
                text = QStringLiteral("<null>");
            } else if (v.isNull()) {
                // A Null source value follows the rule for its destination type. Numbers other
                // than adNumeric expect 0, date and time types expect Null, and every other type
                // expects an empty string.
                if (isNumber(c.type) && c.type != adodb::adNumeric)
                    text = QStringLiteral("0");
                else if (c.type == adodb::adDate || c.type == adodb::adDBDate || c.type == adodb::adDBTime ||
                         c.type == adodb::adDBTimeStamp)
                    text = QStringLiteral("<null>");
                else
                    text = QString();
            } else if (fennoch::isTextType(c.type)) {
                // Text values pass through withGraveAccents before being made canonical, so the
                // expected text is the converted one.
                text = canonical(Variant::fromString(fennoch::withGraveAccents(v.toString())), c.type);
            } else {
                text = canonical(v, c.type);
            }
            // std::map keeps the columns sorted by lower-case name, so expected and actual rows
            // list their columns in the same order.
            row[c.name.toLower()] = text;
        }
        bool refused = false;
        std::vector<QString> keyTexts;
        for (const QStringList& key : uniqueKeys) {
            QStringList parts;
            for (const QString& k : key) {
                const auto it = row.find(k.toLower());
                // A key column missing from the row adds an empty part. Parts are joined with "|",
                // so key (A, B) with values x and 1 gives "x|1".
                parts << (it == row.end() ? QString() : it->second);
            }
            keyTexts.push_back(parts.join(QLatin1Char('|')));
        }
        // A row is refused if any of its key texts was already accepted. Only accepted rows add
        // their key texts, so of two rows sharing a key the first is kept and the second dropped.
        for (size_t k = 0; k < uniqueKeys.size(); ++k)
            refused = refused || seen[k].contains(keyTexts[k]);
        if (!refused) {
            for (size_t k = 0; k < uniqueKeys.size(); ++k)
                seen[k].insert(keyTexts[k]);
            QStringList parts;
            for (const auto& [name, value] : row)
                parts << name + QLatin1Char('=') + value;
            expected << parts.join(QStringLiteral("; "));
        }
        source->MoveNext();
    }

    QStringList actual;
    while (!dest.Eof()) {
        QStringList parts;
        std::map<QString, QString> row;
        // Field index i matches columns[i] because both come from the same recordset.
        for (int i = 0; i < static_cast<int>(columns.size()); ++i)
            if (!columns[static_cast<size_t>(i)].autoIncrement)
                row[columns[static_cast<size_t>(i)].name.toLower()] =
                    canonical(dest.Fields(i).Value(), columns[static_cast<size_t>(i)].type);
        for (const auto& [name, value] : row)
            parts << name + QLatin1Char('=') + value;
        actual << parts.join(QStringLiteral("; "));
        dest.MoveNext();
    }
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    QStringList out;
    // contains ignores how often a row appears. Lists that differ only in duplicates therefore
    // give no missing or unexpected line, and that case is reported as differing row counts
    // instead.
    if (expected != actual) {
        for (const QString& e : expected)
            if (!actual.contains(e))
                out << table + QStringLiteral(" missing: ") + e;
        for (const QString& a : actual)
            if (!expected.contains(a))
                out << table + QStringLiteral(" unexpected: ") + a;
        if (out.isEmpty())
            out << table + QStringLiteral(": row counts differ");
    }
    return out;
}

}  // namespace transfertest
