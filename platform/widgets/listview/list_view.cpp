/*
 * Holds a report-style list as a flat table model of items, each with a key, text, sub-items, a
 * small-icon key and a tag, and shows it in a tree view set up as a rootless, single-selection,
 * non-editable list. Column 0 shows the item's text and icon, and column n shows sub-item n, so a
 * header must exist before a sub-item can be set. Icons are looked up by key in an image list held
 * by pointer. The view keeps column widths in twips beside the model and converts them to pixels
 * when it applies them. Bad item or column numbers raise control errors.
 */
#include "list_view.h"

#include "widgets/common/control_errors.h"
#include "widgets/common/twips.h"

#include <QHeaderView>

namespace widgets {

ListItemsModel::ListItemsModel(QObject* parent) : QAbstractTableModel(parent) {}

int ListItemsModel::rowCount(const QModelIndex& parent) const
{
    // A flat model: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_items.size());
}

int ListItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant ListItemsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Item& item = m_items[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // Sub-items are stored sparsely, so a missing one reads as an empty string.
        return index.column() == 0 ? item.text : item.subItems.value(index.column() - 1);
    case Qt::DecorationRole:
        // With no image list, or a key it no longer holds, no icon is shown instead of raising as
        // icon() would.
        if (index.column() == 0 && m_images && !item.smallIcon.isEmpty() && m_images->contains(item.smallIcon))
            return m_images->icon(item.smallIcon);
        return {};
    case Qt::TextAlignmentRole:
        // Columns without a stored alignment default to left, and vertical centring is always
        // added.
        return QVariant::fromValue(m_alignments.value(index.column(), Qt::AlignLeft) | Qt::AlignVCenter);
    case KeyRole: return item.key;
    case IconKeyRole: return item.smallIcon;
    case TagRole: return item.tag;
    default: return {};
    }
}

QVariant ListItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ListItemsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ListItemsModel::setImageList(const ImageList* images)
{
    m_images = images;
    // Without headers there is no column 0 to refresh; otherwise the whole first column is
    // refreshed so the new icons appear.
    if (!m_items.empty() && !m_headers.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

int ListItemsModel::addColumn(const QString& text)
{
    const int column = int(m_headers.size());
    // Alignments stay parallel to headers, with one entry per column.
    beginInsertColumns({}, column, column);
    m_headers.append(text);
    m_alignments.append(Qt::AlignLeft);
    endInsertColumns();
    return column;
}

Qt::Alignment ListItemsModel::columnAlignment(int column) const
{
    if (column < 0 || column >= m_headers.size())
        throw controlError(kIndexOutOfBounds);
    return m_alignments.at(column);
}

void ListItemsModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= m_headers.size())
        throw controlError(kIndexOutOfBounds);
    // The first column of a report view is always left-aligned.
    m_alignments[column] = column == 0 ? Qt::AlignLeft : (alignment & Qt::AlignHorizontal_Mask);
    if (!m_items.empty())
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
}

const QString& ListItemsModel::tag(int item) const
{
    return at(item).tag;
}

void ListItemsModel::setTag(int item, const QString& tag)
{
    at(item).tag = tag;
    const QModelIndex cell = index(item, 0);
    emit dataChanged(cell, cell, {TagRole});
}

void ListItemsModel::clearColumns()
{
    if (m_headers.isEmpty())
        return;
    // Only the columns go; the items keep their stored sub-item texts.
    beginRemoveColumns({}, 0, int(m_headers.size()) - 1);
    m_headers.clear();
    m_alignments.clear();
    endRemoveColumns();
}

int ListItemsModel::addItem(const QString& key, const QString& text)
{
    // Any number of items may have an empty key. Only a non-empty key must be unique, which is
    // checked by a linear scan.
    if (!key.isEmpty() && indexOfKey(key) >= 0)
        throw controlError(kKeyNotUnique);
    const int row = int(m_items.size());
    beginInsertRows({}, row, row);
    m_items.push_back(Item{key, text, {}, {}, {}});
    endInsertRows();
    return row;
}

void ListItemsModel::clearItems()
{
    if (m_items.empty())
        return;
    // A reset rather than a row removal, since every row goes.
    beginResetModel();
    m_items.clear();
    endResetModel();
}

int ListItemsModel::indexOfKey(const QString& key) const
{
    // The first match wins, which is the only match for a non-empty key since addItem rejects
    // duplicates.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].key == key)
            return int(i);
    return -1;
}

