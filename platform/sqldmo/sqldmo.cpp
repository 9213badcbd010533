#include "sqldmo.h"

#include "automation/variant.h"
#include "pgconnect/pg_connect.h"
#include "pgconnect/pg_errors.h"
#include "pgconnect/service_file.h"
#include "win/system.h"

namespace sqldmo {

using automation::RuntimeError;
namespace errc = automation::errc;

namespace {

const QString kSource = QStringLiteral("SQL-DMO");

RuntimeError notConnected()
{
    return RuntimeError(errc::UnspecifiedError, QStringLiteral("The SQLServer object is not connected."), kSource);
}

// PostgreSQL's default instance on this machine (libpq's default socket
// and port) answers, whether or not it would let us in.
bool defaultInstanceAnswers()
{
    const char* keys[] = {"dbname", "connect_timeout", nullptr};
    const char* values[] = {"postgres", "2", nullptr};
    const PGPing ping = PQpingParams(keys, values, 0);
    return ping == PQPING_OK || ping == PQPING_REJECT;
}

}  // namespace

QString NameList::Item(int index) const
{
    if (index < 1 || index > Count())
        throw automation::vbError(errc::SubscriptOutOfRange);
    return m_names.at(index - 1);
}

const Database& DatabaseList::Item(int index) const
{
    if (index < 1 || index > Count())
        throw automation::vbError(errc::SubscriptOutOfRange);
    return m_items[static_cast<size_t>(index - 1)];
}

NameList Application::ListAvailableSQLServers()
{
    const QString self = win::computerName();
    QStringList names;
    if (defaultInstanceAnswers())
        names << self;
    for (const pgconnect::Service& service : pgconnect::availableServices())
        names << self + QLatin1Char('\\') + service.name;
    return NameList(names);
}

struct SQLServer::Impl {
    pgconnect::ConnPtr conn;
};

SQLServer::SQLServer() : d(new Impl) {}

SQLServer::~SQLServer()
{
    delete d;
}

void SQLServer::Connect(const QString& serverName, const QString& login, const QString& password)
{
    pgconnect::ConnectRequest request;
    request.server = serverName;
    request.trusted = m_loginSecure;
    request.user = login;
    request.password = password;
    request.timeoutSeconds = m_loginTimeout > 0 ? m_loginTimeout : 60;
    d->conn.reset();
    d->conn = pgconnect::connect(request);
}

void SQLServer::DisConnect()
{
    d->conn.reset();
}

int16_t SQLServer::VersionMajor() const
{
    if (!d->conn)
        throw notConnected();
    return static_cast<int16_t>(PQserverVersion(d->conn.get()) / 10000);
}

QString SQLServer::VersionString() const
{
    if (!d->conn)
        throw notConnected();
    const pgconnect::ResultPtr r(PQexec(d->conn.get(), "SELECT version()"));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw pgconnect::statementError(r.get(), d->conn.get(), QStringLiteral("SELECT version()"));
    return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
}

DatabaseList SQLServer::Databases() const
{
    if (!d->conn)
        throw notConnected();
    static const char* sql =
        "SELECT datname, datistemplate OR datname = 'postgres' FROM pg_database ORDER BY datname";
    const pgconnect::ResultPtr r(PQexec(d->conn.get(), sql));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw pgconnect::statementError(r.get(), d->conn.get(), QString::fromLatin1(sql));
    std::vector<Database> items;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        items.emplace_back(QString::fromUtf8(PQgetvalue(r.get(), i, 0)), PQgetvalue(r.get(), i, 1)[0] == 't');
    return DatabaseList(std::move(items));
}

}  // namespace sqldmo
