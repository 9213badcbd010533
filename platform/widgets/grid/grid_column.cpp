// The grid's column objects and its print settings.
#include "grid_control.h"
#include "grid_view.h"

#include "widgets/common/control_errors.h"
#include "widgets/common/twips.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace gridex {

// Looks the column up by index on every call, so each accessor sees the model's current column
// list; an index at or past the model's column count raises SubscriptOutOfRange instead of reading
// past the vector.
ColumnData& GridColumnObject::data() const
{
    auto& columns = m_grid->m_model->columnData();
    if (m_column >= int(columns.size()))
        throw automation::vbError(automation::errc::SubscriptOutOfRange);
    return columns[size_t(m_column)];
}

QString GridColumnObject::Key() const { return data().key; }
// The sort order comes from the model's sort keys, not from this column's ColumnData.
int GridColumnObject::SortOrder() const { return m_grid->m_model->sortOrderOf(m_column); }
int GridColumnObject::ColumnKind() const { return data().kind; }
int GridColumnObject::EditKind() const { return data().editKind; }
int GridColumnObject::DropDownOption() const { return data().dropDownOption; }
std::shared_ptr<automation::Object> GridColumnObject::DropDownGrid() const { return data().dropDownGrid; }

void GridColumnObject::setEditKind(int kind)
{
    // Only the three known edit kinds are accepted; any other value raises invalid property value
    // and leaves the stored kind as it was.
    if (kind != EditKind::TextBox && kind != EditKind::None && kind != EditKind::DropDownGrid)
        throw widgets::controlError(widgets::kInvalidPropertyValue);
    data().editKind = kind;
}

void GridColumnObject::setDropDownOption(int option)
{
    // Only 0 and 1 are accepted; anything else raises and nothing is stored.
    if (option != 0 && option != 1)
        throw widgets::controlError(widgets::kInvalidPropertyValue);
    data().dropDownOption = option;
}

void GridColumnObject::setDropDownGrid(std::shared_ptr<automation::Object> grid)
{
    // A null pointer clears the drop-down; a non-null object must be a GridControl, otherwise
    // TypeMismatch is raised and the old drop-down stays.
    if (grid && !std::dynamic_pointer_cast<GridControl>(grid))
        throw automation::vbError(automation::errc::TypeMismatch);
    data().dropDownGrid = std::move(grid);
    // The repaint makes the cells ask displayText again, and displayText now looks up their
    // replacement text through the new drop-down grid.
    m_grid->m_view->viewport()->update();
}

QString GridColumnObject::Caption() const { return data().caption; }
void GridColumnObject::setCaption(const QString& caption)
{
    // This writes through the model's setHeaderData, whereas Caption() reads data().caption.
    m_grid->m_model->setHeaderData(m_column, Qt::Horizontal, caption);
}
int GridColumnObject::Width() const
{
    // Reads the header section's size in pixels, converts it to twips and truncates it to int.
    return int(widgets::pixelsToTwips(m_grid->m_view->horizontalHeader()->sectionSize(m_column)));
}
void GridColumnObject::setWidth(int twips)
{
    // A negative twips width is clamped to zero pixels, so the header section is never given a
    // negative size.
    m_grid->m_view->horizontalHeader()->resizeSection(m_column, std::max(0, widgets::twipsToPixels(twips)));
}
bool GridColumnObject::Visible() const { return !m_grid->m_view->horizontalHeader()->isSectionHidden(m_column); }
void GridColumnObject::setVisible(bool visible) { m_grid->m_view->horizontalHeader()->setSectionHidden(m_column, !visible); }
// visualIndex is 0-based, so 1 is added. Hidden sections keep their visual place and are counted.
int GridColumnObject::Position() const { return m_grid->m_view->horizontalHeader()->visualIndex(m_column) + 1; }
void GridColumnObject::setPosition(int position)
{
    auto* header = m_grid->m_view->horizontalHeader();
    // The position must lie between 1 and the header's section count. For example, with 5 columns,
    // position 5 moves this column to visual index 4 (the last place), and position 6 raises
    // invalid property value.
    if (position < 1 || position > header->count())
        throw widgets::controlError(widgets::kInvalidPropertyValue);
    header->moveSection(header->visualIndex(m_column), position - 1);
}
void GridColumnObject::setColumnKind(int kind) { data().kind = kind; }

void GridPrintSettings::setHeaderText(int entry, const QString& text)
{
    // Entries are numbered 1 to 3 and map to headerTexts[0..2], so entry 2 writes headerTexts[1];
    // any other entry raises SubscriptOutOfRange.
    if (entry < 1 || entry > 3)
        throw automation::vbError(automation::errc::SubscriptOutOfRange);
    headerTexts[entry - 1] = text;
}

QString GridPrintSettings::HeaderText(int entry) const
{
    // The same 1-to-3 rule as the setter, so both stay within the three-slot array.
    if (entry < 1 || entry > 3)
        throw automation::vbError(automation::errc::SubscriptOutOfRange);
    return headerTexts[entry - 1];
}

void GridPrintSettings::setOrientation(int value)
{
    // Only 0 and 1 are accepted; other values raise invalid property value.
    if (value != 0 && value != 1)
        throw widgets::controlError(widgets::kInvalidPropertyValue);
    orientation = value;
}

}  // namespace gridex
