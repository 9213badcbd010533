#pragma once
// A query read through a server-side cursor, so that only the rows asked
// for cross the wire: by position for static recordsets (a SCROLL cursor
// read with MOVE ABSOLUTE and FETCH FORWARD, counted with MOVE FORWARD ALL
// when its count is first asked), in order for forward-only ones (a page
// at a time, one page in memory).
//
// The cursor is declared WITH HOLD on the recordset's own connection when
// its first rows are needed. Outside a transaction it is declared in a
// transaction of its own and kept by the server as it stood then, so no
// later commit or rollback of the caller touches it. Inside the caller's
// transaction it sees that transaction's rows and survives its commit;
// every cursor statement there runs within a savepoint, so a failing one
// leaves the caller's transaction as it was. A rollback that takes the
// cursor away makes the next read declare it again, at the same place.
#include "pg_link.h"
#include "adodb/provider.h"

#include <memory>

namespace adodb::sqlserver {

// True for statements a cursor can be declared on (plain queries without a
// locking clause); others are read as one result.
bool cursorCanRead(const QString& statement);

class PgCursor {
public:
    PgCursor(std::shared_ptr<PgLink> link, QByteArray statement, bool scroll);
    ~PgCursor();
    PgCursor(const PgCursor&) = delete;
    PgCursor& operator=(const PgCursor&) = delete;

    // Appends up to `count` rows from the zero-based position `first`
    // (a SCROLL cursor) or from where the last read ended (`first` < 0).
    void read(long first, long count, std::vector<Row>& rows);
    // Rows in all (a SCROLL cursor).
    long count();
    // Lets the server free the cursor; reading declares it again.
    void close();

private:
    ResultPtr run(const QByteArray& commands);

    std::shared_ptr<PgLink> m_link;
    QByteArray m_statement;
    QByteArray m_name;
    bool m_scroll;
    bool m_declared = false;
    long m_next = 0;  // position of the row the next FETCH FORWARD gives
};

// The rows of a static recordset, read by page.
std::unique_ptr<RowPages> cursorPages(std::shared_ptr<PgLink> link, QByteArray statement);
// The rows of a forward-only recordset, read in order a page at a time.
std::unique_ptr<RowStream> cursorStream(std::shared_ptr<PgLink> link, QByteArray statement,
                                        std::vector<ColumnInfo> columns);

}  // namespace adodb::sqlserver
