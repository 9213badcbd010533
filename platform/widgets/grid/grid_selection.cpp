// The grid's selection, current row and cell, and the events the view raises.
#include "grid_control.h"
#include "grid_view.h"
#include "grid_raise.h"

#include "widgets/common/ole_color.h"
#include "widgets/common/twips.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <set>

namespace gridex {

int GridControl::SelectedItemsCount()
{
    std::set<int> rows;
    // Selection is made of cells, so each row counts once however many of its cells are selected.
    for (const QModelIndex& i : m_view->selectionModel()->selectedIndexes())
        rows.insert(i.row());
    return int(rows.size());
}

void GridControl::setMultiSelect(bool on)
{
    m_multiSelect = on;
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void GridControl::setRowSelected(int32_t row, bool selected)
{
    // row is 1-based, and is made present before its index is built.
    ensureRow(row);
    const int last = m_model->columnCount() - 1;
    if (last < 0)
        return;
    // m_selStart and m_selEnd are 1-based column bounds clamped to the table, and an m_selEnd
    // below 1 means through the last column; for example, 2 and 0 with 5 columns select 0-based
    // columns 1 to 4.
    const int from = std::clamp(m_selStart - 1, 0, last);
    const int to = std::clamp(m_selEnd < 1 ? last : m_selEnd - 1, from, last);
    const QItemSelection range(m_model->index(row - 1, from), m_model->index(row - 1, to));
    QItemSelectionModel::SelectionFlags flags = selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    // Without multi-select, selecting a row replaces whatever was selected before.
    if (selected && !m_multiSelect)
        flags = QItemSelectionModel::ClearAndSelect;
    m_view->selectionModel()->select(range, flags);
}

Variant GridControl::CellValue(int16_t columnIndex)
{
    const int column = modelColumn(columnIndex);
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return Variant::null();
    const auto& pending = m_model->pendingEdit();
    // During the cell check, the value about to be stored is returned instead of the one still in
    // the model.
    if (pending && pending->first.row() == current.row() && pending->first.column() == column)
        return pending->second;
    return m_model->value(current.row(), column);
}

void GridControl::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    updateHighlight();
    if (!current.isValid())
        return;
    if (m_model->source())
        m_model->source()->setCurrent(m_model->sourceRow(current.row()));
    // A grid that gets its first current row (binding) has not changed rows.
    if (!previous.isValid() || (previous.row() == current.row() && previous.column() == current.column()))
        return;
    // RowColChange reports the cell being left, with 1-based row and column.
    const int32_t lastRow = previous.row() + 1;
    const int16_t lastColumn = int16_t(previous.column() + 1);
    raise([&](GridEvents& s) { s.RowColChange(lastRow, lastColumn); });
}

void GridControl::updateHighlight()
{
    const QModelIndex current = m_view->currentIndex();
    // An invalid current index passes -1, which leaves no row highlighted.
    m_model->setHighlight(current.isValid() ? current.row() : -1, m_highlight, widgets::oleColor(m_highlightColour));
}

void GridControl::setGridReady(bool ready)
{
    if (ready == m_ready)
        return;
    m_ready = ready;
    // Painting is suspended while the grid is not ready; on becoming ready, cached unbound rows
    // are dropped so the host's data is read again.
    m_view->setUpdatesEnabled(ready);
    if (ready)
        m_model->forgetUnboundRows();
}

// --- events from the view

bool GridControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* e = static_cast<QMouseEvent*>(event);
        // Button codes are 1 left, 2 right and 4 middle; any other button raises no MouseDown.
        int16_t button = 0;
        switch (e->button()) {
        case Qt::LeftButton: button = 1; break;
        case Qt::RightButton: button = 2; break;
        case Qt::MiddleButton: button = 4; break;
        default: break;
        }
        // Shift bits are 1 for Shift, 2 for Ctrl and 4 for Alt.
        int16_t shift = 0;
        if (e->modifiers() & Qt::ShiftModifier)
            shift |= 1;
        if (e->modifiers() & Qt::ControlModifier)
            shift |= 2;
        if (e->modifiers() & Qt::AltModifier)
            shift |= 4;
        // Coordinates are relative to the viewport and converted from pixels to twips.
        const float x = float(widgets::pixelsToTwips(e->position().toPoint().x()));
        const float y = float(widgets::pixelsToTwips(e->position().toPoint().y()));
        if (button != 0)
            raise([&](GridEvents& s) { s.MouseDown(button, shift, x, y); });
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto* e = static_cast<QKeyEvent*>(event);
        // Enter picks the current row only when this grid acts as a drop-down with an owner; both
        // this key and F4 are consumed and do not reach the view.
        if (m_actAsDropDown && m_dropDownOwner && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            chooseDropDownRow(m_view->currentIndex());
            return true;
        }
        if (e->key() == Qt::Key_F4) {
            openDropDown(m_view->currentIndex());
            return true;
        }
    }
    // All other events go on to the normal filtering.
    return QWidget::eventFilter(watched, event);
}

}  // namespace gridex
