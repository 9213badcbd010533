// A static recordset on PostgreSQL reads through a cursor on a reader
// session of the connection, or inside the caller's transaction on the
// caller's own connection: the caller's transactions and writes neither
// break it nor are broken by it, and no lock of a recordset outlives it.
#include "numbered_rows.h"

#include "adodb/errors.h"
#include "support/raised.h"

#include <QThread>

using namespace recordsettest;
using adodb::Recordset;
namespace errc = automation::errc;

namespace {

// Each test gets a fresh scratch database with 250 numbered rows and a connection to it. The tests
// then mix the caller's own SQL with recordset reads.
class CursorAndTransactions : public ::testing::Test {
protected:
    // Without the PostgreSQL instance every test fails here, before the fixture member is used.
    void SetUp() override { ASSERT_FALSE(pg::instanceDir().isEmpty()) << "needs the pg fixture"; }

    // Runs on the caller's connection, so "begin", "commit" and "rollback" sent here are the
    // caller's own transaction.
    void exec(const QString& sql) { rows.connection().Execute(sql); }
    long id(Recordset& rs) { return rs.Fields(0).Value().toLong(); }
    // Asks through the scratch database's session, which is not the connection under test, so it
    // shows what has been committed.
    QString atSource(const QString& sql) { return rows.database().scalar(sql); }
    // Sessions other than the caller's that hold a lock on the table.
    long otherLockHolders()
    {
        // Distinct pids are counted, so one reader session that holds several locks on the table
        // counts once.
        return rows.connection()
            .Execute(QStringLiteral("select count(distinct pid) from pg_locks "
                                    "where relation = 'numbered'::regclass and pid <> pg_backend_pid()"))
            ->Fields(0)
            .Value()
            .toLong();
    }

    // Sessions of the database other than the caller's, and those of them
    // holding a transaction open with nothing to do.
    long otherSessions(const QString& state = QString())
    {
        // Only client backends are counted and the asking session is left out.
        QString sql = QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                     "and backend_type = 'client backend' and pid <> pg_backend_pid()");
        // The state is pasted into the SQL as a literal, so it must be one of PostgreSQL's state
        // names, such as "idle in transaction".
        if (!state.isEmpty())
            sql += QStringLiteral(" and state = '%1'").arg(state);
        return rows.connection().Execute(sql)->Fields(0).Value().toLong();
    }

    // Built before each test and destroyed after it, together with its scratch database.
    NumberedRows rows{Source::Postgres, 250};
};

}  // namespace

// The cursor is declared outside any transaction, on the reader session. The caller's begin,
// rollback and commit do not touch it.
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
    // The position is set while the transaction is open and read after the commit.
    rs.setAbsolutePosition(120);
    exec(QStringLiteral("commit"));
    EXPECT_EQ(id(rs), 120);
    rs.Move(-100);
    EXPECT_EQ(id(rs), 20);
    // Only 1001 was committed; 1000 was rolled back.
    EXPECT_EQ(atSource(QStringLiteral("select count(*) from numbered where id >= 1000")), QStringLiteral("1"));
}

// Opened inside the caller's transaction, the recordset reads on the caller's own connection, so
// it sees the uncommitted row 1000 and counts 251 rows.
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
    // The commit ends the transaction the cursor was declared in, yet reading goes on.
    rs.setAbsolutePosition(150);
    EXPECT_EQ(id(rs), 150);
    EXPECT_EQ(atSource(QStringLiteral("select count(*) from numbered")), QStringLiteral("251"));
}

// The rollback removes a cursor that was declared inside the transaction. The next move declares
// it again and still finds row 200.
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

// The query divides by zero at id 150, which gives SQLSTATE 22012. Here the error comes at the
// first read, Eof.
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
    // After the failed query the caller's transaction still accepts writes and commits both rows.
    exec(QStringLiteral("insert into numbered values (1001, 'y')"));
    exec(QStringLiteral("commit"));
    EXPECT_EQ(atSource(QStringLiteral("select count(*) from numbered where id >= 1000")), QStringLiteral("2"));
}

TEST_F(CursorAndTransactions, AQueryFailingOnALaterRowOutsideATransactionFailsThereAndLeavesTheCallerAlone)
{
    Recordset other;
    rows.open(other);
    ASSERT_EQ(id(other), 1);
    Recordset rs;
    rs.Open(QStringLiteral("select id, 1 / (id - 150) as q from numbered order by id"), &rows.connection(),
            adodb::adOpenStatic, adodb::adLockReadOnly);
    EXPECT_EQ(id(rs), 1);  // the rows are read only as far as asked
    // Row 160 lies past id 150, so fetching that far hits the division by zero.
    EXPECT_EQ(testsupport::raised([&] { rs.setAbsolutePosition(160); }).sqlState(), QStringLiteral("22012"));
    exec(QStringLiteral("insert into numbered values (1000, 'x')"));
    EXPECT_EQ(atSource(QStringLiteral("select count(*) from numbered where id = 1000")), QStringLiteral("1"));
    other.setAbsolutePosition(220);  // another recordset on the reader reads on
    EXPECT_EQ(id(other), 220);
}

