#include "pg_copy_stream.h"

#include "pg_types.h"

#include "adodb/log_category.h"
#include "automation/error_guard.h"
#include "pgconnect/pg_errors.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <poll.h>

namespace adodb::sqlserver {

using automation::RuntimeError;

namespace {

// What the socket is handed at a time: big enough to keep the server busy
// between two hand-overs, small enough not to matter in memory.
constexpr qsizetype kSendBytes = qsizetype{64} * 1024;
// The longest stretch of a value escaped at once.
constexpr qsizetype kEscapeRun = qsizetype{64} * 1024;

bool special(char c)
{
    return c == '\\' || c == '\n' || c == '\r' || c == '\t';
}

}  // namespace

PgCopyStream::PgCopyStream(PgLink& link, const QByteArray& table, const std::vector<StoreColumn>& columns)
    : m_link(link), m_conn(nullptr), m_table(table), m_columns(columns)
{
}

PgCopyStream::~PgCopyStream()
{
    // A connection dropped meanwhile is left alone.
    if (!m_link.isOpen() || m_link.m_conn.get() != m_conn)
        return;
    try {
        if (m_copying)
            cancel();
    } catch (const RuntimeError& e) {
        // The connection went meanwhile; it reports itself at its next use.
        automation::logIgnoredError(lcAdodb(), "copy stream release", e);
    }
    if (m_nonBlocking && m_link.isOpen() && m_link.m_conn.get() == m_conn)
        PQsetnonblocking(m_conn, 0);
}

void PgCopyStream::wait(bool write)
{
    const int timeout = m_link.commandTimeout();
    pollfd p{PQsocket(m_conn), short(POLLIN | (write ? POLLOUT : 0)), 0};
    if (p.fd < 0)
        m_link.lost(pgconnect::libpqMessage(m_conn), m_statement);
    int ready = 0;
    do
        ready = poll(&p, 1, timeout > 0 ? timeout * 1000 : -1);
    while (ready < 0 && errno == EINTR);
    if (ready < 0)
        m_link.lost(QString::fromLocal8Bit(strerror(errno)), m_statement);
    if (ready == 0)
        m_link.timedOut(m_statement);
    if ((p.revents & (POLLIN | POLLERR | POLLHUP)) && !PQconsumeInput(m_conn))
        m_link.lost(pgconnect::libpqMessage(m_conn), m_statement);
}

void PgCopyStream::begin(const std::vector<bool>& key)
{
    m_conn = m_link.handle();
    m_key = key;
    QByteArray names;
    for (size_t i = 0; i < key.size(); ++i)
        if (key[i])
            names += (names.isEmpty() ? "" : ", ") + m_columns[i].name;
    m_statement = "COPY " + m_table + " (" + names + ") FROM STDIN";
    // Non-blocking while the COPY lasts, so that every wait keeps to the time-out.
    PQsetnonblocking(m_conn, 1);
    m_nonBlocking = true;
    if (!PQsendQuery(m_conn, m_statement.constData()))
        m_link.lost(pgconnect::libpqMessage(m_conn), m_statement);
    drain(true);
    ResultPtr result(PQgetResult(m_conn));
    if (PQresultStatus(result.get()) == PGRES_COPY_IN) {
        m_copying = true;
        m_rows = 0;
        return;
    }
    while (ResultPtr(PQgetResult(m_conn))) {
    }
    m_link.fail(result.get(), m_statement);
}

void PgCopyStream::flush()
{
    while (!m_buffer.isEmpty()) {
        const int put = PQputCopyData(m_conn, m_buffer.constData(), static_cast<int>(m_buffer.size()));
        if (put == 1)
            m_buffer.truncate(0);  // libpq took a copy; the buffer is used again
        else if (put < 0)
            m_link.lost(pgconnect::libpqMessage(m_conn), m_statement);
        else
            wait(true);
    }
    // Until the socket took it all: libpq's buffer does not grow beyond a
    // hand-over while the server reads slower than the rows come.
    drain(false);
}

void PgCopyStream::drain(bool untilAnswer)
{
    for (;;) {
        const int flushed = PQflush(m_conn);
        if (flushed < 0)
            m_link.lost(pgconnect::libpqMessage(m_conn), m_statement);
        if (flushed == 0 && !(untilAnswer && PQisBusy(m_conn)))
            return;
        wait(flushed == 1);
    }
}

void PgCopyStream::escaped(const char* data, qsizetype size)
{
    const char* p = data;
    const char* const end = data + size;
    while (p < end) {
        const char* run = p;
        const char* const stop = end - p > kEscapeRun ? p + kEscapeRun : end;
        while (p < stop && !special(*p))
            ++p;
        m_buffer.append(run, p - run);
        if (p < stop) {
            m_buffer.append('\\');
            m_buffer.append(*p == '\n' ? 'n' : *p == '\r' ? 'r' : *p == '\t' ? 't' : '\\');
            ++p;
        }
        if (m_buffer.size() >= kSendBytes)
            flush();
    }
}

void PgCopyStream::value(Oid type, const Variant& v)
{
    if (type == oid::Bytea && v.type() == automation::VarType::ByteArray) {
        // Written as hexadecimal a piece at a time, never whole.
        const QByteArray bytes = v.toBytes();
        m_buffer.append("\\\\x");
        for (qsizetype at = 0; at < bytes.size(); at += kEscapeRun / 2) {
            m_buffer.append(QByteArrayView(bytes).sliced(at, std::min(kEscapeRun / 2, bytes.size() - at)).toByteArray().toHex());
            if (m_buffer.size() >= kSendBytes)
                flush();
        }
        return;
    }
    if (!valueToText(type, v, m_text)) {
        m_buffer.append("\\N");
        return;
    }
    escaped(m_text.constData(), m_text.size());
    if (m_text.size() > kSendBytes)
        m_text = QByteArray();  // a long value's buffer is not kept
}

void PgCopyStream::add(const Row& values, const std::vector<bool>& key)
{
    if (m_copying && key != m_key) {
        finish(nullptr, true);
        m_rowsBefore += m_rows;
    }
    if (!m_copying)
        begin(key);
    bool first = true;
    for (size_t i = 0; i < key.size(); ++i) {
        if (!key[i])
            continue;
        if (!first)
            m_buffer.append('\t');
        first = false;
        value(m_columns[i].type, values[i]);
    }
    m_buffer.append('\n');
    ++m_rows;
    if (m_buffer.size() >= kSendBytes) {
        flush();
        checkEarlyAnswer();
    }
}

void PgCopyStream::checkEarlyAnswer()
{
    // During a COPY the server says nothing unless it refused a row (or has
    // a notice). Outside a transaction a COPY ended early would commit part
    // of the stream, so only a transaction's streams look.
    if (!m_link.inTransaction())
        return;
    pollfd p{PQsocket(m_conn), POLLIN, 0};
    if (poll(&p, 1, 0) <= 0)
        return;
    finish(nullptr, true);
    m_rowsBefore += m_rows;  // only a notice: the rest goes into a new COPY
    m_rows = 0;
}

void PgCopyStream::finish(const char* cancelText, bool raise)
{
    if (cancelText)
        m_buffer.clear();
    else
        flush();
    for (;;) {
        const int ended = PQputCopyEnd(m_conn, cancelText);
        if (ended == 1)
            break;
        if (ended < 0)
            m_link.lost(pgconnect::libpqMessage(m_conn), m_statement);
        wait(true);
    }
    m_copying = false;
    ResultPtr failure;
    for (;;) {
        const int flushed = PQflush(m_conn);
        if (flushed < 0)
            m_link.lost(pgconnect::libpqMessage(m_conn), m_statement);
        if (flushed == 1 || PQisBusy(m_conn)) {
            wait(flushed == 1);
            continue;
        }
        ResultPtr result(PQgetResult(m_conn));
        if (!result)
            break;
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK && !failure)
            failure = std::move(result);
    }
    if (PQstatus(m_conn) == CONNECTION_BAD)
        m_link.lost(pgconnect::libpqMessage(m_conn), m_statement);
    PQsetnonblocking(m_conn, 0);
    m_nonBlocking = false;
    if (failure && raise)
        refused(failure.get());
}

