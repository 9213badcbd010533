#pragma once
// The sample database as schema.txt describes it: tables, columns, keys,
// checks, extra SQL batches, and for each column how its values are made up.
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace sampledb {

// A fault in the schema file or in what it asks for.
class SchemaError : public std::runtime_error {
public:
    explicit SchemaError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

enum class SqlType { SmallInt, Integer, BigInt, Real, Double, Numeric, Boolean, Date, Timestamp, Time, Char, Varchar, Text, Bytea };

// How a column's values are made up: a kind ("seq", "ref", "pick", ...) and
// its arguments; an empty kind means the default for the column's type.
struct Generator {
    QString kind;
    QStringList args;
};

struct Column {
    QString name;
    SqlType type = SqlType::Integer;
    int length = 0;     // char(n), varchar(n)
    int precision = 0;  // numeric(p,s)
    int scale = 0;
    bool primaryKey = false;
    bool uniqueKey = false;   // part of the UNIQUE constraint
    bool naturalKey = false;  // kept unique by the data, no constraint
    bool identity = false;
    bool notNull = false;
    int nullPercent = -1;  // -1: the default
    Generator gen;
    int line = 0;

    bool nullable() const { return !(notNull || primaryKey || uniqueKey || identity); }
    // The column's type as PostgreSQL spells it.
    QString sqlType() const;
};

struct CheckConstraint {
    QString name;
    QString expression;
};

struct Table {
    QString name;
    int rows = -1;  // rows of its data file; -1: the table has none
    std::vector<Column> columns;
    std::vector<CheckConstraint> checks;
    int line = 0;

    bool hasDataFile() const { return rows >= 0; }
    const Column* column(const QString& name) const;
};

struct Schema {
    std::vector<Table> tables;
    std::vector<QString> batches;  // extra SQL for the object script, in file order

    const Table* table(const QString& name) const;
};

// Reads schema.txt; raises SchemaError with the file, line and fault.
Schema parseSchema(const QString& path);
Schema parseSchemaText(const QString& text, const QString& fileName);

}  // namespace sampledb
