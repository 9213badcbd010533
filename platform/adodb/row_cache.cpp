/*
 * Serves rows by visible index from either a paged source (RowPages, read a page at a time into a
 * small set of kept pages) or a stream (RowStream, whose rows are either all kept by page or held
 * only as the last one read). Each index maps to a source position by stepping past deleted source
 * rows in the sorted m_deleted, or by adding m_skipped for an unkept stream. Indexes past the
 * source rows come from m_added, and edits to a paged source live in m_changed over the page data.
 * Source rows get their position plus one as a bookmark and added rows their negated id, so
 * bookmarks survive deletes before them.
 */
#include "row_cache.h"

#include "errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace adodb {

RowCache::RowCache(std::unique_ptr<RowPages> pages) : m_pages(std::move(pages)) {}

RowCache::RowCache(std::unique_ptr<RowStream> stream, bool keepRows)
    : m_stream(std::move(stream)), m_keepRows(keepRows)
{
    // With no stream the source has no rows, so every read ends at once.
    if (!m_stream)
        m_sourceRows = 0;
}

long RowCache::toSource(long index) const
{
    if (!m_keepRows)
        return index + m_skipped;  // every deleted row lies behind a forward-only cursor
    // This walks the sorted deleted positions, stepping past each one at or before the position
    // reached so far: with deleted {2, 3}, index 2 becomes 3 and then 4.
    long source = index;
    for (long deleted : m_deleted) {
        if (deleted > source)
            break;
        ++source;
    }
    return source;
}

void RowCache::readStreamTo(long source)
{
    // Reading goes on until the wanted position is passed or the end is known; on meeting the end,
    // the number of rows read becomes the source count.
    while (m_streamNext <= source && !m_sourceRows) {
        Row row;
        if (!m_stream->next(row)) {
            m_sourceRows = m_streamNext;
            break;
        }
        ++m_rowsRead;
        if (m_keepRows) {
            // Kept rows go to the page holding their position, and these pages are not evicted
            // here.
            m_kept[m_streamNext / kPageRows].rows.push_back(std::move(row));
        } else {
            m_last = std::move(row);
            m_lastSource = m_streamNext;
        }
        ++m_streamNext;
    }
}

const Row* RowCache::pageRow(long source)
{
    const long page = source / kPageRows;
    const size_t offset = static_cast<size_t>(source % kPageRows);
    auto found = m_kept.find(page);
    if (found == m_kept.end()) {
        Page fresh;
        m_pages->read(page * kPageRows, kPageRows, fresh.rows);
        const long read = static_cast<long>(fresh.rows.size());
        m_rowsRead += read;
        // A short page is the last one; an empty one only says the end lies before it.
        if (read > 0 && read < kPageRows)
            m_sourceRows = page * kPageRows + read;
        if (read == 0)
            return nullptr;
        found = m_kept.emplace(page, std::move(fresh)).first;
        // Past kKeptPages, the least recently used page other than the one just read is dropped;
        // m_tick stamps each use with a rising number.
        if (m_kept.size() > kKeptPages) {
            auto oldest = m_kept.end();
            for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
                if (it != found && (oldest == m_kept.end() || it->second.used < oldest->second.used))
                    oldest = it;
            m_kept.erase(oldest);
        }
    }
    found->second.used = ++m_tick;
    const std::vector<Row>& rows = found->second.rows;
    return offset < rows.size() ? &rows[offset] : nullptr;
}

const Row* RowCache::sourceRow(long source)
{
    if (m_sourceRows && source >= *m_sourceRows)
        return nullptr;
    if (m_pages) {
        // An edited row shadows the page copy and survives the page's eviction.
        const auto changed = m_changed.find(source);
        if (changed != m_changed.end())
            return &changed->second;
        return pageRow(source);
    }
    if (!m_keepRows) {
        // An unkept stream holds only its last row, so going back is refused.
        if (source < m_lastSource)
            throw adoError(adoerr::CantFetchBackward);
        readStreamTo(source);
        return source == m_lastSource ? &m_last : nullptr;
    }
    readStreamTo(source);
    if (source >= m_streamNext)
        return nullptr;
    return &m_kept[source / kPageRows].rows[static_cast<size_t>(source % kPageRows)];
}

long RowCache::sourceCount()
{
    if (!m_sourceRows) {
        if (m_pages) {
            // The count comes from the source when it can tell; otherwise the whole stream is
            // read, and an unkept stream then holds only its last row.
            m_sourceRows = m_pages->count();
        } else if (const auto known = m_stream->count()) {
            m_sourceRows = *known;
        } else {
            readStreamTo(std::numeric_limits<long>::max());
        }
    }
    return *m_sourceRows;
}

