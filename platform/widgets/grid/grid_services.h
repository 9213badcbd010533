#pragma once
// The grid control as its hosts and the grid manager reach it: rows, the
// bound recordset, columns, sort keys, selection, the numbered settings,
// layout files, navigation, find, print and preview, and its events. The
// real grid (GridControl) and test doubles implement it; code that drives a
// grid uses these members only.
#include "widgets/grid/widgets_grid_export.h"
#include "automation/variant.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace adodb {
class Recordset;
}

namespace gridex {

using automation::Variant;

// Member identifiers of the settings and methods that hosts reach by number.
namespace dispid {
constexpr int32_t HighlightCurrentRow = 0x68030017;  // Boolean
constexpr int32_t RowHeaders = 0x6803000B;           // Boolean
constexpr int32_t KeepLayoutOnRebind = 0x68030008;   // Boolean
constexpr int32_t CurrentRowBackColor = 0x6803004A;  // OLE colour
constexpr int32_t Caption = 0x68030039;              // text
constexpr int32_t NoRowsText = 0x68030037;           // text
constexpr int32_t GridReady = 0x6803000A;            // Boolean
constexpr int32_t SelStartColumn = 0x6803001F;
constexpr int32_t SelEndColumn = 0x6803001E;
constexpr int32_t RowSelected = 0x6803006F;
constexpr int32_t PostBindCall = 0x600301DC;
constexpr int32_t RequeryCall = 0x600301F1;
}  // namespace dispid

// Column kinds (read): what a column holds.
namespace ColumnKind {
constexpr int Other = 0;  // binary data, identities, anything not below
constexpr int Text = 1;
constexpr int Integer = 2;
constexpr int Number = 3;  // floating and exact decimals
constexpr int Currency = 4;
constexpr int Date = 5;  // dates, times, date-times
constexpr int Boolean = 6;
}  // namespace ColumnKind

// Edit kinds (written): how a cell of the column is edited.
namespace EditKind {
constexpr int TextBox = 0;       // the default: a text box
constexpr int None = 1;          // the column cannot be edited
constexpr int DropDownGrid = 5;  // a drop-down grid under the cell (DropDownGrid)
}  // namespace EditKind

// Sort orders of a column and of a sort key.
namespace SortOrder {
constexpr int None = 0;
constexpr int Ascending = 1;
constexpr int Descending = -1;
}  // namespace SortOrder

class Grid;

// An ADO recordset handed over as an automation object (the grid manager's
// Init takes one).
struct WIDGETS_GRID_EXPORT RecordsetObject final : automation::Object {
    explicit RecordsetObject(std::shared_ptr<adodb::Recordset> rs) : recordset(std::move(rs)) {}
    ~RecordsetObject() override;
    std::shared_ptr<adodb::Recordset> recordset;
};

class WIDGETS_GRID_EXPORT GridColumn {
public:
    virtual ~GridColumn();
    // 1-based place in Columns, fixed for the column's life.
    virtual int16_t ColumnIndex() const = 0;
    virtual QString Key() const = 0;
    virtual int SortOrder() const = 0;
    virtual int ColumnKind() const = 0;
    virtual int EditKind() const = 0;
    virtual void setEditKind(int kind) = 0;           // raises 380 for an unknown kind
    virtual void setDropDownOption(int option) = 0;   // 0: the drop-down opens from a button in the cell
    virtual void setDropDownGrid(std::shared_ptr<automation::Object> grid) = 0;  // must be a Grid (else 13)
};

// The cancel object of the cell check event.
struct WIDGETS_GRID_EXPORT CancelFlag {
    bool Value = false;
};

// The values of one row in the unbound events: Count, items from 1.
class WIDGETS_GRID_EXPORT RowValues {
public:
    explicit RowValues(int count) : m_values(size_t(count)) {}
    int Count() const { return int(m_values.size()); }
    const Variant& Value(int position) const;  // raises 9 outside 1..Count
    void setValue(int position, Variant value);

private:
    std::vector<Variant> m_values;
};

// What a grid tells its listeners. Arguments passed by reference may be
// changed by the listener and are read back by the grid.
class WIDGETS_GRID_EXPORT GridEvents {
public:
    virtual ~GridEvents();
    // A mouse button went down on the grid: button 1 left, 2 right, 4
    // middle; shift 1 Shift, 2 Ctrl, 4 Alt; x and y in twips.
    virtual void MouseDown(int16_t button, int16_t shift, float x, float y) {}
    // An edited cell is about to be stored (CellValue already reads the new
    // value); setting cancel.Value keeps the old one.
    virtual void BeforeColUpdate(int32_t row, int16_t columnIndex, const QString& oldText, CancelFlag& cancel) {}
    virtual void ColumnHeaderClick(GridColumn& column) {}
    // The grid scrolled: FirstVisibleRow may differ.
    virtual void AfterScroll() {}
    // The current row or column changed; lastRow is the row before.
    virtual void RowColChange(int32_t lastRow, int16_t lastColumn) {}
    // Unbound grids: the grid asks for a row's values / hands an edited row back.
    virtual void UnboundReadData(int32_t rowIndex, const Variant& bookmark, RowValues& values) {}
    virtual void UnboundWriteData(int32_t rowIndex, const Variant& bookmark, RowValues& values) {}
};

// The grid's print settings.
class WIDGETS_GRID_EXPORT PrintSettings {
public:
    virtual ~PrintSettings();
    virtual void setPrintColumnHeaders(bool on) = 0;  // the header row above the rows
    virtual void setRepeatHeaders(bool on) = 0;       // the header row on every page
    virtual void setPageNumbers(bool on) = 0;         // "Page n of m" at the foot
    // Page header texts: entry 1 left, 2 centre, 3 right.
    virtual void setHeaderText(int entry, const QString& text) = 0;  // raises 9 outside 1..3
    virtual QString HeaderText(int entry) const = 0;
    // 0 portrait, 1 landscape.
    virtual void setOrientation(int orientation) = 0;
    virtual int Orientation() const = 0;
};

class WIDGETS_GRID_EXPORT Grid : public automation::Object {
public:
    ~Grid() override;
    // Rows are numbered from 1; 0 is "no row".
    virtual int32_t CurrentRow() = 0;
    virtual void setCurrentRow(int32_t row) = 0;
    virtual int32_t FirstVisibleRow() = 0;
    virtual void setFirstVisibleRow(int32_t row) = 0;
    virtual int32_t RowCount() = 0;

