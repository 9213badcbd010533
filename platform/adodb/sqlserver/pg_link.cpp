#include "pg_link.h"

#include "adodb/errors.h"
#include "pgconnect/pg_errors.h"

#include <vector>

namespace adodb::sqlserver {

namespace {

bool succeeded(const PGresult* r)
{
    const ExecStatusType s = PQresultStatus(r);
    return r && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY);
}

}  // namespace

PgLink::PgLink(pgconnect::ConnPtr conn) : m_conn(std::move(conn)) {}

PGconn* PgLink::handle() const
{
    if (!m_conn)
        throw adoError(automation::errc::ObjectClosed);
    return m_conn.get();
}

void PgLink::close()
{
    m_statements.clear();
    m_conn.reset();
}

void PgLink::fail(const PGresult* result, const QString& statement)
{
    automation::RuntimeError error = pgconnect::statementError(result, m_conn.get(), statement);
    // An error inside an explicit transaction would leave every later
    // statement refused until a rollback.
    if (PQstatus(m_conn.get()) == CONNECTION_OK && PQtransactionStatus(m_conn.get()) == PQTRANS_INERROR)
        ResultPtr(PQexec(m_conn.get(), "ROLLBACK"));
    throw error;
}

void PgLink::check(const PGresult* result, const QString& statement)
{
    if (!succeeded(result))
        fail(result, statement);
}

ResultPtr PgLink::runBatch(const QString& sql)
{
    PGconn* c = handle();
    const QByteArray text = sql.toUtf8();
    if (!PQsendQuery(c, text.constData()))
        fail(nullptr, sql);
    ResultPtr rows;
    ResultPtr error;
    while (PGresult* r = PQgetResult(c)) {
        ResultPtr result(r);
        if (!succeeded(r)) {
            if (!error)
                error = std::move(result);
        } else if (!rows && PQresultStatus(r) == PGRES_TUPLES_OK) {
            rows = std::move(result);
        }
    }
    if (error)
        fail(error.get(), sql);
    if (PQstatus(c) != CONNECTION_OK)
        fail(nullptr, sql);
    return rows;
}

ResultPtr PgLink::runGuarded(const QString& sql)
{
    PGconn* c = handle();
    const bool guarded = PQtransactionStatus(c) == PQTRANS_INTRANS;
    QByteArray text = sql.toUtf8();
    if (guarded)
        text = "SAVEPOINT meridel_guard;\n" + text + "\n;RELEASE SAVEPOINT meridel_guard";
    if (!PQsendQuery(c, text.constData()))
        fail(nullptr, sql);
    std::vector<ResultPtr> results;
    ResultPtr error;
    while (PGresult* r = PQgetResult(c)) {
        ResultPtr result(r);
        if (!succeeded(r)) {
            if (!error)
                error = std::move(result);
        } else if (PQresultStatus(r) != PGRES_EMPTY_QUERY) {
            results.push_back(std::move(result));
        }
    }
    if (error) {
        automation::RuntimeError e = pgconnect::statementError(error.get(), c, sql);
        if (guarded && PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) == PQTRANS_INERROR)
            ResultPtr(PQexec(c, "ROLLBACK TO SAVEPOINT meridel_guard; RELEASE SAVEPOINT meridel_guard"));
        else if (PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) == PQTRANS_INERROR)
            ResultPtr(PQexec(c, "ROLLBACK"));
        throw e;
    }
    if (PQstatus(c) != CONNECTION_OK)
        fail(nullptr, sql);
    // The savepoint's own two results are not the batch's.
    const size_t own = guarded ? 1 : 0;
    if (results.size() < 2 * own + 1)
        return nullptr;
    return std::move(results[results.size() - 1 - own]);
}

ResultPtr PgLink::run(const QByteArray& sql, int count, const char* const* values)
{
    ResultPtr r(PQexecParams(handle(), sql.constData(), count, nullptr, values, nullptr, nullptr, 0));
    if (!succeeded(r.get()))
        fail(r.get(), QString::fromUtf8(sql));
    return r;
}

QByteArray PgLink::prepared(const QByteArray& sql)
{
    const auto it = m_statements.constFind(sql);
    if (it != m_statements.cend())
        return *it;
    const QByteArray name = "meridel_" + QByteArray::number(m_statements.size() + 1);
    ResultPtr r(PQprepare(handle(), name.constData(), sql.constData(), 0, nullptr));
    if (!succeeded(r.get()))
        fail(r.get(), QString::fromUtf8(sql));
    m_statements.insert(sql, name);
    return name;
}

ResultPtr PgLink::runPrepared(const QByteArray& name, int count, const char* const* values, const int* lengths,
                              const QByteArray& sqlForErrors)
{
    ResultPtr r(PQexecPrepared(handle(), name.constData(), count, values, lengths, nullptr, 0));
    if (!succeeded(r.get()))
        fail(r.get(), QString::fromUtf8(sqlForErrors));
    return r;
}

}  // namespace adodb::sqlserver