const Row* RowCache::row(long index)
{
    if (index < 0)
        return nullptr;
    // Past the source rows an index falls into the added rows: with visibleSourceRows() 10, index
    // 11 gives m_added[1].
    if (const Row* found = sourceRow(toSource(index)))
        return found;
    if (m_added.empty())
        return nullptr;
    const long added = index - visibleSourceRows();
    return added >= 0 && added < static_cast<long>(m_added.size()) ? &m_added[static_cast<size_t>(added)] : nullptr;
}

std::optional<long> RowCache::knownCount()
{
    if (m_sourceRows || m_pages)
        return count();
    // Not kept as the source's count: the stream is read to its end still.
    const std::optional<long> known = m_stream ? m_stream->count() : std::nullopt;
    if (!known)
        return std::nullopt;
    // A known stream count gives the answer without reading: deleted rows are taken off and added
    // rows put on.
    return *known - static_cast<long>(m_deleted.size()) + static_cast<long>(m_added.size());
}

long RowCache::count()
{
    return visibleSourceRows() + static_cast<long>(m_added.size());
}

double RowCache::bookmark(long index)
{
    const long source = toSource(index);
    // A source row's bookmark stays fixed when rows before it are deleted.
    if (sourceRow(source))
        return static_cast<double>(source + 1);
    const long added = index - visibleSourceRows();
    return -static_cast<double>(m_addedIds.at(static_cast<size_t>(added)));
}

std::optional<long> RowCache::find(double bookmark)
{
    // Only whole numbers within 1e15 can be bookmarks; any other value finds nothing.
    if (bookmark != std::floor(bookmark) || std::abs(bookmark) > 1e15)
        return std::nullopt;
    const long mark = static_cast<long>(bookmark);
    if (mark >= 1) {
        const long source = mark - 1;
        const auto after = std::lower_bound(m_deleted.begin(), m_deleted.end(), source);
        if ((after != m_deleted.end() && *after == source) || !sourceRow(source))
            return std::nullopt;
        // The visible index is the source position less the deleted rows before it: with deleted
        // {1, 4}, bookmark 6 (source 5) gives index 3.
        return source - static_cast<long>(after - m_deleted.begin());
    }
    const auto id = std::find(m_addedIds.begin(), m_addedIds.end(), -mark);
    // Zero and positive marks not handled above find nothing.
    if (mark >= 0 || id == m_addedIds.end())
        return std::nullopt;
    return visibleSourceRows() + static_cast<long>(id - m_addedIds.begin());
}

void RowCache::replace(long index, Row row)
{
    const long source = toSource(index);
    if (sourceRow(source)) {
        // The edit is stored where this kind of source keeps the row: over the page, as the single
        // last row, or in its kept page.
        if (m_pages)
            m_changed[source] = std::move(row);
        else if (!m_keepRows)
            m_last = std::move(row);
        else
            m_kept[source / kPageRows].rows[static_cast<size_t>(source % kPageRows)] = std::move(row);
        return;
    }
    m_added.at(static_cast<size_t>(index - visibleSourceRows())) = std::move(row);
}

long RowCache::append(Row row)
{
    // The new row's index is the count before it is added.
    const long at = count();
    m_added.push_back(std::move(row));
    m_addedIds.push_back(m_nextAddedId++);
    return at;
}

void RowCache::remove(long index)
{
    const long source = toSource(index);
    if (sourceRow(source)) {
        // An unkept stream cannot mark a position, so the skipped count grows instead, and
        // toSource adds it to every index.
        if (!m_keepRows) {
            ++m_skipped;
            return;
        }
        // m_deleted is kept sorted, as toSource and find need, and any edit of the deleted row is
        // dropped.
        m_deleted.insert(std::lower_bound(m_deleted.begin(), m_deleted.end(), source), source);
        m_changed.erase(source);
        return;
    }
    const auto added = static_cast<size_t>(index - visibleSourceRows());
    m_added.erase(m_added.begin() + static_cast<std::ptrdiff_t>(added));
    m_addedIds.erase(m_addedIds.begin() + static_cast<std::ptrdiff_t>(added));
}

bool RowCache::rewind()
{
    // Only a stream that can rewind starts over; a paged source returns false.
    if (!m_stream || !m_stream->canRewind())
        return false;
    m_stream->rewind();
    // Reading restarts at the first row, with the known end, the last row and the skipped count
    // forgotten.
    m_streamNext = 0;
    m_lastSource = -1;
    m_last.clear();
    m_skipped = 0;
    m_sourceRows.reset();
    m_kept.clear();
    return true;
}

long RowCache::rowsHeld() const
{
    // This counts the rows held in memory: edits, added rows, the last streamed row if any, and
    // the rows of every kept page.
    long held = static_cast<long>(m_changed.size() + m_added.size()) + (m_lastSource >= 0 ? 1 : 0);
    for (const auto& [page, kept] : m_kept)
        held += static_cast<long>(kept.rows.size());
    return held;
}

}  // namespace adodb
