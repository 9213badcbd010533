#include "grid_control.h"
#include "grid_view.h"
#include "log_category.h"

#include "widgets/preview/preview_control.h"
#include "widgets/preview/table_renderer.h"

#include "automation/error_guard.h"
#include "widgets/common/control_errors.h"
#include "widgets/common/ole_color.h"
#include "widgets/common/twips.h"

#include "adodb/recordset.h"
#include "automation/error_guard.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <set>

namespace gridex {

using automation::RuntimeError;

// ---------------------------------------------------------------------------
// Columns and print settings

ColumnData& GridColumnObject::data() const
{
    auto& columns = m_grid->m_model->columnData();
    if (m_column >= int(columns.size()))
        throw automation::vbError(automation::errc::SubscriptOutOfRange);
    return columns[size_t(m_column)];
}

QString GridColumnObject::Key() const { return data().key; }
int GridColumnObject::SortOrder() const { return m_grid->m_model->sortOrderOf(m_column); }
int GridColumnObject::ColumnKind() const { return data().kind; }
int GridColumnObject::EditKind() const { return data().editKind; }
int GridColumnObject::DropDownOption() const { return data().dropDownOption; }
std::shared_ptr<automation::Object> GridColumnObject::DropDownGrid() const { return data().dropDownGrid; }

void GridColumnObject::setEditKind(int kind)
{
    if (kind != EditKind::TextBox && kind != EditKind::None && kind != EditKind::DropDownGrid)
        throw widgets::controlError(widgets::kInvalidPropertyValue);
    data().editKind = kind;
}

void GridColumnObject::setDropDownOption(int option)
{
    if (option != 0 && option != 1)
        throw widgets::controlError(widgets::kInvalidPropertyValue);
    data().dropDownOption = option;
}

void GridColumnObject::setDropDownGrid(std::shared_ptr<automation::Object> grid)
{
    if (grid && !std::dynamic_pointer_cast<GridControl>(grid))
        throw automation::vbError(automation::errc::TypeMismatch);
    data().dropDownGrid = std::move(grid);
    m_grid->m_view->viewport()->update();
}

QString GridColumnObject::Caption() const { return data().caption; }
void GridColumnObject::setCaption(const QString& caption)
{
    m_grid->m_model->setHeaderData(m_column, Qt::Horizontal, caption);
}
int GridColumnObject::Width() const
{
    return int(widgets::pixelsToTwips(m_grid->m_view->horizontalHeader()->sectionSize(m_column)));
}
void GridColumnObject::setWidth(int twips)
{
    m_grid->m_view->horizontalHeader()->resizeSection(m_column, std::max(0, widgets::twipsToPixels(twips)));
}
bool GridColumnObject::Visible() const { return !m_grid->m_view->horizontalHeader()->isSectionHidden(m_column); }
void GridColumnObject::setVisible(bool visible) { m_grid->m_view->horizontalHeader()->setSectionHidden(m_column, !visible); }
int GridColumnObject::Position() const { return m_grid->m_view->horizontalHeader()->visualIndex(m_column) + 1; }
void GridColumnObject::setPosition(int position)
{
    auto* header = m_grid->m_view->horizontalHeader();
    if (position < 1 || position > header->count())
        throw widgets::controlError(widgets::kInvalidPropertyValue);
    header->moveSection(header->visualIndex(m_column), position - 1);
}
void GridColumnObject::setColumnKind(int kind) { data().kind = kind; }

void GridPrintSettings::setHeaderText(int entry, const QString& text)
{
    if (entry < 1 || entry > 3)
        throw automation::vbError(automation::errc::SubscriptOutOfRange);
    headerTexts[entry - 1] = text;
}

QString GridPrintSettings::HeaderText(int entry) const
{
    if (entry < 1 || entry > 3)
        throw automation::vbError(automation::errc::SubscriptOutOfRange);
    return headerTexts[entry - 1];
}

void GridPrintSettings::setOrientation(int value)
{
    if (value != 0 && value != 1)
        throw widgets::controlError(widgets::kInvalidPropertyValue);
    orientation = value;
}

// ---------------------------------------------------------------------------
// The control

GridControl::GridControl(QWidget* parent) : QWidget(parent), m_model(new GridModel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->hide();
    m_view = new GridView(this);
    m_view->setObjectName(QStringLiteral("table"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_view, 1);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &GridControl::onCurrentChanged);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { raise([](GridEvents& s) { s.AfterScroll(); }); });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < int(m_columnObjects.size()))
            raise([&](GridEvents& s) { s.ColumnHeaderClick(*m_columnObjects[size_t(section)]); });
    });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (m_actAsDropDown && m_dropDownOwner)
            chooseDropDownRow(index);
        else
            openDropDown(index);
    });
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (m_actAsDropDown && m_dropDownOwner)
            chooseDropDownRow(index);
    });

    m_model->beforeStore = [this](int row, int column, const QString& oldText) {
        CancelFlag cancel;
        // A check that fails refuses the edit.
        const bool checked = automation::guarded(
            [&] {
                for (GridEvents* s : std::vector<GridEvents*>(m_sinks))
                    s->BeforeColUpdate(row + 1, int16_t(column + 1), oldText, cancel);
            },
            automation::ignoreAndLog(lcWidgetsGrid(), "BeforeColUpdate"));
        return checked && !cancel.Value;
    };
    m_model->unboundRead = [this](int32_t rowIndex, RowValues& values) {
        raise([&](GridEvents& s) { s.UnboundReadData(rowIndex, Variant::fromLong(rowIndex), values); });
    };
    m_model->unboundWrite = [this](int32_t rowIndex, RowValues& values) {
        raise([&](GridEvents& s) { s.UnboundWriteData(rowIndex, Variant::fromLong(rowIndex), values); });
    };
    m_model->displayText = [this](int column, const Variant& value) {
        auto dropDown = std::dynamic_pointer_cast<GridControl>(m_model->columnData()[size_t(column)].dropDownGrid);
        return dropDown ? dropDown->replacementText(value) : QString();
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, &GridControl::rebuildColumns);
}

