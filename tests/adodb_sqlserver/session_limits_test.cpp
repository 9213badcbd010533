// What a connection does when the server is slow, stalls or goes away, its
// explicit transactions, the filled connection templates with hostile
// values, and the login password's verifier.
#include "sqlserver_test_support.h"
#include "support/backend_control.h"
#include "support/cancel_holding_proxy.h"
#include "support/silent_listener.h"

#include "adodb/connection_template.h"
#include "adodb/errors.h"
#include "adodb/recordset.h"
#include "adodb/sqlserver/password_verifier.h"

#include <QElapsedTimer>

using namespace sqlservertest;
using adodb::Connection;
namespace errc = automation::errc;

namespace {

// Table t's name column holds at most 5 characters, so inserting 'too long' (8 characters) is a
// sure way to make a statement fail inside a transaction.
class SessionLimits : public ScratchConnection {
protected:
    void SetUp() override
    {
        ScratchConnection::SetUp();
        conn.Execute(QStringLiteral("create table t (id integer primary key, name varchar(5))"));
    }
    // The scalar comes back as text and is converted here, so a failed conversion would count as 0
    // rows.
    qint64 rows() { return scalar(QStringLiteral("select count(*) from t")).toLongLong(); }
};

}  // namespace

// A connection that was never opened already reports ADO's default limits: 15 seconds to open and
// 30 per command.
TEST_F(SessionLimits, DefaultsAreAdosOwn)
{
    Connection fresh;
    EXPECT_EQ(fresh.ConnectionTimeout(), 15);
    EXPECT_EQ(fresh.CommandTimeout(), 30);
}

TEST_F(SessionLimits, SlowStatementIsCancelledAtItsTimeOutAndTheConnectionStays)
{
    // With a 1-second limit, the 20-second sleep must be cancelled. The 8000 ms bound shows the
    // cancel ended it, not the sleep.
    conn.setCommandTimeout(1);
    QElapsedTimer timer;
    timer.start();
    const auto e = raised([&] { conn.Execute(QStringLiteral("select pg_sleep(20)")); });
    EXPECT_LT(timer.elapsed(), 8000);
    EXPECT_EQ(hex(e.number()), hex(errc::QueryTimeout));
    EXPECT_EQ(e.description(), QStringLiteral("Query timeout expired"));
    // Timing out cancels only the statement. The session is not marked lost, and the next query on
    // it runs normally.
    EXPECT_FALSE(adodb::isConnectionLost(e));
    EXPECT_EQ(scalar(QStringLiteral("select 41 + 1")), QStringLiteral("42"));

    // 0 is no limit; a statement within the limit is untouched.
    conn.setCommandTimeout(0);
    // The 1.2-second sleep is longer than the earlier 1-second limit, so it only finishes because
    // 0 lifted the limit.
    EXPECT_EQ(scalar(QStringLiteral("select pg_sleep(1.2)::text || 'done'")), QStringLiteral("done"));
}

TEST_F(SessionLimits, ACancelThatLandsLateNeverReachesTheNextStatement)
{
    // The cancel sent at the time-out is held on its way until the
    // connection sends its next statement: the statement it was sent for
    // has ended on its own by then.
    const testsupport::CancelHoldingProxy proxy(pg::port());
    // A port of 0 means the proxy could not listen, and nothing after this would mean anything.
    ASSERT_NE(proxy.port(), 0);
    const pg::Login login = pg::passwordLogin();
    Connection conn;
    conn.Open(pg::loginConnectionString(QStringLiteral("127.0.0.1,%1").arg(proxy.port()), db.name(), login.user,
                                        login.password));
    conn.setCommandTimeout(1);
    const auto value = [&](const QString& sql) { return conn.Execute(sql)->Fields(0).Value().toString(); };
    // The 1.5-second sleep outlasts the 1-second limit, yet its value still arrives. The count of
    // one shows that a cancel was sent for it all the same.
    EXPECT_EQ(value(QStringLiteral("select pg_sleep(1.5)::text || 'done'")), QStringLiteral("done"));
    EXPECT_EQ(proxy.cancelsPassed(), 1);
    conn.setCommandTimeout(0);
    // With no limit set, the next statement must return its own value and must not be hit by the
    // earlier, delayed cancel.
    EXPECT_EQ(value(QStringLiteral("select pg_sleep(0.5)::text || 'next'")), QStringLiteral("next"));
}

