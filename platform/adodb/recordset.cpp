#include "recordset.h"

#include "command.h"
#include "connection.h"
#include "errors.h"
#include "persisted/persisted_xml.h"

namespace adodb {

using namespace automation;

Recordset::Recordset() = default;

Recordset::~Recordset() = default;

void Recordset::ensureOpen() const
{
    if (!m_open)
        throw adoError(errc::ObjectClosed);
}

void Recordset::resetState()
{
    m_stream.reset();
    m_buffer.clear();
    m_buffering = false;
    m_streamDone = false;
    m_started = false;
    m_position = 0;
    m_current.clear();
    m_haveCurrent = false;
    m_appended = 0;
    m_editMode = adEditNone;
    m_edit.clear();
    m_assigned.clear();
    m_onAddedRow = false;
    m_pastAdded = false;
    m_updated.clear();
}

void Recordset::Open(const QString& source, Connection* activeConnection, CursorTypeEnum cursorType,
                     LockTypeEnum lockType, long)
{
    if (m_open)
        throw adoError(errc::ObjectOpen);
    OpenedSource opened;
    if (!activeConnection) {
        // A file saved by ADO opens as a static, read-only recordset.
        opened = persisted::openFile(source);
        cursorType = adOpenStatic;
        lockType = adLockReadOnly;
    } else {
        m_session = activeConnection->session();
        if (cursorType == adOpenUnspecified)
            cursorType = adOpenForwardOnly;
        if (lockType == adLockUnspecified)
            lockType = adLockReadOnly;
        opened = m_session->openSource(source, cursorType, lockType);
    }
    adopt(std::move(opened), cursorType, lockType);
}

void Recordset::Open(Command& command, CursorTypeEnum cursorType, LockTypeEnum lockType)
{
    if (m_open)
        throw adoError(errc::ObjectOpen);
    if (!command.ActiveConnection())
        throw adoError(errc::ObjectClosed);
    m_session = command.ActiveConnection()->session();
    if (cursorType == adOpenUnspecified)
        cursorType = adOpenForwardOnly;
    if (lockType == adLockUnspecified)
        lockType = adLockReadOnly;
    std::vector<Variant> values;
    for (const Parameter& p : command.Parameters().items())
        values.push_back(p.Value());
    adopt(m_session->openCommand(command.CommandText(), values, cursorType, lockType), cursorType, lockType);
}

void Recordset::adopt(OpenedSource opened, CursorTypeEnum cursorType, LockTypeEnum lockType)
{
    resetState();
    m_cursorType = cursorType;
    m_lockType = lockType;
    m_columns = std::move(opened.columns);
    m_rowFactory = std::move(opened.rows);
    m_store = lockType == adLockReadOnly ? nullptr : std::move(opened.store);
    m_fields.rebuild(static_cast<int>(m_columns.size()));
    m_open = true;
}

void Recordset::openStream(std::unique_ptr<RowStream> stream, CursorTypeEnum cursor)
{
    if (m_open)
        throw adoError(errc::ObjectOpen);
    resetState();
    m_cursorType = cursor;
    m_lockType = adLockReadOnly;
    m_columns = stream->columns();
    m_rowFactory = nullptr;
    m_store.reset();
    m_stream = std::move(stream);
    m_started = true;
    m_buffering = m_cursorType != adOpenForwardOnly && !m_stream->canRewind();
    m_fields.rebuild(static_cast<int>(m_columns.size()));
    m_open = true;
}

void Recordset::Close()
{
    ensureOpen();
    resetState();
    m_store.reset();
    m_rowFactory = nullptr;
    m_session.reset();
    m_columns.clear();
    m_fields.rebuild(0);
    m_open = false;
}

void Recordset::startRows()
{
    if (m_started)
        return;
    m_started = true;
    // A fresh read sees the rows appended before it as the source's own rows.
    m_appended = 0;
    m_stream = m_rowFactory ? m_rowFactory() : nullptr;
    m_streamDone = !m_stream;
    m_buffering = m_stream && m_cursorType != adOpenForwardOnly && !m_stream->canRewind();
    m_position = 0;
    m_haveCurrent = false;
}

bool Recordset::fetchCurrent()
{
    if (m_onAddedRow)
        return true;
    if (m_pastAdded)
        return false;
    startRows();
    if (m_haveCurrent)
        return true;
    if (m_buffering && m_position < static_cast<long>(m_buffer.size())) {
        m_current = m_buffer[static_cast<size_t>(m_position)];
        m_haveCurrent = true;
        return true;
    }
    if (m_streamDone)
        return false;
    Row row;
    if (!m_stream->next(row)) {
        m_streamDone = true;
        return false;
    }
    if (m_buffering)
        m_buffer.push_back(row);
    const auto updated = m_updated.find(m_position);
    m_current = updated != m_updated.end() ? updated->second : std::move(row);
    m_haveCurrent = true;
    return true;
}

bool Recordset::Eof()
{
    ensureOpen();
    return !fetchCurrent();
}

bool Recordset::Bof()
{
    ensureOpen();
    if (!fetchCurrent())
        return m_position == 0 && !m_pastAdded && !m_onAddedRow;
    return false;
}

long Recordset::RecordCount()
{
    ensureOpen();
    if (m_cursorType == adOpenForwardOnly)
        return -1;
    startRows();
    if (!m_stream)
        return m_appended;
    if (const auto n = m_stream->count())
        return *n + m_appended;
    if (!m_buffering)
        return -1;
    // Static cursor over a stream of unknown size: read the rest into the buffer.
    if (!m_streamDone) {
        Row row;
        while (m_stream->next(row))
            m_buffer.push_back(row);
        m_streamDone = true;
    }
    return static_cast<long>(m_buffer.size()) + m_appended;
}

long Recordset::AbsolutePosition()
{
    ensureOpen();
    if (m_onAddedRow)
        return RecordCount();
    if (!fetchCurrent())
        return -3;  // adPosEOF
    return m_position + 1;
}

void Recordset::MoveNext()
{
    ensureOpen();
    if (m_editMode != adEditNone)
        Update();
    if (m_onAddedRow) {
        // Rows added through the recordset lie after the source's rows.
        m_onAddedRow = false;
        m_pastAdded = true;
        return;
    }
    if (!fetchCurrent())
        throw adoError(errc::NoCurrentRecord);
    m_haveCurrent = false;
    ++m_position;
}

void Recordset::MoveFirst()
{
    ensureOpen();
    if (m_editMode != adEditNone)
        Update();
    m_onAddedRow = false;
    m_pastAdded = false;
    if (!m_started || m_position == 0) {
        startRows();
        return;
    }
    if (m_buffering) {
        m_position = 0;
        m_haveCurrent = false;
        return;
    }
    if (m_stream && m_stream->canRewind()) {
        m_stream->rewind();
        m_streamDone = false;
        m_position = 0;
        m_haveCurrent = false;
        return;
    }
    if (m_rowFactory) {
        // A forward-only source starts over by running again.
        m_started = false;
        startRows();
        return;
    }
    throw adoError(errc::NotSupported, QStringLiteral("(the rowset cannot go back)"));
}

void Recordset::Requery()
{
    ensureOpen();
    if (!m_rowFactory)
        throw adoError(errc::NotSupported, QStringLiteral("(the rowset cannot be run again)"));
    resetState();
}

void Recordset::AddNew()
{
    ensureOpen();
    if (!m_store)
        throw adoError(errc::NotSupported);
    if (m_editMode != adEditNone)
        Update();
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
    if (m_editMode == adEditAdd) {
        // On failure the edit stays in progress, as ADO leaves it for CancelUpdate.
        m_store->insert(m_edit, m_assigned);
        m_current = std::move(m_edit);
        m_onAddedRow = true;
        m_pastAdded = false;
        ++m_appended;
    } else {
        m_store->update(m_current, m_edit, m_assigned);
        m_current = std::move(m_edit);
        if (m_buffering && m_position < static_cast<long>(m_buffer.size()))
            m_buffer[static_cast<size_t>(m_position)] = m_current;
        else if (!m_onAddedRow)
            m_updated[m_position] = m_current;
    }
    m_edit.clear();
    m_assigned.clear();
    m_editMode = adEditNone;
}

void Recordset::CancelUpdate()
{
    ensureOpen();
    m_edit.clear();
    m_assigned.clear();
    m_editMode = adEditNone;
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
    if (!fetchCurrent())
        throw adoError(errc::NoCurrentRecord);
    return m_current[static_cast<size_t>(index)];
}

void Recordset::setValue(int index, const Variant& value)
{
    ensureOpen();
    if (!m_store)
        throw adoError(errc::NotSupported);
    if (m_editMode == adEditNone) {
        if (!fetchCurrent())
            throw adoError(errc::NoCurrentRecord);
        m_edit = m_current;
        m_assigned.assign(m_columns.size(), false);
        m_editMode = adEditInProgress;
    }
    m_edit[static_cast<size_t>(index)] = value;
    m_assigned[static_cast<size_t>(index)] = true;
}

}  // namespace adodb
