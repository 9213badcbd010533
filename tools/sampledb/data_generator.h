#pragma once
// Makes up the rows of the sample data files from the schema. The same
// schema always gives the same rows: every column draws from its own
// pseudo-random sequence, seeded by the table and column names, so a change to
// one column leaves the others' values as they were.
#include "schema_model.h"

#include "adodb/provider.h"

#include <map>

namespace sampledb {

class DataGenerator {
public:
    explicit DataGenerator(const Schema& schema) : m_schema(schema) {}

    // The rows of a table's data file, one value per column in table order.
    // Raises SchemaError when the schema asks for something impossible.
    const std::vector<adodb::Row>& rows(const Table& table);

    // The fields of a table's data file.
    static std::vector<adodb::ColumnInfo> columnInfos(const Table& table);

private:
    std::vector<adodb::Row> generate(const Table& table);
    void assignKeys(const Table& table, const std::vector<size_t>& keyColumns, std::vector<adodb::Row>& rows);
    std::vector<adodb::Variant> referencedValues(const Table& table, const Column& column);

    const Schema& m_schema;
    std::map<QString, std::vector<adodb::Row>> m_rows;
    QStringList m_inProgress;  // tables being made, to catch circular references
};

}  // namespace sampledb
