#pragma once
// One libpq connection shared by a session and the recordsets opened on it:
// runs statements, keeps the server-side prepared statements of the
// connection, and turns failures into run-time errors.
//
// Every call waits at most the command time-out (0: no limit). On expiry the
// statement is cancelled and 0x80040E31 "Query timeout expired" raised; when
// the server does not answer the cancel either, the connection is dropped and
// the error carries the lost-connection SQLSTATE. A statement that ends on
// its own before its cancel lands keeps its result; the cancel is waited
// for and a trivial statement run after it, so that a late cancel can never
// reach the connection's next statement.
//
// Without a time-out, a statement that waits is asked about by the lock
// probe (setLockWaitProbe) now and then: when the probe finds it waiting for
// a lock that another session of the same connection holds (one that cannot
// let go while this one waits), it is cancelled and raises 0x80040E14 with
// SQLSTATE 55P03. A connection that is gone
// (closed by the server, a broken socket, a connection-class SQLSTATE) raises
// 0x80004005 with that SQLSTATE, now and on every later call.
//
// Outside an explicit transaction a failed statement never leaves the
// connection in an aborted transaction. Inside one (begin) the transaction
// stays aborted until rollback, as the server keeps it.
#include "pgconnect/pg_handles.h"
#include "automation/runtime_error.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace adodb::sqlserver {

using pgconnect::ResultPtr;

class CancelRequest;

class PgLink {
public:
    explicit PgLink(pgconnect::ConnPtr conn);
    ~PgLink();
    PgLink(const PgLink&) = delete;
    PgLink& operator=(const PgLink&) = delete;

    // The open connection; raises 3704 once closed and the lost-connection
    // error once lost.
    PGconn* handle() const;
    bool isOpen() const { return m_conn != nullptr; }
    void close();

    void setCommandTimeout(int seconds) { m_timeoutSeconds = seconds; }
    int commandTimeout() const { return m_timeoutSeconds; }

    // Asked, while a statement without time-out waits, whether it waits for
    // a lock held by another session of the same connection (called with
    // this link; runs on another one). Errors it raises count as "no".
    using LockWaitProbe = std::function<bool(PgLink& waiting)>;
    void setLockWaitProbe(LockWaitProbe probe) { m_lockWaitProbe = std::move(probe); }
    // The server process of the open connection (0 when closed or lost).
    int backendPid() const;

    // Runs a batch of one or more statements as written (simple protocol).
    // Returns the first result that has rows, else null.
    ResultPtr runBatch(const QString& sql);

    // Runs a batch whose failure must not end the caller's transaction:
    // inside a transaction it runs within a savepoint, rolled back to on
    // failure. Returns the result of the batch's last statement.
    ResultPtr runGuarded(const QString& sql);

    // Runs one statement with text parameters (none for plain queries).
    ResultPtr run(const QByteArray& sql, int count = 0, const char* const* values = nullptr);

    // Prepares `sql` (with `parameters` parameters, typed by the server) as
    // the unnamed statement and returns its description.
    ResultPtr describe(const QByteArray& sql, int parameters = 0);

    // The name of the server-side statement for `sql`, prepared on first use.
    // `types` fixes the parameters' types (else the server infers them): a
    // statement prepared for a table's columns is then not reused after the
    // table was made again with other column types.
    QByteArray prepared(const QByteArray& sql, const std::vector<Oid>& types = {});
    // `formats`: per parameter 0 for text, 1 for binary; nullptr for all text.
    ResultPtr runPrepared(const QByteArray& name, int count, const char* const* values, const int* lengths,
                          const int* formats, const QByteArray& sqlForErrors);

    // One prepared statement run once per parameter set, all sent at once
    // (pipeline mode) and ended by one sync: outside an explicit transaction
    // they commit together, inside one they run within a savepoint. Either
    // every run takes effect or none does. Returns the runs' results in
    // order; on a failing run raises its error and sets `failed` to its
    // index (the runs before it had succeeded and were undone).
    struct PipelinedRun {
        QByteArray name;
        int count = 0;
        const char* const* values = nullptr;
        const int* lengths = nullptr;
        const int* formats = nullptr;
    };
    std::vector<ResultPtr> runPipelined(const std::vector<PipelinedRun>& runs, const QByteArray& sqlForErrors,
                                        size_t& failed);

    // An explicit transaction: BEGIN, COMMIT, ROLLBACK. Begin raises 3251
    // inside one; commit and rollback raise 0x8004D00E outside one. Commit of
    // a transaction aborted by an earlier error rolls it back and raises.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

private:
    friend class PgCopyStream;  // a COPY keeps the connection between calls
    friend class PgSentStatement;  // and so does a statement sent ahead

    // Sends with `send` (a PQsend* call) and collects every result within the
    // time-out. `statement` (UTF-8) becomes text only for an error.
    template <class Send>
    std::vector<ResultPtr> exchange(Send&& send, const QByteArray& statement);
    // Collects results until the server has nothing more (one statement) or
    // until the pipeline's sync (`pipelined`).
    std::vector<ResultPtr> receive(PGconn* c, const QByteArray& statement, bool pipelined = false);
    // After a statement that ended before the cancel sent for it landed:
    // waits for the cancel request and runs a trivial statement that takes
    // a late cancel instead of the next statement.
    void settleLateCancel(const QByteArray& statement);
    // The single result of a one-statement exchange, raising its error.
    ResultPtr single(std::vector<ResultPtr> results, const QByteArray& statement);
    [[noreturn]] void timedOut(const QByteArray& statement);
    [[noreturn]] void lost(const QString& text, const QByteArray& statement);
    // Raises the error of `result`, first putting the connection back in a usable state.
    [[noreturn]] void fail(const PGresult* result, const QByteArray& statement);

    pgconnect::ConnPtr m_conn;
    std::optional<automation::RuntimeError> m_lost;
    QHash<QByteArray, QByteArray> m_statements;  // statement text and parameter types -> name
    int m_timeoutSeconds = 30;
    bool m_inTransaction = false;
    std::unique_ptr<CancelRequest> m_cancel;  // sent for a statement that then ended on its own
    LockWaitProbe m_lockWaitProbe;
};

// True for a server error that ends the session (connection-class SQLSTATEs
// and the server's shutdown and termination states).
bool endsSession(const QString& sqlState);

}  // namespace adodb::sqlserver
