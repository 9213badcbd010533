/*
 * Reads the line-oriented schema text into the Schema model and answers the model's name lookups.
 * Parser walks the lines once and keeps the current line index as a member, both for error
 * messages and so readBatch can consume lines itself. An unindented "table" line opens a table,
 * and the indented lines after it add columns and checks. "batch" ... "end" blocks are copied as
 * written. Any fault throws SchemaError with the file and the 1-based line, so a schema is read
 * whole or not at all. Lookups compare names case-insensitively, which is also how duplicates are
 * caught while parsing.
 */
#include "schema_model.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace sampledb {

namespace {

const QRegularExpression& identifierPattern()
{
    // An ASCII letter first, then only ASCII letters, digits or underscores.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return re;
}

struct TypeSpec {
    // Fields that a type does not use stay 0.
    SqlType type;
    int length = 0;
    int precision = 0;
    int scale = 0;
};

bool parseType(const QString& text, TypeSpec& spec)
{
    static const QRegularExpression sized(QStringLiteral("^(char|varchar)\\((\\d+)\\)$"));
    static const QRegularExpression numeric(QStringLiteral("^numeric\\((\\d+),(\\d+)\\)$"));
    // Matching runs on the lowercased text, so VARCHAR(10) and varchar(10) parse alike.
    const QString t = text.toLower();
    if (const auto m = sized.match(t); m.hasMatch()) {
        spec.type = m.captured(1) == QLatin1String("char") ? SqlType::Char : SqlType::Varchar;
        spec.length = m.captured(2).toInt();
        // A zero length is refused; so is a number too large for an int, because toInt then
        // returns 0.
        return spec.length > 0;
    }
    if (const auto m = numeric.match(t); m.hasMatch()) {
        spec.type = SqlType::Numeric;
        spec.precision = m.captured(1).toInt();
        spec.scale = m.captured(2).toInt();
        // Precision must be 1 to 38 and scale no larger than precision: numeric(10,2) passes,
        // while numeric(2,3) and numeric(39,0) fail.
        return spec.precision > 0 && spec.precision <= 38 && spec.scale <= spec.precision;
    }
    static const std::pair<const char*, SqlType> plain[] = {
        {"smallint", SqlType::SmallInt}, {"int", SqlType::Integer},     {"bigint", SqlType::BigInt},
        {"real", SqlType::Real},         {"double", SqlType::Double},   {"bool", SqlType::Boolean},
        {"date", SqlType::Date},         {"timestamp", SqlType::Timestamp}, {"time", SqlType::Time},
        {"text", SqlType::Text},         {"bytea", SqlType::Bytea},
    };
    // An exact match after lowercasing: "int" is accepted but "integer" is not, although sqlType
    // writes the column back as integer.
    for (const auto& [name, type] : plain)
        if (t == QLatin1String(name)) {
            spec.type = type;
            return true;
        }
    return false;
}

class Parser {
public:
    // Splitting on '\n' leaves a '\r' at the end of each line of a CRLF file; trimmed() drops it
    // for ordinary lines, and readBatch chops it itself.
    Parser(const QString& text, const QString& fileName) : m_lines(text.split(QLatin1Char('\n'))), m_file(fileName) {}

