#include "row_table.h"

namespace adodb::persisted {

RowTable::RowTable(int columns)
    : m_columns(columns), m_from(static_cast<size_t>(columns), -1), m_to(static_cast<size_t>(columns), -1)
{
}

void RowTable::beginRow()
{
    std::fill(m_from.begin(), m_from.end(), -1);
    m_lastColumn = -1;
    m_inOrder = true;
}

bool RowTable::endValue(int column, qsizetype from)
{
    const auto c = static_cast<size_t>(column);
    if (m_from[c] >= 0)
        return false;
    m_from[c] = from;
    m_to[c] = m_text.size();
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
    m_text.truncate(from);
    return false;
}

bool RowTable::endRow()
{
    const qint64 rowStart = m_rowStarts.back();
    if (!m_inOrder) {
        // Attributes out of column order: lay the row's text out again.
        const QByteArray given = m_text.mid(rowStart);
        m_text.truncate(rowStart);
        for (size_t c = 0; c < m_from.size(); ++c) {
            if (m_from[c] < 0)
                continue;
            const qsizetype from = m_text.size();
            m_text.append(given.constData() + (m_from[c] - rowStart), m_to[c] - m_from[c]);
            m_from[c] = from;
            m_to[c] = m_text.size();
        }
    }
    if (m_text.size() - rowStart >= static_cast<qint64>(kNull)) {
        m_text.truncate(rowStart);
        return false;
    }
    quint32 end = 0;
    for (size_t c = 0; c < m_from.size(); ++c) {
        if (m_from[c] < 0) {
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
    m_rowStarts.assign(1, 0);
    m_ends.clear();
}

void RowTable::squeeze()
{
    m_text.squeeze();
    m_rowStarts.shrink_to_fit();
    m_ends.shrink_to_fit();
}

}  // namespace adodb::persisted
