#pragma once
// New rows of a table sent to the server as one COPY FROM STDIN (text
// format, every value escaped by the format's rules): a row goes into a
// buffer that is handed to the socket whenever it holds enough, so the
// server stores rows while the caller makes the next ones, and memory stays
// that of the buffer whatever the rows. The server's answer comes at the
// end: every row stored, or none and the error of the refused row, its
// place in the stream named (the server names a COPY's line).
//
// Inside an explicit transaction the socket is watched for an early answer:
// a refusal is raised at the next row instead of after the last one. A row
// that sets other columns than the row before it starts a new COPY.
//
// Every wait keeps to the link's command time-out; a server that stalls
// past it ends the connection, as any statement of the link does.
#include "pg_link.h"
#include "pg_row_store.h"

#include <vector>

namespace adodb::sqlserver {

class PgCopyStream {
public:
    PgCopyStream(PgLink& link, const QByteArray& table, const std::vector<StoreColumn>& columns);
    ~PgCopyStream();
    PgCopyStream(const PgCopyStream&) = delete;
    PgCopyStream& operator=(const PgCopyStream&) = delete;

    // `key`: the columns the row sets (writable and assigned).
    void add(const Row& values, const std::vector<bool>& key);
    // Waits for the server; raises the refused row's error.
    void end();
    // Drops the rows sent; the server's answer is not raised.
    void cancel();

private:
    void begin(const std::vector<bool>& key);
    // Ends the COPY under way; its result, or the error raised when `raise`.
    void finish(const char* cancelText, bool raise);
    void value(Oid type, const Variant& v);
    void escaped(const char* data, qsizetype size);
    // Hands the buffer to libpq and waits until the socket took it.
    void flush();
    // Waits until the socket took libpq's buffer and, with `untilAnswer`,
    // until the server's answer can be read.
    void drain(bool untilAnswer);
    // Waits until the socket can take more (`write`) or has bytes to read.
    void wait(bool write);
    // An answer arrived early: ends this COPY to read it.
    void checkEarlyAnswer();
    [[noreturn]] void refused(const PGresult* result);

    PgLink& m_link;
    PGconn* m_conn;
    QByteArray m_table;
    const std::vector<StoreColumn>& m_columns;
    std::vector<bool> m_key;  // of the COPY under way
    QByteArray m_statement;
    bool m_copying = false;
    bool m_nonBlocking = false;
    long m_rowsBefore = 0;  // rows of the stream in earlier COPYs
    long m_rows = 0;        // rows of this COPY
    QByteArray m_buffer;
    QByteArray m_text;      // a value's text before escaping
};

}  // namespace adodb::sqlserver
