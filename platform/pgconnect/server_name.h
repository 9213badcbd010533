#pragma once
// SQL Server's server-name forms and where they lead on PostgreSQL.
//
//   HOST\INSTANCE  the instance is a service of the connection service file
//                  (on another host: that service's port, on that host)
//   HOST,PORT      that port
//   HOST           the default port
//
// A HOST that is this computer's name, "(local)", "." or "localhost" (or
// empty) is this machine, reached through the local socket: the one the
// service names, or for HOST,PORT the socket of a service with that port,
// else libpq's default socket. Any other HOST is reached over TCP.
#include "pgconnect/pgconnect_export.h"
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace pgconnect {

struct PGCONNECT_EXPORT ServerName {
    QString host;      // as written, blanks trimmed
    QString instance;  // HOST\INSTANCE
    QString port;      // HOST,PORT
};

PGCONNECT_EXPORT ServerName parseServerName(const QString& text);

// True for the names that mean this machine.
PGCONNECT_EXPORT bool isThisComputer(const QString& host);

using Parameters = std::vector<std::pair<QByteArray, QByteArray>>;

// libpq connection keywords (service, host, port) for a server name.
PGCONNECT_EXPORT Parameters serverParameters(const QString& serverName);

}  // namespace pgconnect
