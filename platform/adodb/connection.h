#pragma once
// ADO's Connection: a connection string naming a registered provider,
// opened, used for statements and closed. Open with empty arguments reopens
// with the string the connection holds.
#include "provider.h"
#include "recordset.h"

#include <memory>

namespace adodb {

class Connection {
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
    std::shared_ptr<Session> m_session;
};

}  // namespace adodb
