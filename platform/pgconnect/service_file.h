#pragma once
// libpq's connection service files (pg_service.conf): the named services a
// SQL Server instance name ("HOST\INSTANCE") is looked up in.
#include "pgconnect/pgconnect_export.h"
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace pgconnect {

struct PGCONNECT_EXPORT Service {
    QString name;
    std::map<QString, QString> parameters;  // keyword -> value, as written
    QString parameter(const QString& keyword) const;
};

// The service files libpq reads, in its order: the file named by
// PGSERVICEFILE (else ~/.pg_service.conf), then pg_service.conf in
// PGSYSCONFDIR (else the system's configuration folder).
PGCONNECT_EXPORT QStringList serviceFilePaths();

// The services of one file in file order; a missing or unreadable file has none.
PGCONNECT_EXPORT std::vector<Service> readServiceFile(const QString& path);

// The services of all files, the first definition of a name winning.
PGCONNECT_EXPORT std::vector<Service> availableServices();

}  // namespace pgconnect
