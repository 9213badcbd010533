// A static recordset on PostgreSQL reads through a cursor on the caller's
// own connection: the caller's transactions neither break it nor are
// broken by it.
#include "numbered_rows.h"

#include "support/raised.h"

using namespace recordsettest;
using adodb::Recordset;
namespace errc = automation::errc;

namespace {

class CursorAndTransactions : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(pg::instanceDir().isEmpty()) << "needs the pg fixture"; }

    void exec(const QString& sql) { rows.connection().Execute(sql); }
    long id(Recordset& rs) { return rs.Fields(0).Value().toLong(); }
    QString atSource(const QString& sql) { return rows.database().scalar(sql); }

    NumberedRows rows{Source::Postgres, 250};
};

}  // namespace

TEST_F(CursorAndTransactions, CursorOpenedOutsideOutlivesTheCallersCommitAndRollback)
{
    Recordset rs;
    rows.open(rs);
    ASSERT_EQ(id(rs), 1);
    exec(QStringLiteral("begin"));
    exec(QStringLiteral("insert into numbered values (1000, 'x')"));
    rs.MoveLast();
    EXPECT_EQ(id(rs), 250);  // the rows as they stood when the cursor was declared
    exec(QStringLiteral("rollback"));
    rs.MovePrevious();
    EXPECT_EQ(id(rs), 249);
    exec(QStringLiteral("begin"));
    exec(QStringLiteral("insert into numbered values (1001, 'y')"));
    rs.setAbsolutePosition(120);
    exec(QStringLiteral("commit"));
    EXPECT_EQ(id(rs), 120);
    rs.Move(-100);
    EXPECT_EQ(id(rs), 20);
    EXPECT_EQ(atSource(QStringLiteral("select count(*) from numbered where id >= 1000")), QStringLiteral("1"));
}

TEST_F(CursorAndTransactions, CursorOpenedInsideSeesTheTransactionsRowsAndSurvivesItsCommit)
{
    exec(QStringLiteral("begin"));
    exec(QStringLiteral("insert into numbered values (1000, 'x')"));
    Recordset rs;
    rows.open(rs);
    rs.MoveLast();
    EXPECT_EQ(id(rs), 1000);
    EXPECT_EQ(rs.RecordCount(), 251);
    exec(QStringLiteral("commit"));
    rs.setAbsolutePosition(150);
    EXPECT_EQ(id(rs), 150);
    EXPECT_EQ(atSource(QStringLiteral("select count(*) from numbered")), QStringLiteral("251"));
}

TEST_F(CursorAndTransactions, ARollbackThatTakesTheCursorAwayDeclaresItAgain)
{
    exec(QStringLiteral("begin"));
    Recordset rs;
    rows.open(rs);
    ASSERT_EQ(id(rs), 1);
    exec(QStringLiteral("rollback"));
    rs.setAbsolutePosition(200);
    EXPECT_EQ(id(rs), 200);
    exec(QStringLiteral("begin"));
    rs.MoveLast();
    EXPECT_EQ(id(rs), 250);
    exec(QStringLiteral("commit"));
}

TEST_F(CursorAndTransactions, AQueryFailingOnALaterRowLeavesTheCallersTransactionUsable)
{
    exec(QStringLiteral("begin"));
    exec(QStringLiteral("insert into numbered values (1000, 'x')"));
    Recordset rs;
    rs.Open(QStringLiteral("select id, 1 / (id - 150) as q from numbered order by id"), &rows.connection(),
            adodb::adOpenStatic, adodb::adLockReadOnly);
    const auto e = testsupport::raised([&] { rs.Eof(); });
    EXPECT_EQ(e.number(), errc::StatementError);
    EXPECT_EQ(e.sqlState(), QStringLiteral("22012"));
    exec(QStringLiteral("insert into numbered values (1001, 'y')"));
    exec(QStringLiteral("commit"));
    EXPECT_EQ(atSource(QStringLiteral("select count(*) from numbered where id >= 1000")), QStringLiteral("2"));
}

TEST_F(CursorAndTransactions, AQueryFailingOnALaterRowOutsideATransactionFailsAtTheFirstRead)
{
    Recordset rs;
    rs.Open(QStringLiteral("select id, 1 / (id - 150) as q from numbered order by id"), &rows.connection(),
            adodb::adOpenStatic, adodb::adLockReadOnly);
    EXPECT_EQ(testsupport::raised([&] { rs.Eof(); }).sqlState(), QStringLiteral("22012"));
    exec(QStringLiteral("insert into numbered values (1000, 'x')"));
    EXPECT_EQ(atSource(QStringLiteral("select count(*) from numbered where id = 1000")), QStringLiteral("1"));
}

TEST_F(CursorAndTransactions, ClosingTheRecordsetFreesTheCursor)
{
    {
        Recordset rs;
        rows.open(rs);
        rs.MoveLast();
        EXPECT_EQ(rows.connection().Execute(QStringLiteral("select count(*) from pg_cursors"))->Fields(0).Value().toLong(), 1);
    }
    EXPECT_EQ(rows.connection().Execute(QStringLiteral("select count(*) from pg_cursors"))->Fields(0).Value().toLong(), 0);
}
