// The grid control: its construction, listeners, binding, rows, columns and numbered settings.
#include "grid_control.h"
#include "grid_view.h"
#include "grid_raise.h"
#include "log_category.h"

#include "widgets/common/control_errors.h"

#include "adodb/recordset.h"
#include "automation/error_guard.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace gridex {

// ---------------------------------------------------------------------------
// The control

GridControl::GridControl(QWidget* parent) : QWidget(parent), m_model(new GridModel(this))
{
    // With zero margins and spacing, the caption label sits flush on the table, and the table
    // takes all remaining height because of the stretch of 1 it is added with.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    // The caption starts hidden; setTextSetting shows it only while its text is non-empty.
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
    // Section -1 means that no column shows a sort indicator until sort keys are applied.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Each row is the font height plus 6 pixels tall; for example, a 16-pixel font gives 22-pixel
    // rows.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    // Events of both the viewport and the view itself go through this control's eventFilter.
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_view, 1);

    // The selection model exists only after setModel above, so this connection must come after it.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &GridControl::onCurrentChanged);
    // Every change of the vertical scroll bar value, whether made by the user or by
    // setFirstVisibleRow, raises AfterScroll.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { raise([](GridEvents& s) { s.AfterScroll(); }); });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The range check keeps a header click from indexing past m_columnObjects when the header
        // has more sections than column objects. The 0-based logical section picks the column
        // object directly.
        if (section >= 0 && section < int(m_columnObjects.size()))
            raise([&](GridEvents& s) { s.ColumnHeaderClick(*m_columnObjects[size_t(section)]); });
    });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // While this grid serves as an open drop-down, a double click chooses the row. Otherwise
        // it tries to open a drop-down under the cell, which does nothing unless the column is of
        // the DropDownGrid kind and has a grid attached.
        if (m_actAsDropDown && m_dropDownOwner)
            chooseDropDownRow(index);
        else
            openDropDown(index);
    });
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // A single click chooses a row only in a drop-down that has an owner; in an ordinary grid
        // a click just moves the selection.
        if (m_actAsDropDown && m_dropDownOwner)
            chooseDropDownRow(index);
    });

    // The model calls this before storing an edited cell. Listeners get the row and column
    // 1-based, so model row 0 and column 2 reach them as 1 and 3.
    m_model->beforeStore = [this](int row, int column, const QString& oldText) {
        CancelFlag cancel;
        // A check that fails refuses the edit.
        const bool checked = automation::guarded(
            [&] {
                // Iterating a copy of m_sinks keeps the loop valid when a listener calls advise or
                // unadvise from inside its handler.
                for (GridEvents* s : std::vector<GridEvents*>(m_sinks))
                    s->BeforeColUpdate(row + 1, int16_t(column + 1), oldText, cancel);
            },
            automation::ignoreAndLog(lcWidgetsGrid(), "BeforeColUpdate"));
        // The edit is stored only when the guarded call succeeds and no listener set Cancel; an
        // exception from a listener is logged under BeforeColUpdate rather than passed to the
        // model.
        return checked && !cancel.Value;
    };
    m_model->unboundRead = [this](int32_t rowIndex, RowValues& values) {
        // The row index is passed twice, once as a plain integer and once wrapped as a long
        // Variant.
        raise([&](GridEvents& s) { s.UnboundReadData(rowIndex, Variant::fromLong(rowIndex), values); });
    };
    m_model->unboundWrite = [this](int32_t rowIndex, RowValues& values) {
        raise([&](GridEvents& s) { s.UnboundWriteData(rowIndex, Variant::fromLong(rowIndex), values); });
    };
    m_model->displayText = [this](int column, const Variant& value) {
        // Only a column with a GridControl as its drop-down gets replacement text; for every other
        // column an empty QString is returned.
        auto dropDown = std::dynamic_pointer_cast<GridControl>(m_model->columnData()[size_t(column)].dropDownGrid);
        return dropDown ? dropDown->replacementText(value) : QString();
    };
    // Each model reset rebuilds the column objects, so their count follows the model's column
    // list.
    connect(m_model, &QAbstractItemModel::modelReset, this, &GridControl::rebuildColumns);
}

