#pragma once
// The rows of an open recordset, read by position by its cursor and by an
// item model without moving one another.
//
// Rows come from the source when first asked for: a page at a time by
// position from a scrollable source (RowPages), or in order from a stream.
// A static cursor keeps what it has read: every row of a stream (it cannot
// be read again), and the pages of a scrollable source up to a bound, the
// least recently used dropped beyond it (they can be read again). A
// forward-only cursor keeps only the row last read. Rows changed, added or
// deleted through the recordset change the cache in place: added rows lie
// after the source's rows, deleted ones are skipped.
#include "adodb/adodb_export.h"
#include "provider.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace adodb {

class ADODB_EXPORT RowCache {
public:
    static constexpr long kPageRows = 100;
    static constexpr size_t kKeptPages = 64;

    // A static cursor over a scrollable source.
    explicit RowCache(std::unique_ptr<RowPages> pages);
    // A cursor over a stream: static (keeps every row read) or forward-only
    // (keeps only the last).
    RowCache(std::unique_ptr<RowStream> stream, bool keepRows);

    bool keepsRows() const { return m_keepRows; }

    // The row at a zero-based position; null past the last row. A
    // forward-only cursor gives only the row last read and those after it.
    const Row* row(long index);
    bool exists(long index) { return row(index) != nullptr; }
    // Rows in all.
    long count();
    // Rows in all when the source knows them without reading them.
    std::optional<long> knownCount();

    // A row's identity (not its position): it stays while rows around it
    // are added or deleted. find gives the row's position, nullopt for a
    // deleted row or a value that is not one of this cache's bookmarks.
    double bookmark(long index);
    std::optional<long> find(double bookmark);

    void replace(long index, Row row);
    // Adds a row after the last one; returns its position.
    long append(Row row);
    void remove(long index);

    // A forward-only cursor over a stream that can start over; false when
    // it cannot.
    bool rewind();

    // Rows read from the source so far, and rows held now.
    long rowsRead() const { return m_rowsRead; }
    long rowsHeld() const;

private:
    struct Page {
        std::vector<Row> rows;
        unsigned long used = 0;
    };

    long toSource(long index) const;
    const Row* sourceRow(long source);
    const Row* pageRow(long source);
    void readStreamTo(long source);
    long sourceCount();
    long visibleSourceRows() { return sourceCount() - static_cast<long>(m_deleted.size()); }

    std::unique_ptr<RowPages> m_pages;
    std::unique_ptr<RowStream> m_stream;
    bool m_keepRows = true;

    std::map<long, Page> m_kept;  // by page number
    unsigned long m_tick = 0;
    std::map<long, Row> m_changed;     // source rows changed through the recordset (scrollable sources)
    std::optional<long> m_sourceRows;  // rows of the source, once known
    std::vector<long> m_deleted;       // source positions deleted, ascending
    long m_skipped = 0;                // rows deleted under a forward-only cursor
    std::vector<Row> m_added;
    std::vector<long> m_addedIds;
    long m_nextAddedId = 1;
    long m_rowsRead = 0;

    long m_streamNext = 0;  // source position of the stream's next row
    Row m_last;             // forward-only: the row last read
    long m_lastSource = -1;
};

}  // namespace adodb
