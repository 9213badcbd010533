/*
 * Adapts an ADO recordset to the grid model's row source. Column kinds come from the ADO types,
 * values are read from the recordset's row cache by 0-based position, and the recordset's cursor
 * is moved to follow the current row. A fetched count grows as the model calls fetchMore. The
 * recordset's row notices keep that count in step and reach the model's callbacks only for
 * positions already fetched. Once the recordset reports its destruction the source resets and
 * answers as empty. The base RowSource's sort and setValue raise not-supported for sources that do
 * not override them.
 */
#include "row_source.h"

#include "grid_services.h"

#include "adodb/recordset.h"

#include <algorithm>

namespace gridex {

// Several ADO types share one kind, and any type not listed falls to Other.
int columnKindOf(int adoType)
{
    using namespace adodb;
    switch (adoType) {
    case adChar: case adWChar: case adVarChar: case adVarWChar: case adLongVarChar: case adLongVarWChar:
        return ColumnKind::Text;
    case adSmallInt: case adInteger: case adBigInt: case adTinyInt: case adUnsignedTinyInt:
        return ColumnKind::Integer;
    case adSingle: case adDouble: case adDecimal: case adNumeric:
        return ColumnKind::Number;
    case adCurrency:
        return ColumnKind::Currency;
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp:
        return ColumnKind::Date;
    case adBoolean:
        return ColumnKind::Boolean;
    default:
        return ColumnKind::Other;
    }
}

// The default for sources that cannot sort raises instead of returning false, so a caller never
// takes it for rows that are already in order.
bool RowSource::sort(const std::vector<adodb::SortField>&)
{
    throw automation::RuntimeError(automation::errc::NotSupported,
                                   QStringLiteral("Current Recordset does not support sorting."));
}

// The default for sources whose canWrite stays false, so a write always fails loudly.
void RowSource::setValue(int, int, const automation::Variant&)
{
    throw automation::RuntimeError(automation::errc::NotSupported,
                                   QStringLiteral("Current Recordset does not support updating."));
}

namespace {

class RecordsetRowSource final : public RowSource, private adodb::RowObserver {
public:
    explicit RecordsetRowSource(std::shared_ptr<adodb::Recordset> rs) : m_rs(std::move(rs))
    {
        // A recordset without a row cache cannot be read by position, so construction fails before
        // the columns are read or the observer is registered.
        if (!m_rs->rows())
            throw automation::RuntimeError(7004, QStringLiteral("The rowset is not bookmarkable."));
        for (const adodb::ColumnInfo& c : m_rs->columns())
            m_columns.push_back({c.name, columnKindOf(c.type)});
        // This is paired with the removal in the destructor, which is skipped once the recordset
        // has reported its destruction.
        m_rs->addObserver(this);
    }
    ~RecordsetRowSource() override
    {
        if (!m_gone)
            m_rs->removeObserver(this);
    }

    const std::vector<SourceColumn>& columns() const override { return m_columns; }
    int rowsFetched() const override { return m_fetched; }
    // More rows can come while the end has not been seen and the cache holds a row at the next
    // 0-based position.
    bool canFetchMore() const override { return !m_allFetched && cache() && cache()->exists(m_fetched); }

    // Counts cached rows from m_fetched without reading them, and a short batch marks the end.
    // E.g. with 120 rows cached, 100 fetched and maxRows 50, got is 20, m_fetched becomes 120 and
    // m_allFetched turns true. With no cache, any positive maxRows gives 0 and marks the end.
    int fetchMore(int maxRows) override
    {
        adodb::RowCache* rows = cache();
        int got = 0;
        while (rows && got < maxRows && rows->exists(m_fetched + got))
            ++got;
        m_fetched += got;
        if (got < maxRows)
            m_allFetched = true;
        return got;
    }

    // Counting may cost the server a pass over the rows: only when asked.
    int totalRows() override
    {
        adodb::RowCache* rows = cache();
        return rows ? int(rows->count()) : 0;
    }

    automation::Variant value(int row, int column) override
    {
        adodb::RowCache* rows = cache();
        const adodb::Row* r = rows ? rows->row(row) : nullptr;
        // An out-of-range row or column, or a destroyed recordset, reads as null instead of
        // raising.
        if (!r || column < 0 || column >= int(r->size()))
            return automation::Variant::null();
        return (*r)[size_t(column)];
    }

