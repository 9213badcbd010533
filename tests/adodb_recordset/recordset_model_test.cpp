// The item model over a recordset, checked by QAbstractItemModelTester
// while rows are fetched, added, changed and deleted through the recordset.
#include "numbered_rows.h"

#include "adodb/recordset_model.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

using namespace recordsettest;
using adodb::Recordset;
using adodb::RecordsetModel;
using automation::Variant;

namespace {

// Calls fetchMore on the root (an invalid index) until canFetchMore says no. With pages of 100
// rows, as checked below, 250 rows take three calls from an empty model.
void fetchAll(QAbstractItemModel& model)
{
    while (model.canFetchMore({}))
        model.fetchMore({});
}

// Reads the default role of one cell as text, so numeric ids compare as strings such as "1".
QString cell(const QAbstractItemModel& model, int row, int column)
{
    return model.data(model.index(row, column)).toString();
}

// Parameterized over the row source. For Postgres, an ASSERT failing in SetUp ends the test before
// its body runs, so no case runs without the server fixture. The XML source needs no server, so it
// is not checked.
class Model : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override
    {
        if (GetParam() == Source::Postgres) {
            ASSERT_FALSE(pg::instanceDir().isEmpty()) << "needs the pg fixture";
        }
    }
};

// Postgres only: each edit below writes back to the source, and a persisted-XML recordset refuses
// Delete as read-only.
class ModelEdits : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(pg::instanceDir().isEmpty()) << "needs the pg fixture"; }
};

}  // namespace

// Four things are checked here. The model starts with no rows and reads one page per fetchMore.
// The tester watches every later fetch. Moving the recordset does not change what the model shows,
// and reading through the model does not move the recordset.
TEST_P(Model, FetchesPagesAsTheViewAsksAndNeverMovesTheCursor)
{
    NumberedRows rows(GetParam(), 250);
    Recordset rs;
    rows.open(rs);
    RecordsetModel model(rs);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("id"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_EQ(rs.rows()->rowsRead(), 100);  // one page read, not the table

    // Attached after the first page, so it checks the inserts of the remaining fetches. Fatal
    // aborts the run on the first broken model rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    fetchAll(model);
    EXPECT_EQ(model.rowCount(), 250);
    EXPECT_EQ(cell(model, 249, 1), QStringLiteral("r250"));

    // The model reads rows by position. Reading cell (0,0) after MoveLast must leave the cursor on
    // row 250, not on row 1.
    rs.MoveLast();
    EXPECT_EQ(cell(model, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(rs.AbsolutePosition(), 250);
    EXPECT_EQ(rs.Fields(0).Value().toLong(), 250);
}

INSTANTIATE_TEST_SUITE_P(Recordset, Model, ::testing::Values(Source::Postgres, Source::Xml),
                         ::testing::PrintToStringParamName());

TEST_F(ModelEdits, RowsChangedAddedAndDeletedThroughTheRecordsetReachTheView)
{
    NumberedRows rows(Source::Postgres, 250);
    Recordset rs;
    rows.open(rs);
    RecordsetModel model(rs);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    fetchAll(model);
    // The spies start after fetchAll, so the page inserts of the initial fetch are not counted.
    // Each count below then belongs to one edit.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // AbsolutePosition is 1-based and model rows are 0-based, so position 3 is row 2, the row
    // named in dataChanged's first (top-left) index.
    rs.setAbsolutePosition(3);
    rs.Fields(QStringLiteral("name")).setValue(QStringLiteral("changed"));
    rs.Update();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 2);
    EXPECT_EQ(cell(model, 2, 1), QStringLiteral("changed"));

    // AddNew plus Update appends one row. rowsInserted's second argument is the first new row,
    // 250, which is the old row count. The cursor is left on the new row at position 251.
    rs.AddNew();
    rs.Fields(QStringLiteral("id")).setValue(Variant::fromLong(1000));
    rs.Fields(QStringLiteral("name")).setValue(QStringLiteral("new"));
    rs.Update();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 250);
    EXPECT_EQ(model.rowCount(), 251);
    EXPECT_EQ(cell(model, 250, 0), QStringLiteral("1000"));
    EXPECT_EQ(rs.AbsolutePosition(), 251);

    // Deleting the first row sends rowsRemoved from row 0. The following rows shift up, so row 0
    // now holds id 2.
    rs.MoveFirst();
    rs.Delete();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(model.rowCount(), 250);
    EXPECT_EQ(cell(model, 0, 0), QStringLiteral("2"));

    // Requery sends one modelReset instead of per-row signals, so the model must be fetched again.
    // The rows read back show all three edits reached the source. Id 1 is gone, id 3 ("changed")
    // now sits at row 1, and id 1000 is last.
    rs.Requery();
    EXPECT_EQ(reset.count(), 1);
    fetchAll(model);
    EXPECT_EQ(model.rowCount(), 250);
    EXPECT_EQ(cell(model, 0, 0), QStringLiteral("2"));
    EXPECT_EQ(cell(model, 1, 1), QStringLiteral("changed"));
    EXPECT_EQ(cell(model, 249, 0), QStringLiteral("1000"));
}

// With 1000 rows, the first fetch shows only part of them. A row appended beyond them is not
// inserted into the view until a fetch reaches it.
TEST_F(ModelEdits, ARowAddedBeyondTheRowsShownComesWithTheNextFetch)
{
    NumberedRows rows(Source::Postgres, 1000);
    Recordset rs;
    rows.open(rs);
    RecordsetModel model(rs);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int shown = model.rowCount();
    // Precondition: a page smaller than the table, otherwise the added row would fall inside the
    // rows shown.
    ASSERT_LT(shown, 1000);
    rs.AddNew();
    rs.Fields(QStringLiteral("id")).setValue(Variant::fromLong(5000));
    rs.Update();
    // No rowsInserted for a row past the fetched rows, so the count stays at what the first fetch
    // gave.
    EXPECT_EQ(model.rowCount(), shown);
    fetchAll(model);
    EXPECT_EQ(model.rowCount(), 1001);
    EXPECT_EQ(cell(model, 1000, 0), QStringLiteral("5000"));
    // The name was never set, so the cell holds a null variant rather than an empty string.
    EXPECT_TRUE(model.data(model.index(1000, 1)).isNull());
}

// Closing empties the model to zero rows and zero columns with nothing to fetch. Reopening the
// same Recordset object fills it again without a new model. Destroying the recordset empties it
// too.
TEST_F(ModelEdits, ARecordsetClosedOrDestroyedEmptiesTheModel)
{
    NumberedRows rows(Source::Postgres, 10);
    // Held by unique_ptr so the recordset can be destroyed while the model still refers to it.
    auto rs = std::make_unique<Recordset>();
    rows.open(*rs);
    RecordsetModel model(*rs);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    fetchAll(model);
    ASSERT_EQ(model.rowCount(), 10);
    rs->Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.canFetchMore({}));
    rows.open(*rs);
    fetchAll(model);
    EXPECT_EQ(model.rowCount(), 10);
    rs.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore({}));
}
