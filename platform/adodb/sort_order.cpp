/*
 * Turns Sort criteria into column positions and directions, writes them back as bracketed text,
 * orders two values, and sorts rows in memory. parseSortCriteria splits the text with
 * criteriaItems, strips each item's direction and brackets, and looks the name up without case.
 * sortedRowPages stable-sorts by compareForSort, field by field, and serves the result by position
 * through MemoryPages.
 */
#include "sort_order.h"

#include "errors.h"

#include <algorithm>

namespace adodb {

using namespace automation;

namespace {

// Splits at the commas outside brackets.
QStringList criteriaItems(const QString& criteria)
{
    QStringList items;
    QString item;
    // While inside brackets, commas stay in the item: "[Ship, Addr] DESC, Id" gives "[Ship, Addr]
    // DESC" and " Id".
    bool bracket = false;
    for (const QChar c : criteria) {
        if (c == QLatin1Char('[') && !bracket)
            bracket = true;
        else if (c == QLatin1Char(']') && bracket)
            bracket = false;
        if (c == QLatin1Char(',') && !bracket) {
            items.append(item);
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item is kept even when empty, so a trailing comma gives an empty item, which
    // parseSortCriteria rejects.
    items.append(item);
    return items;
}

class MemoryPages final : public RowPages {
public:
    explicit MemoryPages(std::vector<Row> rows) : m_rows(std::move(rows)) {}
    void read(long first, long count, std::vector<Row>& rows) override
    {
        // The range is clipped to the rows held: a negative first starts at 0, and a first past
        // the end reads nothing.
        const long end = std::min(static_cast<long>(m_rows.size()), first + count);
        for (long i = std::max(0L, first); i < end; ++i)
            rows.push_back(m_rows[static_cast<size_t>(i)]);
    }
    long count() override { return static_cast<long>(m_rows.size()); }

private:
    std::vector<Row> m_rows;
};

}  // namespace

std::vector<SortField> parseSortCriteria(const QString& criteria, const std::vector<ColumnInfo>& columns)
{
    std::vector<SortField> fields;
    if (criteria.trimmed().isEmpty())
        return fields;
    for (QString item : criteriaItems(criteria)) {
        item = item.trimmed();
        SortField field;
        const qsizetype blank = item.lastIndexOf(QLatin1Char(' '));
        // An item ending in ']' has no direction, so "[Ship DESC]" is taken whole as a name.
        if (blank > 0 && !item.endsWith(QLatin1Char(']'))) {
            const QString word = item.mid(blank + 1);
            if (word.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0
                || word.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) {
                // "DESC" has four letters and "ASC" three, so the length tells the direction.
                field.descending = word.size() == 4;
                item = item.left(blank).trimmed();
            }
        }
        if (item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']')))
            item = item.mid(1, item.size() - 2);
        if (item.isEmpty())
            throw adoError(adoerr::InvalidArgument);
        const auto found = std::find_if(columns.begin(), columns.end(), [&](const ColumnInfo& c) {
            return c.name.compare(item, Qt::CaseInsensitive) == 0;
        });
        if (found == columns.end())
            throw adoError(errc::ItemNotFound);
        field.column = static_cast<int>(found - columns.begin());
        fields.push_back(field);
    }
    return fields;
}

QString sortCriteria(const std::vector<SortField>& fields, const std::vector<ColumnInfo>& columns)
{
    QStringList items;
    for (const SortField& f : fields)
        items.append(QStringLiteral("[%1] %2").arg(columns.at(static_cast<size_t>(f.column)).name,
                                                   f.descending ? QStringLiteral("DESC") : QStringLiteral("ASC")));
    return items.join(QStringLiteral(", "));
}

int compareForSort(const Variant& a, const Variant& b)
{
    const bool aNone = a.isNull() || a.isEmpty();
    const bool bNone = b.isNull() || b.isEmpty();
    // Null or Empty sorts first: a none and b not gives 0 - 1 = -1; both none gives 0.
    if (aNone || bNone)
        return int(bNone) - int(aNone);
    // Values are compared as numbers only when neither is a string, so "10" against 9 is compared
    // as text.
    if (a.type() != VarType::String && b.type() != VarType::String && a.isNumeric() && b.isNumeric()) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.type() == VarType::Date && b.type() == VarType::Date) {
        const double x = a.toDate().serial, y = b.toDate().serial;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::unique_ptr<RowPages> sortedRowPages(std::vector<Row> rows, const std::vector<SortField>& fields)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        for (const SortField& f : fields) {
            const auto i = static_cast<size_t>(f.column);
            const int c = compareForSort(a[i], b[i]);
            if (c != 0)
                return f.descending ? c > 0 : c < 0;
        }
        // Rows equal on every field are not less, so stable_sort keeps their given order.
        return false;
    });
    return std::make_unique<MemoryPages>(std::move(rows));
}

}  // namespace adodb
