/*
 * Keeps the source rows copied since the last confirmed store, so that a refused batch can be read
 * again from a KeptRows stream and copied once more. rowBegins records each row's values and
 * restarts the window while nothing is pending. beforeAdd and beforeStore set batch mode and note
 * the first pending row. send starts a batch and defers the progress display, settle waits for
 * that batch, and commit stores synchronously. A refusal goes through replayFrom, which rewinds
 * the counters and throws Replay. A progress failure throws GoBack. Once a row cannot be kept,
 * every later row is stored on its own.
 */
#include "commit_window.h"

#include "../log_category.h"

#include "automation/error_guard.h"
#include "automation/runtime_error.h"

#include <algorithm>
#include <utility>

namespace fennoch {

using adodb::Recordset;
using adodb::Row;

namespace {

// The window's rows, read again in order.
class KeptRows final : public adodb::RowStream {
public:
    KeptRows(std::vector<adodb::ColumnInfo> columns, std::vector<Row> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows))
    {
    }
    const std::vector<adodb::ColumnInfo>& columns() const override { return m_columns; }
    // Each row is moved out once, so a stream can be read only one time; replayKept builds a new
    // stream from copies each time.
    bool next(Row& row) override
    {
        if (m_next >= m_rows.size())
            return false;
        row = std::move(m_rows[m_next++]);
        return true;
    }

private:
    std::vector<adodb::ColumnInfo> m_columns;
    std::vector<Row> m_rows;
    size_t m_next = 0;
};

}  // namespace

void CommitWindow::startAt(long row, int32_t rows, int32_t total)
{
    // Drops the first `row` kept rows and shifts the window-relative indices down by that much.
    // With row 3, m_storeNow 5 becomes 2, and m_storeNow 2 becomes -1 (no row marked).
    m_rows.erase(m_rows.begin(), m_rows.begin() + row);
    m_startRows = rows;
    m_startTotal = total;
    m_stored = std::max(0L, m_stored - row);
    m_storeNow = m_storeNow >= row ? m_storeNow - row : -1;
}

