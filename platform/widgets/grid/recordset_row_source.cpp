#include "row_source.h"

#include "grid_services.h"

#include "adodb/recordset.h"

#include <algorithm>

namespace gridex {

int columnKindOf(int adoType)
{
    using namespace adodb;
    switch (adoType) {
    case adChar: case adWChar: case adVarChar: case adVarWChar: case adLongVarChar: case adLongVarWChar:
        return ColumnKind::Text;
    case adSmallInt: case adInteger: case adBigInt: case adTinyInt: case adUnsignedTinyInt:
        return ColumnKind::Integer;
    case adSingle: case adDouble: case adDecimal: case adNumeric:
        return ColumnKind::Number;
    case adCurrency:
        return ColumnKind::Currency;
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp:
        return ColumnKind::Date;
    case adBoolean:
        return ColumnKind::Boolean;
    default:
        return ColumnKind::Other;
    }
}

void RowSource::setValue(int, int, const automation::Variant&)
{
    throw automation::RuntimeError(automation::errc::NotSupported,
                                   QStringLiteral("Current Recordset does not support updating."));
}

namespace {

class RecordsetRowSource final : public RowSource {
public:
    explicit RecordsetRowSource(std::shared_ptr<adodb::Recordset> rs) : m_rs(std::move(rs))
    {
        auto& fields = m_rs->Fields();
        for (int i = 0; i < fields.Count(); ++i)
            m_columns.push_back({fields.Item(i).Name(), columnKindOf(fields.Item(i).Type())});
        toFirst();
        // A static cursor over a result of known size tells its count at once.
        if (m_rs->CursorType() != adodb::adOpenForwardOnly) {
            const long n = m_rs->RecordCount();
            if (n >= 0)
                m_total = int(n);
        }
    }

    const std::vector<SourceColumn>& columns() const override { return m_columns; }
    int rowsFetched() const override { return int(m_rows.size()); }
    bool canFetchMore() const override { return !m_done; }
    std::optional<int> totalRows() const override
    {
        if (m_done)
            return int(m_rows.size());
        return m_total;
    }

    int fetchMore(int maxRows) override
    {
        int got = 0;
        const int width = int(m_columns.size());
        seek(int(m_rows.size()));
        while (got < maxRows && !m_done) {
            if (m_rs->Eof()) {
                m_done = true;
                break;
            }
            std::vector<automation::Variant> row(static_cast<size_t>(width));
            for (int c = 0; c < width; ++c)
                row[size_t(c)] = m_rs->Fields(c).Value();
            m_rows.push_back(std::move(row));
            m_rs->MoveNext();
            ++got;
        }
        seek(m_current);
        return got;
    }

    const automation::Variant& value(int row, int column) const override
    {
        return m_rows.at(size_t(row)).at(size_t(column));
    }

    bool canWrite() const override { return m_rs->LockType() != adodb::adLockReadOnly; }

    void setValue(int row, int column, const automation::Variant& value) override
    {
        seek(row);
        try {
            m_rs->Fields(column).setValue(value);
            m_rs->Update();
        } catch (...) {
            if (m_rs->EditMode() != adodb::adEditNone)
                m_rs->CancelUpdate();
            seek(m_current);
            throw;
        }
        m_rows.at(size_t(row)).at(size_t(column)) = m_rs->Fields(column).Value();
        seek(m_current);
    }

    // The recordset follows the grid's current row, as a bound grid moves it.
    void setCurrent(int row) override
    {
        m_current = std::max(0, row);
        seek(m_current);
    }

private:
    // Puts the recordset on a zero-based row (or at its end), moving forward
    // from where it stands when it can.
    void seek(int row)
    {
        const long at = m_rs->AbsolutePosition();
        long index = at > 0 ? at - 1 : -1;
        if (index < 0 || index > row) {
            toFirst();
            index = 0;
        }
        while (index < row && !m_rs->Eof()) {
            m_rs->MoveNext();
            ++index;
        }
    }

    // MoveFirst, which ADO refuses on a recordset without rows.
    void toFirst()
    {
        if (!(m_rs->Bof() && m_rs->Eof()))
            m_rs->MoveFirst();
    }

    std::shared_ptr<adodb::Recordset> m_rs;
    std::vector<SourceColumn> m_columns;
    std::vector<std::vector<automation::Variant>> m_rows;
    bool m_done = false;
    std::optional<int> m_total;
    int m_current = 0;
};

}  // namespace

std::unique_ptr<RowSource> recordsetRowSource(std::shared_ptr<adodb::Recordset> rs)
{
    return std::make_unique<RecordsetRowSource>(std::move(rs));
}

}  // namespace gridex
