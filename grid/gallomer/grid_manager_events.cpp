// The grid's events, the menu's commands, navigation, drop-down grids and find.
#include "grid_manager.h"

#include "log_category.h"

#include "carrowel_ids.h"

#include "automation/error_guard.h"
#include "automation/resume_next.h"

#include "adodb/recordset.h"

namespace gallomer {

using automation::ResumeNext;
using automation::Variant;


// Checks only the new cell value, treating Null, Empty and whitespace-only text as blank. A blank
// edit is cancelled when the column's ColumnKind is 2, 3, 4 or 5; other kinds accept it.
void GridManager::BeforeColUpdate(int32_t, int16_t columnIndex, const QString&, gridex::CancelFlag& cancel)
{
    const Variant value = grid().CellValue(columnIndex);
    const QString text = value.isNull() || value.isEmpty() ? QString() : value.toString();
    if (!text.trimmed().isEmpty())
        return;
    switch (grid().Column(columnIndex).ColumnKind()) {
    case 2: case 3: case 4: case 5:
        cancel.Value = true;
        break;
    default:
        break;
    }
}

// Sorts by the clicked column alone, flipping its direction: a SortOrder of 1 gives -1, and any
// other order gives 1.
void GridManager::ColumnHeaderClick(gridex::GridColumn& column)
{
    ResumeNext r(lcGrid(), "ColumnHeaderClick");
    int order = 0;
    r.step([&] { order = column.SortOrder(); });
    r.step([&] { grid().SortKeysClear(); });
    r.step([&] { grid().SortKeysAdd(column.ColumnIndex(), order == 1 ? -1 : 1, 0); });
}

// The remembered top row is restored by Init and Refresh. During Refresh it is left alone, so
// scrolling caused by the rebind does not overwrite it.
void GridManager::AfterScroll()
{
    if (!m_refreshing)
        m_topRow = grid().FirstVisibleRow();
}

// Does nothing while the grid is not ready, since LoadLayout clears GridReady while it loads, or
// while Refresh is running. It also does nothing when only the column changed. Otherwise it
// selects the whole current row across every column and raises ShowData.
void GridManager::RowColChange(int32_t lastRow, int16_t)
{
    ResumeNext r(lcGrid(), "RowColChange");
    if (r.test([&] { return !grid().GridReady() || m_refreshing; }))
        return;
    if (r.test([&] { return lastRow == grid().CurrentRow(); }))
        return;
    r.step([&] { grid().setSelStartColumn(0); });
    r.step([&] { grid().setSelEndColumn(grid().ColumnCount()); });
    r.step([&] { grid().setRowSelected(grid().CurrentRow(), true); });
    r.step([&] { raiseShowData(); });
}

// Unbound rows: served from and stored into the array; the first error ends quietly.
void GridManager::UnboundReadData(int32_t rowIndex, const Variant&, gridex::RowValues& values)
{
    // Array cells are indexed as column then row, with row rowIndex - 1: grid row 1 reads array
    // row 0, columns 1 to Count. If the array's first upper bound differs from the column count,
    // values are left untouched. Errors are logged and the handler returns.
    try {
        if (!grid().GridReady())
            return;
        if (!m_unboundData)
            throw automation::vbError(automation::errc::TypeMismatch);
        if (m_unboundData->UBound(1) != values.Count())
            return;
        for (int i = 1; i <= values.Count(); ++i)
            values.setValue(i, m_unboundData->at({i, rowIndex - 1}));
    } catch (const automation::RuntimeError& e) {
        automation::logIgnoredError(lcGrid(), "UnboundReadData", e);
    }
}

// Mirrors UnboundReadData in the other direction: grid row 1 writes its columns into array row 0,
// under the same bound check and error logging.
void GridManager::UnboundWriteData(int32_t rowIndex, const Variant&, gridex::RowValues& values)
{
    try {
        if (!grid().GridReady())
            return;
        if (!m_unboundData)
            throw automation::vbError(automation::errc::TypeMismatch);
        if (m_unboundData->UBound(1) != values.Count())
            return;
        for (int i = 1; i <= values.Count(); ++i)
            m_unboundData->set({i, rowIndex - 1}, values.Value(i));
    } catch (const automation::RuntimeError& e) {
        automation::logIgnoredError(lcGrid(), "UnboundWriteData", e);
    }
}

bool GridManager::selectionFlag()
{
    // True only for a multi-select grid with a selection. Print and preview then cover only the
    // selected rows.
    return grid().MultiSelect() && grid().SelectedItemsCount() > 0;
}

void GridManager::menuClick(int32_t command)
{
    // Nuovo, Modifica and Cancella are passed on to this manager's clients as its own
    // PopUpMenuClick event. Layout and print commands are handled here, and any other command is
    // ignored.
    switch (command) {
    case Nuovo:
    case Modifica:
    case Cancella: {
        std::vector<Variant> args{Variant::fromLong(command)};
        m_events.raise(kPopUpMenuClick, args);
        break;
    }
    case RestoreLayoutGrid:
        RestoreLayout();
        break;
    case SaveLayoutGrid:
        SaveLayout();
        break;
    case LoadLayoutGrid:
        LoadLayout();
        break;
    case PreviewGrid:
        PrintPreview(selectionFlag());
        break;
    case PrintGrid:
        PrintGridData(selectionFlag());
        break;
    default:
        break;
    }
}

void GridManager::MoveRs(int32_t position)
{
    ResumeNext r(lcGrid(), "MoveRs");
    // Throws ObjectNotSet when the grid has no recordset, so the step that needs it fails on its
    // own.
    auto recordset = [&]() -> adodb::Recordset& {
        auto rs = grid().BoundRecordset();
        if (!rs)
            throw automation::vbError(automation::errc::ObjectNotSet);
        return *rs;
    };
    // MoveFirst and MoveLast move the grid directly. After MoveFirst, the recordset's
    // AbsolutePosition is set to a positive current row. MovePrevious and MoveNext run only when a
    // recordset is bound and it is not at BOF or EOF. Other positions are ignored.
    switch (position) {
    case MoveFirst:
        r.step([&] { grid().GridMoveFirst(); });
        if (r.test([&] { return grid().CurrentRow() > 0; }))
            r.step([&] { recordset().setAbsolutePosition(grid().CurrentRow()); });
        break;
    case MovePrevious:
        if (r.test([&] { return grid().BoundRecordset() != nullptr; }))
            if (r.test([&] { return !recordset().Bof(); }))
                r.step([&] { grid().GridMovePrevious(); });
        break;
    case MoveNext:
        if (r.test([&] { return grid().BoundRecordset() != nullptr; }))
            if (r.test([&] { return !recordset().Eof(); }))
                r.step([&] { grid().GridMoveNext(); });
        break;
    case MoveLast:
        r.step([&] { grid().GridMoveLast(); });
        break;
    default:
        break;
    }
}

void GridManager::AddDropDown(const std::shared_ptr<automation::Object>& gridDropDown, const QString& boundColumn,
                              int16_t replaceColumn)
{
    auto dropDown = std::dynamic_pointer_cast<gridex::Grid>(gridDropDown);
    // A null argument raises ObjectNotSet, and a non-grid object raises MemberNotFound.
    if (!dropDown)
        throw automation::vbError(gridDropDown ? automation::errc::MemberNotFound : automation::errc::ObjectNotSet);
    dropDown->setActAsDropDown(true);
    dropDown->setBoundColumnIndex(boundColumn);
    dropDown->setReplaceColumnIndex(replaceColumn);
    // The bound column is looked up by name in the managed grid and switched to a drop-down grid
    // editor.
    gridex::GridColumn& column = grid().Column(boundColumn);
    column.setDropDownOption(0);
    column.setEditKind(gridex::EditKind::DropDownGrid);
    column.setDropDownGrid(gridDropDown);
}

bool GridManager::Find(const QString& dataToFind, int16_t columnIndex)
{
    // Empty text returns false without touching the grid.
    if (dataToFind.isEmpty())
        return false;
    return grid().GridFind(columnIndex, 0, dataToFind);
}

}  // namespace gallomer
