#pragma once
// The reader sessions of a connection, through which static recordsets read
// while the connection is not in a transaction of its own. Each cursor has a
// session to itself, logged in with the connection's own request (server,
// database, credentials, login time-out) and command time-out, and holding
// one READ COMMITTED transaction only while that cursor lives: the cursor
// needs no WITH HOLD, so the server runs its query only as far as it is
// read, and each DECLARE takes its own snapshot, so a recordset opened later
// sees the caller's later commits. When the cursor closes, its transaction
// ends (COMMIT) and the session waits, holding nothing, for the next cursor;
// a few such sessions are kept for reuse. A statement that fails there runs
// in a savepoint and leaves the cursor readable; one cut off by the time-out
// ends the transaction, and the cursor is declared again at its next read.
//
// A cursor's transaction holds a share lock on the tables it reads, only
// until its recordset closes (or reads again from the start): the caller's
// INSERT, UPDATE and DELETE go on, its DDL on such a table (DROP, TRUNCATE,
// ALTER) waits until then. Such a wait cannot end while the caller waits (it
// is the caller that closes recordsets): it ends at the command time-out,
// or, without one, as soon as the lock probe (waitsOnSibling) finds it.
#include "pg_link.h"
#include "pgconnect/libpq_connect.h"

#include <memory>
#include <vector>

namespace adodb::sqlserver {

class PgReader : public std::enable_shared_from_this<PgReader> {
public:
    // `caller`: the connection's own session, asked about locks a reader
    // session waits for.
    PgReader(pgconnect::ConnectRequest request, int commandTimeout, std::weak_ptr<PgLink> caller);
    ~PgReader();
    PgReader(const PgReader&) = delete;
    PgReader& operator=(const PgReader&) = delete;

    void setCommandTimeout(int seconds);

    // A session for one cursor: one waiting for reuse, else a new login.
    // Raises 3704 once closed.
    std::shared_ptr<PgLink> acquire();
    // What opens the session's transaction, to send before a DECLARE on
    // `link`; empty when it is open already.
    static QByteArray opening(PgLink& link);
    // The cursor on `link` is done (or was never declared): its transaction
    // ends, which also closes the cursor, and the session waits for reuse.
    // A session lost or closed is let go.
    void release(const std::shared_ptr<PgLink>& link);

    // Ends every session; cursors left on them raise 3704 on their next read.
    void close();

    // Whether `waiting` (the caller's session or one of the readers) waits
    // for a lock that another session of the connection holds. Asked on a
    // session other than `waiting`; false without another one.
    bool waitsOnSibling(PgLink& waiting);

private:
    std::shared_ptr<PgLink> login();

    pgconnect::ConnectRequest m_request;
    int m_commandTimeout;
    std::weak_ptr<PgLink> m_caller;
    std::vector<std::shared_ptr<PgLink>> m_idle;
    std::vector<std::weak_ptr<PgLink>> m_inUse;
    bool m_closed = false;
};

}  // namespace adodb::sqlserver