    Schema parse()
    {
        Schema schema;
        Table* current = nullptr;
        for (m_line = 0; m_line < m_lines.size(); ++m_line) {
            const QString raw = m_lines[m_line];
            const QString line = raw.trimmed();
            // A comment needs '#' as its first non-blank character; a '#' later in a line is part
            // of the line.
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
            // raw cannot be empty here because its trimmed form is not. A leading space or tab is
            // what marks a line as belonging to the current table.
            const bool indented = raw.front().isSpace();
            if (!indented && words[0] == QLatin1String("table")) {
                schema.tables.push_back(readTableHeader(words, schema));
                // current points into schema.tables. It stays usable because the only push_back
                // onto tables happens in this branch, which re-points it at once.
                current = &schema.tables.back();
            } else if (!indented && line == QLatin1String("batch")) {
                schema.batches.push_back(readBatch());
                // After a batch, indented lines no longer belong to the table above, so they fall
                // through to the error branch.
                current = nullptr;
            } else if (indented && current && words[0] == QLatin1String("check")) {
                if (words.size() < 3)
                    fail(QStringLiteral("a check needs a name and an expression"));
                checkIdentifier(words[1]);
                // The expression is the line from its third word on, with its inner spacing kept:
                // "check ck_pos X > 0" gives the name ck_pos and the expression "X > 0".
                current->checks.push_back({words[1], line.section(QRegularExpression(QStringLiteral("\\s+")), 2)});
            } else if (indented && current) {
                readColumn(words, *current);
            } else {
                // Reached by an indented line before any table, or by an unindented line that is
                // neither a table header nor exactly "batch".
                fail(QStringLiteral("unexpected line \"%1\"").arg(line));
            }
        }
        // Checked only after all lines are read, since columns follow their header; the message
        // points at the header line.
        for (const Table& t : schema.tables)
            if (t.columns.empty())
                throw SchemaError(QStringLiteral("%1:%2: the table %3 has no columns").arg(m_file).arg(t.line).arg(t.name));
        return schema;
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        // m_line is 0-based, so one is added for the message.
        throw SchemaError(QStringLiteral("%1:%2: %3").arg(m_file).arg(m_line + 1).arg(what));
    }

    void checkIdentifier(const QString& name) const
    {
        if (!identifierPattern().match(name).hasMatch())
            fail(QStringLiteral("\"%1\" is not a plain SQL identifier").arg(name));
    }

    Table readTableHeader(const QStringList& words, const Schema& schema)
    {
        if (words.size() < 2)
            fail(QStringLiteral("a table needs a name"));
        Table t;
        t.name = words[1];
        t.line = m_line + 1;
        checkIdentifier(t.name);
        // Schema::table compares without case, so "Foo" after "FOO" counts as described twice.
        if (schema.table(t.name))
            fail(QStringLiteral("the table %1 is described twice").arg(t.name));
        for (qsizetype i = 2; i < words.size(); ++i) {
            bool ok = false;
            // ok stays false for any word that is not rows=, so unknown words, non-numbers and
            // negatives all fail. rows=0 is accepted and means a data file with no rows; a
            // repeated rows= keeps the last value.
            if (words[i].startsWith(QLatin1String("rows=")))
                t.rows = words[i].mid(5).toInt(&ok);
            if (!ok || t.rows < 0)
                fail(QStringLiteral("unknown table option \"%1\"").arg(words[i]));
        }
        return t;
    }

