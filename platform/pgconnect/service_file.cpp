/*
 * Finds and reads libpq's connection service files. serviceFilePaths gives the files in lookup
 * order. readServiceFile parses one file into named sections of keyword=value lines.
 * availableServices merges them, keeping the first service of each name.
 */
#include "service_file.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTextStream>

namespace pgconnect {

QString Service::parameter(const QString& keyword) const
{
    const auto it = parameters.find(keyword);
    return it == parameters.end() ? QString() : it->second;
}

QStringList serviceFilePaths()
{
    QStringList paths;
    const QString userFile = qEnvironmentVariable("PGSERVICEFILE");
    // An empty PGSERVICEFILE counts as unset.
    paths << (userFile.isEmpty() ? QDir::homePath() + QStringLiteral("/.pg_service.conf") : userFile);
    const QString sysconf = qEnvironmentVariable("PGSYSCONFDIR");
    // Debian builds libpq with this configuration folder.
    paths << (sysconf.isEmpty() ? QStringLiteral("/etc/postgresql-common") : sysconf)
                 + QStringLiteral("/pg_service.conf");
    return paths;
}

std::vector<Service> readServiceFile(const QString& path)
{
    std::vector<Service> services;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return services;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Brackets and blanks are stripped: "[ main ]" gives the name "main".
            services.push_back(Service{line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines with no key before '=' are skipped, as are settings that come before the first
        // section.
        if (eq <= 0 || services.empty())
            continue;
        // Key and value are trimmed, and a keyword repeated in one section keeps its last value.
        services.back().parameters[line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
    }
    return services;
}

std::vector<Service> availableServices()
{
    std::vector<Service> all;
    QSet<QString> seen;
    for (const QString& path : serviceFilePaths()) {
        for (Service& s : readServiceFile(path)) {
            // Because the user file is read first, its service hides a system service of the same
            // name.
            if (seen.contains(s.name))
                continue;
            seen.insert(s.name);
            all.push_back(std::move(s));
        }
    }
    return all;
}

}  // namespace pgconnect
