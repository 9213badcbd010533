/*
 * Implements the grid, column and print-settings interfaces so that a test can drive code that
 * uses a grid and then compare what that code did. Each member that writes or acts appends one
 * line to the shared `log`. The print settings write into that same list because they hold a
 * reference to it. `take` hands the lines back and empties the list, so each check sees only the
 * calls made since the previous one. Many members first pass through `check`, which throws when
 * the test has put that member's name in `failing`. Columns hold a pointer back to the grid that
 * owns them, for the failure check and the log, and `advise` collects the sinks that
 * `setCurrentRow` notifies when `raiseRowChangeOnMove` is set.
 */
#pragma once
// A stand-in for the grid that records every member written or called, as
// "Name value" lines, answers reads from fields the test sets, raises a
// run-time error from any member named in `failing`, and lets the test
// raise the grid's events.
#include "support/qt_printers.h"
#include "widgets/grid/grid_services.h"
#include "widgets/preview/preview_control.h"

#include "adodb/recordset.h"

#include <QFile>
#include <QSet>
#include <QStringList>

namespace gridtest {

using automation::Variant;

class RecordingGrid;

// One column of the grid. Its index and key are fixed when it is built, while edit kind, sort
// order and drop-down grid are plain fields that the setters and the grid's sort-key calls change.
class RecordingColumn final : public gridex::GridColumn {
public:
    RecordingColumn(RecordingGrid* grid, int16_t index, QString key, int kind)
        : m_grid(grid), m_index(index), m_key(std::move(key)), kind(kind) {}
    int16_t ColumnIndex() const override { return m_index; }
    QString Key() const override { return m_key; }
    // The members that call into `m_grid` are only declared here and are defined at the end of the
    // file, because at this point `RecordingGrid` is only forward-declared.
    int SortOrder() const override;
    int ColumnKind() const override { return kind; }
    int EditKind() const override { return editKind; }
    void setEditKind(int k) override;
    void setDropDownOption(int option) override;
    void setDropDownGrid(std::shared_ptr<automation::Object> grid) override;

    // The grid that owns this column in its `columns` vector. The column does not own it and uses
    // it only for `check` and `note`.
    RecordingGrid* m_grid;
    int16_t m_index;
    QString m_key;
    int kind;
    int editKind = 0;
    // SortKeysAdd sets this value and SortKeysClear resets it to 0. SortOrder reads it back.
    int sortOrder = 0;
    // Keeps the last grid passed to setDropDownGrid, so that grid stays alive as long as the
    // column does.
    std::shared_ptr<automation::Object> dropDown;
};

// Logs each write with a "Print." prefix and keeps header texts and orientation, so that code
// reading them back sees what it wrote.
class RecordingPrintSettings final : public gridex::PrintSettings {
public:
    // Holds a reference to the caller's list, so that list must outlive these settings.
    explicit RecordingPrintSettings(QStringList& log) : m_log(log) {}
    void setPrintColumnHeaders(bool on) override { m_log.append(QStringLiteral("Print.ColumnHeaders %1").arg(on)); }
    void setRepeatHeaders(bool on) override { m_log.append(QStringLiteral("Print.RepeatHeaders %1").arg(on)); }
    void setPageNumbers(bool on) override { m_log.append(QStringLiteral("Print.PageNumbers %1").arg(on)); }
    void setHeaderText(int entry, const QString& text) override
    {
        // The text is stored but the log line names only the entry. A test checks the text through
        // HeaderText, which returns an empty string for an entry that was never set.
        headerTexts[entry] = text;
        m_log.append(QStringLiteral("Print.HeaderText %1").arg(entry));
    }
    QString HeaderText(int entry) const override { return headerTexts.value(entry); }
    void setOrientation(int v) override
    {
        orientation = v;
        m_log.append(QStringLiteral("Print.Orientation %1").arg(v));
    }
    int Orientation() const override { return orientation; }
    QMap<int, QString> headerTexts;
    // Starts at 1 and keeps that value until setOrientation is called.
    int orientation = 1;

private:
    QStringList& m_log;
};

class RecordingGrid final : public gridex::Grid {
public:
    // Builds three columns with indexes 1 to 3, keys "c1" to "c3" and kind 1, each pointing back
    // at this grid.
    RecordingGrid()
    {
        for (int i = 1; i <= 3; ++i)
            columns.push_back(std::make_unique<RecordingColumn>(this, int16_t(i), QStringLiteral("c%1").arg(i), 1));
    }