GridControl::~GridControl() = default;

QTableView* GridControl::view() const
{
    return m_view;
}

// Listeners' errors stay with them: the grid goes on.

void GridControl::advise(GridEvents* sink)
{
    // Null and already-registered sinks are ignored, so each listener is called at most once per
    // event.
    if (sink && std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end())
        m_sinks.push_back(sink);
}

void GridControl::unadvise(GridEvents* sink)
{
    // Removing a sink that was never added changes nothing.
    m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), sink), m_sinks.end());
}

void GridControl::rebuildColumns()
{
    const int n = int(m_model->columnData().size());
    // When the column count is unchanged, the existing objects are kept; they hold only a column
    // index, so they keep their identity across a reset.
    if (int(m_columnObjects.size()) != n) {
        m_columnObjects.clear();
        for (int i = 0; i < n; ++i)
            m_columnObjects.push_back(std::make_unique<GridColumnObject>(this, i));
    }
    // The sort keys are applied again after every rebuild, since a reset discards the header's
    // sort indicator.
    applySortKeys();
}

int GridControl::modelColumn(int16_t columnIndex) const
{
    // Converts a 1-based index to a model column: with 3 columns, 1..3 become 0..2, while 0 or 4
    // raise SubscriptOutOfRange.
    if (columnIndex < 1 || columnIndex > int16_t(m_columnObjects.size()))
        throw automation::vbError(automation::errc::SubscriptOutOfRange);
    return columnIndex - 1;
}

void GridControl::ensureRow(int32_t row)
{
    // Rows are fetched first, so a row the lazily filled model has not loaded yet still passes the
    // 1..rowCount check.
    m_model->fetchUpTo(row);
    if (row < 1 || row > m_model->rowCount())
        throw widgets::controlError(widgets::kInvalidPropertyValue);
}

// --- rows

int32_t GridControl::CurrentRow()
{
    const QModelIndex current = m_view->currentIndex();
    // Returns 0 when no cell is current.
    return current.isValid() ? current.row() + 1 : 0;
}

void GridControl::setCurrentRow(int32_t row)
{
    ensureRow(row);
    const QModelIndex current = m_view->currentIndex();
    // The current column is kept when there is one; otherwise the leftmost shown column is used,
    // or column 0 when every column is hidden.
    int column = current.isValid() ? current.column() : 0;
    const auto* header = m_view->horizontalHeader();
    if (!current.isValid()) {
        // This walks the visual positions and maps each one to its logical index, so the column
        // chosen is the leftmost on screen even after columns were moved.
        for (int v = 0; v < header->count(); ++v) {
            if (!header->isSectionHidden(header->logicalIndex(v))) {
                column = header->logicalIndex(v);
                break;
            }
        }
    }
    const QModelIndex target = m_model->index(row - 1, std::max(0, column));
    // The whole row is selected, which matches the SelectRows behaviour. Changing the current
    // index fires currentChanged and so reaches onCurrentChanged.
    m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(target);
}

int32_t GridControl::FirstVisibleRow()
{
    if (m_model->rowCount() == 0)
        return 0;
    // rowAt(0) is the row at the top of the viewport; when it returns -1, 1 is reported, because
    // rows exist.
    const int row = m_view->rowAt(0);
    return row < 0 ? 1 : row + 1;
}

void GridControl::setFirstVisibleRow(int32_t row)
{
    ensureRow(row);
    // The scroll bar is set to the row's visual index rather than its model row, so a moved row is
    // scrolled to where it shows.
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
    // The row source is built before m_rs is replaced, so if building it throws, the old binding
    // stays.
    auto source = recordsetRowSource(rs);
    m_rs = std::move(rs);
    // Whether the layout is kept follows the KeepLayoutOnRebind setting.
    rebind(std::move(source), m_keepLayout);
}

