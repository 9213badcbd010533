/*
 * Presents rows as a flat Qt table model in one of two modes: bound to a RowSource whose rows are
 * fetched in blocks as the view asks, or unbound, where each row is read from the host through
 * unboundRead and cached until cleared. Notices from a bound source are turned into the matching
 * insert, remove, change and reset signals, so m_visibleRows always tracks what the view has been
 * told. Sort keys reorder unbound rows locally through m_order, while a bound grid only records
 * keys until applySourceSort hands them to the source. Edits are parsed into the column's kind and
 * passed to the beforeStore check with the new value exposed through pendingEdit. Accepted edits
 * are then written to the source or handed to unboundWrite.
 */
#include "grid_model.h"
#include "log_category.h"

#include "automation/error_guard.h"
#include "automation/runtime_error.h"

#include "adodb/sort_order.h"

#include <algorithm>
#include <numeric>

namespace gridex {

using automation::RuntimeError;

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel() = default;

void GridModel::bind(std::unique_ptr<RowSource> source, bool keepColumns)
{
    // Builds one column per source field, with the field's index as its source, and compares them
    // with the old columns before deciding whether to keep those.
    beginResetModel();
    std::vector<ColumnData> fresh;
    const auto& fields = source->columns();
    for (size_t i = 0; i < fields.size(); ++i)
        fresh.push_back({fields[i].name, fields[i].name, fields[i].kind, EditKind::TextBox, 0, nullptr, int(i)});
    // The old columns, with their captions, edit kinds and sort keys, survive only when the counts
    // match and every key matches in order without regard to case; for example, old "Name","Age"
    // and new "name","AGE" are kept.
    bool same = keepColumns && fresh.size() == m_columns.size();
    for (size_t i = 0; same && i < fresh.size(); ++i)
        same = fresh[i].key.compare(m_columns[i].key, Qt::CaseInsensitive) == 0;
    if (!same) {
        m_columns = std::move(fresh);
        m_sortKeys.clear();
    }
    m_source = std::move(source);
    // Must follow the move into m_source, since the notice handlers read m_source when they run.
    listenToSource();
    m_unboundRows = 0;
    m_unboundCache.clear();
    m_order.clear();
    // A new source shows only the rows it has already fetched; more arrive through fetchMore or
    // fetchUpTo.
    m_visibleRows = m_source->rowsFetched();
    m_pending.reset();
    // Kept keys become the new source's order; else the keys show the order
    // the source keeps.
    m_sourceSortPending = !m_sortKeys.empty();
    // With no kept keys, the keys are read back from the source so that the sort indicators match
    // the rows as they stand.
    if (!m_sourceSortPending)
        m_sortKeys = sourceSortKeys();
    // The reset is finished before sorting, because the source's sort raises its own
    // aboutToBeReset/reset notices, and those open a reset of their own.
    endResetModel();
    try {
        // A failed sort has already set the keys back to the source's order inside
        // applySourceSort, so only the error is dropped here.
        applySourceSort();
    } catch (const RuntimeError&) {
        // The rows stay in the source's order, and the keys say so.
    }
}

// Each column's source is its position in the key list, which is also the 1-based position minus
// one in the RowValues passed to the callbacks.
void GridModel::setUnbound(const QStringList& keys, int rows)
{
    beginResetModel();
    m_source.reset();
    m_sourceSortPending = false;
    m_columns.clear();
    for (int i = 0; i < keys.size(); ++i)
        m_columns.push_back({keys.at(i), keys.at(i), ColumnKind::Text, EditKind::TextBox, 0, nullptr, i});
    m_sortKeys.clear();
    m_order.clear();
    // A negative count becomes zero; for example, -5 gives an empty grid.
    m_unboundRows = std::max(0, rows);
    m_visibleRows = m_unboundRows;
    m_unboundCache.clear();
    m_pending.reset();
    endResetModel();
}

// Keeps the columns and sort keys, drops cached rows, and re-sorts after the reset has ended,
// because applySort emits layout signals.
void GridModel::setUnboundRowCount(int rows)
{
    beginResetModel();
    m_unboundRows = std::max(0, rows);
    m_visibleRows = m_unboundRows;
    m_unboundCache.clear();
    m_order.clear();
    endResetModel();
    if (!m_sortKeys.empty())
        applySort();
}

void GridModel::clear()
{
    beginResetModel();
    m_source.reset();
    m_sourceSortPending = false;
    m_columns.clear();
    m_sortKeys.clear();
    m_order.clear();
    m_unboundRows = 0;
    m_visibleRows = 0;
    m_unboundCache.clear();
    m_pending.reset();
    endResetModel();
}

// Returns the first column whose key matches without regard to case.
int GridModel::columnOfKey(const QString& key) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int GridModel::totalRows()
{
    return m_source ? m_source->totalRows() : m_unboundRows;
}

// Rows changed through the recordset, in the recordset's order.
void GridModel::listenToSource()
{
    // Each handler captures this and turns one kind of source change into the Qt model signals for
    // the same rows.
    auto& n = m_source->notices;
    n.added = [this](int first, int count) {
        beginInsertRows(QModelIndex(), first, first + count - 1);
        m_visibleRows += count;
        endInsertRows();
    };
    n.changed = [this](int first, int count) {
        // The changed range is clipped to the rows the view knows; for example, first 10, count 5
        // and 12 visible rows repaint rows 10 to 11.
        const int last = int(m_columns.size()) - 1;
        if (last >= 0 && m_visibleRows > 0)
            emit dataChanged(index(first, 0), index(std::min(first + count, m_visibleRows) - 1, last));
    };
    // Removal arrives in two notices, so beginRemoveRows here is paired with endRemoveRows in the
    // removed handler.
    n.aboutToBeRemoved = [this](int first, int count) { beginRemoveRows(QModelIndex(), first, first + count - 1); };
    n.removed = [this] {
        // The removed notice carries no count, so the row total is read again from the source.
        m_visibleRows = m_source->rowsFetched();
        endRemoveRows();
    };
    n.aboutToBeReset = [this] { beginResetModel(); };
    // A reset also drops any pending edit, since its persistent index no longer points at a
    // meaningful cell.
    n.reset = [this] {
        m_visibleRows = m_source->rowsFetched();
        m_pending.reset();
        // Sorted or requeried: the keys follow the source's order, unless
        // new ones wait to be applied.
        if (!m_sourceSortPending)
            m_sortKeys = sourceSortKeys();
        endResetModel();
    };
}

// Maps each sort field of the source to the first model column reading that field; fields that no
// column shows are left out.
std::vector<SortKey> GridModel::sourceSortKeys() const
{
    std::vector<SortKey> keys;
    for (const adodb::SortField& f : m_source->sortFields()) {
        for (size_t c = 0; c < m_columns.size(); ++c) {
            if (m_columns[c].source == f.column) {
                keys.push_back({int(c), f.descending ? SortOrder::Descending : SortOrder::Ascending, 0});
                break;
            }
        }
    }
    return keys;
}

// Returns false without touching the source when unbound or when no keys are waiting.
bool GridModel::applySourceSort()
{
    if (!m_source || !m_sourceSortPending)
        return false;
    std::vector<adodb::SortField> fields;
    for (const SortKey& k : m_sortKeys)
        fields.push_back({m_columns[size_t(k.column)].source, k.order == SortOrder::Descending});
    // Cleared before sorting so that the reset notice raised by the sort reloads m_sortKeys from
    // the source's own order.
    m_sourceSortPending = false;
    try {
        return m_source->sort(fields);
    } catch (...) {
        // On any exception the keys fall back to the order the source still keeps, and the error
        // goes on to the caller.
        m_sortKeys = sourceSortKeys();
        throw;
    }
}

// Zero or negative counts, such as a fetch that got nothing, emit no signals; new rows always join
// at the end.
void GridModel::appendFetched(int count)
{
    if (count <= 0)
        return;
    beginInsertRows(QModelIndex(), m_visibleRows, m_visibleRows + count - 1);
    m_visibleRows += count;
    endInsertRows();
}

void GridModel::fetchUpTo(int rows)
{
    while (m_source && m_visibleRows < rows && m_source->canFetchMore()) {
        // Each round asks for at least kFetchBlock rows; for example, 100 visible and a target of
        // 150 asks for max(256, 50) = 256.
        const int got = m_source->fetchMore(std::max(kFetchBlock, rows - m_visibleRows));
        // A source that returns nothing while still claiming it can fetch would otherwise loop
        // forever.
        if (got == 0)
            break;
        appendFetched(got);
    }
}

void GridModel::fetchAll()
{
    fetchUpTo(std::numeric_limits<int>::max());
}

// Only unbound grids cache rows; repainting every visible cell makes the view read them again
// through unboundRead.
void GridModel::forgetUnboundRows()
{
    if (m_source || m_unboundCache.empty())
        return;
    m_unboundCache.clear();
    if (m_visibleRows > 0 && !m_columns.empty())
        emit dataChanged(index(0, 0), index(m_visibleRows - 1, int(m_columns.size()) - 1));
}

int GridModel::sourceRow(int row) const
{
    // Rows outside 0..m_visibleRows-1 give -1, which value() turns into Null.
    if (row < 0 || row >= m_visibleRows)
        return -1;
    return m_order.empty() ? row : m_order[size_t(row)];
}

// The returned reference points into a std::map node, so it stays valid until that entry is erased
// or the cache is cleared.
const std::vector<Variant>& GridModel::unboundRow(int sourceRow) const
{
    auto it = m_unboundCache.find(sourceRow);
    if (it != m_unboundCache.end())
        return it->second;
    RowValues values(int(m_columns.size()));
    // The callback receives a 1-based row index and a RowValues with one slot per column; without
    // a callback the row holds default values.
    if (unboundRead)
        unboundRead(sourceRow + 1, values);
    std::vector<Variant> row;
    row.reserve(size_t(values.Count()));
    for (int i = 1; i <= values.Count(); ++i)
        row.push_back(values.Value(i));
    return m_unboundCache.emplace(sourceRow, std::move(row)).first->second;
}

Variant GridModel::value(int row, int column) const
{
    const int src = sourceRow(row);
    if (src < 0 || column < 0 || column >= int(m_columns.size()))
        return Variant::null();
    const int field = m_columns[size_t(column)].source;
    if (m_source)
        return m_source->value(src, field);
    const auto& values = unboundRow(src);
    // A column whose source lies past the values read gives a default Variant.
    return field < int(values.size()) ? values[size_t(field)] : Variant();
}

QString GridModel::text(int row, int column) const
{
    const Variant v = value(row, column);
    // Columns with a drop-down grid show the host's display text for the value instead of the
    // value itself.
    if (displayText && m_columns[size_t(column)].dropDownGrid)
        return displayText(column, v);
    if (v.isNull() || v.isEmpty())
        return QString();
    // Conversion failures are logged and shown as an empty cell rather than raised to the view.
    try {
        return v.toString();
    } catch (const RuntimeError& e) {
        automation::logIgnoredError(lcWidgetsGrid(), "cell text", e);
        return QString();
    }
}

// Returns the order of the first key on that column, or SortOrder::None when no key uses it.
int GridModel::sortOrderOf(int column) const
{
    for (const auto& k : m_sortKeys) {
        if (k.column == column)
            return k.order;
    }
    return SortOrder::None;
}

void GridModel::setSortKeys(std::vector<SortKey> keys)
{
    m_sortKeys = std::move(keys);
    // Bound grids only note the keys; the rows change when applySourceSort runs.
    if (m_source)
        m_sourceSortPending = true;
    else
        applySort();
}

namespace {

// By value (kind 0): Null and Empty first; numbers, dates and Booleans by
// value; texts without case. By text (kind 1): Null and Empty first, then
// the texts without case.
int compareValues(const Variant& a, const Variant& b, int kind)
{
    if (kind == 0)
        return adodb::compareForSort(a, b);
    const bool aNone = a.isNull() || a.isEmpty();
    const bool bNone = b.isNull() || b.isEmpty();
    // Null or Empty sorts first; two such values compare equal (bNone minus aNone: a none and b
    // set gives -1).
    if (aNone || bNone)
        return int(bNone) - int(aNone);
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

}  // namespace

// Unbound rows only: a bound grid shows its source's order.
void GridModel::applySort()
{
    emit layoutAboutToBeChanged();
    // The source row behind each persistent index is saved before the reorder so that selections
    // and the current cell follow their rows.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> oldSourceRows;
    for (const auto& i : before)
        oldSourceRows.push_back(sourceRow(i.row()));

    const int n = m_visibleRows;
    std::vector<int> order;
    // With no keys, m_order stays empty, which means model row equals source row.
    if (!m_sortKeys.empty()) {
        order.resize(size_t(n));
        std::iota(order.begin(), order.end(), 0);
        m_order.clear();  // value() reads source rows while sorting
        // Stable sorting keeps rows that tie on every key in their source order; a descending key
        // orders by c > 0 instead of c < 0.
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            for (const auto& k : m_sortKeys) {
                const int c = compareValues(value(a, k.column), value(b, k.column), k.kind);
                if (c != 0)
                    return k.order == SortOrder::Descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    m_order = std::move(order);

    // The inverse maps a source row to its new model row; for example, m_order {2,0,1} gives
    // inverse {1,2,0}.
    std::vector<int> inverse(size_t(n), -1);
    for (size_t i = 0; i < m_order.size(); ++i)
        inverse[size_t(m_order[i])] = int(i);
    QModelIndexList after;
    for (size_t i = 0; i < size_t(before.size()); ++i) {
        const int src = oldSourceRows[i];
        // With that order, an index that was on source row 2 moves to model row 0, and an index
        // with no source row becomes invalid.
        const int row = src < 0 ? -1 : (m_order.empty() ? src : inverse[size_t(src)]);
        after.append(row < 0 ? QModelIndex() : index(row, before[qsizetype(i)].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void GridModel::setHighlight(int row, bool on, const QColor& colour)
{
    const int old = m_highlightRow;
    m_highlightRow = row;
    m_highlight = on;
    m_highlightColour = colour;
    const int last = int(m_columns.size()) - 1;
    if (last < 0)
        return;
    // Both the row losing the highlight and the one gaining it are repainted, provided they are
    // among the visible rows.
    for (int r : {old, row}) {
        if (r >= 0 && r < m_visibleRows)
            emit dataChanged(index(r, 0), index(r, last), {Qt::BackgroundRole});
    }
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_visibleRows;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Only top-level indexes inside the table are answered; any other index gets an empty QVariant.
QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::EditRole: {
        // The edit text is the raw value, without the drop-down display text used for DisplayRole.
        const Variant v = value(index.row(), index.column());
        return v.isNull() || v.isEmpty() ? QString() : v.toString();
    }
    case Qt::BackgroundRole:
        if (m_highlight && index.row() == m_highlightRow)
            return m_highlightColour;
        return {};
    case Qt::TextAlignmentRole: {
        const int kind = m_columns[size_t(index.column())].kind;
        // Integer, Number and Currency columns are right-aligned; all other kinds keep the view's
        // default alignment.
        if (kind == ColumnKind::Integer || kind == ColumnKind::Number || kind == ColumnKind::Currency)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Row headers show 1-based row numbers.
        if (role == Qt::DisplayRole && section >= 0 && section < m_visibleRows)
            return section + 1;
        return {};
    }
    if (section < 0 || section >= int(m_columns.size()))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_columns[size_t(section)].caption;
    return {};
}

bool GridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()) ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    // Only the caption changes; the key used by columnOfKey stays as it was.
    m_columns[size_t(section)].caption = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A cell is editable when the grid is unbound or the source can write, and the column edits
    // through a text box.
    if ((!m_source || m_source->canWrite()) && m_columns[size_t(index.column())].editKind == EditKind::TextBox)
        f |= Qt::ItemIsEditable;
    return f;
}

Variant GridModel::parseText(const QString& text, int kind)
{
    const QString t = text.trimmed();
    // Text and Other keep the entry exactly as typed, spaces included; other kinds are trimmed
    // first, and a blank entry becomes Null.
    if (kind == ColumnKind::Text || kind == ColumnKind::Other)
        return Variant::fromString(text);
    if (t.isEmpty())
        return Variant::null();
    // Conversion goes through Variant's to* functions, which may raise when the text does not fit
    // the kind.
    const Variant v = Variant::fromString(t);
    switch (kind) {
    case ColumnKind::Integer:
        return Variant::fromLong(v.toLong());
    case ColumnKind::Number:
        return Variant::fromDouble(v.toDouble());
    case ColumnKind::Currency:
        return Variant::fromCurrency(v.toCurrency());
    case ColumnKind::Date:
        return Variant::fromDate(v.toDate());
    case ColumnKind::Boolean:
        return Variant::fromBoolean(v.toBoolean());
    default:
        return v;
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid))
        return false;
    const ColumnData& column = m_columns[size_t(index.column())];
    if (m_source && !m_source->canWrite())
        return false;
    Variant typed;
    try {
        typed = parseText(value.toString(), column.kind);
    } catch (const RuntimeError& e) {
        automation::logIgnoredError(lcWidgetsGrid(), "cell edit", e);
        return false;  // a text that is not of the column's kind is refused
    }
    // The old text is captured before the pending value is set, so the check sees both the old and
    // the new value.
    const QString oldText = text(index.row(), index.column());
    // While beforeStore runs, pendingEdit exposes the typed value (CellValue reads it); it is
    // cleared whatever the check answers.
    m_pending.emplace(QPersistentModelIndex(index), typed);
    const bool accepted = !beforeStore || beforeStore(index.row(), index.column(), oldText);
    m_pending.reset();
    if (!accepted)
        return false;

    const int src = sourceRow(index.row());
    if (m_source) {
        try {
            m_source->setValue(src, column.source, typed);
        } catch (const RuntimeError& e) {
            automation::logIgnoredError(lcWidgetsGrid(), "cell store", e);
            return false;  // the recordset refused it: the cell keeps its value
        }
        emit dataChanged(index, index);
        return true;
    }
    // The row is copied, not referenced, because its cache entry is replaced below.
    std::vector<Variant> row = unboundRow(src);
    RowValues values(int(row.size()));
    for (size_t i = 0; i < row.size(); ++i)
        values.setValue(int(i) + 1, row[i]);
    // A column whose source lies past the row's values is not written, but the row is still handed
    // to unboundWrite.
    if (column.source < values.Count())
        values.setValue(column.source + 1, typed);
    if (unboundWrite)
        unboundWrite(src + 1, values);
    // The stored row is read back from values because unboundWrite may have changed any of them.
    std::vector<Variant> stored;
    for (int i = 1; i <= values.Count(); ++i)
        stored.push_back(values.Value(i));
    m_unboundCache[src] = std::move(stored);
    // The whole row is repainted, since the write callback may have changed other columns too.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), int(m_columns.size()) - 1));
    return true;
}

bool GridModel::canFetchMore(const QModelIndex& parent) const
{
    // Incremental fetching stops while a local order is in place, because m_order only covers rows
    // already present.
    return !parent.isValid() && m_source && m_order.empty() && m_source->canFetchMore();
}

void GridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    appendFetched(m_source->fetchMore(kFetchBlock));
}

const Variant& RowValues::Value(int position) const
{
    // Positions are 1-based; anything outside 1..Count raises subscript out of range.
    if (position < 1 || position > Count())
        throw automation::vbError(automation::errc::SubscriptOutOfRange);
    return m_values[size_t(position - 1)];
}

void RowValues::setValue(int position, Variant value)
{
    if (position < 1 || position > Count())
        throw automation::vbError(automation::errc::SubscriptOutOfRange);
    m_values[size_t(position - 1)] = std::move(value);
}

}  // namespace gridex
