// SQL-DMO over the project's PostgreSQL instance: the server list, login,
// version and the database list.
#include "sqldmo/sqldmo.h"
#include "support/backend_control.h"
#include "support/pg_test_env.h"
#include "support/raised.h"
#include "support/silent_listener.h"
#include "win/system.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pg = testsupport::pg;
namespace errc = automation::errc;

namespace {

using testsupport::raised;

QStringList names(const sqldmo::NameList& list)
{
    QStringList out;
    // The list is indexed from 1 to Count(), so this loop starts at 1; Item(0) and Item(Count() +
    // 1) raise SubscriptOutOfRange.
    for (int i = 1; i <= list.Count(); ++i)
        out << list.Item(i);
    return out;
}

// Points PGSERVICEFILE elsewhere for the life of the object.
class ServiceFileOverride {
public:
    // The old PGSERVICEFILE value is read before it is overwritten, so the destructor can put it
    // back when the object leaves scope.
    explicit ServiceFileOverride(const QString& path) : m_old(qgetenv("PGSERVICEFILE"))
    {
        qputenv("PGSERVICEFILE", path.toLocal8Bit());
    }
    ~ServiceFileOverride() { qputenv("PGSERVICEFILE", m_old); }

private:
    QByteArray m_old;
};

}  // namespace

TEST(ListAvailableSQLServers, NamesTheInstanceOfTheServiceFile)
{
    // The expected server name depends on the pg fixture's instance, so the test stops early when
    // no instance directory is set.
    ASSERT_FALSE(pg::instanceDir().isEmpty()) << "needs the pg fixture";
    sqldmo::Application app;
    const sqldmo::NameList list = app.ListAvailableSQLServers();
    // The instance shows up as the computer name followed by "\SQLEXPRESS", so the expected name
    // is built the same way.
    EXPECT_TRUE(names(list).contains(win::computerName() + QStringLiteral("\\SQLEXPRESS"))) << names(list).join(
        QLatin1Char(' ')).toStdString();
    // Both bounds are checked, one index below the valid range and one above it.
    EXPECT_EQ(raised([&] { list.Item(0); }).number(), errc::SubscriptOutOfRange);
    EXPECT_EQ(raised([&] { list.Item(list.Count() + 1); }).number(), errc::SubscriptOutOfRange);
}

