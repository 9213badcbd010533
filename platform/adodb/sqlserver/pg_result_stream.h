#pragma once
// The rows of one query result, converted a row at a time as they are read.
#include "pg_link.h"
#include "adodb/provider.h"

namespace adodb::sqlserver {

// Columns as the result describes them (no table information).
std::vector<ColumnInfo> resultColumns(const PGresult* result);

// The values of one row of a result, converted from their text form.
void readRow(const PGresult* result, int index, Row& row);

class PgResultStream final : public RowStream {
public:
    PgResultStream(ResultPtr result, std::vector<ColumnInfo> columns);

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool next(Row& row) override;
    std::optional<long> count() override { return m_rows; }
    bool canRewind() const override { return true; }
    void rewind() override { m_next = 0; }

private:
    ResultPtr m_result;
    std::vector<ColumnInfo> m_columns;
    long m_rows = 0;
    long m_next = 0;
};

}  // namespace adodb::sqlserver
