#include "pg_sent_statement.h"

#include "adodb/log_category.h"
#include "automation/error_guard.h"
#include "pgconnect/pg_errors.h"

namespace adodb::sqlserver {

PgSentStatement::PgSentStatement(PgLink& link, QByteArray sqlForErrors) : m_link(link), m_sql(std::move(sqlForErrors))
{
}

PgSentStatement::~PgSentStatement()
{
    // Left unread, the result would meet the link's next statement.
    if (m_waiting && m_link.isOpen() && m_link.m_conn.get() == m_conn) {
        try {
            wait();
        } catch (const automation::RuntimeError& e) {
            // Whoever sent it has gone; the rows it stored stay.
            automation::logIgnoredError(lcAdodb(), "sent statement release", e);
        }
    }
}

void PgSentStatement::send(const QByteArray& name, int count, const char* const* values, const int* lengths,
                           const int* formats)
{
    m_conn = m_link.handle();
    // Non-blocking while it is on its way, so that a stalled server keeps to
    // the time-out; the rest of the message goes out while waiting.
    PQsetnonblocking(m_conn, 1);
    if (!PQsendQueryPrepared(m_conn, name.constData(), count, values, lengths, formats, 0)) {
        PQsetnonblocking(m_conn, 0);
        if (PQstatus(m_conn) == CONNECTION_BAD)
            m_link.lost(pgconnect::libpqMessage(m_conn), m_sql);
        m_link.fail(nullptr, m_sql);
    }
    if (PQflush(m_conn) < 0) {
        PQsetnonblocking(m_conn, 0);
        m_link.lost(pgconnect::libpqMessage(m_conn), m_sql);
    }
    m_waiting = true;
}

ResultPtr PgSentStatement::wait()
{
    if (!m_waiting)
        return nullptr;
    m_waiting = false;
    std::vector<ResultPtr> results;
    try {
        results = m_link.receive(m_conn, m_sql);
    } catch (...) {
        if (m_link.isOpen() && m_link.m_conn.get() == m_conn)
            PQsetnonblocking(m_conn, 0);
        throw;
    }
    PQsetnonblocking(m_conn, 0);
    return m_link.single(std::move(results), m_sql);
}

}  // namespace adodb::sqlserver