GridControl::~GridControl() = default;

QTableView* GridControl::view() const
{
    return m_view;
}

// Listeners' errors stay with them: the grid goes on.
template <typename F>
void GridControl::raise(F&& f)
{
    for (GridEvents* s : std::vector<GridEvents*>(m_sinks)) {
        if (std::find(m_sinks.begin(), m_sinks.end(), s) == m_sinks.end())
            continue;
        automation::guarded([&] { f(*s); }, automation::ignoreAndLog(lcWidgetsGrid(), "grid event"));
    }
}

void GridControl::advise(GridEvents* sink)
{
    if (sink && std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end())
        m_sinks.push_back(sink);
}

void GridControl::unadvise(GridEvents* sink)
{
    m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), sink), m_sinks.end());
}

void GridControl::rebuildColumns()
{
    const int n = int(m_model->columnData().size());
    if (int(m_columnObjects.size()) != n) {
        m_columnObjects.clear();
        for (int i = 0; i < n; ++i)
            m_columnObjects.push_back(std::make_unique<GridColumnObject>(this, i));
    }
    applySortKeys();
}

int GridControl::modelColumn(int16_t columnIndex) const
{
    if (columnIndex < 1 || columnIndex > int16_t(m_columnObjects.size()))
        throw automation::vbError(automation::errc::SubscriptOutOfRange);
    return columnIndex - 1;
}

void GridControl::ensureRow(int32_t row)
{
    m_model->fetchUpTo(row);
    if (row < 1 || row > m_model->rowCount())
        throw widgets::controlError(widgets::kInvalidPropertyValue);
}

// --- rows

int32_t GridControl::CurrentRow()
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void GridControl::setCurrentRow(int32_t row)
{
    ensureRow(row);
    const QModelIndex current = m_view->currentIndex();
    int column = current.isValid() ? current.column() : 0;
    const auto* header = m_view->horizontalHeader();
    if (!current.isValid()) {
        for (int v = 0; v < header->count(); ++v) {
            if (!header->isSectionHidden(header->logicalIndex(v))) {
                column = header->logicalIndex(v);
                break;
            }
        }
    }
    const QModelIndex target = m_model->index(row - 1, std::max(0, column));
    m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(target);
}

