/*
 * Builds libpq keywords from a SQL Server style request and opens the connection.
 * connectionParameters joins the server's keywords with the database, the identity, the time-out
 * and the session settings. connect hands these to libpq. When the server reports the database as
 * written missing, it retries once with the name in lower case. A connection that still fails is
 * raised as a connection error; a good one has its notices silenced.
 */
#include "libpq_connect.h"

#include "pg_errors.h"

#include <pwd.h>
#include <unistd.h>

namespace pgconnect {

namespace {

void ignoreNotice(void*, const char*) {}

ConnPtr connectWith(const Parameters& params)
{
    // The pointers point into the byte arrays of params, which stay alive for the call. Both
    // arrays end with the nullptr that libpq expects.
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [k, v] : params) {
        keys.push_back(k.constData());
        values.push_back(v.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The 0 keeps libpq from reading dbname as a connection string.
    return ConnPtr(PQconnectdbParams(keys.data(), values.data(), 0));
}

}  // namespace

QString osUserName()
{
    // getpwuid returns null for an id with no passwd entry; then USER is used.
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString databaseName(const QString& sqlServerName)
{
    // Only the trimmed form is compared, so " master " also maps to postgres.
    const QString name = sqlServerName.trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("postgres");
    // Blanks a quoted value kept are part of the name: " x" is not "x".
    return sqlServerName;
}

Parameters connectionParameters(const ConnectRequest& request)
{
    Parameters p = serverParameters(request.server);
    p.emplace_back("dbname", databaseName(request.database).toUtf8());
    if (request.trusted) {
        p.emplace_back("user", osUserName().toUtf8());
    } else {
        p.emplace_back("user", request.user.toUtf8());
        p.emplace_back("password", request.password.toUtf8());
    }
    // libpq waits at least 2 seconds; 0 waits as long as it takes.
    const int timeout = request.timeoutSeconds <= 0 ? 0 : std::max(2, request.timeoutSeconds);
    // Example: a time-out of 1 gives 2, 15 stays 15, and 0 or -5 gives 0.
    p.emplace_back("connect_timeout", QByteArray::number(timeout));
    p.emplace_back("client_encoding", "UTF8");
    p.emplace_back("application_name", "Meridel");
    p.emplace_back("options", "-c DateStyle=ISO -c lc_monetary=C");
    return p;
}

ConnPtr connect(const ConnectRequest& request)
{
    Parameters params = connectionParameters(request);
    ConnPtr conn = connectWith(params);
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        const QString db = databaseName(request.database);
        const QString missing = QStringLiteral("database \"%1\" does not exist").arg(db);
        // The retry happens only when lowering changes the name and the failure is the
        // missing-database one, so a wrong password is not tried twice. If the retry fails, the
        // first connection and its message are the ones raised.
        if (db != db.toLower() && libpqMessage(conn.get()).contains(missing)) {
            for (auto& [k, v] : params)
                if (k == "dbname")
                    v = db.toLower().toUtf8();
            ConnPtr folded = connectWith(params);
            if (PQstatus(folded.get()) == CONNECTION_OK)
                conn = std::move(folded);
        }
    }
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw connectionError(conn.get());
    PQsetNoticeProcessor(conn.get(), ignoreNotice, nullptr);
    return conn;
}

}  // namespace pgconnect
