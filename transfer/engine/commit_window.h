#pragma once
// The table copy's commit window: the rows stored since the last commit are
// kept pending in the destination (batch updating) and committed together
// at the copy's progress step, before any prompt and when the table ends.
//
// A window's rows are sent at once, so a refused row is known only at the
// commit. The window then makes the copy go back to where the window began
// (its counters and its source rows, which it keeps) and copy those rows
// again: the rows before the refused one are already stored, so their
// stores are skipped; the refused row is stored at once, where the copy's
// own error handling meets it as it would row by row; the rows after it go
// into a new window. Rows that have shown a prompt and a row that starts
// with a store left failing are stored at once too. The copy therefore
// counts, prompts and stores exactly as it does row by row.
//
// At the progress step a window is sent on without waiting: the copy goes on
// with the next rows while the server stores it, and that row's progress is
// shown once the window is confirmed (at the next progress step, before any
// prompt, at the table's end), before anything else is shown. When showing
// it fails, the copy goes back to that progress step and copies the rows
// after it again, so that the error is met where the row-by-row copy meets it.
#include "table_copy.h"

#include "adodb/recordset.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fennoch {

class CommitWindow {
public:
    // Raised by commit when a row was refused: the copy goes on with its
    // end-of-rows test, on the window's first row.
    struct Replay {};
    // Raised when showing a deferred progress failed: the copy goes on with
    // `step` (a progress step), its counters back where that progress was due.
    struct GoBack {
        CopyStep step;
    };

    CommitWindow(CopyForm& form, int32_t& tableRows, int32_t& totRecord)
        : m_form(form), m_tableRows(tableRows), m_totRecord(totRecord)
    {
    }

    // The source the copy reads now: the window's rows during a replay,
    // else the table's.
    adodb::Recordset* source(adodb::Recordset* table) const { return m_replay ? m_replay.get() : table; }

    // A row begins: the end-of-rows test found one on `table` (`found`), or
    // failed and the user went on.
    void rowBegins(adodb::Recordset* table, adodb::Recordset* destination, bool found);
    // Before the add: whether the destination keeps the row pending.
    void beforeAdd(adodb::Recordset& destination) const;
    // The row was stored by the window before it had to go back.
    bool alreadyStored() const { return row() < m_stored; }
    // Before the store.
    void beforeStore(const adodb::Recordset& destination);
    // The move step: true when the table's source must move too.
    bool moveOn();
    void sourceMoved() { m_sourceMoved = true; }

    // Commits the pending rows (after the window sent before); raises Replay
    // when one was refused, GoBack when a deferred progress failed.
    void commit(adodb::Recordset* destination);
    // The progress step of a multiple of 200 rows: settles the window sent
    // before, then sends the pending rows on. True when this row's progress
    // is deferred (the copy goes on with its events step).
    bool send(adodb::Recordset* destination);
    // A prompt follows: commits, and the rest of the row is stored at once.
    void beforePrompt(adodb::Recordset* destination);

private:
    long row() const { return m_tableRows - m_startRows; }
    // The window starts at its kept row `row`, where the counters stood at
    // `rows` and `total`.
    void startAt(long row, int32_t rows, int32_t total);
    // Waits for the window sent, then shows its deferred progress.
    void settle(adodb::Recordset* destination);
    void showDeferred(adodb::Recordset* destination);
    // Copies the kept rows again from the first.
    void replayKept();
    // A row of the window was refused (`refused` rows of it were stored):
    // drops the rest and goes back to the window's first row.
    [[noreturn]] void replayFrom(adodb::Recordset* destination, long refused);

    CopyForm& m_form;
    int32_t& m_tableRows;
    int32_t& m_totRecord;
    bool m_rowByRow = false;  // the source's rows could not be kept: no windows
    int32_t m_startRows = 0;  // the counters where the window began
    int32_t m_startTotal = 0;
    std::vector<adodb::Row> m_rows;  // source rows since the window began
    std::vector<adodb::ColumnInfo> m_columns;
    long m_stored = 0;       // rows of the window already stored
    long m_storeNow = -1;    // the refused row, stored at once when met again
    long m_firstPending = 0;
    bool m_rowAtOnce = false;
    bool m_sourceMoved = false;  // the table's source is past the window's last row
    std::unique_ptr<adodb::Recordset> m_replay;
    long m_replayLeft = 0;
    bool m_inFlight = false;  // a window sent, not yet confirmed
    long m_firstSent = 0;
    bool m_deferred = false;  // its progress, to be shown when confirmed
    int32_t m_deferredRows = 0;
    int32_t m_deferredTotal = 0;
    bool m_skipMove = false;  // after GoBack: the kept rows start with the next row
};

}  // namespace fennoch