int32_t GridControl::FirstVisibleRow()
{
    if (m_model->rowCount() == 0)
        return 0;
    const int row = m_view->rowAt(0);
    return row < 0 ? 1 : row + 1;
}

void GridControl::setFirstVisibleRow(int32_t row)
{
    ensureRow(row);
    const int v = m_view->verticalHeader()->visualIndex(row - 1);
    m_view->verticalScrollBar()->setValue(v);
}

int32_t GridControl::RowCount()
{
    return m_model->totalRows();
}

void GridControl::setBoundRecordset(std::shared_ptr<adodb::Recordset> rs)
{
    if (!rs) {
        // Nothing bound to an unbound grid leaves its columns and rows alone.
        if (m_rs) {
            m_rs.reset();
            m_model->clear();
        }
        return;
    }
    auto source = recordsetRowSource(rs);
    m_rs = std::move(rs);
    rebind(std::move(source), m_keepLayout);
}

void GridControl::rebind(std::unique_ptr<RowSource> source, bool keepLayout)
{
    // A model reset forgets the header's order, widths and hidden columns.
    QStringList before;
    for (const auto& c : m_model->columnData())
        before.append(c.key.toLower());
    const QByteArray state = m_view->horizontalHeader()->saveState();
    m_model->bind(std::move(source), keepLayout);
    QStringList after;
    for (const auto& c : m_model->columnData())
        after.append(c.key.toLower());
    auto* header = m_view->horizontalHeader();
    if (keepLayout && before == after) {
        header->restoreState(state);
    } else {
        for (int i = 0; i < header->count(); ++i) {
            header->setSectionHidden(i, false);
            header->moveSection(header->visualIndex(i), i);
            header->resizeSection(i, header->defaultSectionSize());
        }
    }
    applySortKeys();
}

