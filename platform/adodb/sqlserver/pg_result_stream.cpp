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

PgResultStream::PgResultStream(ResultPtr result, std::vector<ColumnInfo> columns)
    : m_result(std::move(result)), m_columns(std::move(columns)), m_rows(PQntuples(m_result.get()))
{
    for (int i = 0; i < PQnfields(m_result.get()); ++i)
        m_types.push_back(PQftype(m_result.get(), i));
}

bool PgResultStream::next(Row& row)
{
    if (m_next >= m_rows)
        return false;
    const PGresult* r = m_result.get();
    const int row_ = static_cast<int>(m_next++);
    row.resize(m_types.size());
    for (int i = 0; i < static_cast<int>(m_types.size()); ++i) {
        row[static_cast<size_t>(i)] = PQgetisnull(r, row_, i)
            ? Variant::null()
            : valueFromText(m_types[static_cast<size_t>(i)], PQgetvalue(r, row_, i), PQgetlength(r, row_, i));
    }
    return true;
}

}  // namespace adodb::sqlserver
