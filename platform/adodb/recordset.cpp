/*
 * Recordset keeps a current place (before the first row, on the row at m_index, past the end, on a
 * deleted row, or on an added row held outside the cache) over a RowCache. cache() builds the
 * RowCache on first need from the OpenedSource factories, and resetCache drops it whenever the
 * rows are replaced (open, close, sort, requery). Edits collect in m_edit, with m_assigned marking
 * the columns set. Update then stores a row through the RowStore at once, queues a new row in
 * m_pending for a batch, or streams it, by lock type and by what the store can do. Observers are
 * told before and after each reset, and of each cached row changed, added or deleted.
 */
#include "recordset.h"

#include "command.h"
#include "connection.h"
#include "errors.h"
#include "field_value.h"
#include "log_category.h"
#include "persisted/persisted_xml.h"
#include "sort_order.h"

#include "automation/error_guard.h"

namespace adodb {

using namespace automation;

Recordset::Recordset() = default;

Recordset::~Recordset()
{
    try {
        // Queued and sent rows are stored before the recordset goes. An edit in progress is not
        // stored, since UpdateBatch handles only rows already queued, sent or streamed.
        if (m_open && m_store)
            UpdateBatch();
    } catch (const automation::RuntimeError& e) {
        // Nobody is left to tell: the rows before the failing one are stored.
        automation::logIgnoredError(lcAdodb(), "Recordset release", e);
    }
    // A copy of the list is walked, so an observer may remove itself while it is being told.
    for (RowObserver* observer : std::vector<RowObserver*>(m_observers))
        observer->recordsetDestroyed();
}

void Recordset::addObserver(RowObserver* observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void Recordset::removeObserver(RowObserver* observer)
{
    std::erase(m_observers, observer);
}

template <typename Notice>
void Recordset::notify(Notice notice)
{
    // Observers are told in the order they were added; the copy lets them add or remove observers
    // from the callback.
    for (RowObserver* observer : std::vector<RowObserver*>(m_observers))
        notice(*observer);
}

void Recordset::ensureOpen() const
{
    if (!m_open)
        throw adoError(errc::ObjectClosed);
}

void Recordset::ensureScrollable(const char* feature) const
{
    // Only forward-only cursors refuse. With no feature named the error is the one for fetching
    // backward; otherwise the feature is named in the error.
    if (m_cursorType != adOpenForwardOnly)
        return;
    if (!feature)
        throw adoError(adoerr::CantFetchBackward);
    throw featureNotAvailable(QString::fromLatin1(feature));
}

void Recordset::resetCache()
{
    // Every edit, queued row and sent row is dropped without being stored; callers that must keep
    // queued rows call UpdateBatch first.
    m_cache.reset();
    m_place = Place::Row;
    m_index = 0;
    m_added.clear();
    m_editMode = adEditNone;
    m_editRefused = false;
    m_edit.clear();
    m_assigned.clear();
    m_pending.clear();
    m_pendingAssigned.clear();
    m_sent.clear();
    m_sentAssigned.clear();
    m_streamed = 0;
}

void Recordset::Open(const QString& source, Connection* activeConnection, CursorTypeEnum cursorType,
                     LockTypeEnum lockType, long)
{
    if (m_open)
        throw adoError(errc::ObjectOpen);
    OpenedSource opened;
    std::shared_ptr<Session> session;
    if (!activeConnection) {
        // A file saved by ADO opens as a static, read-only recordset; asked
        // for forward-only, it is read as the rows are fetched.
        const bool forward = cursorType == adOpenForwardOnly;
        opened = forward ? persisted::openFileForward(source) : persisted::openFile(source);
        cursorType = forward ? adOpenForwardOnly : adOpenStatic;
        lockType = adLockReadOnly;
    } else {
        session = activeConnection->session();
        // The provider never sees the unspecified values: they become forward-only and read-only
        // here.
        if (cursorType == adOpenUnspecified)
            cursorType = adOpenForwardOnly;
        if (lockType == adLockUnspecified)
            lockType = adLockReadOnly;
        opened = session->openSource(source, cursorType, lockType);
    }
    adopt(std::move(opened), std::move(session), cursorType, lockType);
}

void Recordset::Open(Command& command, CursorTypeEnum cursorType, LockTypeEnum lockType)
{
    if (m_open)
        throw adoError(errc::ObjectOpen);
    if (!command.ActiveConnection())
        throw adoError(errc::ObjectClosed);
    std::shared_ptr<Session> session = command.ActiveConnection()->session();
    if (cursorType == adOpenUnspecified)
        cursorType = adOpenForwardOnly;
    if (lockType == adLockUnspecified)
        lockType = adLockReadOnly;
    std::vector<Variant> values;
    for (const Parameter& p : command.Parameters().items())
        values.push_back(p.Value());
    OpenedSource opened = session->openCommand(command.CommandText(), values, cursorType, lockType);
    adopt(std::move(opened), std::move(session), cursorType, lockType);
}

void Recordset::adopt(OpenedSource opened, std::shared_ptr<Session> session, CursorTypeEnum cursorType,
                      LockTypeEnum lockType)
{
    // A Sort set before Open: a name that is not a field fails the Open.
    std::vector<SortField> sortFields = parseSortCriteria(m_sort, opened.columns);
    // The sort is parsed before observers are told or anything changes, so a bad Sort leaves the
    // recordset closed as it was.
    notify([](RowObserver& o) { o.rowsAboutToBeReset(); });
    resetCache();
    m_session = std::move(session);
    m_cursorType = cursorType;
    m_lockType = lockType;
    m_columns = std::move(opened.columns);
    m_rowFactory = std::move(opened.rows);
    m_pageFactory = std::move(opened.pages);
    m_sortedFactory = std::move(opened.sortedPages);
    m_sortFields = std::move(sortFields);
    m_givenStream.reset();
    // Only updatable locks keep the store; with a read-only lock it is dropped, and AddNew,
    // Update, Delete and setValue then raise NotSupported.
    m_store = lockType == adLockReadOnly ? nullptr : std::move(opened.store);
    m_fields.rebuild(static_cast<int>(m_columns.size()));
    m_open = true;
    notify([](RowObserver& o) { o.rowsReset(); });
}

void Recordset::openStream(std::unique_ptr<RowStream> stream, CursorTypeEnum cursor)
{
    // Opens over a stream the caller already has: read-only, unsorted and with no factory, so
    // Requery refuses, and a forward-only MoveFirst works only if the stream can rewind.
    if (m_open)
        throw adoError(errc::ObjectOpen);
    notify([](RowObserver& o) { o.rowsAboutToBeReset(); });
    resetCache();
    m_cursorType = cursor;
    m_lockType = adLockReadOnly;
    m_columns = stream->columns();
    m_rowFactory = nullptr;
    m_pageFactory = nullptr;
    m_sortedFactory = nullptr;
    m_sortFields.clear();
    m_store.reset();
    m_givenStream = std::move(stream);
    m_fields.rebuild(static_cast<int>(m_columns.size()));
    m_open = true;
    notify([](RowObserver& o) { o.rowsReset(); });
}

void Recordset::Close()
{
    ensureOpen();
    // Queued rows are stored first. If that raises, the recordset stays open with them, but an
    // edit in progress is dropped without being stored.
    UpdateBatch();
    notify([](RowObserver& o) { o.rowsAboutToBeReset(); });
    resetCache();
    m_store.reset();
    m_rowFactory = nullptr;
    m_pageFactory = nullptr;
    m_sortedFactory = nullptr;
    m_sortFields.clear();
    m_givenStream.reset();
    m_session.reset();
    m_columns.clear();
    m_fields.rebuild(0);
    m_open = false;
    notify([](RowObserver& o) { o.rowsReset(); });
}

RowCache& Recordset::cache()
{
    // Forward-only cursors ignore the sort fields and read in source order.
    if (!m_cache)
        m_cache = m_sortFields.empty() || m_cursorType == adOpenForwardOnly ? sourceCache() : sortedCache();
    return *m_cache;
}

std::unique_ptr<RowCache> Recordset::sourceCache()
{
    const bool scrollable = m_cursorType != adOpenForwardOnly;
    // Static cursors read by page when the source offers pages; otherwise the rows come as a
    // stream, and a scrollable RowCache keeps what it has read.
    if (scrollable && m_pageFactory)
        return std::make_unique<RowCache>(m_pageFactory());
    // A given stream is moved out at its first use.
    std::unique_ptr<RowStream> stream = m_givenStream ? std::move(m_givenStream)
                                        : m_rowFactory  ? m_rowFactory()
                                                        : nullptr;
    return std::make_unique<RowCache>(std::move(stream), scrollable);
}

std::unique_ptr<RowCache> Recordset::sortedCache()
{
    if (m_sortedFactory)
        return std::make_unique<RowCache>(m_sortedFactory(m_sortFields));
    // The source cannot sort: its rows are read whole and sorted here.
    std::unique_ptr<RowCache> source = sourceCache();
    std::vector<Row> rows;
    // The whole source is read before the first sorted row can be seen.
    rows.reserve(static_cast<size_t>(source->count()));
    // row(i) gives null past the last row, which ends the loop.
    for (long i = 0; const Row* row = source->row(i); ++i)
        rows.push_back(*row);
    return std::make_unique<RowCache>(sortedRowPages(std::move(rows), m_sortFields));
}

void Recordset::setSort(const QString& criteria)
{
    if (!m_open) {
        // While closed the criteria are only kept; adopt parses them at the next Open.
        m_sort = criteria;
        return;
    }
    applySort(parseSortCriteria(criteria, m_columns), criteria);
}

void Recordset::sortBy(const std::vector<SortField>& fields)
{
    ensureOpen();
    for (const SortField& f : fields)
        if (f.column < 0 || f.column >= static_cast<int>(m_columns.size()))
            throw adoError(errc::ItemNotFound);
    applySort(fields, sortCriteria(fields, m_columns));
}

void Recordset::applySort(std::vector<SortField> fields, QString criteria)
{
    ensureScrollable("sorting");
    const auto same = [](const SortField& a, const SortField& b) {
        return a.column == b.column && a.descending == b.descending;
    };
    // The same fields in the same order (say "Name ASC" and "name") change only the text and the
    // place; the rows are not read again.
    if (std::equal(fields.begin(), fields.end(), m_sortFields.begin(), m_sortFields.end(), same)) {
        finishEdit();
        m_sort = std::move(criteria);
        moveTo(0);  // the rows stand as they are
        return;
    }
    finishEdit();
    // Queued rows are stored before the reset below, which would drop them.
    UpdateBatch();
    std::vector<SortField> before = std::exchange(m_sortFields, std::move(fields));
    QString beforeCriteria = std::exchange(m_sort, std::move(criteria));
    notify([](RowObserver& o) { o.rowsAboutToBeReset(); });
    resetCache();
    try {
        // Read at once, so that a sort the source refuses fails here.
        cache().exists(0);
    } catch (...) {
        // The sort in force before is restored, and the cache is dropped again so that the next
        // read uses the old order.
        m_sortFields = std::move(before);
        m_sort = std::move(beforeCriteria);
        resetCache();
        notify([](RowObserver& o) { o.rowsReset(); });
        throw;
    }
    notify([](RowObserver& o) { o.rowsReset(); });
}

RowCache* Recordset::rows()
{
    if (!m_open || m_cursorType == adOpenForwardOnly)
        return nullptr;
    return &cache();
}

void Recordset::settleAdded()
{
    // A row added before any row was read: the cache, read now, holds it
    // among the source's rows, after the others.
    if (m_place != Place::Added || m_cursorType == adOpenForwardOnly)
        return;
    const long count = cache().count();
    m_added.clear();
    m_place = Place::Row;
    // Example: two source rows plus the added one give a count of 3, so the place becomes index 2.
    m_index = count > 0 ? count - 1 : 0;
}

const Row* Recordset::currentRow()
{
    switch (m_place) {
    case Place::Row: return cache().row(m_index);
    case Place::Added: return &m_added;
    default: return nullptr;
    }
}

void Recordset::moveTo(long index)
{
    m_added.clear();
    if (index < 0) {
        m_place = Place::Bof;
        m_index = 0;
    } else {
        m_place = Place::Row;  // past the last row this reads as EOF
        m_index = index;
    }
}

void Recordset::finishEdit()
{
    if (m_editMode != adEditNone)
        Update();
}

bool Recordset::Eof()
{
    ensureOpen();
    switch (m_place) {
    // Before the first row, EOF holds only when there are no rows at all.
    case Place::Bof: return !cache().exists(0);
    case Place::Row: return !cache().exists(m_index);
    case Place::Eof: return true;
    default: return false;
    }
}

bool Recordset::Bof()
{
    ensureOpen();
    const bool scrollable = m_cursorType != adOpenForwardOnly;
    switch (m_place) {
    case Place::Bof: return true;
    case Place::Row:
        if (cache().exists(m_index))
            return false;
        // Past the end this is also BOF when the index is 0 (nothing read), or, for scrollable
        // cursors, when there are no rows.
        return m_index == 0 || (scrollable && !cache().exists(0));
    case Place::Eof: return scrollable && !cache().exists(0);
    default: return false;
    }
}

long Recordset::RecordCount()
{
    ensureOpen();
    // Forward-only: -1 unless the stream knows its count without reading; the rows are never read
    // just to count them.
    if (m_cursorType == adOpenForwardOnly)
        return cache().knownCount().value_or(-1);
    settleAdded();
    return cache().count();
}

long Recordset::AbsolutePosition()
{
    ensureOpen();
    settleAdded();
    switch (m_place) {
    case Place::Bof: return adPosBOF;
    case Place::Eof: return adPosEOF;
    // One-based; an index past the last row reads as EOF.
    case Place::Row: return cache().exists(m_index) ? m_index + 1 : long(adPosEOF);
    default: return adPosUnknown;
    }
}

void Recordset::setAbsolutePosition(long position)
{
    ensureOpen();
    ensureScrollable("bookmarks");
    finishEdit();
    if (position < 1 || !cache().exists(position - 1))
        throw adoError(adoerr::InvalidArgument);
    moveTo(position - 1);
}

Variant Recordset::Bookmark()
{
    ensureOpen();
    ensureScrollable("bookmarks");
    settleAdded();
    if (m_place != Place::Row || !cache().exists(m_index))
        throw adoError(errc::NoCurrentRecord);
    // The bookmark is the cache's number, given as a Double; setBookmark and Move take it back.
    return Variant::fromDouble(cache().bookmark(m_index));
}

void Recordset::setBookmark(const Variant& bookmark)
{
    ensureOpen();
    ensureScrollable("bookmarks");
    const VarType type = bookmark.type();
    // Integer and Long bookmarks are taken too, converted to double for the lookup.
    if (type != VarType::Double && type != VarType::Long && type != VarType::Integer)
        throw adoError(adoerr::InvalidArgument);
    finishEdit();
    const auto index = cache().find(bookmark.toDouble());
    if (!index)
        throw adoError(adoerr::InvalidArgument);
    moveTo(*index);
}

void Recordset::MoveNext()
{
    ensureOpen();
    finishEdit();
    switch (m_place) {
    case Place::Bof:
        if (!cache().exists(0))
            throw adoError(errc::NoCurrentRecord);
        moveTo(0);
        break;
    case Place::Row:
        if (!cache().exists(m_index))
            throw adoError(errc::NoCurrentRecord);
        moveTo(m_index + 1);
        break;
    case Place::Eof: throw adoError(errc::NoCurrentRecord);
    case Place::Deleted:
        // m_index -1 marks a deleted row that was held outside the cache, so moving on from it
        // reaches EOF.
        if (m_index < 0)
            m_place = Place::Eof;
        else
            moveTo(m_index);  // the row after the deleted one took its place
        break;
    case Place::Added:
        // Rows added through the recordset lie after the source's rows.
        m_added.clear();
        m_place = Place::Eof;
        break;
    }
}

void Recordset::MovePrevious()
{
    ensureOpen();
    ensureScrollable(nullptr);
    finishEdit();
    settleAdded();
    // Moving back from past the end lands on the last row; with no rows it raises.
    const auto fromEnd = [this] {
        const long count = cache().count();
        if (count == 0)
            throw adoError(errc::NoCurrentRecord);
        moveTo(count - 1);
    };
    switch (m_place) {
    case Place::Bof: throw adoError(errc::NoCurrentRecord);
    case Place::Row:
        if (!cache().exists(m_index))
            fromEnd();
        else
            moveTo(m_index - 1);
        break;
    case Place::Eof: fromEnd(); break;
    case Place::Deleted:
        if (m_index < 0)
            fromEnd();
        else
            moveTo(m_index - 1);
        break;
    case Place::Added: break;  // settled above
    }
}

void Recordset::MoveFirst()
{
    ensureOpen();
    finishEdit();
    // The source starts over only when a cache exists and the place is not already the first row,
    // so an untouched cursor reads nothing twice.
    if (m_cursorType == adOpenForwardOnly && m_cache && !(m_place == Place::Row && m_index == 0)) {
        // A forward-only source starts over: the stream rewinds, or the source runs again.
        if (!m_cache->rewind()) {
            if (!m_rowFactory)
                throw adoError(errc::NotSupported, QStringLiteral("(the rowset cannot go back)"));
            // Without a rewind the cache is dropped, and cache() below runs the row factory again.
            m_cache.reset();
        }
    }
    moveTo(0);
    if (!cache().exists(0))
        throw adoError(errc::NoCurrentRecord);
}

void Recordset::MoveLast()
{
    ensureOpen();
    ensureScrollable(nullptr);
    finishEdit();
    const long count = cache().count();
    moveTo(count > 0 ? count - 1 : 0);
    if (count == 0)
        throw adoError(errc::NoCurrentRecord);
}

void Recordset::Move(long numRecords, const Variant& start)
{
    ensureOpen();
    // -2 stands for the current place, -3 for the last row and -4 for a bookmark; 0 or more is an
    // index, and adBookmarkFirst maps to index 0.
    long from = -2;  // -2: the current row
    if (!start.isEmpty()) {
        const VarType type = start.type();
        // Small integer types carry the adBookmark constants; a value of any other type is taken
        // as a bookmark, which must be a Double.
        if (type == VarType::Integer || type == VarType::Long || type == VarType::Byte) {
            const long which = start.toLong();
            if (which == adBookmarkFirst)
                from = 0;
            else if (which == adBookmarkLast)
                from = -3;
            else if (which != adBookmarkCurrent)
                throw adoError(adoerr::InvalidArgument);
        } else {
            from = -4;  // a bookmark
        }
    }
    // Moving backward, or from a named start, needs a scrollable cursor.
    if (numRecords < 0)
        ensureScrollable(nullptr);
    if (from != -2)
        ensureScrollable("bookmarks");
    finishEdit();
    settleAdded();

    if (from == -4) {
        if (start.type() != VarType::Double)
            throw adoError(adoerr::InvalidArgument);
        const auto index = cache().find(start.toDouble());
        if (!index)
            throw adoError(adoerr::InvalidArgument);
        from = *index;
    } else if (from == -3) {
        from = cache().count() - 1;
        if (from < 0)
            throw adoError(errc::NoCurrentRecord);  // no rows
    }
    // Example: Move 2 from adBookmarkFirst goes to index 2, the third row. The start row must
    // exist; a target past either end reads as EOF or BOF.
    if (from >= 0) {
        if (!cache().exists(from))
            throw adoError(errc::NoCurrentRecord);  // no rows
        moveTo(from + numRecords);
        return;
    }

    // From the current place; ADO refuses to move on from where it stands
    // beyond the rows, and Move 0 anywhere but on a row.
    const bool empty = m_cursorType != adOpenForwardOnly ? !cache().exists(0) : false;
    // Emptiness is checked only for scrollable cursors; a forward-only one does not read ahead to
    // learn it.
    switch (m_place) {
    case Place::Bof:
        if (numRecords <= 0 || empty)
            throw adoError(errc::NoCurrentRecord);
        // Example: from BOF, Move 1 lands on index 0.
        moveTo(numRecords - 1);
        break;
    case Place::Row:
        if (cache().exists(m_index)) {
            moveTo(m_index + numRecords);
            break;
        }
        [[fallthrough]];
    case Place::Eof:
        if (numRecords >= 0 || empty)
            throw adoError(errc::NoCurrentRecord);
        // From past the end, only backward: Move -1 lands on the last row, at count - 1.
        moveTo(cache().count() + numRecords);
        break;
    case Place::Deleted:
        if (numRecords == 0)
            throw adoError(errc::NoCurrentRecord);
        if (m_index < 0) {
            if (numRecords > 0)
                m_place = Place::Eof;
            else
                moveTo(cache().count() + numRecords);
        } else {
            // After a delete, the next row already sits at m_index, so a forward move counts one
            // less: Move 1 lands on m_index itself, Move -1 on m_index - 1.
            moveTo(numRecords > 0 ? m_index + numRecords - 1 : m_index + numRecords);
        }
        break;
    case Place::Added:  // forward-only: past the source's rows
        if (numRecords == 0)
            break;
        m_added.clear();
        m_place = Place::Eof;
        break;
    }
}

void Recordset::Requery()
{
    ensureOpen();
    if (!m_rowFactory && !m_pageFactory)
        throw adoError(errc::NotSupported, QStringLiteral("(the rowset cannot be run again)"));
    // The place to come back to: the same position when it was on a row
    // (or on a deleted one), else the first row.
    long keep = 0;
    if (m_cursorType != adOpenForwardOnly && m_cache) {
        if (m_place == Place::Row && m_cache->exists(m_index))
            keep = m_index;
        else if (m_place == Place::Deleted && m_index > 0)
            keep = m_index;
    }
    notify([](RowObserver& o) { o.rowsAboutToBeReset(); });
    resetCache();
    // Counted before the kept place is read: rows deleted meanwhile must
    // not send the cursor looking for a row past the new end.
    if (keep > 0)
        keep = std::clamp(cache().count() - 1, 0L, keep);
    // Example: keep 7 with 5 rows left is clamped to index 4.
    moveTo(keep);
    notify([](RowObserver& o) { o.rowsReset(); });
}

void Recordset::AddNew()
{
    ensureOpen();
    if (!m_store)
        throw adoError(errc::NotSupported);
    // A row whose own store was refused is not sent again: its error has
    // been raised, and its values must not reach the new row.
    if (m_editRefused)
        CancelUpdate();
    else
        finishEdit();
    // A new row starts all Empty with no column assigned; `assigned` tells the store which columns
    // the caller set.
    m_edit.assign(m_columns.size(), Variant());
    m_assigned.assign(m_columns.size(), false);
    m_editMode = adEditAdd;
}

void Recordset::Update()
{
    ensureOpen();
    if (m_editMode == adEditNone)
        return;
    if (!m_store)
        throw adoError(errc::NotSupported);
    // Only a new row queued for a batch skips the wait, so a batch sent earlier may still be in
    // flight when it is queued.
    const bool staysPending = m_editMode == adEditAdd && m_lockType == adLockBatchOptimistic && !m_streamedAppend
                              && m_batchUpdates && m_store->storesBatches();
    if (!staysPending)
        AwaitBatch();  // the server takes one thing at a time
    // On failure the edit stays in progress, as ADO leaves it for CancelUpdate.
    if (m_editMode == adEditAdd && m_lockType == adLockBatchOptimistic && m_streamedAppend
        && m_store->streamsRows()) {
        if (m_streamed == 0)
            UpdateBatch();  // rows pending before the stream come first
        try {
            m_store->streamRow(m_edit, m_assigned);
        } catch (...) {
            m_streamed = 0;  // a refusal ends the stream: none of its rows is kept
            throw;
        }
        ++m_streamed;
        // A streamed row is not kept in the cache; it becomes the current row, held outside it.
        m_added = std::move(m_edit);
        m_place = Place::Added;
    } else if (m_editMode == adEditAdd && m_lockType == adLockBatchOptimistic && m_batchUpdates
               && m_store->storesBatches()) {
        // Queued until SendBatch or UpdateBatch; it joins the cache only once it is stored.
        m_pending.push_back(std::move(m_edit));
        m_pendingAssigned.push_back(std::move(m_assigned));
    } else if (m_editMode == adEditAdd) {
        // Rows queued earlier are stored before this one, so the order is kept.
        UpdateBatch();
        // On failure m_edit and the edit mode are kept, and m_editRefused keeps AddNew from
        // storing the row again.
        storeEdit([this] { m_store->insert(m_edit, m_assigned); });
        addStored(std::move(m_edit));
    } else if (m_place == Place::Added) {
        // The outside row itself serves as the original that the store locates.
        storeEdit([this] { m_store->update(m_added, m_edit, m_assigned); });
        m_added = std::move(m_edit);
    } else {
        const Row* row = currentRow();
        if (!row)
            throw adoError(errc::NoCurrentRecord);
        // The cached row is replaced only after the store accepts the change.
        storeEdit([&] { m_store->update(*row, m_edit, m_assigned); });
        m_cache->replace(m_index, std::move(m_edit));
        const long at = m_index;
        notify([at](RowObserver& o) { o.rowsChanged(at, 1); });
    }
    m_edit.clear();
    m_assigned.clear();
    m_editMode = adEditNone;
}

template <typename Store>
void Recordset::storeEdit(Store store)
{
    try {
        // m_editRefused records whether the last store was refused: set when it raises, cleared
        // when it succeeds.
        store();
    } catch (...) {
        m_editRefused = true;
        throw;
    }
    m_editRefused = false;
}

void Recordset::addStored(Row row)
{
    if (m_cursorType != adOpenForwardOnly && m_cache) {
        // With a cache on a scrollable cursor, the row joins the cache at its end and becomes
        // current.
        const long at = m_cache->append(std::move(row));
        moveTo(at);
        notify([at](RowObserver& o) { o.rowsAdded(at, 1); });
    } else {
        // Not kept: a first read finds it at the source.
        m_added = std::move(row);
        m_place = Place::Added;
    }
}

void Recordset::SendBatch()
{
    ensureOpen();
    AwaitBatch();
    if (m_pending.empty())
        return;
    // A batch already sent is awaited first, so at most one batch is in flight; the rows then stay
    // unchanged in m_sent until AwaitBatch, as sendBatch requires.
    m_sent = std::move(m_pending);
    m_sentAssigned = std::move(m_pendingAssigned);
    m_pending.clear();
    m_pendingAssigned.clear();
    try {
        m_store->sendBatch(m_sent, m_sentAssigned);
    } catch (...) {
        // Not sent: the rows are pending again.
        m_pending = std::move(m_sent);
        m_pendingAssigned = std::move(m_sentAssigned);
        m_sent.clear();
        m_sentAssigned.clear();
        throw;
    }
}

void Recordset::AwaitBatch()
{
    ensureOpen();
    if (m_sent.empty())
        return;
    // Taken out first, so that whatever happens below leaves m_sent empty.
    std::vector<Row> sent = std::move(m_sent);
    std::vector<std::vector<bool>> assigned = std::move(m_sentAssigned);
    m_sent.clear();
    m_sentAssigned.clear();
    size_t stored = 0;
    std::exception_ptr failure;
    try {
        m_store->awaitBatch(sent, assigned, stored);
    } catch (...) {
        failure = std::current_exception();
    }
    // Rows stored before a failure join the cache even though the batch failed.
    for (size_t i = 0; i < stored; ++i)
        addStored(std::move(sent[i]));
    if (failure) {
        // The refused row and those after it go ahead of the rows pending now.
        m_pending.insert(m_pending.begin(), std::make_move_iterator(sent.begin() + static_cast<long>(stored)),
                         std::make_move_iterator(sent.end()));
        // Example: of 5 rows sent, 2 are stored and the third is refused, so rows 3 to 5 go to the
        // front of m_pending, ahead of rows queued since.
        m_pendingAssigned.insert(m_pendingAssigned.begin(),
                                 std::make_move_iterator(assigned.begin() + static_cast<long>(stored)),
                                 std::make_move_iterator(assigned.end()));
        std::rethrow_exception(failure);
    }
}

void Recordset::UpdateBatch()
{
    ensureOpen();
    AwaitBatch();
    if (m_streamed > 0) {
        // The stream counts as ended even when endStream raises; its rows were never put in the
        // cache.
        m_streamed = 0;  // ended, stored or not
        m_store->endStream();
    }
    if (m_pending.empty())
        return;
    size_t stored = 0;
    const auto keep = [this, &stored] {
        for (size_t i = 0; i < stored; ++i)
            addStored(std::move(m_pending[i]));
        // Whether the batch succeeds or fails, the first `stored` rows leave the queue for the
        // cache; the rest stay queued, to be sent again.
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(stored));
        m_pendingAssigned.erase(m_pendingAssigned.begin(), m_pendingAssigned.begin() + static_cast<long>(stored));
    };
    try {
        m_store->insertBatch(m_pending, m_pendingAssigned, stored);
    } catch (...) {
        keep();
        throw;
    }
    keep();
}

void Recordset::CancelBatch()
{
    ensureOpen();
    CancelUpdate();
    if (!m_sent.empty()) {
        try {
            AwaitBatch();  // sent rows cannot be called back
        } catch (const automation::RuntimeError& e) {
            // Its rows not stored are dropped below with the others.
            automation::logIgnoredError(lcAdodb(), "CancelBatch", e);
        }
    }
    if (m_streamed > 0) {
        m_streamed = 0;
        // Rows streamed so far are left to the store to drop.
        m_store->cancelStream();
    }
    // Queued rows are dropped without being stored.
    m_pending.clear();
    m_pendingAssigned.clear();
}

void Recordset::CancelUpdate()
{
    ensureOpen();
    m_edit.clear();
    m_assigned.clear();
    m_editMode = adEditNone;
    m_editRefused = false;
}

void Recordset::Delete()
{
    ensureOpen();
    if (!m_store)
        throw adoError(errc::NotSupported);
    AwaitBatch();
    if (m_editMode == adEditAdd) {
        CancelUpdate();  // the new row was never stored
        return;
    }
    CancelUpdate();
    if (m_place == Place::Added) {
        // A row outside the cache is removed at the store; m_index -1 then tells the Move methods
        // that it had no place in the cache.
        m_store->remove(m_added);
        m_added.clear();
        m_place = Place::Deleted;
        m_index = -1;
        return;
    }
    const Row* row = currentRow();
    if (!row)
        throw adoError(errc::NoCurrentRecord);
    // Removed at the store first, so the cache and the observers change only when the store
    // succeeds.
    m_store->remove(*row);
    const long at = m_index;
    notify([at](RowObserver& o) { o.rowsAboutToBeDeleted(at, 1); });
    m_cache->remove(m_index);
    // m_index stays where it was: the row after the deleted one now sits there.
    m_place = Place::Deleted;
    notify([at](RowObserver& o) { o.rowsDeleted(at, 1); });
}

adodb::Fields& Recordset::Fields()
{
    ensureOpen();
    return m_fields;
}

const ColumnInfo& Recordset::column(int index) const
{
    ensureOpen();
    return m_columns.at(static_cast<size_t>(index));
}

Variant Recordset::value(int index)
{
    ensureOpen();
    // During an edit, values come from the edited copy, including changes not yet stored.
    if (m_editMode != adEditNone)
        return m_edit[static_cast<size_t>(index)];
    const Row* row = currentRow();
    if (!row)
        throw adoError(errc::NoCurrentRecord);
    return (*row)[static_cast<size_t>(index)];
}

void Recordset::setValue(int index, const Variant& value)
{
    ensureOpen();
    if (!m_store)
        throw adoError(errc::NotSupported);
    // Converted before anything changes: a value the field cannot take
    // leaves the row as it was.
    Variant converted = fieldValue(column(index), value);
    if (m_editMode == adEditNone) {
        const Row* row = currentRow();
        if (!row)
            throw adoError(errc::NoCurrentRecord);
        // The first change copies the current row; later changes go to the copy until Update or
        // CancelUpdate.
        m_edit = *row;
        m_assigned.assign(m_columns.size(), false);
        m_editMode = adEditInProgress;
    }
    m_edit[static_cast<size_t>(index)] = std::move(converted);
    m_assigned[static_cast<size_t>(index)] = true;
    m_editRefused = false;  // a changed row may be stored again
}

}  // namespace adodb