void GridControl::PostBindCall()
{
    if (m_model->rowCount() == 0 && m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    if (m_model->rowCount() > 0 && !m_view->currentIndex().isValid())
        setCurrentRow(1);
    applySortKeys();
}

void GridControl::RequeryCall()
{
    if (!m_rs)
        throw automation::vbError(automation::errc::ObjectRequired);
    rebind(recordsetRowSource(m_rs), true);
}

void GridControl::setUnboundColumns(const QStringList& keys)
{
    m_rs.reset();
    m_model->setUnbound(keys, 0);
}

void GridControl::setItemCount(int rows)
{
    if (m_model->isBound())
        throw widgets::controlError(widgets::kInvalidPropertyValue);
    m_model->setUnboundRowCount(rows);
}

// --- columns, sorting, selection

int GridControl::ColumnCount()
{
    return int(m_columnObjects.size());
}

GridColumnObject& GridControl::Column(int index)
{
    return *m_columnObjects[size_t(modelColumn(int16_t(std::clamp(index, -1, 32767))))];
}

GridColumnObject& GridControl::Column(const QString& key)
{
    const int c = m_model->columnOfKey(key);
    if (c < 0)
        throw automation::vbError(automation::errc::SubscriptOutOfRange);
    return *m_columnObjects[size_t(c)];
}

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

int GridControl::SelectedItemsCount()
{
    std::set<int> rows;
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
    ensureRow(row);
    const int last = m_model->columnCount() - 1;
    if (last < 0)
        return;
    const int from = std::clamp(m_selStart - 1, 0, last);
    const int to = std::clamp(m_selEnd < 1 ? last : m_selEnd - 1, from, last);
    const QItemSelection range(m_model->index(row - 1, from), m_model->index(row - 1, to));
    QItemSelectionModel::SelectionFlags flags = selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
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
    const int32_t lastRow = previous.row() + 1;
    const int16_t lastColumn = int16_t(previous.column() + 1);
    raise([&](GridEvents& s) { s.RowColChange(lastRow, lastColumn); });
}

void GridControl::updateHighlight()
{
    const QModelIndex current = m_view->currentIndex();
    m_model->setHighlight(current.isValid() ? current.row() : -1, m_highlight, widgets::oleColor(m_highlightColour));
}

void GridControl::setGridReady(bool ready)
{
    if (ready == m_ready)
        return;
    m_ready = ready;
    m_view->setUpdatesEnabled(ready);
    if (ready)
        m_model->forgetUnboundRows();
}

// --- numbered settings

void GridControl::setBooleanSetting(int32_t id, bool value)
{
    switch (id) {
    case dispid::HighlightCurrentRow:
        m_highlight = value;
        updateHighlight();
        return;
    case dispid::RowHeaders:
        m_view->verticalHeader()->setVisible(value);
        return;
    case dispid::KeepLayoutOnRebind:
        m_keepLayout = value;
        return;
    case dispid::GridReady:
        setGridReady(value);
        return;
    default:
        throw automation::vbError(438);
    }
}

bool GridControl::BooleanSetting(int32_t id)
{
    switch (id) {
    case dispid::HighlightCurrentRow:
        return m_highlight;
    case dispid::RowHeaders:
        return !m_view->verticalHeader()->isHidden();
    case dispid::KeepLayoutOnRebind:
        return m_keepLayout;
    case dispid::GridReady:
        return m_ready;
    default:
        throw automation::vbError(438);
    }
}

void GridControl::setColourSetting(int32_t id, uint32_t oleColour)
{
    if (id != dispid::CurrentRowBackColor)
        throw automation::vbError(438);
    m_highlightColour = oleColour;
    updateHighlight();
}

uint32_t GridControl::ColourSetting(int32_t id)
{
    if (id != dispid::CurrentRowBackColor)
        throw automation::vbError(438);
    return m_highlightColour;
}

void GridControl::setTextSetting(int32_t id, const QString& text)
{
    if (id == dispid::Caption) {
        m_caption->setText(text);
        m_caption->setVisible(!text.isEmpty());
    } else if (id == dispid::NoRowsText) {
        m_view->noRowsText = text;
        m_view->viewport()->update();
    } else {
        throw automation::vbError(438);
    }
}

QString GridControl::TextSetting(int32_t id)
{
    if (id == dispid::Caption)
        return m_caption->text();
    if (id == dispid::NoRowsText)
        return m_view->noRowsText;
    throw automation::vbError(438);
}

// --- navigation and find

void GridControl::GridMoveFirst()
{
    if (m_model->rowCount() > 0 || m_model->canFetchMore(QModelIndex()))
        setCurrentRow(1);
}

void GridControl::GridMoveLast()
{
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
    m_model->fetchUpTo(row + 1);
    if (row < m_model->rowCount())
        setCurrentRow(row + 1);
}

bool GridControl::GridFind(int16_t columnIndex, int how, const QString& text)
{
    const int column = modelColumn(columnIndex);
    if (how < 0 || how > 2)
        throw widgets::controlError(widgets::kInvalidPropertyValue);
    m_model->fetchAll();
    const int rows = m_model->rowCount();
    const int start = CurrentRow();  // the row after the current one comes first
    for (int step = 0; step < rows; ++step) {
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

// --- drop-down grids

void GridControl::setActAsDropDown(bool on)
{
    m_actAsDropDown = on;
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
    if (column.editKind != EditKind::DropDownGrid || !dropDown)
        return;
    dropDown->m_dropDownOwner = this;
    dropDown->m_dropDownCell = cell;
    const QRect rect = m_view->visualRect(cell);
    const QPoint below = m_view->viewport()->mapToGlobal(rect.bottomLeft());
    dropDown->move(below);
    dropDown->resize(std::max(dropDown->width(), rect.width()), std::max(dropDown->height(), 120));
    dropDown->show();
    dropDown->m_view->setFocus();
}

void GridControl::chooseDropDownRow(const QModelIndex& index)
{
    GridControl* owner = m_dropDownOwner;
    const QPersistentModelIndex cell = m_dropDownCell;
    m_dropDownOwner = nullptr;
    hide();
    if (!owner || !cell.isValid() || !index.isValid())
        return;
    const int bound = m_model->columnOfKey(m_boundColumnKey);
    if (bound < 0)
        return;
    const Variant chosen = m_model->value(index.row(), bound);
    ColumnData& target = owner->m_model->columnData()[size_t(cell.column())];
    // The drop-down stores through the ordinary edit path, which a drop-down
    // column does not open by itself.
    const int kind = target.editKind;
    target.editKind = EditKind::TextBox;
    owner->m_model->setData(cell, chosen.isNull() ? QString() : chosen.toString());
    target.editKind = kind;
}

QString GridControl::replacementText(const Variant& value)
{
    const QString own = value.isNull() || value.isEmpty() ? QString() : value.toString();
    const int bound = m_model->columnOfKey(m_boundColumnKey);
    const int replace = m_replaceColumn - 1;
    if (bound < 0 || replace < 0 || replace >= m_model->columnCount())
        return own;
    m_model->fetchAll();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->text(r, bound) == own)
            return m_model->text(r, replace);
    }
    return own;
}

// --- events from the view

bool GridControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* e = static_cast<QMouseEvent*>(event);
        int16_t button = 0;
        switch (e->button()) {
        case Qt::LeftButton: button = 1; break;
        case Qt::RightButton: button = 2; break;
        case Qt::MiddleButton: button = 4; break;
        default: break;
        }
        int16_t shift = 0;
        if (e->modifiers() & Qt::ShiftModifier)
            shift |= 1;
        if (e->modifiers() & Qt::ControlModifier)
            shift |= 2;
        if (e->modifiers() & Qt::AltModifier)
            shift |= 4;
        const float x = float(widgets::pixelsToTwips(e->position().toPoint().x()));
        const float y = float(widgets::pixelsToTwips(e->position().toPoint().y()));
        if (button != 0)
            raise([&](GridEvents& s) { s.MouseDown(button, shift, x, y); });
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto* e = static_cast<QKeyEvent*>(event);
        if (m_actAsDropDown && m_dropDownOwner && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            chooseDropDownRow(m_view->currentIndex());
            return true;
        }
        if (e->key() == Qt::Key_F4) {
            openDropDown(m_view->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- printing

PrintTable GridControl::printTable(bool selectedRowsOnly)
{
    PrintTable table;
    const auto* header = m_view->horizontalHeader();
    QList<int> columns;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical))
            continue;
        columns.append(logical);
        table.captions.append(m_model->headerData(logical, Qt::Horizontal).toString());
        table.widths.append(header->sectionSize(logical));
    }
    std::vector<int> rows;
    if (selectedRowsOnly) {
        std::set<int> chosen;
        for (const QModelIndex& i : m_view->selectionModel()->selectedIndexes())
            chosen.insert(i.row());
        rows.assign(chosen.begin(), chosen.end());
    } else {
        m_model->fetchAll();
        for (int r = 0; r < m_model->rowCount(); ++r)
            rows.push_back(r);
    }
    for (int r : rows) {
        QStringList cells;
        for (int c : columns)
            cells.append(m_model->text(r, c));
        table.rows.append(cells);
    }
    table.headerLeft = m_printSettings.headerTexts[0];
    table.headerCentre = m_printSettings.headerTexts[1];
    table.headerRight = m_printSettings.headerTexts[2];
    table.columnHeaders = m_printSettings.columnHeaders;
    table.repeatHeaders = m_printSettings.repeatHeaders;
    table.pageNumbers = m_printSettings.pageNumbers;
    table.orientation = m_printSettings.orientation;
    return table;
}

void GridControl::GridPrintPreview(std::shared_ptr<automation::Object> preview, bool selectedRowsOnly)
{
    auto control = std::dynamic_pointer_cast<PreviewControl>(preview);
    if (!control)
        throw automation::vbError(automation::errc::TypeMismatch);
    control->showTable(printTable(selectedRowsOnly));
}

void GridControl::GridPrint(bool showDialog, bool selectedRowsOnly)
{
    // A cancelled dialog prints nothing and is no error; a failure has been
    // shown to the user and reaches the caller too.
    if (gridex::printTable(printTable(selectedRowsOnly), showDialog, this) == 0)
        throw RuntimeError(482, QStringLiteral("Printer error"));
}

}  // namespace gridex