    void setCurrent(int row) override
    {
        // Absolute positions are 1-based, hence row + 1. A row not in the cache leaves the cursor
        // where it is.
        if (cache() && cache()->exists(row))
            m_rs->setAbsolutePosition(row + 1);
    }

    std::vector<adodb::SortField> sortFields() const override
    {
        return m_gone ? std::vector<adodb::SortField>() : m_rs->sortFields();
    }

    bool sort(const std::vector<adodb::SortField>& fields) override
    {
        const auto same = [](const adodb::SortField& a, const adodb::SortField& b) {
            return a.column == b.column && a.descending == b.descending;
        };
        const std::vector<adodb::SortField> now = sortFields();
        // Lists equal in column and direction, both empty included, return false so the caller
        // skips reading the rows again. A destroyed recordset also returns false.
        if (m_gone || std::equal(fields.begin(), fields.end(), now.begin(), now.end(), same))
            return false;
        m_rs->sortBy(fields);
        return true;
    }

    // Writable only while the recordset lives and is not opened read-only.
    bool canWrite() const override { return !m_gone && m_rs->LockType() != adodb::adLockReadOnly; }

    void setValue(int row, int column, const automation::Variant& value) override
    {
        // The cursor is remembered so that writing a cell does not move the current record. A
        // position of 0 or less is not restored.
        const long back = m_rs->AbsolutePosition();
        m_rs->setAbsolutePosition(row + 1);
        try {
            m_rs->Fields(column).setValue(value);
            m_rs->Update();
        } catch (...) {
            // On failure any pending edit is dropped, so the row keeps its old value, and the
            // cursor is put back before the error is rethrown.
            if (m_rs->EditMode() != adodb::adEditNone)
                m_rs->CancelUpdate();
            if (back > 0)
                m_rs->setAbsolutePosition(back);
            throw;
        }
        if (back > 0)
            m_rs->setAbsolutePosition(back);
    }

private:
    // Null after destruction, which makes every reader above answer as empty.
    adodb::RowCache* cache() const { return m_gone ? nullptr : m_rs->rows(); }

    // Rows beyond those fetched reach the model when it fetches them.
    void rowsAdded(long first, long count) override
    {
        // Rows are announced only when they extend a fully fetched set and start at or before its
        // end; otherwise fetchMore reaches them. E.g. with 50 fetched and the end seen, 2 rows
        // added at 50 make m_fetched 52 and fire added(50, 2).
        if (first > m_fetched || !m_allFetched)
            return;
        m_fetched += int(count);
        if (notices.added)
            notices.added(int(first), int(count));
    }
    void rowsChanged(long first, long count) override
    {
        // Clipped to the fetched rows: with 10 fetched, 5 rows changed from 8 give changed(8, 2).
        if (first < m_fetched && notices.changed)
            notices.changed(int(first), int(std::min<long>(count, m_fetched - first)));
    }
    void rowsAboutToBeDeleted(long first, long count) override
    {
        // The clipped count is kept so that rowsDeleted shrinks m_fetched by exactly what was
        // announced. A deletion wholly beyond the fetched rows announces nothing.
        m_removing = first < m_fetched ? int(std::min<long>(count, m_fetched - first)) : 0;
        if (m_removing && notices.aboutToBeRemoved)
            notices.aboutToBeRemoved(int(first), m_removing);
    }
    void rowsDeleted(long, long) override
    {
        if (!m_removing)
            return;
        m_fetched -= m_removing;
        m_removing = 0;
        if (notices.removed)
            notices.removed();
    }
    void rowsAboutToBeReset() override
    {
        if (notices.aboutToBeReset)
            notices.aboutToBeReset();
    }
    void rowsReset() override
    {
        // The next fetchMore starts again from position 0.
        m_fetched = 0;
        m_allFetched = false;
        if (notices.reset)
            notices.reset();
    }
    void recordsetDestroyed() override
    {
        // The flag is set between the two reset notices, so the model empties itself while cache()
        // returns null for everything that follows.
        rowsAboutToBeReset();
        m_gone = true;
        rowsReset();
    }

    std::shared_ptr<adodb::Recordset> m_rs;
    std::vector<SourceColumn> m_columns;
    int m_fetched = 0;
    bool m_allFetched = false;
    int m_removing = 0;
    bool m_gone = false;
};

}  // namespace

// The constructor raises 7004 when the recordset has no row cache.
std::unique_ptr<RowSource> recordsetRowSource(std::shared_ptr<adodb::Recordset> rs)
{
    return std::make_unique<RecordsetRowSource>(std::move(rs));
}

}  // namespace gridex