TEST_F(CursorAndTransactions, ClosingTheRecordsetFreesTheCursor)
{
    {
        Recordset rs;
        rows.open(rs);
        rs.MoveLast();
        // The recordset's reader session holds a lock on the table while the recordset is open.
        EXPECT_EQ(otherLockHolders(), 1);
    }
    // The recordset's destructor at the end of the block released the lock.
    EXPECT_EQ(otherLockHolders(), 0);
}

TEST_F(CursorAndTransactions, TheCallerWritesWhileAStaticRecordsetIsOpen)
{
    // A five-second timeout turns any wait on a lock into an error instead of a hang.
    rows.connection().setCommandTimeout(5);
    Recordset rs;
    rows.open(rs);
    ASSERT_EQ(id(rs), 1);
    exec(QStringLiteral("delete from numbered where id = 110"));
    exec(QStringLiteral("update numbered set name = 'changed' where id = 120"));
    exec(QStringLiteral("insert into numbered values (1000, 'x')"));
    rs.setAbsolutePosition(120);
    EXPECT_EQ(rs.Fields(1).Value().toString(), QStringLiteral("r120"));  // as the rows stood at the first read
    EXPECT_EQ(rs.RecordCount(), 250);
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 250);  // one deleted, one added
    // After the requery id 110 is gone, so id 120 sits at position 119.
    rs.setAbsolutePosition(119);
    EXPECT_EQ(rs.Fields(1).Value().toString(), QStringLiteral("changed"));
    rs.MoveLast();
    EXPECT_EQ(id(rs), 1000);
}

TEST_F(CursorAndTransactions, EachRecordsetSeesTheCommitsBeforeItsFirstRead)
{
    Recordset first;
    rows.open(first);
    ASSERT_EQ(id(first), 1);
    exec(QStringLiteral("insert into numbered values (1000, 'x')"));
    Recordset second;
    rows.open(second);
    // The second recordset was first read after the insert; the first was read before it.
    EXPECT_EQ(second.RecordCount(), 251);
    EXPECT_EQ(first.RecordCount(), 250);
}

TEST_F(CursorAndTransactions, DdlOnATableBeingReadEndsThroughTheCommandTimeout)
{
    // truncate needs a lock that conflicts with the reader's, so with a one-second timeout it ends
    // in QueryTimeout.
    rows.connection().setCommandTimeout(1);
    Recordset rs;
    rows.open(rs);
    ASSERT_EQ(id(rs), 1);
    const auto e = testsupport::raised([&] { exec(QStringLiteral("truncate numbered")); });
    EXPECT_EQ(e.number(), errc::QueryTimeout);
    rs.MoveLast();
    EXPECT_EQ(id(rs), 250);
    rs.Close();
    // Once the recordset is closed, its lock is gone and truncate runs.
    exec(QStringLiteral("truncate numbered"));
    EXPECT_EQ(atSource(QStringLiteral("select count(*) from numbered")), QStringLiteral("0"));
}

TEST_F(CursorAndTransactions, ARecordsetOpenWhenTheCallerBeginsKeepsReadingFromTheReader)
{
    Recordset before;
    rows.open(before);
    ASSERT_EQ(id(before), 1);
    // The recordset opened before BeginTrans stays on the reader session; the one opened inside
    // reads in the transaction.
    rows.connection().BeginTrans();
    exec(QStringLiteral("insert into numbered values (1000, 'x')"));
    Recordset inside;
    rows.open(inside);
    EXPECT_EQ(inside.RecordCount(), 251);  // the transaction's own row
    inside.MoveLast();
    EXPECT_EQ(id(inside), 1000);
    before.MoveLast();
    EXPECT_EQ(id(before), 250);
    rows.connection().RollbackTrans();
    // The rollback does not disturb the recordset that was opened before the transaction.
    before.MoveFirst();
    EXPECT_EQ(id(before), 1);
    EXPECT_EQ(atSource(QStringLiteral("select count(*) from numbered")), QStringLiteral("250"));
}

TEST_F(CursorAndTransactions, AReaderSessionLostFailsItsRecordsetsButNotTheConnection)
{
    Recordset rs;
    rows.open(rs);
    ASSERT_EQ(id(rs), 1);
    // This kills every session other than the caller's that holds a lock on the table, which here
    // is the reader.
    exec(QStringLiteral("select pg_terminate_backend(pid) from pg_locks "
                        "where relation = 'numbered'::regclass and pid <> pg_backend_pid()"));
    EXPECT_TRUE(adodb::isConnectionLost(testsupport::raised([&] { rs.setAbsolutePosition(200); })));
    // The caller's connection keeps working, and a new recordset gets a new reader.
    exec(QStringLiteral("insert into numbered values (1000, 'x')"));
    Recordset again;
    rows.open(again);
    EXPECT_EQ(again.RecordCount(), 251);
}