void PgCopyStream::refused(const PGresult* result)
{
    const RuntimeError error = pgconnect::statementError(result, m_conn, QString::fromUtf8(m_statement));
    if (endsSession(error.sqlState()))
        m_link.lost(error.description(), m_statement);
    QString text = error.description();
    // The server names the COPY's line: the row's place in the stream.
    static const QRegularExpression line(QStringLiteral("^COPY [^\\n]*, line (\\d+)"));
    const char* context = PQresultErrorField(result, PG_DIAG_CONTEXT);
    const QRegularExpressionMatch found = line.match(QString::fromUtf8(context ? context : ""));
    if (found.hasMatch())
        text += QStringLiteral(" (row %1)").arg(m_rowsBefore + found.captured(1).toLong());
    throw RuntimeError(error.number(), text, error.source())
        .withSqlState(error.sqlState())
        .withStatement(error.statement());
}

void PgCopyStream::end()
{
    // The next stream counts its rows from 1 again, however this one ends.
    const auto restart = qScopeGuard([this] {
        m_rowsBefore = 0;
        m_rows = 0;
    });
    if (m_copying)
        finish(nullptr, true);
}

void PgCopyStream::cancel()
{
    if (m_copying)
        finish("the rows were cancelled", false);
    m_rowsBefore = 0;
    m_rows = 0;
}

}  // namespace adodb::sqlserver
