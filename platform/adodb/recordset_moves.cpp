// Recordset navigation: the current place, EOF and BOF, positions, bookmarks and the moves.
#include "recordset.h"

#include "errors.h"

namespace adodb {

using namespace automation;

// This is called before reading positions or counts; a forward-only recordset keeps the added row
// as Place::Added.
void Recordset::settleAdded()
{
    // A row added before any row was read: the cache, read now, holds it
    // among the source's rows, after the others.
    if (m_place != Place::Added || m_cursorType == adOpenForwardOnly)
        return;
    const long count = cache().count();
    m_added.clear();
    m_place = Place::Row;
    // With an empty cache the index still becomes 0, which then reads as EOF.
    m_index = count > 0 ? count - 1 : 0;
}

const Row* Recordset::currentRow()
{
    // This returns the row an edit starts from, or nullptr at BOF, at EOF, on a deleted row or
    // past the rows; the editing callers turn nullptr into NoCurrentRecord.
    switch (m_place) {
    case Place::Row: return cache().row(m_index);
    case Place::Added: return &m_added;
    default: return nullptr;
    }
}

void Recordset::moveTo(long index)
{
    // Any move leaves a held added row behind.
    m_added.clear();
    // A negative index means before the first row; an index past the rows is held as Place::Row
    // and reads as EOF.
    if (index < 0) {
        m_place = Place::Bof;
        m_index = 0;
    } else {
        m_place = Place::Row;  // past the last row this reads as EOF
        m_index = index;
    }
}

bool Recordset::Eof()
{
    ensureOpen();
    switch (m_place) {
    // At BOF the recordset is also at EOF when it has no rows.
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
        // Past the rows, BOF also holds when there are no rows at all. A forward-only cache is not
        // asked for row 0, which it may no longer hold.
        return m_index == 0 || (scrollable && !cache().exists(0));
    case Place::Eof: return scrollable && !cache().exists(0);
    default: return false;
    }
}

long Recordset::RecordCount()
{
    ensureOpen();
    // A forward-only recordset returns -1 unless the count is known without reading on.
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
    case Place::Row: return cache().exists(m_index) ? m_index + 1 : long(adPosEOF);
    default: return adPosUnknown;
    }
}

void Recordset::setAbsolutePosition(long position)
{
    ensureOpen();
    ensureScrollable("bookmarks");
    finishEdit();
    // Positions are one-based: position 3 is index 2, and that row must exist.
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
    return Variant::fromDouble(cache().bookmark(m_index));
}

void Recordset::setBookmark(const Variant& bookmark)
{
    ensureOpen();
    ensureScrollable("bookmarks");
    const VarType type = bookmark.type();
    // Only Double, Long and Integer are taken as bookmarks, and the type is refused before a
    // pending edit is stored.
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
    // A pending edit is stored first; if storing throws, the cursor does not move.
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
        // An index of -1 marks a deleted added row (Delete sets it), and the next place after that
        // row is past the rows.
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
    // From past the end, the cursor goes back to the last row, and with no rows it raises
    // NoCurrentRecord.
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
    // A forward-only cursor goes back only when it is not already on row 0. A rewound stream keeps
    // its cache; otherwise m_cache is reset, which is allowed only when m_rowFactory is set.
    if (m_cursorType == adOpenForwardOnly && m_cache && !(m_place == Place::Row && m_index == 0)) {
        // A forward-only source starts over: the stream rewinds, or the source runs again.
        if (!m_cache->rewind()) {
            if (!m_rowFactory)
                throw adoError(errc::NotSupported, QStringLiteral("(the rowset cannot go back)"));
            m_cache.reset();
        }
    }
    // The place is set before the check, so on an empty recordset the cursor rests at index 0,
    // read as EOF, and the call still throws.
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
    // The codes for from are -2 for the current place, -3 for the last row and -4 for a bookmark,
    // while 0 or more is an index to start from.
    long from = -2;  // -2: the current row
    if (!start.isEmpty()) {
        const VarType type = start.type();
        if (type == VarType::Integer || type == VarType::Long || type == VarType::Byte) {
            const long which = start.toLong();
            if (which == adBookmarkFirst)
                from = 0;
            else if (which == adBookmarkLast)
                from = -3;
            else if (which != adBookmarkCurrent)
                throw adoError(adoerr::InvalidArgument);
        } else {
            // Any other type counts as a bookmark, but only a Double is accepted below.
            from = -4;  // a bookmark
        }
    }
    // Moving back needs a scrollable cursor, and so does any start other than the current place.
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
    // From a start row the count runs from that row: start 4 with numRecords -2 gives index 2. A
    // result below 0 lands on BOF, and one past the rows lands on EOF.
    if (from >= 0) {
        if (!cache().exists(from))
            throw adoError(errc::NoCurrentRecord);  // no rows
        moveTo(from + numRecords);
        return;
    }

    // From the current place; ADO refuses to move on from where it stands
    // beyond the rows, and Move 0 anywhere but on a row.
    const bool empty = m_cursorType != adOpenForwardOnly ? !cache().exists(0) : false;
    switch (m_place) {
    case Place::Bof:
        if (numRecords <= 0 || empty)
            throw adoError(errc::NoCurrentRecord);
        // From BOF, Move 1 lands on the first row (index 0).
        moveTo(numRecords - 1);
        break;
    case Place::Row:
        if (cache().exists(m_index)) {
            moveTo(m_index + numRecords);
            break;
        }
        // A Row place past the rows counts as EOF.
        [[fallthrough]];
    case Place::Eof:
        if (numRecords >= 0 || empty)
            throw adoError(errc::NoCurrentRecord);
        // From EOF, Move -1 lands on the last row: count 10 gives index 9.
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
            // The row after a deleted one already holds its index, so a forward move counts it as
            // the first step: at index 5, Move 1 lands on 5 and Move -1 on 4.
            moveTo(numRecords > 0 ? m_index + numRecords - 1 : m_index + numRecords);
        }
        break;
    case Place::Added:  // forward-only: past the source's rows
        // Move 0 keeps the added row current.
        if (numRecords == 0)
            break;
        m_added.clear();
        m_place = Place::Eof;
        break;
    }
}

}  // namespace adodb