void GridControl::rebind(std::unique_ptr<RowSource> source, bool keepLayout)
{
    // A model reset forgets the header's order, widths and hidden columns.
    QStringList before;
    // Keys are compared in lower case, so a rebind whose column names differ only in case still
    // counts as the same layout.
    for (const auto& c : m_model->columnData())
        before.append(c.key.toLower());
    // The header state is saved before binding, because the reset inside bind discards it.
    const QByteArray state = m_view->horizontalHeader()->saveState();
    m_model->bind(std::move(source), keepLayout);
    QStringList after;
    for (const auto& c : m_model->columnData())
        after.append(c.key.toLower());
    auto* header = m_view->horizontalHeader();
    // The saved state is restored only when keeping the layout is asked for and the keys match in
    // the same order. For example, [id,name] becoming [ID,Name] is restored, while [name,id] is
    // reset.
    if (keepLayout && before == after) {
        header->restoreState(state);
    } else {
        // Otherwise each logical section is shown, sized to the default width and moved back to
        // its own place; going in ascending order leaves the sections in logical order.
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
    // If nothing is loaded yet, one batch is fetched, so a freshly bound grid has a first row to
    // make current.
    if (m_model->rowCount() == 0 && m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    // The first row becomes current only when no cell is current yet.
    if (m_model->rowCount() > 0 && !m_view->currentIndex().isValid())
        setCurrentRow(1);
    applySortKeys();
}

void GridControl::RequeryCall()
{
    // Requery needs a bound recordset; an unbound grid raises ObjectRequired.
    if (!m_rs)
        throw automation::vbError(automation::errc::ObjectRequired);
    // Requery always asks to keep the layout, whatever KeepLayoutOnRebind says.
    rebind(recordsetRowSource(m_rs), true);
}

void GridControl::setUnboundColumns(const QStringList& keys)
{
    // Switching to unbound drops the recordset; rows then come from setItemCount.
    m_rs.reset();
    m_model->setUnbound(keys, 0);
}

void GridControl::setItemCount(int rows)
{
    // A bound grid takes its rows from its source, so setting a count on it raises invalid
    // property value.
    if (m_model->isBound())
        throw widgets::controlError(widgets::kInvalidPropertyValue);
    m_model->setUnboundRowCount(rows);
}

// --- columns

int GridControl::ColumnCount()
{
    return int(m_columnObjects.size());
}

GridColumnObject& GridControl::Column(int index)
{
    // The index is clamped into the int16 range before narrowing, so 70000 becomes 32767 and is
    // rejected, instead of wrapping to an index that looks valid; -5 becomes -1 and is rejected
    // too.
    return *m_columnObjects[size_t(modelColumn(int16_t(std::clamp(index, -1, 32767))))];
}

GridColumnObject& GridControl::Column(const QString& key)
{
    const int c = m_model->columnOfKey(key);
    // A negative result means that no column has this key.
    if (c < 0)
        throw automation::vbError(automation::errc::SubscriptOutOfRange);
    return *m_columnObjects[size_t(c)];
}

// --- numbered settings

void GridControl::setBooleanSetting(int32_t id, bool value)
{
    // Any id not listed here raises automation error 438.
    switch (id) {
    case dispid::HighlightCurrentRow:
        m_highlight = value;
        // updateHighlight applies the flag together with the current highlight colour.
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
        // isHidden is used rather than isVisible, so the answer follows the setting even while the
        // grid itself is not shown.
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
    // CurrentRowBackColor is the only colour setting; every other id raises 438.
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
        // Empty text hides the label, so a grid without a caption gives it no height.
        m_caption->setVisible(!text.isEmpty());
    } else if (id == dispid::NoRowsText) {
        m_view->noRowsText = text;
        // The viewport is repainted so that the new empty-grid text appears at once.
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
}  // namespace gridex
