// Recordset: opening and closing, row observers, the row cache and field access.
#include "recordset.h"
#include "recordset_notify.h"

#include "command.h"
#include "connection.h"
#include "errors.h"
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
        if (m_open && m_store)
            UpdateBatch();
    } catch (const automation::RuntimeError& e) {
        // Nobody is left to tell: the rows before the failing one are stored.
        automation::logIgnoredError(lcAdodb(), "Recordset release", e);
    }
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

void Recordset::ensureOpen() const
{
    if (!m_open)
        throw adoError(errc::ObjectClosed);
}

void Recordset::ensureScrollable(const char* feature) const
{
    if (m_cursorType != adOpenForwardOnly)
        return;
    if (!feature)
        throw adoError(adoerr::CantFetchBackward);
    throw featureNotAvailable(QString::fromLatin1(feature));
}

void Recordset::resetCache()
{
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
    m_store = lockType == adLockReadOnly ? nullptr : std::move(opened.store);
    m_fields.rebuild(static_cast<int>(m_columns.size()));
    m_open = true;
    notify([](RowObserver& o) { o.rowsReset(); });
}

void Recordset::openStream(std::unique_ptr<RowStream> stream, CursorTypeEnum cursor)
{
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
    if (!m_cache)
        m_cache = m_sortFields.empty() || m_cursorType == adOpenForwardOnly ? sourceCache() : sortedCache();
    return *m_cache;
}

std::unique_ptr<RowCache> Recordset::sourceCache()
{
    const bool scrollable = m_cursorType != adOpenForwardOnly;
    if (scrollable && m_pageFactory)
        return std::make_unique<RowCache>(m_pageFactory());
    std::unique_ptr<RowStream> stream = m_givenStream ? std::move(m_givenStream)
                                        : m_rowFactory  ? m_rowFactory()
                                                        : nullptr;
    return std::make_unique<RowCache>(std::move(stream), scrollable);
}

RowCache* Recordset::rows()
{
    if (!m_open || m_cursorType == adOpenForwardOnly)
        return nullptr;
    return &cache();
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
    if (m_editMode != adEditNone)
        return m_edit[static_cast<size_t>(index)];
    const Row* row = currentRow();
    if (!row)
        throw adoError(errc::NoCurrentRecord);
    return (*row)[static_cast<size_t>(index)];
}

}  // namespace adodb