TEST_F(SessionLimits, StalledServerDropsTheConnectionAfterItsCancelGoesUnanswered)
{
    conn.setCommandTimeout(1);
    // The server process behind this connection is stopped before the timer starts, so the insert
    // can neither finish nor answer the cancel it gets when the time runs out.
    const testsupport::StoppedBackend stopped(testsupport::backendPid(conn));
    QElapsedTimer timer;
    timer.start();
    const auto e = raised([&] { conn.Execute(QStringLiteral("insert into t values (1, 'a')")); });
    EXPECT_LT(timer.elapsed(), 8000);
    EXPECT_EQ(hex(e.number()), hex(errc::QueryTimeout));
    // When the cancel gets no answer, the error is still QueryTimeout, but this time the
    // connection is marked lost.
    EXPECT_TRUE(adodb::isConnectionLost(e)) << e.what();
    // Every later call says the connection is gone, at once.
    timer.restart();
    const auto later = raised([&] { conn.Execute(QStringLiteral("select 1")); });
    // Once the connection is known to be lost, later calls fail in under 500 ms with
    // UnspecifiedError and do not wait for any timeout.
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_TRUE(adodb::isConnectionLost(later)) << later.what();
    EXPECT_EQ(hex(later.number()), hex(errc::UnspecifiedError));
}

TEST_F(SessionLimits, ConnectionEndedByTheServerIsReportedAsLost)
{
    // Ending the server process outside the query path means the loss is only found on the next
    // call. Both the first call and the repeated one must report the connection as lost.
    testsupport::terminateBackend(testsupport::backendPid(conn));
    const auto e = raised([&] { conn.Execute(QStringLiteral("select 1")); });
    EXPECT_EQ(hex(e.number()), hex(errc::UnspecifiedError));
    EXPECT_TRUE(adodb::isConnectionLost(e)) << e.what();
    EXPECT_TRUE(adodb::isConnectionLost(raised([&] { conn.Execute(QStringLiteral("select 1")); })));
    // Close still works on a lost connection and leaves it closed.
    conn.Close();
    EXPECT_EQ(conn.State(), adodb::adStateClosed);
}

// The first Update writes while the connection is alive. After the server process ends, the second
// Update must report the loss through the recordset's own write path, not through Execute.
TEST_F(SessionLimits, RowStoreOnALostConnectionReportsItLost)
{
    adodb::Recordset rs;
    rs.Open(QStringLiteral("select * from t"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    rs.AddNew();
    rs.Fields(0).setValue(automation::Variant::fromLong(1));
    rs.Update();
    testsupport::terminateBackend(testsupport::backendPid(conn));
    rs.AddNew();
    rs.Fields(0).setValue(automation::Variant::fromLong(2));
    const auto e = raised([&] { rs.Update(); });
    EXPECT_TRUE(adodb::isConnectionLost(e)) << e.what();
}

TEST_F(SessionLimits, ConnectionTimeoutPropertyLimitsTheOpen)
{
    // The listener's port takes the connection, but the open never gets an answer, so only the
    // connection timeout can end the open.
    const testsupport::SilentListener listener;
    ASSERT_NE(listener.port(), 0);
    Connection silent;
    silent.setConnectionTimeout(2);
    QElapsedTimer timer;
    timer.start();
    const auto e = raised([&] {
        silent.Open(QStringLiteral("Provider=SQLNCLI;Server=127.0.0.1,%1;Database=master;Uid=a; Pwd=b;")
                        .arg(listener.port()));
    });
    // The elapsed time must fall between the 2-second limit, with some slack, and 8000 ms. This
    // shows that the property, not some other limit, ended the open.
    EXPECT_GE(timer.elapsed(), 1500);
    EXPECT_LT(timer.elapsed(), 8000);
    EXPECT_EQ(hex(e.number()), hex(errc::UnspecifiedError));
    // The fixture's connection is already open, and changing its connection timeout then raises
    // ObjectOpen.
    EXPECT_EQ(hex(raised([&] { conn.setConnectionTimeout(5); }).number()), hex(errc::ObjectOpen));
}

TEST_F(SessionLimits, TransactionsCommitAndRollBack)
{
    conn.BeginTrans();
    conn.Execute(QStringLiteral("insert into t values (1, 'a')"));
    adodb::Recordset rs;
    rs.Open(QStringLiteral("select * from t"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    rs.AddNew();
    rs.Fields(0).setValue(automation::Variant::fromLong(2));
    rs.Update();
    rs.Close();
    // The rollback undoes both the Execute insert and the recordset's AddNew/Update, so both went
    // through the one open transaction.
    conn.RollbackTrans();
    EXPECT_EQ(rows(), 0);

    conn.BeginTrans();
    conn.Execute(QStringLiteral("insert into t values (3, 'c')"));
    conn.CommitTrans();
    EXPECT_EQ(rows(), 1);

    // With no transaction open, both commit and rollback raise NoTransaction.
    EXPECT_EQ(hex(raised([&] { conn.CommitTrans(); }).number()), hex(errc::NoTransaction));
    EXPECT_EQ(hex(raised([&] { conn.RollbackTrans(); }).number()), hex(errc::NoTransaction));
}

TEST_F(SessionLimits, FailedStatementLeavesTheTransactionToBeRolledBack)
{
    conn.BeginTrans();
    conn.Execute(QStringLiteral("delete from t"));
    conn.Execute(QStringLiteral("insert into t values (1, 'a')"));
    // The 8-character name does not fit varchar(5), so the statement fails with StatementError
    // inside the transaction.
    EXPECT_EQ(hex(raised([&] { conn.Execute(QStringLiteral("insert into t values (2, 'too long')")); }).number()),
              hex(errc::StatementError));
    // Nothing of it can be committed.
    EXPECT_EQ(hex(raised([&] { conn.CommitTrans(); }).number()), hex(errc::StatementError));
    // The failed commit keeps nothing: the delete and the first insert are both gone, and the
    // table is left empty.
    EXPECT_EQ(rows(), 0);
    // Outside a transaction the connection is usable again at once.
    conn.Execute(QStringLiteral("insert into t values (5, 'e')"));
    EXPECT_EQ(rows(), 1);
}

namespace {

// A login whose name and password hold what a connection string uses as syntax.
class HostileLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dropping first clears a role that an earlier, failed run may have left. The name is put
        // in double quotes as-is because it holds no double quote.
        pg::exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(user));
        // The password's single quotes are doubled to form the SQL literal. The double quote
        // inside it needs nothing in single quotes.
        pg::exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(user, QString(password).replace("'", "''")));
    }
    void TearDown() override { pg::exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(user)); }

    // Fills a template whose values sit bare between ';' separators. Whether the blanks, ';' and
    // quotes in the login arrive intact depends only on how fillConnectionTemplate encodes them.
    QString filled(const QString& u, const QString& p) const
    {
        return adodb::fillConnectionTemplate(
            QStringLiteral("Provider=SQLNCLI;Server=@SERVER@;Database=@DATABASE@;Uid=@USER@; Pwd=@PWD@;"),
            {{QStringLiteral("@SERVER@"), pg::serverByPort()},
             {QStringLiteral("@DATABASE@"), QStringLiteral("master")},
             {QStringLiteral("@USER@"), u},
             {QStringLiteral("@PWD@"), p}});
    }

    // The leading and trailing blanks, ';', '"' and '\'' cover what the connection string and the
    // SQL literal treat as syntax.
    const QString user = QStringLiteral(" odd;user ");
    const QString password = QStringLiteral(" p;w\"d'e ");
};

}  // namespace

