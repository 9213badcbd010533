/*
 * Presents a recordset's row cache as a flat Qt table in which rows become visible only as the
 * view calls fetchMore, at most RowCache::kPageRows at a time, with m_rows counting how many the
 * view has been told of. The recordset calls back through its observer notices, and the model
 * turns each into the matching begin and end insert, remove, change or reset calls, clipped to the
 * rows already shown. m_changing is set between each begin and end so that no fetch starts inside
 * another change. m_allShown stops fetching once a short page has been seen or the recordset has
 * gone.
 */
#include "recordset_model.h"

#include <algorithm>
#include <limits>

namespace adodb {

RecordsetModel::RecordsetModel(Recordset& recordset, QObject* parent)
    : QAbstractTableModel(parent), m_recordset(&recordset)
{
    // The model registers at once, so every later change reaches it; the destructor removes it
    // unless recordsetDestroyed has already cleared the pointer.
    m_recordset->addObserver(this);
}

RecordsetModel::~RecordsetModel()
{
    if (m_recordset)
        m_recordset->removeObserver(this);
}

RowCache* RecordsetModel::cache() const
{
    // This returns null once the recordset has gone, and every reader below treats that as no
    // rows.
    return m_recordset ? m_recordset->rows() : nullptr;
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    // A closed recordset reports no columns, so headerData's bound check refuses every section
    // while it is closed.
    if (parent.isValid() || !m_recordset || m_recordset->State() != adStateOpen)
        return 0;
    return static_cast<int>(m_recordset->columns().size());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    RowCache* rows = cache();
    const Row* row = rows ? rows->row(index.row()) : nullptr;
    if (!row)
        return {};
    const Variant& value = (*row)[static_cast<size_t>(index.column())];
    // Null and Empty both show as no value rather than as text.
    if (value.isNull() || value.isEmpty())
        return {};
    return value.toString();
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers count from 1, so section 0 shows as 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= columnCount())
        return {};
    return m_recordset->columns()[static_cast<size_t>(section)].name;
}

bool RecordsetModel::canFetchMore(const QModelIndex& parent) const
{
    if (parent.isValid() || m_allShown || m_changing)
        return false;
    RowCache* rows = cache();
    // More rows exist when the cache holds a row at the first index not yet shown.
    return rows && rows->exists(m_rows);
}

void RecordsetModel::fetchMore(const QModelIndex& parent)
{
    RowCache* rows = cache();
    if (parent.isValid() || !rows || m_allShown || m_changing)
        return;
    int more = 0;
    // This counts up to one page of rows that exist past those shown, stopping below the int limit
    // of the model's row numbers. For example, with 3 rows left past those shown and a larger page
    // size, more ends at 3.
    while (more < RowCache::kPageRows && m_rows + more < std::numeric_limits<int>::max()
           && rows->exists(m_rows + more))
        ++more;
    // A short page means the end has been reached, so later calls stop fetching; its rows are
    // still inserted below.
    if (more < RowCache::kPageRows)
        m_allShown = true;
    if (more == 0)
        return;
    m_changing = true;
    beginInsertRows({}, m_rows, m_rows + more - 1);
    m_rows += more;
    endInsertRows();
    m_changing = false;
}

// A row appended exactly at the end is inserted only once everything is shown; otherwise fetchMore
// would later insert it a second time. For example, with m_rows 100 and not all shown,
// rowsAdded(100, 1) is ignored; with all shown, m_rows becomes 101.
void RecordsetModel::rowsAdded(long first, long count)
{
    // Rows beyond those shown come with the next fetch.
    if (first > m_rows || (first == m_rows && !m_allShown))
        return;
    m_changing = true;
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
    m_rows += static_cast<int>(count);
    endInsertRows();
    m_changing = false;
}

void RecordsetModel::rowsChanged(long first, long count)
{
    // This clips the span to the shown rows: first 98, count 5 and m_rows 100 give last 99, while
    // a span wholly past the shown rows gives first > last and no signal.
    const long last = std::min<long>(first + count, m_rows) - 1;
    if (first > last)
        return;
    emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(last), columnCount() - 1));
}

void RecordsetModel::rowsAboutToBeDeleted(long first, long count)
{
    const long last = std::min<long>(first + count, m_rows) - 1;
    // The count of shown rows going is kept for rowsDeleted; it is zero when none of them is
    // shown, and then no removal begins.
    m_removing = first > last ? 0 : static_cast<int>(last - first + 1);
    if (m_removing) {
        m_changing = true;
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
    }
}

void RecordsetModel::rowsDeleted(long, long)
{
    // The arguments are ignored and the count kept by rowsAboutToBeDeleted is used, so the two
    // notices must come as a pair.
    if (!m_removing)
        return;
    m_rows -= m_removing;
    m_removing = 0;
    endRemoveRows();
    m_changing = false;
}

void RecordsetModel::rowsAboutToBeReset()
{
    m_changing = true;
    beginResetModel();
}

void RecordsetModel::rowsReset()
{
    // After a reset nothing is shown, and fetching starts again from the first row.
    m_rows = 0;
    m_allShown = false;
    endResetModel();
    m_changing = false;
}

void RecordsetModel::recordsetDestroyed()
{
    m_changing = true;
    beginResetModel();
    m_recordset = nullptr;
    m_rows = 0;
    // Unlike rowsReset, this marks everything shown, so canFetchMore stays false with no
    // recordset.
    m_allShown = true;
    endResetModel();
    m_changing = false;
}

}  // namespace adodb
