/*
 * Implements Connection over a provider Session held in a shared pointer, where being open means
 * only that the pointer is set. Open parses the connection string, finds the provider by name,
 * adds a connect timeout when none is given and applies the command timeout. Statements and
 * transactions go through session(), which raises ObjectClosed when the connection is closed.
 */
#include "connection.h"

#include "errors.h"
#include "log_category.h"

#include "automation/error_guard.h"

namespace adodb {

using namespace automation;

Connection::Connection() = default;

Connection::~Connection()
{
    // Releasing a connection never fails: an error closing it is only logged.
    if (m_session)
        automation::guarded([this] { m_session->close(); }, automation::ignoreAndLog(lcAdodb(), "Connection release"));
}

void Connection::setConnectionString(const QString& text)
{
    // Settings that shape the next Open are refused while a session exists.
    if (m_session)
        throw adoError(errc::ObjectOpen);
    m_connectionString = text;
}

void Connection::setConnectionTimeout(long seconds)
{
    if (m_session)
        throw adoError(errc::ObjectOpen);
    if (seconds < 0)
        throw RuntimeError(errc::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    m_connectionTimeout = seconds;
}

void Connection::setCommandTimeout(long seconds)
{
    if (seconds < 0)
        throw RuntimeError(errc::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    m_commandTimeout = seconds;
    // Applied to a live session at once and again at each later Open.
    if (m_session)
        m_session->setCommandTimeout(int(seconds));
}

long Connection::BeginTrans()
{
    session()->beginTransaction();
    // Always returns 1.
    return 1;
}

void Connection::CommitTrans()
{
    session()->commitTransaction();
}

void Connection::RollbackTrans()
{
    session()->rollbackTransaction();
}

void Connection::Open(const QString& connectionString, const QString& userId, const QString& password, long)
{
    if (m_session)
        throw adoError(errc::ObjectOpen);
    if (!connectionString.isEmpty())
        m_connectionString = connectionString;
    ConnectionProperties props = parseConnectionString(m_connectionString);
    const auto provider = props.find(QStringLiteral("provider"));
    const QString name = provider == props.end() ? QString() : provider->second;
    // A timeout given in the string under either name wins. Otherwise the stored value, 15 by
    // default, is added.
    if (!props.count(QStringLiteral("connect timeout")) && !props.count(QStringLiteral("connection timeout")))
        props[QStringLiteral("connect timeout")] = QString::number(m_connectionTimeout);
    m_session = ProviderRegistry::instance().find(name)->open(props, userId, password, m_mode);
    m_session->setCommandTimeout(int(m_commandTimeout));
}

std::unique_ptr<Recordset> Connection::Execute(const QString& commandText, long)
{
    auto rs = std::make_unique<Recordset>();
    // A statement that yields no rows leaves the recordset closed.
    if (auto rows = session()->execute(commandText))
        rs->openStream(std::move(rows), adOpenForwardOnly);
    return rs;
}

void Connection::Close()
{
    if (!m_session)
        throw adoError(errc::ObjectClosed);
    // The session is moved out first, so State() reports closed even if close() throws.
    auto session = std::move(m_session);
    session->close();
}

std::shared_ptr<Session> Connection::session() const
{
    if (!m_session)
        throw adoError(errc::ObjectClosed);
    // A copy of the shared pointer keeps the session object alive for its holder after Close.
    return m_session;
}

}  // namespace adodb