TEST(ListAvailableSQLServers, EveryServiceInFileOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("services.conf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file lists SECOND before FIRST, so a name-sorted list would put them the other way
    // round; the comment line must not become an entry.
    f.write("# two instances\n[SECOND]\nhost=/nowhere\nport=1\n\n[FIRST]\nport=2\n");
    f.close();
    ServiceFileOverride override(path);
    const QStringList listed = names(sqldmo::Application().ListAvailableSQLServers());
    const QString self = win::computerName();
    const int second = listed.indexOf(self + QStringLiteral("\\SECOND"));
    const int first = listed.indexOf(self + QStringLiteral("\\FIRST"));
    ASSERT_GE(second, 0) << listed.join(QLatin1Char(' ')).toStdString();
    // FIRST must come right after SECOND, which holds only if services are listed in file order.
    EXPECT_EQ(first, second + 1);
    // While the override is in effect, the fixture's service file is not read, so its default
    // instance must be absent.
    EXPECT_FALSE(listed.contains(self + QStringLiteral("\\SQLEXPRESS")));
}

namespace {

struct LoginCase {
    const char* name;
    bool secure;
};

class Connect : public ::testing::TestWithParam<LoginCase> {};

}  // namespace

TEST_P(Connect, ReadsVersionAndDatabases)
{
    // This database is created for the test and must later be listed with SystemObject false.
    pg::ScratchDatabase db{QStringLiteral("dmo")};
    sqldmo::SQLServer server;
    server.setLoginTimeout(15);
    server.setLoginSecure(GetParam().secure);
    const pg::Login login = pg::passwordLogin();
    // A secure login passes an empty user and password, while the other case passes the fixture's
    // password login.
    if (GetParam().secure)
        server.Connect(pg::serverByInstance(), QString(), QString());
    else
        server.Connect(pg::serverByInstance(), login.user, login.password);

    EXPECT_EQ(server.VersionMajor(), 15);
    EXPECT_TRUE(server.VersionString().startsWith(QStringLiteral("PostgreSQL 15."))) << server.VersionString().toStdString();

    const sqldmo::DatabaseList dbs = server.Databases();
    QMap<QString, bool> system;
    for (int i = 1; i <= dbs.Count(); ++i)
        system.insert(dbs.Item(i).Name(), dbs.Item(i).SystemObject());
    // Each of the three built-in databases must be present, and each must be marked as a system
    // object.
    for (const char* name : {"postgres", "template0", "template1"}) {
        ASSERT_TRUE(system.contains(QString::fromLatin1(name))) << name;
        EXPECT_TRUE(system.value(QString::fromLatin1(name))) << name;
    }
    ASSERT_TRUE(system.contains(db.name()));
    EXPECT_FALSE(system.value(db.name()));
    EXPECT_EQ(raised([&] { dbs.Item(dbs.Count() + 1); }).number(), errc::SubscriptOutOfRange);
}

// The case names "Secure" and "Login" become the suffixes of the test names.
INSTANTIATE_TEST_SUITE_P(Logins, Connect, ::testing::Values(LoginCase{"Secure", true}, LoginCase{"Login", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectFailure, WrongPasswordGivesTheServersText)
{
    sqldmo::SQLServer server;
    server.setLoginSecure(false);
    const auto e = raised([&] { server.Connect(pg::serverByPort(), pg::passwordLogin().user, QStringLiteral("nope")); });
    EXPECT_EQ(e.number(), errc::UnspecifiedError);
    EXPECT_TRUE(e.description().contains(QStringLiteral("password authentication failed"))) << e.what();
    // A failed Connect leaves the object unconnected, so later getters raise instead of using a
    // half-open session.
    EXPECT_EQ(raised([&] { server.VersionMajor(); }).number(), errc::UnspecifiedError);
}

TEST(ConnectFailure, NotConnectedObjectRaises)
{
    sqldmo::SQLServer server;
    // Before any Connect, both the getters and Databases() throw RuntimeError.
    EXPECT_THROW(server.VersionString(), automation::RuntimeError);
    EXPECT_THROW(server.Databases(), automation::RuntimeError);
    server.setLoginSecure(true);
    server.Connect(pg::serverByInstance());
    EXPECT_EQ(server.VersionMajor(), 15);
    // After DisConnect the object is back in the unconnected state, so the getters throw again.
    server.DisConnect();
    EXPECT_THROW(server.VersionMajor(), automation::RuntimeError);
}

TEST(ConnectFailure, SilentServerFailsWithinTheLoginTimeOut)
{
    const testsupport::SilentListener listener;
    ASSERT_NE(listener.port(), 0);

    sqldmo::SQLServer server;
    server.setLoginTimeout(2);
    server.setLoginSecure(true);
    QElapsedTimer timer;
    timer.start();
    // The server is given in "host,port" form, pointing at the listener.
    const auto e = raised([&] { server.Connect(QStringLiteral("127.0.0.1,%1").arg(listener.port())); });
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(e.number(), errc::UnspecifiedError);
    // The limit of 8000 ms is four times the 2-second login timeout, which leaves room for slow
    // machines.
    EXPECT_LT(elapsed, 8000);
}

// A server that stops answering after the login: the query ends with a
// time-out within the login's time limit, and the session with it.
TEST(ConnectFailure, StalledServerEndsTheQueryAndTheSession)
{
    // The process id makes the role name unique to this run, so the pg_stat_activity lookup finds
    // only this session's backend.
    const QString role = QStringLiteral("dmo_stall_%1").arg(QCoreApplication::applicationPid());
    // A role left behind by an earlier run with the same name is dropped first.
    pg::exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    pg::exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'pw'").arg(role));
    int pid = 0;
    {
        sqldmo::SQLServer server;
        server.setLoginTimeout(2);
        server.setLoginSecure(false);
        server.Connect(pg::serverByPort(), role, QStringLiteral("pw"));
        EXPECT_EQ(server.VersionMajor(), 15);
        pid = pg::scalar(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = '%1'").arg(role)).toInt();
        ASSERT_NE(pid, 0);
        {
            // The backend is stopped only for this scope; a query sent while it is stopped must
            // end with QueryTimeout.
            const testsupport::StoppedBackend stopped(pid);
            EXPECT_EQ(raised([&] { server.VersionString(); }).number(), errc::QueryTimeout);
        }
        // Once the backend runs again, the session is still over, so later calls raise
        // UnspecifiedError.
        EXPECT_EQ(raised([&] { server.Databases(); }).number(), errc::UnspecifiedError);
        EXPECT_EQ(raised([&] { server.VersionMajor(); }).number(), errc::UnspecifiedError);
    }
    // The backend is ended before the role is dropped.
    testsupport::terminateBackend(pid);
    pg::exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
}
