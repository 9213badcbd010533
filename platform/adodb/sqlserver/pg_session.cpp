/*
 * Runs the provider's session over libpq. A "USE" batch switches database; any other batch runs on
 * the current PgLink and comes back as a PgResultStream, and recordsets open through openSource
 * with the current link and reader. Switching database connects again with the same request under
 * the new database name. The old link and reader are then kept only as weak pointers, so
 * recordsets still holding them can be closed with the session. The command time-out is held here
 * and handed to each new link and reader.
 */
#include "pg_session.h"

#include "pg_native.h"
#include "pg_result_stream.h"
#include "pg_source.h"
#include "adodb/errors.h"
#include "pgconnect/pg_errors.h"

#include <QRegularExpression>

namespace adodb::sqlserver {

using automation::RuntimeError;
namespace errc = automation::errc;

// For example "use [Sales];" gives "Sales", USE "x" gives "x" and "use db1" gives "db1". Anything
// after the name makes the match fail and gives empty. The name is the first non-empty capture of
// the three alternatives.
QString useTarget(const QString& batch)
{
    static const QRegularExpression use(QStringLiteral(R"re(^\s*use\s+(?:\[([^\]]+)\]|"([^"]+)"|([^\s;\[\]"]+))\s*;?\s*$)re"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = use.match(batch);
    if (!m.hasMatch())
        return {};
    for (int i = 1; i <= 3; ++i)
        if (m.hasCaptured(i) && !m.captured(i).isEmpty())
            return m.captured(i);
    return {};
}

namespace {

// The connection's own session and its readers, each asking the others
// about the locks it waits for.
std::shared_ptr<PgReader> readersOf(const std::shared_ptr<PgLink>& link, const pgconnect::ConnectRequest& request,
                                    int commandTimeout)
{
    auto reader = std::make_shared<PgReader>(request, commandTimeout, link);
    // The probe holds the reader only weakly, so the link does not keep it alive. Once the reader
    // is gone the probe answers false.
    link->setLockWaitProbe([weak = std::weak_ptr<PgReader>(reader)](PgLink& waiting) {
        const auto r = weak.lock();
        return r && r->waitsOnSibling(waiting);
    });
    return reader;
}

}  // namespace

// m_reader is built from m_commandTimeout. This relies on m_commandTimeout being declared before
// m_reader, so that it already holds its default of 30.
PgSession::PgSession(pgconnect::ConnectRequest request, pgconnect::ConnPtr conn)
    : m_request(std::move(request)), m_link(std::make_shared<PgLink>(std::move(conn))),
      m_reader(readersOf(m_link, m_request, m_commandTimeout))
{
}

PgSession::~PgSession() = default;

std::unique_ptr<RowStream> PgSession::execute(const QString& commandText)
{
    const QString target = useTarget(commandText);
    if (!target.isEmpty()) {
        useDatabase(target, commandText);
        // A USE batch yields no recordset.
        return nullptr;
    }
    ResultPtr rows = m_link->runBatch(commandText);
    // A batch with no result to read gives a null stream.
    if (!rows)
        return nullptr;
    std::vector<ColumnInfo> columns = resultColumns(rows.get());
    return std::make_unique<PgResultStream>(std::move(rows), std::move(columns));
}

void PgSession::useDatabase(const QString& name, const QString& statement)
{
    // Database names compare without case, as on SQL Server: the exact name
    // first, else the one that differs only in case.
    QString database = pgconnect::databaseName(name);
    const QByteArray wanted = database.toUtf8();
    const char* values[] = {wanted.constData()};
    // "ORDER BY datname = $1 DESC" puts the exact match first; among names that differ only in
    // case, the alphabetically first wins. If none is found, the name is used as given and the
    // connection attempt decides.
    const ResultPtr found = m_link->run(
        "SELECT datname FROM pg_database WHERE lower(datname) = lower($1) ORDER BY datname = $1 DESC, datname", 1,
        values);
    if (PQntuples(found.get()) > 0)
        database = QString::fromUtf8(PQgetvalue(found.get(), 0, 0));

    pgconnect::ConnectRequest request = m_request;
    request.database = database;
    pgconnect::ConnPtr conn;
    try {
        conn = pgconnect::connect(request);
    } catch (const RuntimeError& e) {
        // A failed connect is raised as a statement error carrying the USE text. m_link, m_reader
        // and m_request are not touched yet, so the session stays on its old database.
        throw RuntimeError(errc::StatementError, e.description(), e.source()).withStatement(statement);
    }
    // Recordsets opened before keep the old connection as long as they live.
    std::erase_if(m_previous, [](const std::weak_ptr<PgLink>& l) { return l.expired(); });
    m_previous.push_back(m_link);
    m_link = std::make_shared<PgLink>(std::move(conn));
    m_link->setCommandTimeout(m_commandTimeout);
    std::erase_if(m_previousReaders, [](const std::weak_ptr<PgReader>& r) { return r.expired(); });
    m_previousReaders.push_back(m_reader);
    m_reader = readersOf(m_link, request, m_commandTimeout);
    m_request = request;
}

OpenedSource PgSession::openSource(const QString& source, CursorTypeEnum, LockTypeEnum lock)
{
    return sqlserver::openSource(m_link, m_reader, source, lock != adLockReadOnly);
}

OpenedSource PgSession::openCommand(const QString& statement, const std::vector<Variant>& parameters,
                                    CursorTypeEnum, LockTypeEnum lock)
{
    return sqlserver::openSource(m_link, m_reader, statement, lock != adLockReadOnly, parameters);
}

void PgSession::setCommandTimeout(int seconds)
{
    // Only the current link and reader get the new time-out; links and readers left by USE keep
    // theirs.
    m_commandTimeout = seconds;
    m_link->setCommandTimeout(seconds);
    m_reader->setCommandTimeout(seconds);
}

void PgSession::close()
{
    // Closes the current link and reader and every earlier one still alive, then forgets the
    // earlier ones.
    m_link->close();
    for (const std::weak_ptr<PgLink>& previous : m_previous)
        if (const auto link = previous.lock())
            link->close();
    m_previous.clear();
    m_reader->close();
    for (const std::weak_ptr<PgReader>& previous : m_previousReaders)
        if (const auto reader = previous.lock())
            reader->close();
    m_previousReaders.clear();
}

PGconn* nativeConnection(Connection& connection)
{
    const auto session = connection.session();
    const auto* pg = dynamic_cast<const PgSession*>(session.get());
    // Any session that is not a PgSession raises NotSupported.
    if (!pg)
        throw adoError(errc::NotSupported);
    return pg->native();
}

}  // namespace adodb::sqlserver
