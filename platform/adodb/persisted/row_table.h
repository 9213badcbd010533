#pragma once
// The rows of a persisted rowset held in memory in a compact form: the text
// of every non-null value of every row in one UTF-8 buffer, in row and column
// order, and per value where its text ends and whether it is Null. Values
// become Variants only when a row is read, so the table costs about as much
// as the values' text. A long value may be kept apart in its own buffer,
// which a reader then shares instead of copying.
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace adodb::persisted {

class RowTable {
public:
    explicit RowTable(int columns);

    int columnCount() const { return m_columns; }
    long rowCount() const { return static_cast<long>(m_rowStarts.size()) - 1; }

    // The text of a value; nullopt when the value is Null.
    std::optional<QByteArrayView> value(long row, int column) const
    {
        const size_t at = static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column);
        const quint32 end = m_ends[at];
        if (end & kNull)
            return std::nullopt;
        if (end & kApart)
            return QByteArrayView(apart(at));
        const quint32 start = column == 0 ? 0 : m_ends[at - 1] & kEnd;
        return QByteArrayView(m_text.constData() + m_rowStarts[static_cast<size_t>(row)] + start,
                              static_cast<qsizetype>(end - start));
    }

    // The buffer of a value kept apart; nullopt for any other value.
    std::optional<QByteArray> apartValue(long row, int column) const
    {
        const size_t at = static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column);
        if (!(m_ends[at] & kApart))
            return std::nullopt;
        return apart(at);
    }

    // Building a row: beginRow; then for each non-null value append its text
    // to text() and call endValue with where it began; then endRow. Values
    // may come in any column order; a column not given is Null.
    void beginRow();
    QByteArray& text() { return m_text; }
    // False when the column already has a value in this row.
    bool endValue(int column, qsizetype from);
    // Appends the whole text of a value at once.
    bool addValue(int column, QByteArrayView text);
    // Keeps a value in its own buffer, taken over as it is.
    bool addApart(int column, QByteArray text);
    // False when the row's text is too long to be held (1 GB, not counting
    // values kept apart).
    bool endRow();

    // Leaves the table empty, its columns kept.
    void clear();
    // Gives back the spare capacity of the buffers once the last row is in.
    void squeeze();

private:
    static constexpr quint32 kNull = 0x80000000u;
    static constexpr quint32 kApart = 0x40000000u;  // the value is in m_apart; its end is its start
    static constexpr quint32 kEnd = 0x3FFFFFFFu;

    const QByteArray& apart(size_t at) const;

    int m_columns;
    QByteArray m_text;
    std::vector<qint64> m_rowStarts{0};  // where each row's text begins, and the end of the last
    std::vector<quint32> m_ends;         // per value: end of its text from its row's start, kNull when Null
    std::vector<std::pair<size_t, QByteArray>> m_apart;  // values kept apart, by value index

    // The row being built: where each column's text lies in m_text, or -1,
    // or kApartMark for a value kept apart.
    static constexpr qsizetype kApartMark = -2;
    std::vector<qsizetype> m_from;
    std::vector<qsizetype> m_to;
    std::vector<std::pair<int, QByteArray>> m_rowApart;  // the row's values kept apart, by column
    int m_lastColumn = -1;
    bool m_inOrder = true;
};

}  // namespace adodb::persisted
