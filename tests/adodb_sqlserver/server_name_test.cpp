// SQL Server's server names resolved to libpq connection keywords.
#include "pgconnect/pg_connect.h"
#include "pgconnect/server_name.h"
#include "win/system.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* name;
    QString (*server)();
    const char* expected;  // keyword=value pairs joined by blanks
};

// Builds "key=value" pairs, decoded as UTF-8 and joined by single blanks in the order the
// parameters come, so each expected string also fixes the order: {service TCP, host dbhost} gives
// "service=TCP host=dbhost". No parameters give an empty string.
QString join(const pgconnect::Parameters& params)
{
    QStringList parts;
    for (const auto& [k, v] : params)
        parts << QString::fromUtf8(k + '=' + v);
    return parts.join(QLatin1Char(' '));
}

// Each case runs against the service file that SetUp writes, so that the ports and hosts in the
// expected strings come from that file and not from the machine's own configuration.
class ServerNames : public ::testing::TestWithParam<NameCase> {
protected:
    void SetUp() override
    {
        // A service file of our own: SOCKETED listens on 6543 through a socket folder.
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("services.conf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SOCKETED]\nhost=/run/here\nport=6543\ndbname=postgres\n[TCP]\nhost=10.1.2.3\nport=7000\n");
        f.close();
        // The previous value is kept so that TearDown can put it back. Later tests then do not
        // read a file that is deleted along with the temporary folder.
        m_old = qgetenv("PGSERVICEFILE");
        qputenv("PGSERVICEFILE", path.toLocal8Bit());
    }
    // This runs before the fixture's members are destroyed, so the variable is restored while the
    // folder still exists.
    void TearDown() override { qputenv("PGSERVICEFILE", m_old); }

    QTemporaryDir dir;
    QByteArray m_old;
};

// The local computer's name is read at run time, so the cases that must name this machine work on
// any machine.
QString computer(const char* rest) { return win::computerName() + QString::fromLatin1(rest); }

}  // namespace

// Resolves the case's server string, flattens the result and compares it, so a wrong key, a wrong
// value or a wrong order all fail.
TEST_P(ServerNames, ResolveToKeywords)
{
    EXPECT_EQ(join(pgconnect::serverParameters(GetParam().server())), QString::fromLatin1(GetParam().expected));
}

// A local machine, whether written as the computer's name, "(local)" or "." with blanks, plus an
// instance gives that instance as a service. A remote host keeps the service and adds itself as
// host. A local port that matches a service's port (6543) gives that service's host and port,
// while an unmatched local port gives the port alone. A loopback address stays a TCP host. The
// local machine alone, even fully qualified, gives nothing. The last argument names each test
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Forms, ServerNames,
    ::testing::Values(
        NameCase{"ComputerInstance", [] { return computer("\\SOCKETED"); }, "service=SOCKETED"},
        NameCase{"LocalInstance", [] { return QStringLiteral("(local)\\SOCKETED"); }, "service=SOCKETED"},
        NameCase{"DotInstanceBlanks", [] { return QStringLiteral(" . \\ SOCKETED "); }, "service=SOCKETED"},
        NameCase{"RemoteInstance", [] { return QStringLiteral("dbhost\\TCP"); }, "service=TCP host=dbhost"},
        NameCase{"LocalPortOfAService", [] { return QStringLiteral("localhost,6543"); }, "host=/run/here port=6543"},
        NameCase{"ComputerPortOfAService", [] { return computer(",6543"); }, "host=/run/here port=6543"},
        NameCase{"LocalOtherPort", [] { return QStringLiteral("(local),5999"); }, "port=5999"},
        NameCase{"RemotePort", [] { return QStringLiteral("10.0.0.7,1433"); }, "host=10.0.0.7 port=1433"},
        NameCase{"LoopbackAddressIsTcp", [] { return QStringLiteral("127.0.0.1,6543"); }, "host=127.0.0.1 port=6543"},
        NameCase{"ComputerAlone", [] { return win::computerName(); }, ""},
        NameCase{"ComputerQualified", [] { return computer(".example.org"); }, ""},
        NameCase{"RemoteAlone", [] { return QStringLiteral("dbhost"); }, "host=dbhost"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DatabaseNames, MasterIsTheMaintenanceDatabase)
{
    EXPECT_EQ(pgconnect::databaseName(QStringLiteral("master")), QStringLiteral("postgres"));
    EXPECT_EQ(pgconnect::databaseName(QStringLiteral("MASTER")), QStringLiteral("postgres"));
    EXPECT_EQ(pgconnect::databaseName(QString()), QStringLiteral("postgres"));
    EXPECT_EQ(pgconnect::databaseName(QStringLiteral("TeskDATA")), QStringLiteral("TeskDATA"));
    EXPECT_EQ(pgconnect::databaseName(QStringLiteral(" TeskDATA ")), QStringLiteral(" TeskDATA "));
    EXPECT_EQ(pgconnect::databaseName(QStringLiteral(" master ")), QStringLiteral("postgres"));
}

TEST(ConnectionParameters, TrustedLoginCarriesNoPassword)
{
    pgconnect::ConnectRequest request;
    request.server = QStringLiteral("dbhost,1433");
    request.trusted = true;
    request.user = QStringLiteral("ignored");
    request.password = QStringLiteral("secret");
    request.timeoutSeconds = 0;
    const QString text = join(pgconnect::connectionParameters(request));
    EXPECT_TRUE(text.contains(QStringLiteral("user=") + pgconnect::osUserName())) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("secret")));
    // 0 asks for no limit, as ADO's ConnectionTimeout 0 does.
    EXPECT_TRUE(text.contains(QStringLiteral("connect_timeout=0")));
}