const ListItemsModel::Item& ListItemsModel::at(int item) const
{
    // Every per-item accessor passes through here, so a bad item number raises kIndexOutOfBounds
    // before anything else is checked.
    if (item < 0 || size_t(item) >= m_items.size())
        throw controlError(kIndexOutOfBounds);
    return m_items[size_t(item)];
}

ListItemsModel::Item& ListItemsModel::at(int item)
{
    // The const overload does the range check, and the cast only removes the const it added.
    return const_cast<Item&>(std::as_const(*this).at(item));
}

const QString& ListItemsModel::key(int item) const
{
    return at(item).key;
}

const QString& ListItemsModel::text(int item) const
{
    return at(item).text;
}

QString ListItemsModel::subItem(int item, int n) const
{
    const Item& it = at(item);
    // Sub-item n lives in column n, so n runs from 1 to the column count minus 1: with 3 headers,
    // n may be 1 or 2.
    if (n < 1 || n >= m_headers.size())
        throw controlError(kInvalidPropertyValue);
    return it.subItems.value(n - 1);
}

void ListItemsModel::setSubItem(int item, int n, const QString& text)
{
    Item& it = at(item);
    if (n < 1 || n >= m_headers.size())
        throw controlError(kInvalidPropertyValue);
    // Pads with empty strings so that index n-1 exists. E.g. setting sub-item 3 on an item with
    // none appends three entries and then fills the third.
    while (it.subItems.size() < n)
        it.subItems.append(QString());
    it.subItems[n - 1] = text;
    const QModelIndex cell = index(item, n);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

const QString& ListItemsModel::smallIcon(int item) const
{
    return at(item).smallIcon;
}

void ListItemsModel::setSmallIcon(int item, const QString& imageKey)
{
    Item& it = at(item);
    // The key must be in the current image list; with no image list every key is rejected. The
    // item's range is checked first.
    if (!m_images || !m_images->contains(imageKey))
        throw controlError(kElementNotFound);
    it.smallIcon = imageKey;
    // Without headers there is no column 0 to notify.
    if (!m_headers.isEmpty()) {
        const QModelIndex cell = index(item, 0);
        emit dataChanged(cell, cell, {Qt::DecorationRole, IconKeyRole});
    }
}

ListView::ListView(QWidget* parent) : QTreeView(parent), m_model(new ListItemsModel(this))
{
    setModel(m_model);
    // A rootless, non-expandable tree with uniform rows makes QTreeView act as a flat list with
    // whole-row selection.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    // The last section does not stretch, so columns keep the widths set in twips.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setHighlightSections(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void ListView::setSmallIcons(const ImageList* images)
{
    m_model->setImageList(images);
    // The icon size follows the image list's picture size; a null list keeps the last icon size.
    if (images)
        setIconSize(images->imageSize());
}

int ListView::addColumn(const QString& text, double widthTwips, Qt::Alignment alignment)
{
    const int column = m_model->addColumn(text);
    // Going through the model keeps column 0 left-aligned whatever alignment is asked for.
    m_model->setColumnAlignment(column, alignment);
    setColumnWidthTwips(column, widthTwips);
    return column;
}

double ListView::columnWidthTwips(int column) const
{
    if (column < 0 || column >= headerCount())
        throw controlError(kIndexOutOfBounds);
    // A column whose width was never stored reads as 0.
    return m_widths.value(column);
}

void ListView::setColumnWidthTwips(int column, double twips)
{
    if (column < 0 || column >= headerCount())
        throw controlError(kIndexOutOfBounds);
    if (twips < 0)
        throw controlError(kInvalidPropertyValue);
    // m_widths grows only when a width is set, padded with zeros, so it may be shorter than the
    // column count.
    while (m_widths.size() <= column)
        m_widths.append(0);
    m_widths[column] = twips;
    // columnWidthTwips returns the stored twips, not a value read back from the pixel width.
    setColumnWidth(column, twipsToPixels(twips));
}

double ListView::widthTwips() const
{
    // Taken from the widget's current pixel width, so it follows resizing.
    return pixelsToTwips(width());
}

int ListView::addItem(const QString& key, const QString& text)
{
    return m_model->addItem(key, text);
}

void ListView::ensureVisible(int item)
{
    if (item < 0 || item >= itemCount())
        throw controlError(kIndexOutOfBounds);
    // The item's row is scrolled into view and the selection is left alone.
    scrollTo(m_model->index(item, 0), QAbstractItemView::EnsureVisible);
}

}  // namespace widgets
