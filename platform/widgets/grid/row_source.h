#pragma once
// What the grid's item model needs of the rows it shows: the columns, the
// rows fetched so far, fetching more, a value by row and column, and the
// notices of rows that changed under it.
#include "adodb/provider.h"
#include "widgets/grid/widgets_grid_export.h"
#include "automation/variant.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace adodb {
class Recordset;
}

namespace gridex {

struct WIDGETS_GRID_EXPORT SourceColumn {
    QString name;
    int kind = 0;  // ColumnKind
};

class WIDGETS_GRID_EXPORT RowSource {
public:
    virtual ~RowSource() = default;
    virtual const std::vector<SourceColumn>& columns() const = 0;
    virtual int rowsFetched() const = 0;
    virtual bool canFetchMore() const = 0;
    // Fetches up to `maxRows` further rows; returns how many came.
    virtual int fetchMore(int maxRows) = 0;
    // Rows in all (the source may have to count them).
    virtual int totalRows() = 0;
    // A fetched row's value (row and column from 0).
    virtual automation::Variant value(int row, int column) = 0;
    // Makes `row` the recordset's current record.
    virtual void setCurrent(int row) = 0;
    // The order the source keeps its rows in (none: its own), and a new
    // one: the rows are read again in that order (true), or stay as they
    // are when they are in it already (false). Raises the source's error,
    // leaving the order as it was; sources that cannot sort raise 3251.
    virtual std::vector<adodb::SortField> sortFields() const { return {}; }
    virtual bool sort(const std::vector<adodb::SortField>& fields);
    // Sources whose rows can be written (an updatable recordset).
    virtual bool canWrite() const { return false; }
    // Writes one value of a fetched row; raises the source's error and
    // leaves the row as it was on failure.
    virtual void setValue(int row, int column, const automation::Variant& value);

    // Notices of changes made to the rows behind the model's back (through
    // the recordset), in fetched positions; set by the model.
    struct Notices {
        std::function<void(int first, int count)> added;  // after the rows fetched so far
        std::function<void(int first, int count)> changed;
        std::function<void(int first, int count)> aboutToBeRemoved;
        std::function<void()> removed;
        std::function<void()> aboutToBeReset;
        std::function<void()> reset;
    } notices;
};

// Rows of a static ADO recordset, read from its row cache by position as
// the view asks for them; the recordset's cursor follows the current row.
// Raises 7004 for a recordset without a row cache (closed or forward-only).
WIDGETS_GRID_EXPORT std::unique_ptr<RowSource> recordsetRowSource(std::shared_ptr<adodb::Recordset> rs);

// The column kind of an ADO data type.
WIDGETS_GRID_EXPORT int columnKindOf(int adoType);

}  // namespace gridex