TEST_F(HostileLogin, NamesAndPasswordsReachTheServerWhole)
{
    Connection conn;
    conn.Open(filled(user, password));
    auto rs = conn.Execute(QStringLiteral("select current_user"));
    // current_user must equal the name with its blanks and ';', showing that the name was neither
    // trimmed nor split.
    EXPECT_EQ(rs->Fields(0).Value().toString(), user);

    // The password cut at its ";" is another password.
    Connection cut;
    // " p" is what cutting the password at its ';' would send. It must fail to log in.
    EXPECT_EQ(hex(raised([&] { cut.Open(filled(user, QStringLiteral(" p"))); }).number()),
              hex(errc::UnspecifiedError));
}

TEST_F(HostileLogin, UserNameCannotTurnOnTrustedAuthentication)
{
    Connection conn;
    // The embedded "Trusted_Connection=yes" must stay part of the user name. The open fails as a
    // bad login and does not switch to trusted authentication.
    const auto e = raised([&] { conn.Open(filled(QStringLiteral("nobody;Trusted_Connection=yes"), QString())); });
    EXPECT_EQ(hex(e.number()), hex(errc::UnspecifiedError));
    EXPECT_EQ(conn.State(), adodb::adStateClosed);
}

TEST_F(HostileLogin, PasswordVerifierLetsTheLoginConnectWithTheClearPassword)
{
    Connection admin;
    admin.Open(pg::trustedConnectionString(pg::serverByInstance(), QStringLiteral("master")));
    // The verifier is computed through the admin's open connection, with ';' in the password.
    const QString verifier = adodb::sqlserver::passwordVerifier(admin, QStringLiteral("n3w;pass"));
    // The prefix fixes the method as SCRAM-SHA-256 with 4096 iterations.
    EXPECT_TRUE(verifier.startsWith(QStringLiteral("SCRAM-SHA-256$4096:"))) << verifier;
    EXPECT_FALSE(verifier.contains(QStringLiteral("n3w;pass")));
    EXPECT_NE(verifier, adodb::sqlserver::passwordVerifier(admin, QStringLiteral("n3w;pass")));  // salted afresh
    // Storing the verifier sets the role's password without the clear text ever being sent in SQL.
    admin.Execute(QStringLiteral("ALTER ROLE \"%1\" PASSWORD '%2'").arg(user, verifier));

    Connection conn;
    conn.Open(filled(user, QStringLiteral("n3w;pass")));
    EXPECT_EQ(conn.State(), adodb::adStateOpen);
}
