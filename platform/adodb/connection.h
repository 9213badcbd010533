#pragma once
// ADO's Connection: a connection string naming a registered provider,
// opened, used for statements and closed. Open with empty arguments reopens
// with the string the connection holds.
#include "adodb/adodb_export.h"
#include "provider.h"
#include "recordset.h"

#include <memory>

namespace adodb {

class ADODB_EXPORT Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& ConnectionString() const { return m_connectionString; }
    void setConnectionString(const QString& text);  // raises 3705 while open
    ConnectModeEnum Mode() const { return m_mode; }
    void setMode(ConnectModeEnum mode) { m_mode = mode; }
    ObjectStateEnum State() const { return m_session ? adStateOpen : adStateClosed; }

    // Seconds an Open may wait for the server (15 by default; 0: no limit).
    // A "Connect Timeout" in the connection string takes its place.
    long ConnectionTimeout() const { return m_connectionTimeout; }
    void setConnectionTimeout(long seconds);  // raises 3705 while open
    // Seconds a statement may run (30 by default; 0: no limit), for Execute
    // and for the recordsets opened on this connection. On expiry the
    // statement is cancelled and 0x80040E31 "Query timeout expired" raised.
    long CommandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(long seconds);

    // One explicit transaction around the statements that follow, ended by
    // CommitTrans or RollbackTrans (0x8004D00E without one). A failed
    // statement inside it leaves it to be rolled back.
    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();

    // An empty connection string uses the one set before (and the one the
    // last Open used). Raises 3706 for an unregistered provider, 3705 when open.
    void Open(const QString& connectionString = {}, const QString& userId = {}, const QString& password = {},
              long options = adOptionUnspecified);
    // Runs a command; its rows, read forward, or a closed recordset when none.
    std::unique_ptr<Recordset> Execute(const QString& commandText, long options = adOptionUnspecified);
    void Close();  // raises 3704 when closed

    // For Recordset::Open; raises 3704 when closed.
    std::shared_ptr<Session> session() const;

private:
    QString m_connectionString;
    ConnectModeEnum m_mode = adModeUnknown;
    long m_connectionTimeout = 15;
    long m_commandTimeout = 30;
    std::shared_ptr<Session> m_session;
};

}  // namespace adodb
