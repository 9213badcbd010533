// Recordset editing: field values, AddNew, Update, Delete and the batch of stored rows.
#include "recordset.h"
#include "recordset_notify.h"

#include "errors.h"
#include "field_value.h"
#include "log_category.h"

#include "automation/error_guard.h"

namespace adodb {

using namespace automation;

void Recordset::finishEdit()
{
    if (m_editMode != adEditNone)
        Update();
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
        m_added = std::move(m_edit);
        m_place = Place::Added;
    } else if (m_editMode == adEditAdd && m_lockType == adLockBatchOptimistic && m_batchUpdates
               && m_store->storesBatches()) {
        m_pending.push_back(std::move(m_edit));
        m_pendingAssigned.push_back(std::move(m_assigned));
    } else if (m_editMode == adEditAdd) {
        UpdateBatch();
        storeEdit([this] { m_store->insert(m_edit, m_assigned); });
        addStored(std::move(m_edit));
    } else if (m_place == Place::Added) {
        storeEdit([this] { m_store->update(m_added, m_edit, m_assigned); });
        m_added = std::move(m_edit);
    } else {
        const Row* row = currentRow();
        if (!row)
            throw adoError(errc::NoCurrentRecord);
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
    for (size_t i = 0; i < stored; ++i)
        addStored(std::move(sent[i]));
    if (failure) {
        // The refused row and those after it go ahead of the rows pending now.
        m_pending.insert(m_pending.begin(), std::make_move_iterator(sent.begin() + static_cast<long>(stored)),
                         std::make_move_iterator(sent.end()));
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
        m_streamed = 0;  // ended, stored or not
        m_store->endStream();
    }
    if (m_pending.empty())
        return;
    size_t stored = 0;
    const auto keep = [this, &stored] {
        for (size_t i = 0; i < stored; ++i)
            addStored(std::move(m_pending[i]));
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
        m_store->cancelStream();
    }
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
        m_store->remove(m_added);
        m_added.clear();
        m_place = Place::Deleted;
        m_index = -1;
        return;
    }
    const Row* row = currentRow();
    if (!row)
        throw adoError(errc::NoCurrentRecord);
    m_store->remove(*row);
    const long at = m_index;
    notify([at](RowObserver& o) { o.rowsAboutToBeDeleted(at, 1); });
    m_cache->remove(m_index);
    m_place = Place::Deleted;
    notify([at](RowObserver& o) { o.rowsDeleted(at, 1); });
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
        m_edit = *row;
        m_assigned.assign(m_columns.size(), false);
        m_editMode = adEditInProgress;
    }
    m_edit[static_cast<size_t>(index)] = std::move(converted);
    m_assigned[static_cast<size_t>(index)] = true;
    m_editRefused = false;  // a changed row may be stored again
}

}  // namespace adodb