    QStringList log;
    // Holds the names passed to `check`. These are not always the C++ member names: both Column
    // overloads use "Column", SelectedItemsCount uses "SelectedItems" and setRowSelected uses
    // "RowSelected".
    QSet<QString> failing;
    // Reads return these fields. setCurrentRow and setFirstVisibleRow change the first two,
    // GridMoveFirst changes currentRow, and rowCount changes only when the test sets it.
    int32_t currentRow = 0, firstVisibleRow = 1, rowCount = 0;
    bool visible = true, ready = true, multiSelect = false;
    int selectedItems = 0;
    bool findResult = true;
    QString caption = QStringLiteral("Caption"), noRowsText = QStringLiteral("No rows");
    std::shared_ptr<adodb::Recordset> bound;
    // Each column lives behind a unique_ptr, so a reference returned by Column keeps pointing at
    // the same column even if the vector reallocates.
    std::vector<std::unique_ptr<RecordingColumn>> columns;
    // The sinks are not owned. advise appends without looking for duplicates, and unadvise removes
    // every copy of the pointer.
    std::vector<gridex::GridEvents*> sinks;
    // This member is declared after `log`, so `log` already exists when its reference is taken
    // here.
    RecordingPrintSettings printSettings{log};
    // A real grid raises its row change when its current row is set.
    bool raiseRowChangeOnMove = false;

    // Throws RuntimeError number 5 with the description "<member> failed" when the name is in
    // `failing`, and does nothing otherwise.
    void check(const QString& member) const
    {
        if (failing.contains(member))
            throw automation::RuntimeError(5, QStringLiteral("%1 failed").arg(member));
    }
    // Appends without calling `check`, so a logged call can never fail here.
    void note(const QString& line) { log.append(line); }

