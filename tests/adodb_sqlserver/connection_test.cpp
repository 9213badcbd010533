// Opening SQL Server connection strings against the project's instance:
// server-name forms, both authentications, failures, provider names,
// reopening, and switching databases with USE.
#include "sqlserver_test_support.h"
#include "support/silent_listener.h"

#include "adodb/provider.h"
#include "adodb/recordset.h"
#include "win/system.h"

#include <QElapsedTimer>

using namespace sqlservertest;
using adodb::Connection;
namespace errc = automation::errc;

namespace {

enum class Auth { Trusted, Login };

// server is a function, so names built at run time, such as the computer name, are filled in when
// the test runs.
struct TemplateCase {
    const char* name;
    QString (*server)();
    Auth auth;
    bool master;  // the database left empty in the template: "master"
};

QString dotInstance() { return QStringLiteral(".\\SQLEXPRESS"); }
QString localInstance() { return QStringLiteral("(local)\\SQLEXPRESS"); }
QString localhostInstance() { return QStringLiteral("localhost\\SQLEXPRESS"); }
// The "host,port" form, with the fixture server's port.
QString computerAndPort() { return win::computerName() + QStringLiteral(",%1").arg(pg::port()); }

class ConnectionTemplate : public ::testing::TestWithParam<TemplateCase> {
protected:
    // Each test case gets its own scratch database, named from "conn".
    pg::ScratchDatabase db{QStringLiteral("conn")};
};

}  // namespace

