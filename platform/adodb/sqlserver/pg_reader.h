#pragma once
// The second session of a connection, through which static recordsets read
// while the connection is not in a transaction of its own: logged in on
// first use with the connection's own request (server, database,
// credentials, login time-out) and command time-out, it holds one READ
// COMMITTED transaction open while at least one cursor lives on it and ends
// it when the last one closes. Its cursors need no WITH HOLD, so the server
// runs a query only as far as it is read; each DECLARE takes its own
// snapshot, so a recordset opened later sees the caller's later commits.
// A statement that fails there runs in a savepoint and leaves the other
// cursors readable; one cut off by the time-out ends the transaction, and
// the other cursors are declared again at their next read.
//
// The open transaction holds a share lock on every table a live cursor
// reads: the caller's INSERT, UPDATE and DELETE go on, its DDL on such a
// table (DROP, TRUNCATE, ALTER) waits until the recordset closes or the
// command time-out ends it.
#include "pg_link.h"
#include "pgconnect/libpq_connect.h"

#include <memory>

namespace adodb::sqlserver {

class PgReader {
public:
    PgReader(pgconnect::ConnectRequest request, int commandTimeout);
    ~PgReader();
    PgReader(const PgReader&) = delete;
    PgReader& operator=(const PgReader&) = delete;

    void setCommandTimeout(int seconds);

    // The link a new cursor is declared on: the reader's session, logged in
    // when there is none or the last one was lost. Raises 3704 once closed.
    std::shared_ptr<PgLink> link();
    // What opens the reader's transaction, to send before a DECLARE on
    // `link`; empty when it is open already.
    static QByteArray opening(PgLink& link);
    // A cursor now lives on `link` (as returned by link()).
    void declared(const std::shared_ptr<PgLink>& link);
    // Closes the cursor `name` on `link`; the last one ends the transaction
    // (COMMIT) instead. A cursor already gone, a session lost or closed
    // needs nothing more.
    void release(const std::shared_ptr<PgLink>& link, const QByteArray& name);

    // Ends the session; cursors left on it raise 3704 on their next read.
    void close();

private:
    pgconnect::ConnectRequest m_request;
    std::shared_ptr<PgLink> m_link;
    int m_commandTimeout;
    int m_cursors = 0;
    bool m_closed = false;
};

}  // namespace adodb::sqlserver
