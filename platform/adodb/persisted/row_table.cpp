/*
 * Builds the table one row at a time: beginRow clears the per-column record in m_from and m_to,
 * then endValue, addValue and addApart fill that record as values arrive, and endRow turns it into
 * the row's entries in m_ends, m_apart and m_rowStarts. Only endRow writes those three, so rows
 * already ended never change while a row is being built.
 */
#include "row_table.h"

#include <algorithm>

namespace adodb::persisted {

RowTable::RowTable(int columns)
    : m_columns(columns), m_from(static_cast<size_t>(columns), -1), m_to(static_cast<size_t>(columns), -1)
{
}

void RowTable::beginRow()
{
    // m_to needs no reset: it is read only for a column whose m_from was set in this row.
    std::fill(m_from.begin(), m_from.end(), -1);
    m_rowApart.clear();
    m_lastColumn = -1;
    m_inOrder = true;
}

bool RowTable::endValue(int column, qsizetype from)
{
    const auto c = static_cast<size_t>(column);
    // A second value for the same column, as from a duplicate attribute, is refused and the first
    // one stays.
    if (m_from[c] != -1)
        return false;
    m_from[c] = from;
    m_to[c] = m_text.size();
    // An earlier column after a later one means the row's text is not in column order, so endRow
    // must lay it out again.
    if (column < m_lastColumn)
        m_inOrder = false;
    m_lastColumn = column;
    return true;
}

bool RowTable::addValue(int column, QByteArrayView text)
{
    const qsizetype from = m_text.size();
    m_text.append(text);
    if (endValue(column, from))
        return true;
    // endValue refused a duplicate, so the text just appended is dropped and m_text holds only the
    // row's accepted values.
    m_text.truncate(from);
    return false;
}

bool RowTable::addApart(int column, QByteArray text)
{
    const auto c = static_cast<size_t>(column);
    if (m_from[c] != -1)
        return false;
    m_from[c] = kApartMark;
    m_rowApart.emplace_back(column, std::move(text));
    return true;
}

const QByteArray& RowTable::apart(size_t at) const
{
    // m_apart is sorted by value index because endRow appends entries in increasing index; callers
    // ask only for an index marked kApart, so the entry is there.
    const auto found = std::lower_bound(m_apart.begin(), m_apart.end(), at,
                                        [](const auto& entry, size_t a) { return entry.first < a; });
    return found->second;
}

bool RowTable::endRow()
{
    const qint64 rowStart = m_rowStarts.back();
    if (!m_inOrder) {
        // Attributes out of column order: lay the row's text out again.
        const QByteArray given = m_text.mid(rowStart);
        m_text.truncate(rowStart);
        // Walking the columns in order lays the values back to back: given C = "xyz" and then A =
        // "ab", the text becomes "abxyz", with A at 0..2 and C at 2..5.
        for (size_t c = 0; c < m_from.size(); ++c) {
            if (m_from[c] < 0)
                continue;  // Null, or kept apart
            const qsizetype from = m_text.size();
            m_text.append(given.constData() + (m_from[c] - rowStart), m_to[c] - m_from[c]);
            m_from[c] = from;
            m_to[c] = m_text.size();
        }
    }
    // Ends are stored in 30 bits (kEnd), so a longer row is dropped whole; the check comes after
    // the relayout because the row's length is the same either way.
    if (m_text.size() - rowStart > static_cast<qint64>(kEnd)) {
        m_text.truncate(rowStart);
        return false;
    }
    // Sorting by column lines the kept-apart values up with the column loop below, which takes
    // them one by one.
    std::sort(m_rowApart.begin(), m_rowApart.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto apart = m_rowApart.begin();
    // Null and kept-apart entries carry the previous end, because value() takes a value's start
    // from the entry before it: A "ab", B Null, C "xyz" give 2, 2|kNull, 5, so C starts at 2.
    quint32 end = 0;
    for (size_t c = 0; c < m_from.size(); ++c) {
        if (m_from[c] == kApartMark) {
            // The key is m_ends.size() before the push, that is row × columns + column, the index
            // that value() and apartValue() compute.
            m_apart.emplace_back(m_ends.size(), std::move(apart->second));
            ++apart;
            m_ends.push_back(end | kApart);
        } else if (m_from[c] < 0) {
            m_ends.push_back(end | kNull);
        } else {
            end = static_cast<quint32>(m_to[c] - rowStart);
            m_ends.push_back(end);
        }
    }
    m_rowStarts.push_back(m_text.size());
    return true;
}

void RowTable::clear()
{
    m_text.clear();
    m_apart.clear();
    // Keeps the leading 0, so rowCount() is 0 and a new row 0 starts at 0.
    m_rowStarts.assign(1, 0);
    m_ends.clear();
}

void RowTable::squeeze()
{
    m_text.squeeze();
    m_rowStarts.shrink_to_fit();
    m_ends.shrink_to_fit();
    m_apart.shrink_to_fit();
}

}  // namespace adodb::persisted
