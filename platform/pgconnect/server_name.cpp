/*
 * Maps a SQL Server server name onto libpq keywords. parseServerName splits it into a host and
 * either an instance or a port. isThisComputer decides whether that host is this machine.
 * serverParameters then picks service, host and port, looking in the service files for the socket
 * folder of a local port.
 */
#include "server_name.h"

#include "log_category.h"
#include "service_file.h"

#include "automation/error_guard.h"
#include "win/system.h"

namespace pgconnect {

ServerName parseServerName(const QString& text)
{
    ServerName name;
    const QString t = text.trimmed();
    // A backslash takes precedence over a comma: "db\main,5433" gives instance "main,5433" and no
    // port.
    const int slash = t.indexOf(QLatin1Char('\\'));
    const int comma = t.indexOf(QLatin1Char(','));
    if (slash >= 0) {
        name.host = t.left(slash).trimmed();
        name.instance = t.mid(slash + 1).trimmed();
    } else if (comma >= 0) {
        name.host = t.left(comma).trimmed();
        name.port = t.mid(comma + 1).trimmed();
    } else {
        name.host = t;
    }
    return name;
}

bool isThisComputer(const QString& host)
{
    if (host.isEmpty() || host == QLatin1String(".") || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0
        || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QString self;
    try {
        // If the computer name cannot be read, the error is logged and ignored, and only the fixed
        // local names count as this machine.
        self = win::computerName();
    } catch (const automation::RuntimeError& e) {
        automation::logIgnoredError(lcPgconnect(), "isThisComputer", e);
        return false;
    }
    // A fully qualified name and the short one name the same machine.
    const auto shortName = [](const QString& h) { return h.section(QLatin1Char('.'), 0, 0); };
    // Example: "SRV.corp" and a computer name "srv" both shorten to "srv" and match.
    return shortName(host).compare(shortName(self), Qt::CaseInsensitive) == 0;
}

namespace {

// The socket folder of a service on this machine that listens on `port`.
QString socketForPort(const QString& port)
{
    for (const Service& s : availableServices()) {
        const QString host = s.parameter(QStringLiteral("host"));
        // Only a host starting with '/' is a socket folder; services reached over TCP are passed
        // over.
        if (host.startsWith(QLatin1Char('/')) && s.parameter(QStringLiteral("port")) == port)
            return host;
    }
    return {};
}

}  // namespace

Parameters serverParameters(const QString& serverName)
{
    const ServerName name = parseServerName(serverName);
    const bool local = isThisComputer(name.host);
    Parameters p;
    // Locally the service alone decides the socket. For another host, the explicit host is added,
    // so libpq reaches that host with the service's other settings, such as its port.
    if (!name.instance.isEmpty()) {
        p.emplace_back("service", name.instance.toUtf8());
        if (!local)
            p.emplace_back("host", name.host.toUtf8());
    } else if (!name.port.isEmpty()) {
        if (local) {
            const QString socket = socketForPort(name.port);
            // No service with that port leaves host unset, so libpq uses its default socket with
            // the given port.
            if (!socket.isEmpty())
                p.emplace_back("host", socket.toUtf8());
        } else {
            p.emplace_back("host", name.host.toUtf8());
        }
        p.emplace_back("port", name.port.toUtf8());
    } else if (!local) {
        p.emplace_back("host", name.host.toUtf8());
    }
    return p;
}

}  // namespace pgconnect
