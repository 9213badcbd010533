#include "pg_reader.h"

#include "adodb/errors.h"

namespace adodb::sqlserver {

namespace errc = automation::errc;

PgReader::PgReader(pgconnect::ConnectRequest request, int commandTimeout)
    : m_request(std::move(request)), m_commandTimeout(commandTimeout)
{
}

PgReader::~PgReader()
{
    close();
}

void PgReader::setCommandTimeout(int seconds)
{
    m_commandTimeout = seconds;
    if (m_link)
        m_link->setCommandTimeout(seconds);
}

std::shared_ptr<PgLink> PgReader::link()
{
    if (m_closed)
        throw adoError(errc::ObjectClosed);
    if (!m_link || !m_link->isOpen()) {
        // Cursors left on a lost session fail there; new ones start afresh.
        m_link.reset();
        m_cursors = 0;
        auto link = std::make_shared<PgLink>(pgconnect::connect(m_request));
        link->setCommandTimeout(m_commandTimeout);
        m_link = std::move(link);
    }
    return m_link;
}

QByteArray PgReader::opening(PgLink& link)
{
    if (PQtransactionStatus(link.handle()) != PQTRANS_IDLE)
        return {};
    return QByteArrayLiteral("BEGIN ISOLATION LEVEL READ COMMITTED;\n");
}

void PgReader::declared(const std::shared_ptr<PgLink>& link)
{
    if (link == m_link)
        ++m_cursors;
}

void PgReader::release(const std::shared_ptr<PgLink>& link, const QByteArray& name)
{
    if (link != m_link || m_cursors == 0 || !link->isOpen())
        return;
    try {
        if (--m_cursors > 0)
            link->runGuarded(QStringLiteral("CLOSE ") + QString::fromLatin1(name));
        else if (PQtransactionStatus(link->handle()) != PQTRANS_IDLE)
            link->run("COMMIT");
    } catch (const automation::RuntimeError&) {
        // A cursor already gone needs no closing; a session lost here is
        // logged in again when next needed.
    }
}

void PgReader::close()
{
    m_closed = true;
    m_cursors = 0;
    if (m_link)
        m_link->close();
    m_link.reset();
}

}  // namespace adodb::sqlserver