    int32_t CurrentRow() override { check("CurrentRow"); return currentRow; }
    // Because `check` runs first, a failing call leaves no log line and no change. Sinks are told
    // after `currentRow` is updated. For example, moving from 3 to 7 with the flag set calls
    // RowColChange(3, 1) on each sink, and a sink that reads CurrentRow then sees 7.
    void setCurrentRow(int32_t row) override
    {
        check("setCurrentRow");
        note(QStringLiteral("CurrentRow %1").arg(row));
        const int32_t last = currentRow;
        currentRow = row;
        if (raiseRowChangeOnMove)
            for (auto* s : sinks)
                s->RowColChange(last, 1);
    }
    int32_t FirstVisibleRow() override { check("FirstVisibleRow"); return firstVisibleRow; }
    void setFirstVisibleRow(int32_t row) override
    {
        check("setFirstVisibleRow");
        note(QStringLiteral("FirstVisibleRow %1").arg(row));
        firstVisibleRow = row;
    }
    int32_t RowCount() override { check("RowCount"); return rowCount; }
    std::shared_ptr<adodb::Recordset> BoundRecordset() override { check("BoundRecordset"); return bound; }
    void setBoundRecordset(std::shared_ptr<adodb::Recordset> rs) override
    {
        check("setBoundRecordset");
        // The comparison runs before the move, against the recordset already held. A null pointer
        // logs "Nothing", the same pointer logs "same", and any other pointer logs "rs".
        note(rs ? (rs == bound ? QStringLiteral("BoundRecordset same") : QStringLiteral("BoundRecordset rs"))
                : QStringLiteral("BoundRecordset Nothing"));
        bound = std::move(rs);
    }
    int ColumnCount() override { check("ColumnCount"); return int(columns.size()); }
    // The index is 1-based. With three columns, index 3 returns "c3", while 0 or 4 raises error 9.
    gridex::GridColumn& Column(int index) override
    {
        check("Column");
        if (index < 1 || index > int(columns.size()))
            throw automation::vbError(9);
        return *columns[size_t(index - 1)];
    }
    // Returns the first column whose key is exactly equal to `key`, comparing case-sensitively,
    // and raises error 9 when no key matches.
    gridex::GridColumn& Column(const QString& key) override
    {
        check("Column");
        for (auto& c : columns)
            if (c->Key() == key)
                return *c;
        throw automation::vbError(9);
    }
    void SortKeysClear() override
    {
        check("SortKeysClear");
        note(QStringLiteral("SortKeys.Clear"));
        for (auto& c : columns)
            c->sortOrder = 0;
    }
    // columnIndex is 1-based and picks the column whose sort order is set. `kind` appears only in
    // the log line.
    void SortKeysAdd(int16_t columnIndex, int order, int kind) override
    {
        check("SortKeysAdd");
        note(QStringLiteral("SortKeys.Add %1 %2 %3").arg(columnIndex).arg(order).arg(kind));
        columns[size_t(columnIndex - 1)]->sortOrder = order;
    }
    int SelectedItemsCount() override { check("SelectedItems"); return selectedItems; }
    bool MultiSelect() override { check("MultiSelect"); return multiSelect; }
    // Looks the value up in `cells`, which is keyed by column index. An index the test never
    // filled gives a default Variant.
    Variant CellValue(int16_t columnIndex) override
    {
        check("CellValue");
        return cells.value(columnIndex);
    }
    QMap<int, Variant> cells;
    // Only logs the call. Selection is not kept, and SelectedItemsCount returns `selectedItems` as
    // the test set it.
    void setRowSelected(int32_t row, bool selected) override
    {
        check("RowSelected");
        note(QStringLiteral("RowSelected %1 %2").arg(row).arg(selected));
    }
    void setSelStartColumn(int32_t c) override { check("SelStartColumn"); note(QStringLiteral("SelStartColumn %1").arg(c)); }
    void setSelEndColumn(int32_t c) override { check("SelEndColumn"); note(QStringLiteral("SelEndColumn %1").arg(c)); }
    bool GridReady() override { check("GridReady"); return ready; }
    void setGridReady(bool r) override
    {
        check("setGridReady");
        note(QStringLiteral("GridReady %1").arg(r));
        ready = r;
    }
    bool Visible() override { check("Visible"); return visible; }
    gridex::PrintSettings& PrintSettings() override { check("PrintSettings"); return printSettings; }
    void setBooleanSetting(int32_t id, bool value) override
    {
        check("setBooleanSetting");
        // The setting id is written in hexadecimal, so log lines show setting ids in base 16.
        note(QStringLiteral("Setting %1 %2").arg(id, 0, 16).arg(value));
    }
    bool BooleanSetting(int32_t) override { return false; }
    void setColourSetting(int32_t id, uint32_t colour) override
    {
        check("setColourSetting");
        note(QStringLiteral("Setting %1 %2").arg(id, 0, 16).arg(colour));
    }
    uint32_t ColourSetting(int32_t) override { return 0; }
    // Any id other than Caption writes `noRowsText`, so these two texts are the only ones kept.
    // TextSetting reads them back in the same way.
    void setTextSetting(int32_t id, const QString& text) override
    {
        check("setTextSetting");
        note(QStringLiteral("Setting %1 \"%2\"").arg(id, 0, 16).arg(text));
        (id == gridex::dispid::Caption ? caption : noRowsText) = text;
    }
    QString TextSetting(int32_t id) override
    {
        check("TextSetting");
        return id == gridex::dispid::Caption ? caption : noRowsText;
    }
    void SaveLayoutFile(const QString& path) override
    {
        check("SaveLayoutFile");
        // The log line carries both texts as they are at save time, so a test can see what was set
        // before the save.
        note(QStringLiteral("SaveLayoutFile %1 [%2|%3]").arg(path, caption, noRowsText));
        QFile f(path);
        // A path that cannot be opened for writing raises error 75 before anything is written.
        if (!f.open(QIODevice::WriteOnly))
            throw automation::vbError(75);
        f.write("saved by the grid");
    }
    void LoadLayoutFile(const QString& path, bool strictColumns) override
    {
        check("LoadLayoutFile");
        QFile f(path);
        // The open result is not checked, and an unopened file reads as empty, so the line then
        // ends in "<>".
        f.open(QIODevice::ReadOnly);
        note(QStringLiteral("LoadLayoutFile %1 %2 <%3>").arg(path).arg(strictColumns).arg(QString::fromUtf8(f.readAll())));
    }
    // Among the move calls, only this one changes `currentRow`: it becomes 1 when there are rows
    // and 0 otherwise. It raises no row change.
    void GridMoveFirst() override { check("GridMoveFirst"); note(QStringLiteral("GridMoveFirst")); currentRow = rowCount ? 1 : 0; }
    void GridMoveLast() override { check("GridMoveLast"); note(QStringLiteral("GridMoveLast")); }
    void GridMovePrevious() override { check("GridMovePrevious"); note(QStringLiteral("GridMovePrevious")); }
    void GridMoveNext() override { check("GridMoveNext"); note(QStringLiteral("GridMoveNext")); }
    bool GridFind(int16_t column, int how, const QString& text) override
    {
        check("GridFind");
        note(QStringLiteral("GridFind %1 %2 %3").arg(column).arg(how).arg(text));
        return findResult;
    }
    void GridPrintPreview(std::shared_ptr<automation::Object> preview, bool selected) override
    {
        check("GridPrintPreview");
        // Logs the preview's objectName when the object is a PreviewControl, and "?" otherwise.
        auto* control = dynamic_cast<gridex::PreviewControl*>(preview.get());
        note(QStringLiteral("GridPrintPreview %1 %2").arg(control ? control->objectName() : QStringLiteral("?")).arg(selected));
    }
    void GridPrint(bool dialog, bool selected) override
    {
        check("GridPrint");
        note(QStringLiteral("GridPrint %1 %2").arg(dialog).arg(selected));
    }
    void PostBindCall() override { check("PostBindCall"); note(QStringLiteral("PostBindCall")); }
    void RequeryCall() override { check("RequeryCall"); note(QStringLiteral("RequeryCall")); }
    // These three setters skip `check`, so a test cannot make them fail.
    void setActAsDropDown(bool on) override { note(QStringLiteral("ActAsDropDown %1").arg(on)); }
    void setBoundColumnIndex(const QString& key) override { note(QStringLiteral("BoundColumnIndex %1").arg(key)); }
    void setReplaceColumnIndex(int16_t c) override { note(QStringLiteral("ReplaceColumnIndex %1").arg(c)); }
    // Sinks registered here receive RowColChange from setCurrentRow, and only when
    // raiseRowChangeOnMove is set.
    void advise(gridex::GridEvents* sink) override { sinks.push_back(sink); }
    void unadvise(gridex::GridEvents* sink) override { std::erase(sinks, sink); }

    // The lines logged since the last call.
    QStringList take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }
};

inline int RecordingColumn::SortOrder() const
{
    m_grid->check("SortOrder");
    return sortOrder;
}
inline void RecordingColumn::setEditKind(int k)
{
    // Logs as "<key>.EditKind <kind>", for example "c2.EditKind 3", and fails under the name
    // "EditKind".
    m_grid->check("EditKind");
    m_grid->note(QStringLiteral("%1.EditKind %2").arg(m_key).arg(k));
    editKind = k;
}
inline void RecordingColumn::setDropDownOption(int option)
{
    // Neither drop-down setter calls `check`, so neither can be made to fail.
    m_grid->note(QStringLiteral("%1.DropDownOption %2").arg(m_key).arg(option));
}
inline void RecordingColumn::setDropDownGrid(std::shared_ptr<automation::Object> grid)
{
    m_grid->note(QStringLiteral("%1.DropDownGrid").arg(m_key));
    dropDown = std::move(grid);
}

}  // namespace gridtest
