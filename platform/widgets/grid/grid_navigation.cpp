// Moving the grid's current row and finding a row by a cell's text.
#include "grid_control.h"
#include "grid_view.h"

#include "widgets/common/control_errors.h"

namespace gridex {

// --- navigation and find

void GridControl::GridMoveFirst()
{
    // Row numbers here are 1-based; the move is attempted even when no rows are loaded yet, as
    // long as the source can fetch more.
    if (m_model->rowCount() > 0 || m_model->canFetchMore(QModelIndex()))
        setCurrentRow(1);
}

void GridControl::GridMoveLast()
{
    // Every row is fetched first, so that the last row is the true last rather than the last one
    // loaded.
    m_model->fetchAll();
    if (m_model->rowCount() > 0)
        setCurrentRow(m_model->rowCount());
}

void GridControl::GridMovePrevious()
{
    const int32_t row = CurrentRow();
    if (row > 1)
        setCurrentRow(row - 1);
}

void GridControl::GridMoveNext()
{
    const int32_t row = CurrentRow();
    // One row past the current one is fetched, so that Next can move beyond the loaded rows.
    m_model->fetchUpTo(row + 1);
    if (row < m_model->rowCount())
        setCurrentRow(row + 1);
}

bool GridControl::GridFind(int16_t columnIndex, int how, const QString& text)
{
    const int column = modelColumn(columnIndex);
    // how is 0 for a prefix, 1 for contains and 2 for a whole-text match, all without regard to
    // case; other values raise an invalid property value error.
    if (how < 0 || how > 2)
        throw widgets::controlError(widgets::kInvalidPropertyValue);
    m_model->fetchAll();
    const int rows = m_model->rowCount();
    const int start = CurrentRow();  // the row after the current one comes first
    for (int step = 0; step < rows; ++step) {
        // The 1-based current row, used as a 0-based index, is the next row; for example, current
        // 3 of 5 checks rows 3, 4, 0, 1, 2, so the current row comes last.
        const int row = (start + step) % rows;
        const QString cell = m_model->text(row, column);
        const bool hit = how == 0   ? cell.startsWith(text, Qt::CaseInsensitive)
                         : how == 1 ? cell.contains(text, Qt::CaseInsensitive)
                                    : cell.compare(text, Qt::CaseInsensitive) == 0;
        if (hit) {
            setCurrentRow(row + 1);
            return true;
        }
    }
    return false;
}

}  // namespace gridex