    QString readBatch()
    {
        QStringList body;
        // Starts on the line after "batch" and returns with m_line on "end", which the caller's
        // loop then steps past.
        for (++m_line; m_line < m_lines.size(); ++m_line) {
            QString line = m_lines[m_line];
            // Only trailing blanks and '\r' are cut. Leading indentation stays in the batch, so
            // "end" closes it only when it starts the line.
            while (line.endsWith(QLatin1Char(' ')) || line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\t')))
                line.chop(1);
            if (line == QLatin1String("end"))
                return body.join(QLatin1Char('\n'));
            body << line;
        }
        fail(QStringLiteral("a batch is not closed by \"end\""));
    }

    void readColumn(const QStringList& words, Table& table)
    {
        if (words.size() < 2)
            fail(QStringLiteral("a column needs a name and a type"));
        Column c;
        // words[0] is the name because the line was trimmed before splitting.
        c.name = words[0];
        c.line = m_line + 1;
        checkIdentifier(c.name);
        // Looked up before the push_back, so the pointer is only tested, never kept.
        if (table.column(c.name))
            fail(QStringLiteral("the column %1 is described twice").arg(c.name));
        TypeSpec spec;
        if (!parseType(words[1], spec))
            fail(QStringLiteral("unknown type \"%1\"").arg(words[1]));
        c.type = spec.type;
        c.length = spec.length;
        c.precision = spec.precision;
        c.scale = spec.scale;
        for (qsizetype i = 2; i < words.size(); ++i) {
            const QString& w = words[i];
            if (w == QLatin1String("pk"))
                c.primaryKey = true;
            else if (w == QLatin1String("uk"))
                c.uniqueKey = true;
            else if (w == QLatin1String("nk"))
                c.naturalKey = true;
            else if (w == QLatin1String("identity"))
                c.identity = true;
            else if (w == QLatin1String("notnull"))
                c.notNull = true;
            else if (w.startsWith(QLatin1String("null="))) {
                bool ok = false;
                c.nullPercent = w.mid(5).toInt(&ok);
                if (!ok || c.nullPercent < 0 || c.nullPercent > 100)
                    fail(QStringLiteral("\"%1\" is not a percentage").arg(w));
            } else if (w.startsWith(QLatin1String("gen="))) {
                const QString spec = w.mid(4);
                const qsizetype colon = spec.indexOf(QLatin1Char(':'));
                // Without a colon the whole word is the kind and args stay empty.
                c.gen.kind = colon < 0 ? spec : spec.left(colon);
                if (colon >= 0) {
                    const QString args = spec.mid(colon + 1);
                    // Lists are split on '|'; seq takes PREFIX:WIDTH.
                    c.gen.args = c.gen.kind == QLatin1String("seq") ? args.split(QLatin1Char(':'))
                                                                     : args.split(QLatin1Char('|'));
                    // A space cannot appear inside a word, since the line was split on blanks, so
                    // '~' stands for it.
                    for (QString& a : c.gen.args)
                        a.replace(QLatin1Char('~'), QLatin1Char(' '));
                }
            } else {
                fail(QStringLiteral("unknown column flag \"%1\"").arg(w));
            }
        }
        // Checked after every flag is read, so the order of "identity" and the type on the line
        // does not matter.
        if (c.identity && c.type != SqlType::Integer)
            fail(QStringLiteral("an identity column must be int"));
        table.columns.push_back(c);
    }

    QStringList m_lines;
    QString m_file;
    qsizetype m_line = 0;
};

}  // namespace

QString Column::sqlType() const
{
    switch (type) {
    // Numeric, Char and Varchar take the sizes that parseType stored.
    case SqlType::SmallInt: return QStringLiteral("smallint");
    case SqlType::Integer: return QStringLiteral("integer");
    case SqlType::BigInt: return QStringLiteral("bigint");
    case SqlType::Real: return QStringLiteral("real");
    case SqlType::Double: return QStringLiteral("double precision");
    case SqlType::Numeric: return QStringLiteral("numeric(%1,%2)").arg(precision).arg(scale);
    case SqlType::Boolean: return QStringLiteral("boolean");
    case SqlType::Date: return QStringLiteral("date");
    case SqlType::Timestamp: return QStringLiteral("timestamp");
    case SqlType::Time: return QStringLiteral("time");
    case SqlType::Char: return QStringLiteral("char(%1)").arg(length);
    case SqlType::Varchar: return QStringLiteral("varchar(%1)").arg(length);
    case SqlType::Text: return QStringLiteral("text");
    case SqlType::Bytea: return QStringLiteral("bytea");
    }
    // Reached only for a value outside the enum.
    return {};
}

// Returns the first column whose name matches without case; the pointer refers into columns and
// lasts only until that vector changes.
const Column* Table::column(const QString& name) const
{
    for (const Column& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const Table* Schema::table(const QString& name) const
{
    for (const Table& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

Schema parseSchemaText(const QString& text, const QString& fileName)
{
    return Parser(text, fileName).parse();
}

Schema parseSchema(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SchemaError(QStringLiteral("%1: %2").arg(path, f.errorString()));
    // The whole file is read at once and decoded as UTF-8.
    return parseSchemaText(QString::fromUtf8(f.readAll()), path);
}

}  // namespace sampledb
