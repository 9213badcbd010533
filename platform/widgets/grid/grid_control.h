#pragma once
// The vendor grid control: a QTableView over GridModel, offering the grid
// members of grid_services.h, plus what a host sets up on it directly (the
// columns and row count of an unbound grid, multiple selection, captions).
#include "widgets/grid/widgets_grid_export.h"
#include "grid_model.h"
#include "grid_services.h"
#include "widgets/preview/print_table.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QTableView;

namespace gridex {

class GridControl;
class GridView;
struct LayoutFile;

class WIDGETS_GRID_EXPORT GridColumnObject final : public GridColumn {
public:
    GridColumnObject(GridControl* grid, int column) : m_grid(grid), m_column(column) {}
    int16_t ColumnIndex() const override { return int16_t(m_column + 1); }
    QString Key() const override;
    int SortOrder() const override;
    int ColumnKind() const override;
    int EditKind() const override;
    void setEditKind(int kind) override;
    void setDropDownOption(int option) override;
    void setDropDownGrid(std::shared_ptr<automation::Object> grid) override;

    // What a host sets on a column itself.
    QString Caption() const;
    void setCaption(const QString& caption);
    int Width() const;  // twips
    void setWidth(int twips);
    bool Visible() const;
    void setVisible(bool visible);
    int Position() const;  // 1-based place on screen
    void setPosition(int position);
    void setColumnKind(int kind);
    int DropDownOption() const;
    std::shared_ptr<automation::Object> DropDownGrid() const;

private:
    ColumnData& data() const;
    GridControl* m_grid;
    int m_column;
};

class WIDGETS_GRID_EXPORT GridPrintSettings final : public PrintSettings {
public:
    void setPrintColumnHeaders(bool on) override { columnHeaders = on; }
    void setRepeatHeaders(bool on) override { repeatHeaders = on; }
    void setPageNumbers(bool on) override { pageNumbers = on; }
    void setHeaderText(int entry, const QString& text) override;
    QString HeaderText(int entry) const override;
    void setOrientation(int value) override;
    int Orientation() const override { return orientation; }

    bool columnHeaders = false, repeatHeaders = false, pageNumbers = false;
    QString headerTexts[3];
    int orientation = 0;
};

class WIDGETS_GRID_EXPORT GridControl final : public QWidget, public Grid {
    Q_OBJECT
public:
    explicit GridControl(QWidget* parent = nullptr);
    ~GridControl() override;

    // Grid
    int32_t CurrentRow() override;
    void setCurrentRow(int32_t row) override;
    int32_t FirstVisibleRow() override;
    void setFirstVisibleRow(int32_t row) override;
    int32_t RowCount() override;
    std::shared_ptr<adodb::Recordset> BoundRecordset() override { return m_rs; }
    void setBoundRecordset(std::shared_ptr<adodb::Recordset> rs) override;
    int ColumnCount() override;
    GridColumnObject& Column(int index) override;
    GridColumnObject& Column(const QString& key) override;
    void SortKeysClear() override;
    void SortKeysAdd(int16_t columnIndex, int order, int sortKind) override;
    int SelectedItemsCount() override;
    bool MultiSelect() override { return m_multiSelect; }
    Variant CellValue(int16_t columnIndex) override;
    void setRowSelected(int32_t row, bool selected) override;
    void setSelStartColumn(int32_t column) override { m_selStart = column; }
    void setSelEndColumn(int32_t column) override { m_selEnd = column; }
    bool GridReady() override { return m_ready; }
    void setGridReady(bool ready) override;
    bool Visible() override { return !isHidden(); }
    GridPrintSettings& PrintSettings() override { return m_printSettings; }
    void setBooleanSetting(int32_t id, bool value) override;
    bool BooleanSetting(int32_t id) override;
    void setColourSetting(int32_t id, uint32_t oleColour) override;
    uint32_t ColourSetting(int32_t id) override;
    void setTextSetting(int32_t id, const QString& text) override;
    QString TextSetting(int32_t id) override;
    void SaveLayoutFile(const QString& path) override;
    void LoadLayoutFile(const QString& path, bool strictColumns) override;
    void GridMoveFirst() override;
    void GridMoveLast() override;
    void GridMovePrevious() override;
    void GridMoveNext() override;
    bool GridFind(int16_t columnIndex, int how, const QString& text) override;
    void GridPrintPreview(std::shared_ptr<automation::Object> preview, bool selectedRowsOnly) override;
    void GridPrint(bool showDialog, bool selectedRowsOnly) override;
    void PostBindCall() override;
    void RequeryCall() override;
    void setActAsDropDown(bool on) override;
    void setBoundColumnIndex(const QString& key) override { m_boundColumnKey = key; }
    void setReplaceColumnIndex(int16_t columnIndex) override { m_replaceColumn = columnIndex; }
    void advise(GridEvents* sink) override;
    void unadvise(GridEvents* sink) override;

    // Set up by the host.
    void setMultiSelect(bool on);
    void setUnboundColumns(const QStringList& keys);
    void setItemCount(int rows);  // rows of an unbound grid
    bool ActAsDropDown() const { return m_actAsDropDown; }
    QString BoundColumnIndex() const { return m_boundColumnKey; }
    int16_t ReplaceColumnIndex() const { return m_replaceColumn; }

    QTableView* view() const;
    GridModel* model() const { return m_model; }
    // The grid's contents as printed (all rows, or the selected ones).
    preview::PrintTable printTable(bool selectedRowsOnly);

    // Opens the column's drop-down grid under the cell (as a double click or F4 does).
    void openDropDown(const QModelIndex& cell);
    // For a drop-down grid: the text of the replace column in the row whose
    // bound column holds `value` (the value's own text when none does).
    QString replacementText(const Variant& value);

private:
    friend class GridColumnObject;
    template <typename F>
    void raise(F&& f);
    void rebuildColumns();
    void rebind(std::unique_ptr<RowSource> source, bool keepLayout);
    void applySortKeys();
    // Bound: the recordset sorts by the model's keys. When it read its rows
    // again, the first row becomes current, and a grid that had a current
    // row raises RowColChange from row 0 (the rows it stood among are gone).
    void sortBoundRows();
    void updateHighlight();
    int modelColumn(int16_t columnIndex) const;  // raises 9
    void ensureRow(int32_t row);                 // raises 380 when no such row
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void chooseDropDownRow(const QModelIndex& index);
    // Applies a layout file read and checked whole (grid_layout.cpp).
    void applyLayout(LayoutFile layout);

    GridModel* m_model;
    GridView* m_view;
    QLabel* m_caption;
    std::shared_ptr<adodb::Recordset> m_rs;
    std::vector<std::unique_ptr<GridColumnObject>> m_columnObjects;
    std::vector<GridEvents*> m_sinks;
    GridPrintSettings m_printSettings;
    bool m_multiSelect = false;
    int32_t m_selStart = 0, m_selEnd = 0;
    bool m_ready = true;
    bool m_highlight = false;
    uint32_t m_highlightColour = 0x00FFF0E0;
    bool m_keepLayout = false;
    bool m_actAsDropDown = false;
    QString m_boundColumnKey;
    int16_t m_replaceColumn = 0;
    // The owner's cell a drop-down grid was opened for.
    QPointer<GridControl> m_dropDownOwner;
    QPersistentModelIndex m_dropDownCell;
};

}  // namespace gridex
