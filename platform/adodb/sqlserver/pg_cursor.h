#pragma once
// A query read through a server-side cursor, so that only the rows asked
// for cross the wire: a SCROLL cursor read with MOVE ABSOLUTE and FETCH
// FORWARD, by position for static recordsets, in order (a page at a time,
// one page in memory) for forward-only ones; counted with MOVE FORWARD ALL
// when its count is first asked.
//
// The cursor is declared when its first rows are needed, in the same round
// trip as its first FETCH. While the connection is not in a transaction of
// its own, a cursor of a static recordset is declared (without HOLD, so the
// server runs the query only as far as it is read) on a reader session of
// the connection (pg_reader.h) that it has to itself until it closes, where
// a failing query leaves the caller's connection as it was; it stays there
// when the caller later begins a transaction. Other cursors outside a transaction (forward-only ones) are
// declared WITH HOLD on the connection itself, in a transaction of their
// own, and kept by the server as they stood then. Inside the caller's
// transaction a cursor sees that transaction's rows and survives its
// commit; it is first run through once (which counts it), so that a row
// that fails does so at that read and not at the caller's commit, and
// every cursor statement there runs within a savepoint, so a failing one
// leaves the caller's transaction as it was. A rollback that takes the
// cursor away makes the next read declare it again.
#include "pg_link.h"
#include "pg_reader.h"
#include "adodb/provider.h"

#include <functional>
#include <memory>
#include <optional>

namespace adodb::sqlserver {

// True for statements a cursor can be declared on (plain queries without a
// locking clause); others are read as one result.
bool cursorCanRead(const QString& statement);

class PgCursor {
public:
    // `reader` null: never read through a reader session.
    PgCursor(std::shared_ptr<PgLink> link, std::shared_ptr<PgReader> reader, QByteArray statement);
    ~PgCursor();
    PgCursor(const PgCursor&) = delete;
    PgCursor& operator=(const PgCursor&) = delete;

    // Appends up to `count` rows from the zero-based position `first`, or
    // from where the last read ended (`first` < 0).
    void read(long first, long count, std::vector<Row>& rows);
    // Rows in all.
    long count();
    // Lets the server free the cursor; reading declares it again.
    void close();

private:
    // Runs the commands `build` gives for the cursor's position, declaring
    // the cursor first when it is not (or no longer) there.
    ResultPtr run(const std::function<QByteArray()>& build);
    QByteArray moveTo(long position) const;
    // Forgets the declared cursor, closing it on the reader session.
    void undeclare();

    std::shared_ptr<PgLink> m_link;
    std::shared_ptr<PgReader> m_reader;
    std::shared_ptr<PgLink> m_on;  // where the cursor is declared
    QByteArray m_statement;
    QByteArray m_name;
    long m_next = 0;         // position of the row the next FETCH FORWARD gives
    long m_readEnd = 0;      // where the last read ended
    std::optional<long> m_count;
};

// The rows of a static recordset, read by page.
std::unique_ptr<RowPages> cursorPages(std::shared_ptr<PgLink> link, std::shared_ptr<PgReader> reader,
                                      QByteArray statement);
// The rows of a forward-only recordset, read in order a page at a time.
std::unique_ptr<RowStream> cursorStream(std::shared_ptr<PgLink> link, QByteArray statement,
                                        std::vector<ColumnInfo> columns);

}  // namespace adodb::sqlserver
