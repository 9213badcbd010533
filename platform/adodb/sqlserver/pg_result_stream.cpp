/*
 * Turns a complete libpq result into a rewindable row stream. Columns are described once from the
 * result's field types, and each next call converts one stored row from text to Variants. The
 * stream keeps the result alive, so rewinding only resets the row index.
 */
#include "pg_result_stream.h"

#include "pg_types.h"

namespace adodb::sqlserver {

std::vector<ColumnInfo> resultColumns(const PGresult* result)
{
    std::vector<ColumnInfo> columns(static_cast<size_t>(PQnfields(result)));
    for (int i = 0; i < PQnfields(result); ++i) {
        ColumnInfo& c = columns[static_cast<size_t>(i)];
        c.name = QString::fromUtf8(PQfname(result, i));
        describeType(PQftype(result, i), PQfmod(result, i), c);
    }
    return columns;
}

void readRow(const PGresult* result, int index, Row& row)
{
    const int columns = PQnfields(result);
    // Resizes the caller's row, so one Row object can be reused across calls.
    row.resize(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        row[static_cast<size_t>(i)] =
            PQgetisnull(result, index, i)
                ? Variant::null()
                : valueFromText(PQftype(result, i), PQgetvalue(result, index, i), PQgetlength(result, index, i));
    }
}

PgResultStream::PgResultStream(ResultPtr result, std::vector<ColumnInfo> columns)
    : m_result(std::move(result)), m_columns(std::move(columns)), m_rows(PQntuples(m_result.get()))
{
}

bool PgResultStream::next(Row& row)
{
    // Past the last row, the stream keeps answering false until rewind.
    if (m_next >= m_rows)
        return false;
    readRow(m_result.get(), static_cast<int>(m_next++), row);
    return true;
}

}  // namespace adodb::sqlserver
