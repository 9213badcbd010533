#pragma once
// Opening a PostgreSQL session the way a SQL Server client names it: server
// name, database, and either the operating-system identity (trusted) or a
// login with its password. libpq-free: the connection itself is opened by
// libpq_connect.h (for code that links libpq) or server_session.h.
#include "pgconnect/pgconnect_export.h"
#include "server_name.h"

#include <QString>

namespace pgconnect {

struct PGCONNECT_EXPORT ConnectRequest {
    QString server;                 // SQL Server's forms, see server_name.h
    QString database;               // empty or "master": the maintenance database
    bool trusted = true;            // the OS user's role, no password
    QString user;                   // login and password when not trusted
    QString password;
    int timeoutSeconds = 15;        // login time-out; at least 2 (libpq's minimum), 0 no limit
};

// The role of the operating-system user running the program.
PGCONNECT_EXPORT QString osUserName();

// The database a SQL Server name stands for ("master" -> "postgres"); any
// other name as it is, blanks included.
PGCONNECT_EXPORT QString databaseName(const QString& sqlServerName);

// All libpq keywords for the request (for tests and diagnostics; the
// password is included).
PGCONNECT_EXPORT Parameters connectionParameters(const ConnectRequest& request);

}  // namespace pgconnect
