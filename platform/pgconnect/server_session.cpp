#include "server_session.h"

#include "libpq_connect.h"
#include "pg_errors.h"

namespace pgconnect {

struct ServerSession::Connection {
    ConnPtr conn;
};

ServerSession::ServerSession(const ConnectRequest& request)
    : m_connection(std::make_unique<Connection>(Connection{connect(request)}))
{
}

ServerSession::~ServerSession() = default;

int ServerSession::serverVersion() const
{
    return PQserverVersion(m_connection->conn.get());
}

std::vector<QStringList> ServerSession::query(const QString& sql) const
{
    PGconn* conn = m_connection->conn.get();
    const ResultPtr r(PQexec(conn, sql.toUtf8().constData()));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw statementError(r.get(), conn, sql);
    std::vector<QStringList> rows;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        QStringList& row = rows.emplace_back();
        for (int c = 0; c < PQnfields(r.get()); ++c)
            row << QString::fromUtf8(PQgetvalue(r.get(), i, c));
    }
    return rows;
}

bool defaultInstanceAnswers(int timeoutSeconds)
{
    const QByteArray timeout = QByteArray::number(std::max(2, timeoutSeconds));
    const char* keys[] = {"dbname", "connect_timeout", nullptr};
    const char* values[] = {"postgres", timeout.constData(), nullptr};
    const PGPing ping = PQpingParams(keys, values, 0);
    return ping == PQPING_OK || ping == PQPING_REJECT;
}

}  // namespace pgconnect