void CommitWindow::rowBegins(Recordset* table, Recordset* destination, bool found)
{
    // In row-by-row mode nothing is kept and batch mode stays off.
    if (m_rowByRow)
        return;
    // During a replay the row comes from the kept stream and is already in m_rows, so it is not
    // pushed again.
    if (!m_replay) {
        Row values;
        try {
            if (!table || !found)
                throw automation::RuntimeError(automation::errc::ObjectRequired, QStringLiteral("Object required"));
            const int count = table->Fields().Count();
            values.reserve(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                values.push_back(table->Fields(i).Value());
            // The column info is taken from the first row kept.
            if (m_columns.empty())
                m_columns = table->columns();
        } catch (const automation::RuntimeError&) {
            // A row that cannot be kept (or was not found as a row) cannot be
            // copied again: from here on every row is stored at once.
            commit(destination);
            m_rowByRow = true;
            if (destination)
                destination->setBatchUpdates(false);
            return;
        }
        m_rows.push_back(std::move(values));
        m_sourceMoved = false;
    }
    const bool editLeft = destination && destination->EditMode() != adodb::adEditNone;
    // With nothing pending, no edit open and no batch in flight, every earlier row is stored, so
    // the window restarts at the current row.
    if ((!destination || destination->PendingRecords() == 0) && !editLeft && !m_inFlight)
        startAt(row(), m_tableRows, m_totRecord);
    // The row is stored on its own if an edit was left open or it is the refused row, so that row
    // raises its error again by itself.
    m_rowAtOnce = editLeft || row() == m_storeNow;
}

void CommitWindow::beforeAdd(Recordset& destination) const
{
    destination.setBatchUpdates(!m_rowByRow && !m_rowAtOnce);
}

void CommitWindow::beforeStore(const Recordset& destination)
{
    // Marks the window index of the first row of the new pending batch.
    if (destination.PendingRecords() == 0)
        m_firstPending = row();
}

bool CommitWindow::moveOn()
{
    // After GoBack the first call returns false without moving.
    if (std::exchange(m_skipMove, false))
        return false;  // the kept rows begin with the next row
    if (!m_replay)
        return true;
    m_replay->MoveNext();
    // Returns false while kept rows remain. After the last one it reports whether the source still
    // has to advance.
    if (--m_replayLeft > 0)
        return false;
    m_replay.reset();
    return !m_sourceMoved;
}

void CommitWindow::replayKept()
{
    m_replayLeft = static_cast<long>(m_rows.size());
    m_replay = std::make_unique<Recordset>();
    m_replay->openStream(std::make_unique<KeptRows>(m_columns, m_rows), adodb::adOpenForwardOnly);
}

void CommitWindow::replayFrom(Recordset* destination, long refused)
{
    // Nothing pending survives. The refused row becomes the row stored on its own, the counters
    // return to the window start, and the call never returns normally.
    destination->CancelBatch();
    m_stored = refused;
    m_storeNow = refused;
    m_tableRows = m_startRows;
    m_totRecord = m_startTotal;
    replayKept();
    throw Replay{};
}

void CommitWindow::settle(Recordset* destination)
{
    if (m_inFlight && destination) {
        m_inFlight = false;
        const long sent = destination->SentRecords();
        const long pendingBefore = destination->PendingRecords();
        try {
            destination->AwaitBatch();
        } catch (const automation::RuntimeError&) {
            // As a refused commit, from the first row of the window sent.
            const long back = destination->PendingRecords() - pendingBefore;
            // back is the number of rows the failed wait put back into pending. With m_firstSent
            // 4, 10 rows sent and 3 put back, the refused row is 4 + 7 = 11.
            const long refused = m_firstSent + (sent - back);
            m_deferred = false;
            replayFrom(destination, refused);
        }
        // Confirmed: the window now starts after the rows sent.
        const long first = m_deferredRows - m_startRows;
        startAt(first, m_deferredRows, m_deferredTotal);
        m_firstPending = std::max(0L, m_firstPending - first);
    }
    if (m_deferred)
        showDeferred(destination);
}

void CommitWindow::showDeferred(Recordset* destination)
{
    m_deferred = false;
    // step follows the progress calls, so GoBack names the one that failed.
    CopyStep step = CopyStep::TabProgress;
    try {
        m_form.barraTab().setValue(m_deferredRows);
        step = CopyStep::TotalProgress;
        m_form.barraTrasf().setValue(m_deferredTotal);
        step = CopyStep::Repaint;
        m_form.refresh();
    } catch (const automation::RuntimeError&) {
        // Met where the row-by-row copy meets it: the rows after it are
        // copied again, none of them sent yet.
        if (destination)
            destination->CancelBatch();
        // The counters return to those captured at send.
        m_tableRows = m_deferredRows;
        m_totRecord = m_deferredTotal;
        m_stored = 0;
        m_storeNow = -1;
        if (!m_rows.empty())
            replayKept();
        m_skipMove = true;
        throw GoBack{step};
    }
}

void CommitWindow::commit(Recordset* destination)
{
    settle(destination);
    // With nothing pending this only settles.
    if (!destination || destination->PendingRecords() == 0)
        return;
    const long pending = destination->PendingRecords();
    try {
        destination->UpdateBatch();
        return;
    } catch (const automation::RuntimeError& e) {
        // The refused row raises its error again when it is sent on its own.
        automation::logIgnoredError(lcTransfer(), "commit window", e);
    }
    // The refused row is the first pending one plus the rows stored before the failure. With
    // m_firstPending 2, 8 rows pending and 5 left, it is 5.
    const long refused = m_firstPending + (pending - destination->PendingRecords());
    replayFrom(destination, refused);
}

bool CommitWindow::send(Recordset* destination)
{
    settle(destination);
    // A true result means the progress is shown later, by settle.
    if (m_rowByRow || !destination || destination->PendingRecords() == 0)
        return false;  // nothing to send: the progress is shown now
    m_firstSent = m_firstPending;
    try {
        destination->SendBatch();
    } catch (const automation::RuntimeError&) {
        // A batch that cannot be sent is committed synchronously.
        commit(destination);  // stored here, or refused as any commit
        return false;
    }
    m_inFlight = true;
    m_deferred = true;
    // The progress values at send time, shown once the batch is settled.
    m_deferredRows = m_tableRows;
    m_deferredTotal = m_totRecord;
    return true;
}

// Everything pending is committed first, and each following row is then stored on its own.
void CommitWindow::beforePrompt(Recordset* destination)
{
    commit(destination);
    m_rowAtOnce = true;
    if (destination)
        destination->setBatchUpdates(false);
}

}  // namespace fennoch
