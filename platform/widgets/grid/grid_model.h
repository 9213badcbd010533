#pragma once
// The grid's item model: bound, over a row source that fetches rows as the
// view needs them (canFetchMore/fetchMore); unbound, asking the host for
// each row through a read callback and handing edited rows back through a
// write callback. Sort keys of an unbound grid reorder its rows here (all
// rows are read first); those of a bound grid are the source's order: the
// source sorts (a recordset's Sort) and the model shows its rows as they
// come.
#include "widgets/grid/widgets_grid_export.h"
#include "grid_services.h"
#include "row_source.h"

#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace gridex {

struct WIDGETS_GRID_EXPORT ColumnData {
    QString key;
    QString caption;
    int kind = ColumnKind::Text;
    int editKind = EditKind::TextBox;
    int dropDownOption = 0;
    std::shared_ptr<automation::Object> dropDownGrid;
    int source = 0;  // field of the row source, or value position of an unbound row
};

struct WIDGETS_GRID_EXPORT SortKey {
    int column = 0;  // model column
    int order = SortOrder::Ascending;
    int kind = 0;    // 0 by value, 1 by text
};

class WIDGETS_GRID_EXPORT GridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kFetchBlock = 256;

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // Bound: columns from the source's fields (unless `keepColumns` and the
    // keys match), rows fetched on demand.
    void bind(std::unique_ptr<RowSource> source, bool keepColumns);
    // Unbound: the given columns and `rows` rows, read through `read`.
    void setUnbound(const QStringList& keys, int rows);
    void setUnboundRowCount(int rows);
    void clear();
    bool isBound() const { return bool(m_source); }
    RowSource* source() const { return m_source.get(); }

    std::vector<ColumnData>& columnData() { return m_columns; }
    int columnOfKey(const QString& key) const;  // -1 when absent

    // Rows in all: the source's total when it knows it, else those fetched.
    int totalRows();
    void fetchUpTo(int rows);  // makes rows 0..rows-1 present when they exist
    void fetchAll();

    // Unbound rows forget what they read (the host's data changed).
    void forgetUnboundRows();

    // The value at a model row and column (Null past the rows).
    Variant value(int row, int column) const;
    QString text(int row, int column) const;
    // The source row behind a model row (for bookmarks and the recordset's position).
    int sourceRow(int row) const;

    // Unbound: sorts the rows at once. Bound: the keys wait for
    // applySourceSort.
    void setSortKeys(std::vector<SortKey> keys);
    const std::vector<SortKey>& sortKeys() const { return m_sortKeys; }
    // Bound: has the source sort its rows by the keys set since the last
    // call; true when it read them again (the model was reset). On failure
    // the keys follow the order the source kept, and the error is raised.
    bool applySourceSort();
    int sortOrderOf(int column) const;

    void setHighlight(int row, bool on, const QColor& colour);
    // Display text for a column whose drop-down grid replaces its values.
    std::function<QString(int column, const Variant& value)> displayText;

    // The edit of a cell before it is stored: the cell check; false refuses it.
    std::function<bool(int row, int column, const QString& oldText)> beforeStore;
    // Unbound rows: read and write (row index from 1).
    std::function<void(int32_t rowIndex, RowValues& values)> unboundRead;
    std::function<void(int32_t rowIndex, RowValues& values)> unboundWrite;
    // The value being stored while the cell check runs (CellValue reads it).
    const std::optional<std::pair<QPersistentModelIndex, Variant>>& pendingEdit() const { return m_pending; }

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The typed value of a text entered into a column; raises 13 when it does not fit.
    static Variant parseText(const QString& text, int kind);

private:
    const std::vector<Variant>& unboundRow(int sourceRow) const;
    void applySort();
    void appendFetched(int count);
    void listenToSource();
    // The keys of the order the source keeps.
    std::vector<SortKey> sourceSortKeys() const;

    std::unique_ptr<RowSource> m_source;
    std::vector<ColumnData> m_columns;
    int m_unboundRows = 0;
    mutable std::map<int, std::vector<Variant>> m_unboundCache;
    std::vector<int> m_order;  // model row -> source row, when sorted
    int m_visibleRows = 0;     // rows the view knows of
    std::vector<SortKey> m_sortKeys;
    bool m_sourceSortPending = false;  // bound: keys set, not yet the source's order
    int m_highlightRow = -1;
    bool m_highlight = false;
    QColor m_highlightColour;
    std::optional<std::pair<QPersistentModelIndex, Variant>> m_pending;
};

}  // namespace gridex
