// Fields by name: ADO's case-insensitive, blank-trimmed lookup, asked the
// same way row after row, and again after the recordset opens other columns.
#include "adodb/recordset.h"
#include "support/raised.h"

#include <gtest/gtest.h>

using adodb::ColumnInfo;
using adodb::Recordset;
using adodb::Row;
using automation::Variant;

namespace {

// Yields one row whose values are each column's name followed by " value", so a lookup's result
// shows which column it found.
class OneRow final : public adodb::RowStream {
public:
    explicit OneRow(std::vector<QString> names)
    {
        Row row;
        for (const QString& n : names) {
            m_columns.push_back(ColumnInfo{n});
            row.push_back(Variant::fromString(n + QStringLiteral(" value")));
        }
        m_row = std::move(row);
    }
    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool next(Row& row) override
    {
        // The second call returns false, which ends the stream after its single row.
        if (m_done)
            return false;
        m_done = true;
        row = m_row;
        return true;
    }

private:
    std::vector<ColumnInfo> m_columns;
    Row m_row;
    bool m_done = false;
};

void openOn(Recordset& rs, std::vector<QString> names)
{
    rs.openStream(std::make_unique<OneRow>(std::move(names)), adodb::adOpenForwardOnly);
}

QString valueOf(Recordset& rs, const QString& name)
{
    return rs.Fields(name).Value().toString();
}

TEST(FieldsByName, CaseAndBlanksFindTheSameFieldEveryTime)
{
    Recordset rs;
    openOn(rs, {QStringLiteral("Codice"), QStringLiteral("descrizione")});
    // Each of the three passes asks the same names again, so a repeated lookup has to find what
    // the first one found.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(valueOf(rs, QStringLiteral("Codice")), QStringLiteral("Codice value"));
        EXPECT_EQ(valueOf(rs, QStringLiteral("CODICE")), QStringLiteral("Codice value"));
        EXPECT_EQ(valueOf(rs, QStringLiteral(" codice ")), QStringLiteral("Codice value"));
        EXPECT_EQ(valueOf(rs, QStringLiteral("DESCRIZIONE")), QStringLiteral("descrizione value"));
        // An unknown name raises ItemNotFound on every pass, not just the first.
        EXPECT_EQ(testsupport::raised([&] { rs.Fields(QStringLiteral("importo")); }).number(),
                  automation::errc::ItemNotFound);
    }
}

TEST(FieldsByName, ReopenedRecordsetLooksNamesUpInItsNewColumns)
{
    Recordset rs;
    openOn(rs, {QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(valueOf(rs, QStringLiteral("B")), QStringLiteral("b value"));
    rs.Close();
    // Other columns in another order: a name asked before finds its new place.
    openOn(rs, {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")});
    // "b" moved from second place to first, and the lookup follows it.
    EXPECT_EQ(valueOf(rs, QStringLiteral("B")), QStringLiteral("b value"));
    // Name gives the column's own spelling, not the case that was asked for.
    EXPECT_EQ(rs.Fields(QStringLiteral("B")).Name(), QStringLiteral("b"));
    EXPECT_EQ(valueOf(rs, QStringLiteral("a")), QStringLiteral("a value"));
    rs.Close();
    openOn(rs, {QStringLiteral("c")});
    // "B", which was found twice before, is no longer among the columns and raises ItemNotFound.
    EXPECT_EQ(testsupport::raised([&] { rs.Fields(QStringLiteral("B")); }).number(), automation::errc::ItemNotFound);
}

}  // namespace
