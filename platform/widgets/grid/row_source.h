#pragma once
// What the grid's item model needs of the rows it shows: the columns, the
// rows fetched so far, fetching more, a value by row and column, and a
// notice when the rows start over.
#include "automation/variant.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace adodb {
class Recordset;
}

namespace gridex {

struct SourceColumn {
    QString name;
    int kind = 0;  // ColumnKind
};

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual const std::vector<SourceColumn>& columns() const = 0;
    virtual int rowsFetched() const = 0;
    virtual bool canFetchMore() const = 0;
    // Fetches up to `maxRows` further rows; returns how many came.
    virtual int fetchMore(int maxRows) = 0;
    // Rows in all when the source knows it without reading them.
    virtual std::optional<int> totalRows() const = 0;
    // A fetched row's value (row and column from 0).
    virtual const automation::Variant& value(int row, int column) const = 0;
    // Makes `row` the recordset's current record.
    virtual void setCurrent(int row) = 0;
    // Sources whose rows can be written (an updatable recordset).
    virtual bool canWrite() const { return false; }
    // Writes one value of a fetched row and keeps what the source stored;
    // raises the source's error and leaves the row as it was on failure.
    virtual void setValue(int row, int column, const automation::Variant& value);
    // Rows start over (after a requery of the recordset); the model resets.
    std::function<void()> onReset;
};

// Rows of an ADO recordset, read forward as the view asks for them.
std::unique_ptr<RowSource> recordsetRowSource(std::shared_ptr<adodb::Recordset> rs);

// The column kind of an ADO data type.
int columnKindOf(int adoType);

}  // namespace gridex
