/*
 * Provides SQL-DMO style objects over PostgreSQL. Application lists the servers reachable from
 * here. SQLServer keeps a ServerSession in Impl and answers version and database questions through
 * queries on it. Any call made before Connect or after DisConnect raises the not-connected error.
 */
#include "sqldmo.h"

#include "automation/variant.h"
#include "pgconnect/server_session.h"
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

}  // namespace

QString NameList::Item(int index) const
{
    // Indexes start at 1: index 1 is the first name, and 0 or Count()+1 raise subscript out of
    // range.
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
    // The default instance is listed under the bare computer name, but only if it answers within 2
    // seconds. Each service is listed as computer\service without any check.
    if (pgconnect::defaultInstanceAnswers(2))
        names << self;
    for (const pgconnect::Service& service : pgconnect::availableServices())
        names << self + QLatin1Char('\\') + service.name;
    return NameList(names);
}

struct SQLServer::Impl {
    std::unique_ptr<pgconnect::ServerSession> session;

    const pgconnect::ServerSession& connected() const
    {
        if (!session)
            throw notConnected();
        return *session;
    }
};

SQLServer::SQLServer() : d(std::make_unique<Impl>()) {}

SQLServer::~SQLServer() = default;

void SQLServer::Connect(const QString& serverName, const QString& login, const QString& password)
{
    pgconnect::ConnectRequest request;
    request.server = serverName;
    request.trusted = m_loginSecure;
    request.user = login;
    request.password = password;
    // A time-out of 0 or less becomes 60, so queries on this session always have a limit.
    request.timeoutSeconds = m_loginTimeout > 0 ? m_loginTimeout : 60;
    // The old session is closed before the new one opens; if connecting throws, the object is left
    // disconnected.
    d->session.reset();
    d->session = std::make_unique<pgconnect::ServerSession>(request);
}

void SQLServer::DisConnect()
{
    d->session.reset();
}

int16_t SQLServer::VersionMajor() const
{
    // Example: 150004 / 10000 gives 15.
    return static_cast<int16_t>(d->connected().serverVersion() / 10000);
}

QString SQLServer::VersionString() const
{
    // SELECT version() yields one row with one column, taken whole.
    return d->connected().query(QStringLiteral("SELECT version()")).at(0).at(0);
}

DatabaseList SQLServer::Databases() const
{
    const auto rows = d->connected().query(
        QStringLiteral("SELECT datname, datistemplate OR datname = 'postgres' FROM pg_database ORDER BY datname"));
    std::vector<Database> items;
    for (const QStringList& row : rows)
        items.emplace_back(row.at(0), row.at(1) == QLatin1String("t"));
    return DatabaseList(std::move(items));
}

}  // namespace sqldmo
