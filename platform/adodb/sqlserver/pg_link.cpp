/*
 * Runs statements over one libpq connection in non-blocking mode, so every wait is bounded by the
 * command time-out or can be cut short by the lock probe. Each public call goes through exchange,
 * which sends with a PQsend* call, collects results in receive, and then lets settleLateCancel
 * absorb a cancel that arrived after its statement had already ended. Failures go through fail,
 * lost and timedOut: a connection that is gone is dropped and its error kept in m_lost, so
 * handle() raises it again on every later call. The m_inTransaction flag, set and cleared by
 * begin, commit and rollback, decides whether recovery rolls back the implicit transaction or only
 * goes back to a savepoint.
 */
#include "pg_link.h"

#include "adodb/errors.h"
#include "adodb/log_category.h"
#include "automation/error_guard.h"
#include "pgconnect/pg_errors.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>

namespace adodb::sqlserver {

using automation::RuntimeError;
namespace errc = automation::errc;

namespace {

const QString kSource = QStringLiteral("Microsoft SQL Server Native Client");
const QString kTimeoutText = QStringLiteral("Query timeout expired");
// How long a cancelled statement may take to end before its connection is
// dropped, and how long a cancel request may take to get through.
constexpr int kCancelGraceSeconds = 5;
// When a statement without time-out is first asked about lock waits, and then how often.
constexpr std::chrono::milliseconds kFirstLockProbe{250};
constexpr std::chrono::milliseconds kLockProbeInterval{1000};
const QString kCanceledState = QStringLiteral("57014");
const QString kOwnLockState = QStringLiteral("55P03");
const QString kOwnLockText = QStringLiteral(
    "The statement was cancelled: it waits for a lock that this connection holds itself (a recordset still open on "
    "it, or its own transaction), which cannot be let go while the statement waits.");

// A null result counts as a failure. An empty query counts as a success, so a batch holding no
// statement does not raise.
bool succeeded(const PGresult* r)
{
    const ExecStatusType s = PQresultStatus(r);
    return r && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY);
}

// A missing result or a missing field gives an empty text, which matches none of the states it is
// compared with.
QString sqlState(const PGresult* r)
{
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return QString::fromLatin1(state ? state : "");
}

// Non-blocking while a call is under way, so that sending a large statement
// to a stalled server also keeps to the time-out; blocking again afterwards
// for callers that use the handle directly.
// A connection dropped meanwhile is left alone.
class NonBlocking {
public:
    // Holds a reference to the link's pointer, not a copy, so the destructor can see whether lost
    // or timedOut reset it in the meantime.
    explicit NonBlocking(const pgconnect::ConnPtr& conn) : m_conn(conn), m_raw(conn.get())
    {
        PQsetnonblocking(m_raw, 1);
    }
    ~NonBlocking()
    {
        // Compared by address: once the pointer has been reset, the saved handle is no longer the
        // link's and is left alone.
        if (m_conn.get() == m_raw)
            PQsetnonblocking(m_raw, 0);
    }
    NonBlocking(const NonBlocking&) = delete;
    NonBlocking& operator=(const NonBlocking&) = delete;

private:
    const pgconnect::ConnPtr& m_conn;
    PGconn* m_raw;
};

}  // namespace

// A cancel request, sent from a thread of its own: it opens a connection of
// its own to the server, which can block as long as the server does not
// answer, and the time-out stays the caller's. It can be waited for; one
// still under way when dropped ends on its own.
class CancelRequest {
public:
    // The cancel handle is taken on the caller's thread. Without one, the request counts as
    // through at once, so no wait ever blocks on it.
    explicit CancelRequest(PGconn* c) : m_state(std::make_shared<State>())
    {
        PGcancel* cancel = PQgetCancel(c);
        if (!cancel) {
            m_state->done = true;
            return;
        }
        // The thread holds the shared state, so it may finish after this object is gone. The
        // message libpq writes is not used.
        m_thread = std::thread([state = m_state, cancel] {
            char message[256];
            PQcancel(cancel, message, sizeof message);
            PQfreeCancel(cancel);
            const std::lock_guard lock(state->mutex);
            state->done = true;
            state->changed.notify_all();
        });
    }
    // A zero wait only checks the flag. A finished thread is joined and a blocked one detached, so
    // destruction never waits for the server.
    ~CancelRequest()
    {
        if (!m_thread.joinable())
            return;
        if (waitFor(std::chrono::milliseconds(0)))
            m_thread.join();
        else
            m_thread.detach();
    }
    CancelRequest(const CancelRequest&) = delete;
    CancelRequest& operator=(const CancelRequest&) = delete;

