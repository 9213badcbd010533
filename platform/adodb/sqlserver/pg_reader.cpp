/*
 * Keeps the pool of reader sessions behind one connection's cursors. acquire hands out an idle
 * open session or logs in a new one and tracks it weakly in m_inUse. release commits the session's
 * transaction and returns it to the idle list, which holds at most kKeptIdle sessions; any beyond
 * that are closed. close ends every session and makes later acquire calls fail. Each new session
 * carries a lock-wait probe that calls back into waitsOnSibling through a weak pointer.
 */
#include "pg_reader.h"

#include "adodb/errors.h"
#include "adodb/log_category.h"
#include "automation/error_guard.h"

#include <QStringList>
#include <algorithm>

namespace adodb::sqlserver {

namespace errc = automation::errc;

namespace {

// Sessions kept, holding nothing, for the next cursors; more are logged out.
constexpr size_t kKeptIdle = 2;

}  // namespace

PgReader::PgReader(pgconnect::ConnectRequest request, int commandTimeout, std::weak_ptr<PgLink> caller)
    : m_request(std::move(request)), m_commandTimeout(commandTimeout), m_caller(std::move(caller))
{
}

PgReader::~PgReader()
{
    close();
}

void PgReader::setCommandTimeout(int seconds)
{
    m_commandTimeout = seconds;
    // Sessions already handed out get the new time-out too, for as long as a cursor still holds
    // them.
    for (const auto& link : m_idle)
        link->setCommandTimeout(seconds);
    for (const auto& weak : m_inUse)
        if (const auto link = weak.lock())
            link->setCommandTimeout(seconds);
}

std::shared_ptr<PgLink> PgReader::login()
{
    auto link = std::make_shared<PgLink>(pgconnect::connect(m_request));
    link->setCommandTimeout(m_commandTimeout);
    // The probe holds the reader weakly, so a session that outlives its reader answers false.
    // weak_from_this is also empty unless the reader is owned by a shared_ptr, and then the probe
    // likewise always answers false.
    link->setLockWaitProbe([reader = weak_from_this()](PgLink& waiting) {
        const auto r = reader.lock();
        return r && r->waitsOnSibling(waiting);
    });
    return link;
}

std::shared_ptr<PgLink> PgReader::acquire()
{
    if (m_closed)
        throw adoError(errc::ObjectClosed);
    // Drops entries whose cursors have already let go of their session, so the list does not grow
    // with every acquire.
    std::erase_if(m_inUse, [](const std::weak_ptr<PgLink>& l) { return l.expired(); });
    std::shared_ptr<PgLink> link;
    // Takes the most recently released session first. Any found closed is discarded and the next
    // one is tried.
    while (!link && !m_idle.empty()) {
        link = std::move(m_idle.back());
        m_idle.pop_back();
        if (!link->isOpen())
            link.reset();  // lost while it waited
    }
    if (!link)
        link = login();
    m_inUse.push_back(link);
    return link;
}

QByteArray PgReader::opening(PgLink& link)
{
    // Checked on the live connection each time, so once a time-out has ended the transaction, the
    // next DECLARE gets a fresh BEGIN.
    if (PQtransactionStatus(link.handle()) != PQTRANS_IDLE)
        return {};
    return QByteArrayLiteral("BEGIN ISOLATION LEVEL READ COMMITTED;\n");
}

void PgReader::release(const std::shared_ptr<PgLink>& link)
{
    // Removed from tracking first, so a session closed below is no longer reached by close or
    // setCommandTimeout.
    std::erase_if(m_inUse, [&](const std::weak_ptr<PgLink>& l) { return l.expired() || l.lock() == link; });
    if (!link->isOpen())
        return;
    try {
        // COMMIT closes the cursor with the transaction (and only rolls back
        // one that failed).
        if (PQtransactionStatus(link->handle()) != PQTRANS_IDLE)
            link->run("COMMIT");
    } catch (const automation::RuntimeError& e) {
        automation::logIgnoredError(lcAdodb(), "reader session commit", e);
        link->close();  // a session that cannot end its transaction is not used again
        return;
    }
    // After close, every released session is closed rather than kept. With two already idle, a
    // third is logged out.
    if (m_closed || m_idle.size() >= kKeptIdle)
        link->close();
    else
        m_idle.push_back(link);
}

void PgReader::close()
{
    m_closed = true;
    for (const auto& link : m_idle)
        link->close();
    m_idle.clear();
    for (const auto& weak : m_inUse)
        if (const auto link = weak.lock())
            link->close();
    m_inUse.clear();
}

bool PgReader::waitsOnSibling(PgLink& waiting)
{
    // A zero pid means there is no server process to ask about, and the answer is false.
    const int pid = waiting.backendPid();
    if (pid == 0)
        return false;
    // The other open sessions; the question goes to one that holds no
    // transaction when there is one.
    std::vector<std::shared_ptr<PgLink>> others;
    for (const auto& link : m_idle)
        others.push_back(link);
    for (const auto& weak : m_inUse)
        if (const auto link = weak.lock())
            others.push_back(link);
    if (const auto caller = m_caller.lock())
        others.push_back(caller);
    // Leaves out the waiting session itself and any session without a server process, so the
    // waiter is never counted among its own blockers.
    std::erase_if(others, [&](const std::shared_ptr<PgLink>& l) { return l.get() == &waiting || l->backendPid() == 0; });
    if (others.empty())
        return false;
    const auto quiet = std::find_if(others.begin(), others.end(), [](const std::shared_ptr<PgLink>& l) {
        return PQtransactionStatus(l->handle()) == PQTRANS_IDLE;
    });
    // Prefers a session outside any transaction, so the check adds no statement to a cursor's
    // transaction. Otherwise it takes the first one collected: idle readers come first, then those
    // in use, then the caller.
    PgLink& asked = quiet != others.end() ? **quiet : *others.front();
    QStringList pids;
    for (const auto& link : others)
        pids.append(QString::number(link->backendPid()));
    // Process ids are the server's numbers, never text from outside.
    const ResultPtr r = asked.runGuarded(
        QStringLiteral("SELECT count(*) FROM unnest(pg_blocking_pids(%1)) AS b(pid) WHERE b.pid = ANY ('{%2}'::int[])")
            .arg(pid)
            .arg(pids.join(QLatin1Char(','))));
    // No result, or a result without exactly one row, answers false. For example, blockers {4512}
    // checked against siblings {4512,4600} count 1, so the answer is true.
    return r && PQntuples(r.get()) == 1 && QByteArray(PQgetvalue(r.get(), 0, 0)).toLong() > 0;
}

}  // namespace adodb::sqlserver
