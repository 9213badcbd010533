#pragma once
// One libpq connection shared by a session and the recordsets opened on it:
// runs statements, keeps the server-side prepared statements of the
// connection, and turns failures into run-time errors. A failed statement
// never leaves the connection in an aborted transaction.
#include "pgconnect/pg_handles.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace adodb::sqlserver {

using pgconnect::ResultPtr;

class PgLink {
public:
    explicit PgLink(pgconnect::ConnPtr conn);

    // The open connection; raises 3704 once closed.
    PGconn* handle() const;
    bool isOpen() const { return m_conn != nullptr; }
    void close();

    // Runs a batch of one or more statements as written (simple protocol).
    // Returns the first result that has rows, else null.
    ResultPtr runBatch(const QString& sql);

    // Runs a batch whose failure must not end the caller's transaction:
    // inside a transaction it runs within a savepoint, rolled back to on
    // failure. Returns the result of the batch's last statement.
    ResultPtr runGuarded(const QString& sql);

    // Runs one statement with text parameters (none for plain queries).
    ResultPtr run(const QByteArray& sql, int count = 0, const char* const* values = nullptr);

    // The name of the server-side statement for `sql`, prepared on first use.
    QByteArray prepared(const QByteArray& sql);
    ResultPtr runPrepared(const QByteArray& name, int count, const char* const* values, const int* lengths,
                          const QByteArray& sqlForErrors);

    // Raises the error of a result that did not succeed.
    void check(const PGresult* result, const QString& statement);

private:
    // Raises the error of `result`, first putting the connection back in a usable state.
    [[noreturn]] void fail(const PGresult* result, const QString& statement);

    pgconnect::ConnPtr m_conn;
    QHash<QByteArray, QByteArray> m_statements;  // statement text -> name
};

}  // namespace adodb::sqlserver
