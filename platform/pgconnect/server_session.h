#pragma once
// A plain session on a server, without libpq in sight: the SQL-DMO
// stand-in reads the server's version and lists through it.
#include "pgconnect/pgconnect_export.h"
#include "pg_connect.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace pgconnect {

class PGCONNECT_EXPORT ServerSession {
public:
    // Connects as libpq_connect.h's connect does (same errors).
    explicit ServerSession(const ConnectRequest& request);
    ~ServerSession();
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    // The server's version number (150004 for 15.4).
    int serverVersion() const;
    // The rows of a query as texts, a null value as an empty text; raises
    // the statement's error (pg_errors.h's numbers). A query the server does
    // not answer within the request's time-out raises 0x80040E31 and ends
    // the session.
    std::vector<QStringList> query(const QString& sql) const;

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

// True when this computer's default instance (libpq's default socket and
// port) answers within `timeoutSeconds`, whether or not it would let us in.
PGCONNECT_EXPORT bool defaultInstanceAnswers(int timeoutSeconds);

}  // namespace pgconnect
