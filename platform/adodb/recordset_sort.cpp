// Recordset order and rereading: Sort, sortBy and Requery.
#include "recordset.h"
#include "recordset_notify.h"

#include "errors.h"
#include "sort_order.h"

#include <algorithm>

namespace adodb {

using namespace automation;

std::unique_ptr<RowCache> Recordset::sortedCache()
{
    if (m_sortedFactory)
        return std::make_unique<RowCache>(m_sortedFactory(m_sortFields));
    // The source cannot sort: its rows are read whole and sorted here.
    std::unique_ptr<RowCache> source = sourceCache();
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(source->count()));
    for (long i = 0; const Row* row = source->row(i); ++i)
        rows.push_back(*row);
    return std::make_unique<RowCache>(sortedRowPages(std::move(rows), m_sortFields));
}

void Recordset::setSort(const QString& criteria)
{
    if (!m_open) {
        m_sort = criteria;
        return;
    }
    applySort(parseSortCriteria(criteria, m_columns), criteria);
}

void Recordset::sortBy(const std::vector<SortField>& fields)
{
    ensureOpen();
    for (const SortField& f : fields)
        if (f.column < 0 || f.column >= static_cast<int>(m_columns.size()))
            throw adoError(errc::ItemNotFound);
    applySort(fields, sortCriteria(fields, m_columns));
}

void Recordset::applySort(std::vector<SortField> fields, QString criteria)
{
    ensureScrollable("sorting");
    const auto same = [](const SortField& a, const SortField& b) {
        return a.column == b.column && a.descending == b.descending;
    };
    if (std::equal(fields.begin(), fields.end(), m_sortFields.begin(), m_sortFields.end(), same)) {
        finishEdit();
        m_sort = std::move(criteria);
        moveTo(0);  // the rows stand as they are
        return;
    }
    finishEdit();
    UpdateBatch();
    std::vector<SortField> before = std::exchange(m_sortFields, std::move(fields));
    QString beforeCriteria = std::exchange(m_sort, std::move(criteria));
    notify([](RowObserver& o) { o.rowsAboutToBeReset(); });
    resetCache();
    try {
        // Read at once, so that a sort the source refuses fails here.
        cache().exists(0);
    } catch (...) {
        m_sortFields = std::move(before);
        m_sort = std::move(beforeCriteria);
        resetCache();
        notify([](RowObserver& o) { o.rowsReset(); });
        throw;
    }
    notify([](RowObserver& o) { o.rowsReset(); });
}

void Recordset::Requery()
{
    ensureOpen();
    if (!m_rowFactory && !m_pageFactory)
        throw adoError(errc::NotSupported, QStringLiteral("(the rowset cannot be run again)"));
    // The place to come back to: the same position when it was on a row
    // (or on a deleted one), else the first row.
    long keep = 0;
    if (m_cursorType != adOpenForwardOnly && m_cache) {
        if (m_place == Place::Row && m_cache->exists(m_index))
            keep = m_index;
        else if (m_place == Place::Deleted && m_index > 0)
            keep = m_index;
    }
    notify([](RowObserver& o) { o.rowsAboutToBeReset(); });
    resetCache();
    // Counted before the kept place is read: rows deleted meanwhile must
    // not send the cursor looking for a row past the new end.
    if (keep > 0)
        keep = std::clamp(cache().count() - 1, 0L, keep);
    moveTo(keep);
    notify([](RowObserver& o) { o.rowsReset(); });
}

}  // namespace adodb