    virtual std::shared_ptr<adodb::Recordset> BoundRecordset() = 0;
    virtual void setBoundRecordset(std::shared_ptr<adodb::Recordset> rs) = 0;  // null: unbound

    virtual int ColumnCount() = 0;
    virtual GridColumn& Column(int index) = 0;            // by ColumnIndex; raises 9
    virtual GridColumn& Column(const QString& key) = 0;   // by key; raises 9
    virtual void SortKeysClear() = 0;
    virtual void SortKeysAdd(int16_t columnIndex, int order, int sortKind) = 0;  // sortKind 0 by value, 1 by text
    virtual int SelectedItemsCount() = 0;
    virtual bool MultiSelect() = 0;

    virtual Variant CellValue(int16_t columnIndex) = 0;  // the current row's cell
    virtual void setRowSelected(int32_t row, bool selected) = 0;
    virtual void setSelStartColumn(int32_t column) = 0;
    virtual void setSelEndColumn(int32_t column) = 0;
    virtual bool GridReady() = 0;
    virtual void setGridReady(bool ready) = 0;
    virtual bool Visible() = 0;
    virtual gridex::PrintSettings& PrintSettings() = 0;

    // The numbered settings (dispid above).
    virtual void setBooleanSetting(int32_t id, bool value) = 0;
    virtual bool BooleanSetting(int32_t id) = 0;
    virtual void setColourSetting(int32_t id, uint32_t oleColour) = 0;
    virtual uint32_t ColourSetting(int32_t id) = 0;
    virtual void setTextSetting(int32_t id, const QString& text) = 0;
    virtual QString TextSetting(int32_t id) = 0;

    virtual void SaveLayoutFile(const QString& path) = 0;
    virtual void LoadLayoutFile(const QString& path, bool strictColumns) = 0;
    virtual void GridMoveFirst() = 0;
    virtual void GridMoveLast() = 0;
    virtual void GridMovePrevious() = 0;
    virtual void GridMoveNext() = 0;
    // Searches `columnIndex` from the row after the current one, wrapping;
    // `how` 0: the cell's text begins with `text` (case-insensitive).
    virtual bool GridFind(int16_t columnIndex, int how, const QString& text) = 0;
    // `preview` must be a preview control (else 13).
    virtual void GridPrintPreview(std::shared_ptr<automation::Object> preview, bool selectedRowsOnly) = 0;
    virtual void GridPrint(bool showDialog, bool selectedRowsOnly) = 0;
    virtual void PostBindCall() = 0;
    virtual void RequeryCall() = 0;

    // Drop-down grids are set by name.
    virtual void setActAsDropDown(bool on) = 0;
    virtual void setBoundColumnIndex(const QString& key) = 0;
    virtual void setReplaceColumnIndex(int16_t columnIndex) = 0;

    virtual void advise(GridEvents* sink) = 0;
    virtual void unadvise(GridEvents* sink) = 0;
};

}  // namespace gridex