// The placeholders are filled by plain replace. The Trusted template has no @USER@ or @PWD@, so
// those replaces change nothing. Trusted connections must run as the OS user, and logins as the
// login user. "master" is reported by the server as "postgres".
TEST_P(ConnectionTemplate, OpensAndRunsAsTheRightRole)
{
    const TemplateCase& c = GetParam();
    // The installer's templates, filled by plain text replacement.
    QString text = c.auth == Auth::Trusted
        ? QStringLiteral("Provider=SQLNCLI;Server=@SERVER@;Database=@DATABASE@; Trusted_Connection=yes;MARS Connection=True;")
        : QStringLiteral("Provider=SQLNCLI;Server=@SERVER@;Database=@DATABASE@;Uid=@USER@; Pwd=@PWD@;MARS Connection=True;");
    const pg::Login login = pg::passwordLogin();
    text.replace(QStringLiteral("@SERVER@"), c.server());
    text.replace(QStringLiteral("@DATABASE@"), c.master ? QStringLiteral("master") : db.name());
    text.replace(QStringLiteral("@USER@"), login.user);
    text.replace(QStringLiteral("@PWD@"), login.password);

    Connection conn;
    conn.Open(text, QString(), QString(), adodb::adOptionUnspecified);
    ASSERT_EQ(conn.State(), adodb::adStateOpen);
    auto rs = conn.Execute(QStringLiteral("select current_user as who, current_database() as db"));
    // Field names are looked up without regard to case: "WHO" finds the alias who.
    EXPECT_EQ(rs->Fields(QStringLiteral("WHO")).Value().toString(), c.auth == Auth::Trusted ? pg::osUser() : login.user);
    EXPECT_EQ(rs->Fields(QStringLiteral("Db")).Value().toString(), c.master ? QStringLiteral("postgres") : db.name());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ConnectionTemplate,
    ::testing::Values(TemplateCase{"ComputerInstanceTrusted", pg::serverByInstance, Auth::Trusted, false},
                      TemplateCase{"ComputerInstanceLogin", pg::serverByInstance, Auth::Login, false},
                      TemplateCase{"DotInstanceTrusted", dotInstance, Auth::Trusted, true},
                      TemplateCase{"LocalInstanceLogin", localInstance, Auth::Login, false},
                      TemplateCase{"LocalhostInstanceTrusted", localhostInstance, Auth::Trusted, false},
                      TemplateCase{"LoopbackPortLogin", pg::serverByPort, Auth::Login, true},
                      TemplateCase{"ComputerPortTrusted", computerAndPort, Auth::Trusted, false}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// One connection string that must fail, with a piece of text its error must contain.
struct FailureCase {
    const char* name;
    QString (*connectionString)();
    const char* expectedText;  // part of libpq's or the server's message
};

QString wrongPassword()
{
    return pg::loginConnectionString(pg::serverByInstance(), QStringLiteral("master"), pg::passwordLogin().user,
                                     QStringLiteral("not-the-password"));
}
QString wrongPasswordOverTcp()
{
    return pg::loginConnectionString(pg::serverByPort(), QStringLiteral("master"), pg::passwordLogin().user,
                                     QStringLiteral("not-the-password"));
}
QString unknownHost()
{
    return pg::trustedConnectionString(QStringLiteral("nosuchhost.invalid\\SQLEXPRESS"), QStringLiteral("master"));
}
QString unknownInstance()
{
    return pg::trustedConnectionString(win::computerName() + QStringLiteral("\\NOSUCHINSTANCE"),
                                       QStringLiteral("master"));
}
QString unknownDatabase()
{
    return pg::trustedConnectionString(pg::serverByInstance(), QStringLiteral("NoSuchDatabase_x"));
}
QString noLoginName()
{
    // Empty user and password in the login form.
    return pg::loginConnectionString(pg::serverByInstance(), QStringLiteral("master"), QString(), QString());
}

class ConnectionFailure : public ::testing::TestWithParam<FailureCase> {};

}  // namespace

// Every failure surfaces as UnspecifiedError, with the library's or server's text carried in the
// description. The connection stays closed.
TEST_P(ConnectionFailure, RaisesUnspecifiedErrorWithTheMessage)
{
    Connection conn;
    const auto e = raised([&] { conn.Open(GetParam().connectionString()); });
    EXPECT_EQ(hex(e.number()), hex(errc::UnspecifiedError)) << e.what();
    EXPECT_TRUE(e.description().contains(QString::fromUtf8(GetParam().expectedText))) << e.what();
    EXPECT_EQ(conn.State(), adodb::adStateClosed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionFailure,
    ::testing::Values(
        FailureCase{"WrongPassword", wrongPassword, "password authentication failed for user \"meridel_login\""},
        FailureCase{"WrongPasswordOverTcp", wrongPasswordOverTcp, "password authentication failed"},
        FailureCase{"UnknownHost", unknownHost, "nosuchhost.invalid"},
        FailureCase{"UnknownInstance", unknownInstance, "service \"NOSUCHINSTANCE\" not found"},
        FailureCase{"UnknownDatabase", unknownDatabase, "database \"NoSuchDatabase_x\" does not exist"},
        FailureCase{"NoLoginName", noLoginName, "no login name"}),
    [](const auto& info) { return std::string(info.param.name); });

// Connect Timeout=2 must bound the wait. At least 1.5 s shows the wait really happened; under 8 s
// shows the timeout was honored rather than some longer default.
TEST(ConnectionTimeout, AServerThatDoesNotAnswerFailsWithinTheLoginTimeOut)
{
    // A socket that listens but never speaks: the kernel accepts the
    // connection, nothing answers the login.
    const testsupport::SilentListener listener;
    // The test needs a real port to point at, so it stops if the listener reports 0.
    ASSERT_NE(listener.port(), 0);
    const int port = listener.port();

    Connection conn;
    QElapsedTimer timer;
    timer.start();
    const auto e = raised([&] {
        conn.Open(QStringLiteral("Provider=SQLNCLI;Server=127.0.0.1,%1;Database=master;Uid=a; Pwd=b;Connect Timeout=2;")
                      .arg(port));
    });
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(hex(e.number()), hex(errc::UnspecifiedError));
    EXPECT_TRUE(e.description().contains(QStringLiteral("timeout"))) << e.what();
    EXPECT_GE(elapsed, 1500);
    EXPECT_LT(elapsed, 8000);
}

namespace {

class ProviderNames : public ::testing::Test {
protected:
    // Puts back the full provider list so the restriction does not reach other tests.
    void TearDown() override { adodb::ProviderRegistry::instance().reset(); }
};

}  // namespace

TEST_F(ProviderNames, OnlyRegisteredNamesOpen)
{
    // Only SQLNCLI11 stays registered, so the plain SQLNCLI name in the first string gives
    // ProviderNotFound and leaves the connection closed. The same string with SQLNCLI11 opens, and
    // after reset the plain name opens again.
    adodb::ProviderRegistry::instance().keepOnly({QStringLiteral("SQLNCLI11")});
    const QString first = pg::trustedConnectionString(pg::serverByInstance(), QStringLiteral("master"));
    Connection conn;
    const auto e = raised([&] { conn.Open(first); });
    EXPECT_EQ(e.number(), errc::ProviderNotFound) << e.what();
    EXPECT_EQ(conn.State(), adodb::adStateClosed);

    QString fallback = first;
    fallback.replace(QStringLiteral("SQLNCLI"), QStringLiteral("SQLNCLI11"));
    conn.Open(fallback);
    EXPECT_EQ(conn.State(), adodb::adStateOpen);

    adodb::ProviderRegistry::instance().reset();
    Connection again;
    again.Open(first);
    EXPECT_EQ(again.State(), adodb::adStateOpen);
}

namespace {
using ConnectionState = ScratchConnection;
}

// Execute and Close on a closed connection raise ObjectClosed. Open with empty arguments reuses
// the stored ConnectionString and database, and Open while open raises ObjectOpen.
TEST_F(ConnectionState, ClosedConnectionReopensWithEmptyArguments)
{
    const QString text = conn.ConnectionString();
    conn.Close();
    EXPECT_EQ(conn.State(), adodb::adStateClosed);
    EXPECT_EQ(raised([&] { conn.Execute(QStringLiteral("select 1")); }).number(), errc::ObjectClosed);
    EXPECT_EQ(raised([&] { conn.Close(); }).number(), errc::ObjectClosed);

    conn.Open(QString(), QString(), QString(), adodb::adOptionUnspecified);
    EXPECT_EQ(conn.State(), adodb::adStateOpen);
    EXPECT_EQ(conn.ConnectionString(), text);
    EXPECT_EQ(scalar(QStringLiteral("select current_database()")), db.name());
    EXPECT_EQ(raised([&] { conn.Open(); }).number(), errc::ObjectOpen);
}

// The scratch database's name is in lower case, yet an upper-case name in the string opens it.
TEST_F(ConnectionState, DatabaseNamesCompareWithoutCase)
{
    // CREATE DATABASE with an unquoted name folds it to lower case.
    Connection upper;
    upper.Open(pg::trustedConnectionString(pg::serverByInstance(), db.name().toUpper()));
    auto rs = upper.Execute(QStringLiteral("select current_database()"));
    EXPECT_EQ(rs->Fields(0).Value().toString(), db.name());
}

namespace {

struct UseCase {
    const char* name;
    const char* batch;  // %1: the database name
    bool upper;         // the name written in upper case
};

// Takes both the ScratchConnection fixture and one UseCase parameter.
class UseDatabase : public ScratchConnection, public ::testing::WithParamInterface<UseCase> {};

}  // namespace

// Each form of USE, brackets, plain, quoted, surrounding whitespace or upper case, moves conn to
// the other database. The batch gives a closed recordset with no rows, the user stays the OS user,
// and USE [master] brings back "postgres".
TEST_P(UseDatabase, SwitchesTheConnection)
{
    pg::ScratchDatabase other{QStringLiteral("other")};
    other.exec(QStringLiteral("create table marker (x int); insert into marker values (7)"));
    const QString name = GetParam().upper ? other.name().toUpper() : other.name();
    // The database name fills the batch's %1.
    auto none = conn.Execute(QString::fromLatin1(GetParam().batch).arg(name));
    EXPECT_EQ(none->State(), adodb::adStateClosed);
    EXPECT_EQ(scalar(QStringLiteral("select current_database()")), other.name());
    EXPECT_EQ(scalar(QStringLiteral("select x from marker")), QStringLiteral("7"));
    EXPECT_EQ(scalar(QStringLiteral("select current_user")), pg::osUser());
    // And back to the maintenance database by its SQL Server name.
    conn.Execute(QStringLiteral("USE [master]\r\n"));
    EXPECT_EQ(scalar(QStringLiteral("select current_database()")), QStringLiteral("postgres"));
}

INSTANTIATE_TEST_SUITE_P(Forms, UseDatabase,
                         ::testing::Values(UseCase{"Bracketed", "USE [%1]", false},
                                           UseCase{"Plain", "use %1", false},
                                           UseCase{"Quoted", "USE \"%1\";", false},
                                           UseCase{"BracketedUpper", "\r\n  Use [%1]\r\n", true},
                                           UseCase{"PlainUpper", "USE %1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An unknown database raises StatementError naming it, and the connection stays on its original
// database.
TEST_F(UseDatabase, UnknownDatabaseFailsAndKeepsTheConnection)
{
    const auto e = raised([&] { conn.Execute(QStringLiteral("USE [nosuchdb_for_use]")); });
    EXPECT_EQ(hex(e.number()), hex(errc::StatementError));
    EXPECT_TRUE(e.description().contains(QStringLiteral("nosuchdb_for_use"))) << e.what();
    EXPECT_EQ(scalar(QStringLiteral("select current_database()")), db.name());
}

// After USE, a login connection still runs as the login, not as the OS user.
TEST_F(UseDatabase, LoginConnectionKeepsItsCredentials)
{
    const pg::Login login = pg::passwordLogin();
    Connection byLogin;
    byLogin.Open(pg::loginConnectionString(pg::serverByPort(), QStringLiteral("master"), login.user, login.password));
    byLogin.Execute(QStringLiteral("USE [%1]").arg(db.name()));
    auto rs = byLogin.Execute(QStringLiteral("select current_user, current_database()"));
    EXPECT_EQ(rs->Fields(0).Value().toString(), login.user);
    EXPECT_EQ(rs->Fields(1).Value().toString(), db.name());
}

// A recordset opened before USE still writes to the database it was opened on. Once the connection
// is closed, its Update raises ObjectClosed.
TEST_F(UseDatabase, RecordsetOpenedBeforeKeepsItsDatabaseUntilClose)
{
    pg::ScratchDatabase other{QStringLiteral("other")};
    db.exec(QStringLiteral("create table here (x int)"));
    adodb::Recordset rs;
    rs.Open(QStringLiteral("Select * from here"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    conn.Execute(QStringLiteral("USE [%1]").arg(other.name()));
    rs.AddNew();
    rs.Fields(0).setValue(automation::Variant::fromLong(1));
    rs.Update();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from here")), QStringLiteral("1"));

    conn.Close();
    rs.AddNew();
    rs.Fields(0).setValue(automation::Variant::fromLong(2));
    EXPECT_EQ(raised([&] { rs.Update(); }).number(), errc::ObjectClosed);
}
