// The grid's sort keys: the header's indicator and sorting bound or unbound rows.
#include "grid_control.h"
#include "grid_view.h"
#include "grid_raise.h"

#include "widgets/common/control_errors.h"

#include "automation/error_guard.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace gridex {

void GridControl::applySortKeys()
{
    const auto& keys = m_model->sortKeys();
    auto* header = m_view->horizontalHeader();
    if (keys.empty())
        header->setSortIndicator(-1, Qt::AscendingOrder);
    else
        header->setSortIndicator(keys.front().column,
                                 keys.front().order == SortOrder::Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void GridControl::SortKeysClear()
{
    m_model->setSortKeys({});
    applySortKeys();
    // A bound grid's recordset goes back to its own order once the caller is
    // done, unless keys added meanwhile (a header click) order it first: one
    // reading of the rows, not two.
    if (m_model->isBound())
        QMetaObject::invokeMethod(
            this, automation::ignoringErrors(lcAutomation(), "grid sort", [this] { sortBoundRows(); }),
            Qt::QueuedConnection);
}

void GridControl::sortBoundRows()
{
    const QModelIndex before = m_view->currentIndex();
    const int16_t column = int16_t((before.isValid() ? before.column() : 0) + 1);
    bool reread = false;
    try {
        reread = m_model->applySourceSort();
    } catch (...) {
        applySortKeys();
        throw;
    }
    applySortKeys();
    if (!reread)
        return;
    if (m_model->rowCount() == 0 && m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    if (m_model->rowCount() == 0)
        return;
    setCurrentRow(1);
    if (before.isValid())
        raise([&](GridEvents& s) { s.RowColChange(0, column); });
}

void GridControl::SortKeysAdd(int16_t columnIndex, int order, int sortKind)
{
    const int column = modelColumn(columnIndex);
    if ((order != SortOrder::Ascending && order != SortOrder::Descending) || (sortKind != 0 && sortKind != 1))
        throw widgets::controlError(widgets::kInvalidPropertyValue);
    auto keys = m_model->sortKeys();
    keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const SortKey& k) { return k.column == column; }),
               keys.end());
    keys.push_back({column, order, sortKind});
    m_model->setSortKeys(std::move(keys));
    if (m_model->isBound())
        sortBoundRows();
    else
        applySortKeys();
}

}  // namespace gridex
