/*
 * Runs queries on a libpq connection without letting a silent server block the caller. Each query
 * is sent asynchronously, and its results are awaited with poll against a deadline. The connection
 * lives in Connection behind a unique pointer. A time-out resets it, after which every call raises
 * the dropped-connection error.
 */
#include "server_session.h"

#include "libpq_connect.h"
#include "pg_errors.h"

#include <chrono>
#include <poll.h>

namespace pgconnect {

using automation::RuntimeError;

struct ServerSession::Connection {
    ConnPtr conn;
    // The seconds each query may wait; always positive.
    int timeoutSeconds;
};

namespace {

const QString kDropped = QStringLiteral("The connection to the server was dropped after a query timed out.");

RuntimeError gone(const QString& text)
{
    return RuntimeError(automation::errc::UnspecifiedError, text, QStringLiteral("SQL-DMO"));
}

}  // namespace

// A request time-out of 0 or less, which means no login limit, still gives each query 60 seconds.
ServerSession::ServerSession(const ConnectRequest& request)
    : m_connection(std::make_unique<Connection>(
          Connection{connect(request), request.timeoutSeconds > 0 ? request.timeoutSeconds : 60}))
{
}

ServerSession::~ServerSession() = default;

int ServerSession::serverVersion() const
{
    if (!m_connection->conn)
        throw gone(kDropped);
    return PQserverVersion(m_connection->conn.get());
}

std::vector<QStringList> ServerSession::query(const QString& sql) const
{
    PGconn* conn = m_connection->conn.get();
    if (!conn)
        throw gone(kDropped);
    // A server that stops answering must not hold the caller for ever: the
    // query gets the login's time limit, and on expiry the connection,
    // which is then of no further use, is dropped.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_connection->timeoutSeconds);
    if (!PQsendQuery(conn, sql.toUtf8().constData()))
        throw statementError(nullptr, conn, sql);
    ResultPtr last;
    // All results are drained, as libpq requires before the next query. Only the last is kept, so
    // a text of several statements returns the rows of the last one.
    for (;;) {
        if (!PQisBusy(conn)) {
            ResultPtr r(PQgetResult(conn));
            if (!r)
                break;
            last = std::move(r);
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{PQsocket(conn), POLLIN, 0};
        // A deadline already past counts as no answer, without polling.
        const int ready = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
        if (ready == 0) {
            // The connection is reset because the query is still pending on it; later calls find
            // it null and raise kDropped.
            m_connection->conn.reset();
            throw RuntimeError(automation::errc::QueryTimeout, QStringLiteral("Query timeout expired"),
                               QStringLiteral("SQL-DMO"));
        }
        // EINTR only loops, polling again with the time that is left.
        if ((ready < 0 && errno != EINTR) || (ready > 0 && !PQconsumeInput(conn)))
            throw connectionError(conn);
    }
    if (PQresultStatus(last.get()) != PGRES_TUPLES_OK)
        throw statementError(last.get(), conn, sql);
    std::vector<QStringList> rows;
    for (int i = 0; i < PQntuples(last.get()); ++i) {
        QStringList& row = rows.emplace_back();
        for (int c = 0; c < PQnfields(last.get()); ++c)
            row << QString::fromUtf8(PQgetvalue(last.get(), i, c));
    }
    return rows;
}

bool defaultInstanceAnswers(int timeoutSeconds)
{
    // The wait is at least 2 seconds, libpq's minimum; no host or port is given, so libpq's
    // defaults are used.
    const QByteArray timeout = QByteArray::number(std::max(2, timeoutSeconds));
    const char* keys[] = {"dbname", "connect_timeout", nullptr};
    const char* values[] = {"postgres", timeout.constData(), nullptr};
    const PGPing ping = PQpingParams(keys, values, 0);
    // A rejected login still proves a server is listening, so it counts as answering.
    return ping == PQPING_OK || ping == PQPING_REJECT;
}

}  // namespace pgconnect