    // True once the request is through (the server has passed it on).
    bool waitFor(std::chrono::milliseconds span)
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, span, [this] { return m_state->done; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

bool endsSession(const QString& state)
{
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01")
        || state == QLatin1String("57P02") || state == QLatin1String("57P03");
}

PgLink::PgLink(pgconnect::ConnPtr conn) : m_conn(std::move(conn)) {}

PgLink::~PgLink() = default;

int PgLink::backendPid() const
{
    return m_conn && !m_lost ? PQbackendPID(m_conn.get()) : 0;
}

PGconn* PgLink::handle() const
{
    // The lost error is checked first, because losing the connection also resets m_conn, which
    // would otherwise read as closed.
    if (m_lost)
        throw *m_lost;
    if (!m_conn)
        throw adoError(errc::ObjectClosed);
    return m_conn.get();
}

// Unlike lost, this also clears m_lost, so later calls raise the closed error rather than the lost
// one. The cached statement names go with the connection they were prepared on.
void PgLink::close()
{
    m_cancel.reset();
    m_statements.clear();
    m_conn.reset();
    m_lost.reset();
    m_inTransaction = false;
}

// Only the thrown copy carries the statement, so a later call raising the kept error does not name
// an unrelated statement.
void PgLink::lost(const QString& text, const QByteArray& statement)
{
    m_cancel.reset();
    m_statements.clear();
    m_conn.reset();
    m_lost = RuntimeError(errc::UnspecifiedError, text, kSource).withSqlState(kConnectionLostState);
    throw RuntimeError(*m_lost).withStatement(QString::fromUtf8(statement));
}

// Reached when a cancel went unanswered through its grace period.
void PgLink::timedOut(const QByteArray& statement)
{
    m_cancel.reset();
    m_statements.clear();
    m_conn.reset();
    // Later calls report the connection as lost; this one says why.
    m_lost = RuntimeError(errc::UnspecifiedError, kTimeoutText, kSource).withSqlState(kConnectionLostState);
    throw RuntimeError(errc::QueryTimeout, kTimeoutText, kSource)
        .withSqlState(kConnectionLostState)
        .withStatement(QString::fromUtf8(statement));
}

void PgLink::fail(const PGresult* result, const QByteArray& statement)
{
    PGconn* c = m_conn.get();
    RuntimeError error = pgconnect::statementError(result, c, QString::fromUtf8(statement));
    // A broken connection or a session-ending state becomes lost, which throws, so the rollback
    // below is never tried on it.
    if (!c || PQstatus(c) == CONNECTION_BAD || endsSession(error.sqlState()))
        lost(error.description(), statement);
    // Outside an explicit transaction an error inside a batch's own
    // transaction would leave every later statement refused until a rollback.
    if (!m_inTransaction && PQtransactionStatus(c) == PQTRANS_INERROR)
        exchange([](PGconn* conn) { return PQsendQuery(conn, "ROLLBACK"); }, QByteArrayLiteral("ROLLBACK"));
    throw error;
}

template <class Send>
std::vector<ResultPtr> PgLink::exchange(Send&& send, const QByteArray& statement)
{
    // handle() raises before anything is sent when the link is closed or lost.
    PGconn* c = handle();
    std::vector<ResultPtr> results;
    {
        // Scoped so that blocking mode is back before settleLateCancel runs its own statement.
        NonBlocking nonBlocking(m_conn);
        if (!send(c)) {
            if (PQstatus(c) == CONNECTION_BAD)
                lost(pgconnect::libpqMessage(c), statement);
            fail(nullptr, statement);
        }
        results = receive(c, statement);
    }
    settleLateCancel(statement);
    return results;
}

std::vector<ResultPtr> PgLink::receive(PGconn* c, const QByteArray& statement, bool pipelined)
{
    using Clock = std::chrono::steady_clock;
    // Example with a 30-second time-out: at 30 s a cancel is sent and the deadline moves to 35 s,
    // and if the statement still has not ended then, timedOut drops the connection. With 2 seconds
    // the grace is min(5, 2) = 2, so the drop comes at 4 s.
    const Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> deadline;
    if (m_timeoutSeconds > 0)
        deadline = start + std::chrono::seconds(m_timeoutSeconds);
    // Probes start 250 ms in and repeat every second, but only while no deadline is set.
    Clock::time_point nextProbe = start + kFirstLockProbe;
    bool cancelled = false;
    bool ownLock = false;  // cancelled because it waits for a lock of the connection's own
    bool sending = true;
    std::vector<ResultPtr> results;
    const auto cancel = [&](int graceSeconds) {
        m_cancel = std::make_unique<CancelRequest>(c);
        cancelled = true;
        deadline = Clock::now() + std::chrono::seconds(graceSeconds);
    };
    for (;;) {
        if (sending) {
            // A return of 1 means part of the statement is still queued. The socket is then also
            // polled for writing, and results are collected only once everything has been sent.
            const int flushed = PQflush(c);
            if (flushed < 0)
                lost(pgconnect::libpqMessage(c), statement);
            sending = flushed == 1;
        }
        if (!sending && !PQisBusy(c)) {
            PGresult* r = PQgetResult(c);
            // In pipeline mode a null marks the end of one run's results, so there only the sync
            // result ends the collection.
            if (!r) {
                if (pipelined)
                    continue;  // the end of one run's results; more follow up to the sync
                break;
            }
            const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            results.emplace_back(r);
            if (synced)
                break;
            continue;
        }
        const Clock::time_point now = Clock::now();
        // The first expiry sends a cancel and grants a grace period. A second expiry, with the
        // cancel still unanswered, gives up on the connection.
        if (deadline && now >= *deadline) {
            if (cancelled)
                timedOut(statement);
            cancel(std::min(kCancelGraceSeconds, m_timeoutSeconds));
            continue;
        }
        // The probe's own cancel sets a deadline, which stops probing, so the probe cancels a
        // statement at most once.
        const bool probing = !deadline && m_lockWaitProbe;
        if (probing && now >= nextProbe) {
            bool blocked = false;
            try {
                blocked = m_lockWaitProbe(*this);
            } catch (const RuntimeError& e) {
                // Not known: the statement goes on waiting.
                automation::logIgnoredError(lcAdodb(), "lock wait probe", e);
            }
            if (blocked) {
                ownLock = true;
                cancel(kCancelGraceSeconds);
                continue;
            }
            nextProbe = now + kLockProbeInterval;
        }
        // A wait of -1 lets poll block until the socket is ready. Otherwise the wait ends at the
        // next deadline or probe, and never lasts less than 1 ms.
        int waitMs = -1;
        if (deadline || probing) {
            const Clock::time_point until = deadline ? *deadline : nextProbe;
            waitMs = int(std::max<long long>(
                1, std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()));
        }
        pollfd p{PQsocket(c), short(POLLIN | (sending ? POLLOUT : 0)), 0};
        if (p.fd < 0)
            lost(pgconnect::libpqMessage(c), statement);
        // An interrupted poll just loops round and checks the clock again.
        const int ready = poll(&p, 1, waitMs);
        if (ready < 0 && errno != EINTR)
            lost(QString::fromLocal8Bit(strerror(errno)), statement);
        // Error and hang-up events are also passed to PQconsumeInput, so a broken socket shows up
        // as its failure.
        if (ready > 0 && (p.revents & (POLLIN | POLLERR | POLLHUP)) && !PQconsumeInput(c))
            lost(pgconnect::libpqMessage(c), statement);
    }
    // A cancel that landed shows as a result with the cancelled state. If no result has it, the
    // statement ended on its own and m_cancel stays set for settleLateCancel.
    if (cancelled) {
        for (const ResultPtr& r : results) {
            if (sqlState(r.get()) == kCanceledState) {
                m_cancel.reset();  // it landed
                // Outside an explicit transaction, the aborted implicit transaction of the
                // cancelled batch is rolled back before raising.
                if (!m_inTransaction && PQtransactionStatus(c) == PQTRANS_INERROR)
                    exchange([](PGconn* conn) { return PQsendQuery(conn, "ROLLBACK"); }, QByteArrayLiteral("ROLLBACK"));
                if (ownLock)
                    throw RuntimeError(errc::StatementError, kOwnLockText, kSource)
                        .withSqlState(kOwnLockState)
                        .withStatement(QString::fromUtf8(statement));
                throw RuntimeError(errc::QueryTimeout, kTimeoutText, kSource)
                    .withSqlState(kTimeoutState)
                    .withStatement(QString::fromUtf8(statement));
            }
        }
    }
    // The connection broke after results had come in. A failed result's own error is raised (fail
    // turns it into lost); otherwise libpq's message is.
    if (PQstatus(c) == CONNECTION_BAD) {
        for (const ResultPtr& r : results)
            if (!succeeded(r.get()))
                fail(r.get(), statement);
        lost(pgconnect::libpqMessage(c), statement);
    }
    return results;
}

void PgLink::settleLateCancel(const QByteArray& statement)
{
    // Moved out of the member, so the request is destroyed on every way out and the SELECT 1
    // below, which comes through here again, finds nothing to settle.
    const std::unique_ptr<CancelRequest> cancel = std::move(m_cancel);
    if (!cancel || !m_conn)
        return;
    // A request not through by now may land at any later time: the
    // connection cannot be trusted with another statement.
    if (!cancel->waitFor(std::chrono::seconds(kCancelGraceSeconds))) {
        // Marked lost without throwing: the statement that just ended keeps its result, and the
        // next call raises.
        m_statements.clear();
        m_conn.reset();
        m_lost = RuntimeError(errc::UnspecifiedError, kTimeoutText, kSource).withSqlState(kConnectionLostState);
        return;
    }
    // In a failed transaction the caller's next statement only ends it, and
    // a late cancel there changes nothing.
    if (PQtransactionStatus(m_conn.get()) == PQTRANS_INERROR)
        return;
    // Once through, the server has signalled the statement's process; the
    // trivial statement meets the signal if the process had not seen it yet.
    try {
        // Inside a transaction, runGuarded wraps this in a savepoint, so a cancel landing on it
        // undoes only the savepoint.
        runGuarded(QStringLiteral("SELECT 1"));
    } catch (const RuntimeError& e) {
        // A cancel meeting the trivial statement is the expected outcome. So is a loss already
        // recorded, which the next call raises.
        if (e.sqlState() != kCanceledState && !m_lost)
            throw;
    }
    // m_conn is checked again because the trivial statement may have lost the connection.
    if (m_conn && PQtransactionStatus(m_conn.get()) == PQTRANS_INERROR) {
        // The cancel met the transaction itself: it is lost as if the
        // statement had been cancelled.
        if (!m_inTransaction)
            exchange([](PGconn* conn) { return PQsendQuery(conn, "ROLLBACK"); }, QByteArrayLiteral("ROLLBACK"));
        throw RuntimeError(errc::QueryTimeout, kTimeoutText, kSource)
            .withSqlState(kTimeoutState)
            .withStatement(QString::fromUtf8(statement));
    }
}

ResultPtr PgLink::single(std::vector<ResultPtr> results, const QByteArray& statement)
{
    // Every result must succeed, and the last one is returned. An empty list raises through fail
    // with no result.
    ResultPtr last;
    for (ResultPtr& r : results) {
        if (!succeeded(r.get()))
            fail(r.get(), statement);
        last = std::move(r);
    }
    if (!last)
        fail(nullptr, statement);
    return last;
}

ResultPtr PgLink::runBatch(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    std::vector<ResultPtr> results =
        exchange([&](PGconn* c) { return PQsendQuery(c, text.constData()); }, text);
    ResultPtr rows;
    // Every result is checked, so a failure after the rows still raises. Row results after the
    // first are dropped.
    for (ResultPtr& r : results) {
        if (!succeeded(r.get()))
            fail(r.get(), text);
        if (!rows && PQresultStatus(r.get()) == PGRES_TUPLES_OK)
            rows = std::move(r);
    }
    return rows;
}

ResultPtr PgLink::runGuarded(const QString& sql)
{
    PGconn* c = handle();
    // A savepoint is used only inside an open, healthy transaction block. Outside one, fail rolls
    // back an aborted implicit transaction instead.
    const bool guarded = PQtransactionStatus(c) == PQTRANS_INTRANS;
    const QByteArray written = sql.toUtf8();
    QByteArray text = written;
    if (guarded)
        text = "SAVEPOINT meridel_guard;\n" + text + "\n;RELEASE SAVEPOINT meridel_guard";
    std::vector<ResultPtr> all =
        exchange([&](PGconn* conn) { return PQsendQuery(conn, text.constData()); }, written);
    std::vector<ResultPtr> results;
    ResultPtr error;
    // Only the first failing result is kept. Empty queries are left out, so the index arithmetic
    // below counts only real statements.
    for (ResultPtr& r : all) {
        if (!succeeded(r.get())) {
            if (!error)
                error = std::move(r);
        } else if (PQresultStatus(r.get()) != PGRES_EMPTY_QUERY) {
            results.push_back(std::move(r));
        }
    }
    if (error) {
        RuntimeError e = pgconnect::statementError(error.get(), c, sql);
        // Rolling back to the savepoint restores the caller's transaction, and the error is then
        // raised without fail's handling.
        if (guarded && PQstatus(c) == CONNECTION_OK && !endsSession(e.sqlState())
            && PQtransactionStatus(c) == PQTRANS_INERROR) {
            exchange([](PGconn* conn) {
                return PQsendQuery(conn, "ROLLBACK TO SAVEPOINT meridel_guard; RELEASE SAVEPOINT meridel_guard");
            },
                     QByteArrayLiteral("ROLLBACK TO SAVEPOINT meridel_guard"));
            throw e;
        }
        fail(error.get(), written);
    }
    // The savepoint's own two results are not the batch's.
    const size_t own = guarded ? 1 : 0;
    // Guarded example: "SELECT 1; SELECT 2" leaves SAVEPOINT, SELECT 1, SELECT 2 and RELEASE. Four
    // is at least three, so index 4 - 1 - 1 = 2, which is SELECT 2. Unguarded, one statement gives
    // index 0, and no results give null.
    if (results.size() < 2 * own + 1)
        return nullptr;
    return std::move(results[results.size() - 1 - own]);
}

ResultPtr PgLink::run(const QByteArray& sql, int count, const char* const* values)
{
    // Uses the unnamed statement with text parameters, server-inferred types and text results.
    return single(exchange(
                      [&](PGconn* c) {
                          return PQsendQueryParams(c, sql.constData(), count, nullptr, values, nullptr, nullptr, 0);
                      },
                      sql),
                  sql);
}

ResultPtr PgLink::describe(const QByteArray& sql, int parameters)
{
    // The prepare's result is checked before the describe. Both work on the unnamed statement,
    // which the next run or describe replaces.
    single(exchange([&](PGconn* c) { return PQsendPrepare(c, "", sql.constData(), parameters, nullptr); }, sql),
           sql);
    return single(exchange([](PGconn* c) { return PQsendDescribePrepared(c, ""); }, sql), sql);
}

QByteArray PgLink::prepared(const QByteArray& sql, const std::vector<Oid>& types)
{
    // Example: types {23, 25} give the key text + "\0" + "23" + "\0" + "25", so the same text
    // prepared with other types gets its own name.
    QByteArray key = sql;
    for (const Oid t : types)
        key += '\0' + QByteArray::number(t);
    const auto it = m_statements.constFind(key);
    if (it != m_statements.cend())
        return *it;
    // Names count up from the cache's size. The cache only grows while its connection lives and is
    // cleared whenever that connection goes, so names do not repeat on one connection.
    const QByteArray name = "meridel_" + QByteArray::number(m_statements.size() + 1);
    single(exchange(
               [&](PGconn* c) {
                   return PQsendPrepare(c, name.constData(), sql.constData(), static_cast<int>(types.size()),
                                        types.empty() ? nullptr : types.data());
               },
               sql),
           sql);
    // Cached only after the prepare succeeded, so text that failed to prepare is prepared again on
    // its next use.
    m_statements.insert(key, name);
    return name;
}

ResultPtr PgLink::runPrepared(const QByteArray& name, int count, const char* const* values, const int* lengths,
                              const int* formats, const QByteArray& sqlForErrors)
{
    return single(exchange(
                      [&](PGconn* c) {
                          return PQsendQueryPrepared(c, name.constData(), count, values, lengths, formats, 0);
                      },
                      sqlForErrors),
                  sqlForErrors);
}

std::vector<ResultPtr> PgLink::runPipelined(const std::vector<PipelinedRun>& runs, const QByteArray& sqlForErrors,
                                            size_t& failed)
{
    // A value of runs.size() blames no run. It stays that way when sending fails or a result is
    // missing.
    failed = runs.size();
    if (runs.empty())
        return {};
    PGconn* c = handle();
    // Only an explicit transaction gets the savepoint. Outside one, the pipeline's implicit
    // transaction, ended by the sync, makes the runs commit or fail together.
    const bool guarded = m_inTransaction;
    std::vector<ResultPtr> all;
    {
        NonBlocking nonBlocking(m_conn);
        if (!PQenterPipelineMode(c))
            fail(nullptr, sqlForErrors);
        // Left on every way out, unless the connection was dropped meanwhile.
        const auto leave = [this, c] {
            if (m_conn.get() == c)
                PQexitPipelineMode(c);
        };
        // Calls the lambda from its destructor, so pipeline mode is left even when fail or lost
        // throws.
        struct Leave {
            const decltype(leave)& f;
            ~Leave() { f(); }
        } leaveOnExit{leave};
        bool sent = !guarded || PQsendQueryParams(c, "SAVEPOINT meridel_window", 0, nullptr, nullptr, nullptr,
                                                  nullptr, 0);
        for (size_t i = 0; sent && i < runs.size(); ++i) {
            const PipelinedRun& r = runs[i];
            sent = PQsendQueryPrepared(c, r.name.constData(), r.count, r.values, r.lengths, r.formats, 0);
        }
        if (sent && guarded)
            sent = PQsendQueryParams(c, "RELEASE SAVEPOINT meridel_window", 0, nullptr, nullptr, nullptr, nullptr, 0);
        sent = sent && PQpipelineSync(c);
        if (!sent) {
            if (PQstatus(c) == CONNECTION_BAD)
                lost(pgconnect::libpqMessage(c), sqlForErrors);
            fail(nullptr, sqlForErrors);
        }
        all = receive(c, sqlForErrors, true);
    }
    // The block has ended, so pipeline mode is already left before the settling statement runs.
    settleLateCancel(sqlForErrors);
    // The results: the savepoint's, one a run, the release's, the sync.
    const size_t first = guarded ? 1 : 0;
    std::vector<ResultPtr> results;
    for (size_t i = 0; i < all.size(); ++i) {
        const ExecStatusType s = PQresultStatus(all[i].get());
        // Runs after the failure come back aborted and are skipped, so the loop reaches the real
        // error.
        if (s == PGRES_PIPELINE_SYNC || s == PGRES_PIPELINE_ABORTED)
            continue;
        if (!succeeded(all[i].get())) {
            // Guarded example with three runs: SAVEPOINT, r0, r1, r2, RELEASE, sync. A failure at
            // i = 2 gives failed = 1. A failing savepoint blames run 0, and a failing release is
            // clamped to the last run.
            failed = i >= first ? std::min(i - first, runs.size() - 1) : 0;
            RuntimeError error = pgconnect::statementError(all[i].get(), c, QString::fromUtf8(sqlForErrors));
            if (PQstatus(c) == CONNECTION_BAD || endsSession(error.sqlState()))
                lost(error.description(), sqlForErrors);
            if (guarded)
                runBatch(QStringLiteral("ROLLBACK TO SAVEPOINT meridel_window; RELEASE SAVEPOINT meridel_window"));
            throw error;
        }
        if (i >= first && i < first + runs.size())
            results.push_back(std::move(all[i]));
    }
    if (results.size() != runs.size())
        fail(nullptr, sqlForErrors);
    return results;
}

void PgLink::begin()
{
    // Nested transactions are refused. The flag is set only after BEGIN succeeded.
    if (m_inTransaction)
        throw adoError(errc::NotSupported);
    run("BEGIN");
    m_inTransaction = true;
}

void PgLink::commit()
{
    if (!m_inTransaction)
        throw RuntimeError(errc::NoTransaction, QStringLiteral("No transaction is active."), kSource);
    PGconn* c = handle();
    if (PQtransactionStatus(c) == PQTRANS_INERROR) {
        // Cleared before ROLLBACK, so that if it fails, fail treats the connection as outside a
        // transaction and rolls back any aborted state itself.
        m_inTransaction = false;
        run("ROLLBACK");
        throw RuntimeError(errc::StatementError,
                           QStringLiteral("The transaction was aborted by an earlier error and has been rolled back."),
                           kSource)
            .withStatement(QStringLiteral("COMMIT"));
    }
    // Cleared before COMMIT, so the link is never left marked as in a transaction after a failed
    // COMMIT, and fail rolls back any aborted state it leaves.
    m_inTransaction = false;
    run("COMMIT");
}

void PgLink::rollback()
{
    if (!m_inTransaction)
        throw RuntimeError(errc::NoTransaction, QStringLiteral("No transaction is active."), kSource);
    // Same order as in commit: the flag is cleared even when ROLLBACK raises.
    m_inTransaction = false;
    run("ROLLBACK");
}

}  // namespace adodb::sqlserver