TEST_F(CursorAndTransactions, ClosingTheConnectionEndsTheReaderSession)
{
    Recordset rs;
    rows.open(rs);
    ASSERT_EQ(id(rs), 1);
    const QString others = QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                          "and backend_type = 'client backend' and pid <> pg_backend_pid()");
    // Seen from the scratch database's session, the two others are the connection and its reader.
    ASSERT_EQ(atSource(others), QStringLiteral("2"));
    rows.connection().Close();
    EXPECT_EQ(testsupport::raised([&] { rs.setAbsolutePosition(200); }).number(), errc::ObjectClosed);
    // Polls up to 50 × 20 ms, one second, because the backends exit after Close returns.
    for (int i = 0; i < 50 && atSource(others) != QStringLiteral("0"); ++i)
        QThread::msleep(20);
    EXPECT_EQ(atSource(others), QStringLiteral("0"));
}

TEST_F(CursorAndTransactions, EveryRecordsetClosedLetsDdlRunAtOnce)
{
    rows.connection().setCommandTimeout(0);  // a wait would have no end
    exec(QStringLiteral("create table other as select g as id from generate_series(1, 500) g"));
    Recordset numbered, other, requeried;
    rows.open(numbered);
    numbered.MoveLast();
    other.Open(QStringLiteral("select * from other"), &rows.connection(), adodb::adOpenStatic, adodb::adLockReadOnly);
    EXPECT_EQ(other.RecordCount(), 500);
    rows.open(requeried);
    requeried.setAbsolutePosition(120);
    // Requery keeps the position at 120.
    requeried.Requery();
    EXPECT_EQ(id(requeried), 120);
    numbered.Close();
    other.Close();
    requeried.Close();
    // With all recordsets closed, no reader is left idle in a transaction that would block the
    // drops below.
    EXPECT_EQ(otherSessions(QStringLiteral("idle in transaction")), 0);
    exec(QStringLiteral("drop table numbered"));
    exec(QStringLiteral("drop table other"));
    EXPECT_EQ(atSource(QStringLiteral("select count(*) from pg_class where relname in ('numbered', 'other')")),
              QStringLiteral("0"));
}

TEST_F(CursorAndTransactions, ALockEndsWithTheRecordsetThatTookIt)
{
    rows.connection().setCommandTimeout(0);
    exec(QStringLiteral("create table other as select g as id from generate_series(1, 500) g"));
    Recordset other;
    other.Open(QStringLiteral("select * from other order by id"), &rows.connection(), adodb::adOpenStatic,
               adodb::adLockReadOnly);
    ASSERT_EQ(id(other), 1);
    {
        Recordset rs;
        rows.open(rs);
        rs.MoveLast();
        EXPECT_EQ(otherLockHolders(), 1);
    }
    // The recordset on "other" stays open and readable; none holds "numbered".
    EXPECT_EQ(otherLockHolders(), 0);
    // Dropping "numbered" succeeds while the recordset on "other" is still open.
    exec(QStringLiteral("drop table numbered"));
    other.setAbsolutePosition(450);
    EXPECT_EQ(id(other), 450);
}

TEST_F(CursorAndTransactions, ReaderSessionsAreUsedAgainNotLoggedInPerRecordset)
{
    for (int i = 0; i < 5; ++i) {
        Recordset rs;
        rows.open(rs);
        rs.MoveLast();
        // Each pass reuses the one reader session rather than logging in again.
        EXPECT_EQ(otherSessions(), 1);
    }
    Recordset first, second;
    rows.open(first);
    rows.open(second);
    first.MoveLast();
    second.MoveLast();
    EXPECT_EQ(otherSessions(), 2);  // one a live cursor
    // Each of the two readers holds a transaction open for its cursor.
    EXPECT_EQ(otherSessions(QStringLiteral("idle in transaction")), 2);
    first.Close();
    second.Close();
    EXPECT_EQ(otherSessions(QStringLiteral("idle in transaction")), 0);
}

TEST_F(CursorAndTransactions, DdlOnATableBeingReadWithoutATimeOutEndsWithAClearError)
{
    // With no timeout, a wait on the reader's lock would never end. So the test expects 55P03, a
    // lock that is not available, and a message saying the connection holds that lock itself.
    rows.connection().setCommandTimeout(0);
    Recordset rs;
    rows.open(rs);
    ASSERT_EQ(id(rs), 1);
    const auto e = testsupport::raised([&] { exec(QStringLiteral("truncate numbered")); });
    EXPECT_EQ(e.number(), errc::StatementError);
    EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
    EXPECT_TRUE(e.description().contains(QStringLiteral("lock that this connection holds itself"))) << e.what();
    rs.MoveLast();  // the recordset reads on
    EXPECT_EQ(id(rs), 250);
    rs.Close();
    exec(QStringLiteral("truncate numbered"));
    EXPECT_EQ(atSource(QStringLiteral("select count(*) from numbered")), QStringLiteral("0"));
}
