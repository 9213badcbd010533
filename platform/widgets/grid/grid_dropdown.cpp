// Drop-down grids: opening one under a cell, choosing its row, its replacement text.
#include "grid_control.h"
#include "grid_view.h"

#include <QTableView>
#include <algorithm>

namespace gridex {

// --- drop-down grids

void GridControl::setActAsDropDown(bool on)
{
    m_actAsDropDown = on;
    // Turning this on hides the grid and makes it a popup window; turning it off changes only the
    // flag.
    if (on) {
        hide();
        setWindowFlags(Qt::Popup);
    }
}

void GridControl::openDropDown(const QModelIndex& cell)
{
    if (!cell.isValid())
        return;
    const ColumnData& column = m_model->columnData()[size_t(cell.column())];
    auto dropDown = std::dynamic_pointer_cast<GridControl>(column.dropDownGrid);
    // Nothing opens unless the column is of the DropDownGrid kind and its drop-down object is a
    // GridControl.
    if (column.editKind != EditKind::DropDownGrid || !dropDown)
        return;
    // The owner and cell are remembered on the drop-down, so that chooseDropDownRow can write the
    // chosen value back; the persistent index follows the cell if rows move.
    dropDown->m_dropDownOwner = this;
    dropDown->m_dropDownCell = cell;
    const QRect rect = m_view->visualRect(cell);
    // The cell's bottom-left corner is mapped to global coordinates, because the popup is a
    // top-level window.
    const QPoint below = m_view->viewport()->mapToGlobal(rect.bottomLeft());
    dropDown->move(below);
    // The popup is at least as wide as the cell and at least 120 pixels tall; it never shrinks
    // below its own current size.
    dropDown->resize(std::max(dropDown->width(), rect.width()), std::max(dropDown->height(), 120));
    dropDown->show();
    dropDown->m_view->setFocus();
}

void GridControl::chooseDropDownRow(const QModelIndex& index)
{
    // The owner and cell are copied and the owner is cleared before hiding, so a choice is written
    // back at most once.
    GridControl* owner = m_dropDownOwner;
    const QPersistentModelIndex cell = m_dropDownCell;
    m_dropDownOwner = nullptr;
    hide();
    if (!owner || !cell.isValid() || !index.isValid())
        return;
    const int bound = m_model->columnOfKey(m_boundColumnKey);
    // Without a bound column, nothing is written to the owner.
    if (bound < 0)
        return;
    const Variant chosen = m_model->value(index.row(), bound);
    ColumnData& target = owner->m_model->columnData()[size_t(cell.column())];
    // The drop-down stores through the ordinary edit path, which a drop-down
    // column does not open by itself.
    const int kind = target.editKind;
    target.editKind = EditKind::TextBox;
    owner->m_model->setData(cell, chosen.isNull() ? QString() : chosen.toString());
    // The owner's edit kind is put back at once, so the column stays a drop-down column.
    target.editKind = kind;
}

QString GridControl::replacementText(const Variant& value)
{
    // A null or empty value has empty text.
    const QString own = value.isNull() || value.isEmpty() ? QString() : value.toString();
    const int bound = m_model->columnOfKey(m_boundColumnKey);
    // The replace column is stored 1-based, so 0 means none and gives -1 here.
    const int replace = m_replaceColumn - 1;
    if (bound < 0 || replace < 0 || replace >= m_model->columnCount())
        return own;
    // Every row is loaded, so that the search sees them all. The first row whose bound text
    // matches wins: with bound values 1 and 2 against replace texts Red and Blue, value 2 gives
    // Blue, and value 3 gives "3".
    m_model->fetchAll();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->text(r, bound) == own)
            return m_model->text(r, replace);
    }
    return own;
}

}  // namespace gridex
