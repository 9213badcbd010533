// The connection layer against the project's PostgreSQL instance.
#include "pg_test_support.h"

#include "support/scripted_message_boxes.h"

#include "win/system.h"

using namespace dunvale;
using namespace enginetest;

namespace {

// Each test starts from a fresh module state. The members give the test three things: a program
// directory that holds the log, message boxes that record what the code under test shows instead
// of displaying it, and a restorer that resets the provider registry. That reset lets keepOnly
// calls in one test stay out of the next.
class ConnectionLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears values such as the SQL version fields, so a value planted by one test, like the 9
        // in the failed version read, cannot reach another.
        resetModuleState();
    }

    ProgramDirectory dir;
    testsupport::ScriptedMessageBoxes boxes;
    // Only its destructor acts: it calls ProviderRegistry::reset when the test ends, whether the
    // test passed or failed.
    RegistryRestorer restorer;
};

// Records the names GetServerList hands over. clear empties items, so an entry preset by a test
// survives only if clear was never called.
class ListSink : public ServerListSink {
public:
    void clear() override { items.clear(); }
    void addItem(const QString& name) override { items.append(name); }
    QStringList items;
};

}  // namespace

// With an empty database name the connection opens the instance's default database, which the
// query reports as "postgres". A successful open must show no box and create no log file.
TEST_F(ConnectionLayer, EmptyDatabaseNameOpensMaster)
{
    const auto conn = Global::OpenSQLConn(Global::kWindowsAuthTemplate, serverName(), QString(), QString(), QString());
    ASSERT_TRUE(conn);
    EXPECT_EQ(conn->State(), adodb::adStateOpen);
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT current_database()")), QStringLiteral("postgres"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_FALSE(dir.logExists());
}

// name becomes the test name suffix and prefixes the failure message. registered is the only set
// of provider names left in the registry for that case.
struct FallbackCase {
    const char* name;
    std::vector<QString> registered;
};

class ProviderFallback : public ConnectionLayer, public ::testing::WithParamInterface<FallbackCase> {};

// Only one provider name is left registered, so the open succeeds only if OpenSQLConn tries that
// name among its attempts. On failure, any prompts shown are joined with '|' into the message.
TEST_P(ProviderFallback, OpensSilentlyWithAnyOfTheThreeNames)
{
    adodb::ProviderRegistry::instance().keepOnly(GetParam().registered);
    const auto conn = Global::OpenSQLConn(Global::kWindowsAuthTemplate, serverName(), QString(), QString(), QString());
    ASSERT_TRUE(conn) << GetParam().name << ": " << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(conn->State(), adodb::adStateOpen);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_FALSE(dir.logExists());
    // The fallback is not remembered: the template still names the first provider.
    EXPECT_TRUE(Global::kWindowsAuthTemplate.startsWith(QStringLiteral("Provider=SQLNCLI;")));
}

// The lambda turns each case's name into the instance name, giving tests that end in /first,
// /second and /third.
INSTANTIATE_TEST_SUITE_P(Names, ProviderFallback,
                         ::testing::Values(FallbackCase{"first", {"SQLNCLI"}}, FallbackCase{"second", {"SQLNCLI10"}},
                                           FallbackCase{"third", {"SQLNCLI11"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With an empty registry every provider name fails. The error must appear exactly once as a box
// and once as a level-one log entry, not once per attempted provider.
TEST_F(ConnectionLayer, NoProviderAfterTwoFallbacksIsReportedOnce)
{
    adodb::ProviderRegistry::instance().keepOnly({});
    EXPECT_FALSE(Global::OpenSQLConn(Global::kWindowsAuthTemplate, serverName(), QString(), QString(), QString()));
    const QString text =
        QStringLiteral("OpenSQLConn error : 3706 Provider cannot be found. It may not be properly installed.");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].prompt, text);
    // The expected entry is a tab, the same text as the box, then one newline.
    EXPECT_EQ(dir.logBody(), QStringLiteral("\t") + text + QStringLiteral("\n"));
}

struct WrongPasswordCase {
    const char* name;
    std::vector<QString> registered;
};

class WrongPassword : public ConnectionLayer, public ::testing::WithParamInterface<WrongPasswordCase> {};

// Builds a wrong password by appending "x" to the right one. Whether all three providers or only
// the newest is registered, exactly one critical "OPEN Connection" box must appear, and its prompt
// must be logged once.
TEST_P(WrongPassword, ShowsOneOpenConnectionBoxAndLogsItOnce)
{
    adodb::ProviderRegistry::instance().keepOnly(GetParam().registered);
    const Login login = passwordLogin();
    // An empty user name would make the failure come from the login rather than the password, so
    // the test stops here.
    ASSERT_FALSE(login.user.isEmpty());
    EXPECT_FALSE(Global::OpenSQLConn(Global::kSqlLoginTemplate, serverName(), QString(), login.user,
                                     login.password + QStringLiteral("x")));
    ASSERT_EQ(boxes.shown.size(), 1);
    const win::MessageBoxRequest& box = boxes.shown[0];
    EXPECT_EQ(box.title, QStringLiteral("OPEN Connection"));
    EXPECT_EQ(box.icon, win::MsgIcon::Critical);
    EXPECT_TRUE(box.prompt.startsWith(QStringLiteral("OpenSQLConn error : ")
                                      + QString::number(automation::errc::UnspecifiedError) + QLatin1Char(' ')))
        << box.prompt.toStdString();
    // The compared string is exactly the prefix expected above, since UnspecifiedError prints as
    // -2147467259. Requiring a longer prompt means some error description follows the code.
    EXPECT_GT(box.prompt.size(), QStringLiteral("OpenSQLConn error : -2147467259 ").size());
    EXPECT_EQ(dir.logBody(), QStringLiteral("\t") + box.prompt + QStringLiteral("\n"));
}

INSTANTIATE_TEST_SUITE_P(Providers, WrongPassword,
                         ::testing::Values(WrongPasswordCase{"all", {"SQLNCLI", "SQLNCLI10", "SQLNCLI11"}},
                                           WrongPasswordCase{"newest", {"SQLNCLI11"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The query must return the login's own name, showing the connection was made with the supplied
// credentials.
TEST_F(ConnectionLayer, RightPasswordOpens)
{
    const Login login = passwordLogin();
    const auto conn = Global::OpenSQLConn(Global::kSqlLoginTemplate, serverName(), QString(), login.user, login.password);
    ASSERT_TRUE(conn) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT current_user")), login.user);
}

// Creates a real database through the admin connection and expects TestDB to open it silently. A
// name with "_manca" appended must fail with exactly one log line carrying the UnspecifiedError
// code, and still no box: TestDB reports only to the log.
TEST_F(ConnectionLayer, TestDBTellsWhetherTheDatabaseOpens)
{
    const QString name = uniqueDatabaseName("dunvale_probe");
    auto admin = adminConnection();
    admin->Execute(QStringLiteral("CREATE DATABASE ") + name);

    EXPECT_TRUE(Global::TestDB(Global::kWindowsAuthTemplate, serverName(), name, QString(), QString()));
    EXPECT_FALSE(dir.logExists());

    EXPECT_FALSE(Global::TestDB(Global::kWindowsAuthTemplate, serverName(), name + QStringLiteral("_manca"), QString(),
                                QString()));
    const QString body = dir.logBody();
    EXPECT_TRUE(body.startsWith(QStringLiteral("\tTestDB - error : ") + QString::number(automation::errc::UnspecifiedError)
                                + QLatin1Char(' ')))
        << body.toStdString();
    EXPECT_EQ(body.count(QLatin1Char('\n')), 1) << body.toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty());

    // Only EXPECT checks come before this line, so the drop still runs when they fail.
    admin->Execute(QStringLiteral("DROP DATABASE ") + name);
}

// The registry keeps only SQLNCLI11, while the template names SQLNCLI first. TestDB fails with
// 3706 and logs it, where OpenSQLConn would have moved on to the other names.
TEST_F(ConnectionLayer, TestDBTriesNoFallback)
{
    adodb::ProviderRegistry::instance().keepOnly({QStringLiteral("SQLNCLI11")});
    EXPECT_FALSE(Global::TestDB(Global::kWindowsAuthTemplate, serverName(), QStringLiteral("master"), QString(),
                                QString()));
    EXPECT_EQ(dir.logBody(),
              QStringLiteral("\tTestDB - error : 3706 Provider cannot be found. It may not be properly installed.\n"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// true selects Windows authentication, and the user and password stay empty. The read must fill
// the major version 15 and a version string containing "15".
TEST_F(ConnectionLayer, ServerVersionReadWithWindowsAuthentication)
{
    Global::GetSQLVersion(true, serverName(), QString(), QString());
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Global::moduleState().sqlVersionMajor, 15);
    EXPECT_TRUE(Global::moduleState().sqlVersionString.contains(QStringLiteral("15"))) << Global::moduleState().sqlVersionString.toStdString();
    // Checked after the read, against the expected script name for this server.
    EXPECT_EQ(Global::objectScriptName(), QStringLiteral("TeskDATA2008_V20200000.SQL"));
}

TEST_F(ConnectionLayer, ServerVersionReadWithALogin)
{
    const Login login = passwordLogin();
    // false selects the SQL login, so the real user and password are passed.
    Global::GetSQLVersion(false, serverName(), login.user, login.password);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Global::moduleState().sqlVersionMajor, 15);
}

// Plants older version values, then reads from an instance name that does not exist. Exactly one
// critical box titled "GetSQLVersion" must appear, and its prompt must not repeat the title. Both
// planted values must survive, and nothing may be logged.
TEST_F(ConnectionLayer, FailedVersionReadShowsTheErrorAndKeepsTheOldValues)
{
    Global::moduleState().sqlVersionMajor = 9;
    Global::moduleState().sqlVersionString = QStringLiteral("versione precedente");
    Global::GetSQLVersion(true, win::computerName() + QStringLiteral("\\NOSUCHINSTANCE"), QString(), QString());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("GetSQLVersion"));
    EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::Critical);
    EXPECT_FALSE(boxes.shown[0].prompt.isEmpty());
    EXPECT_FALSE(boxes.shown[0].prompt.startsWith(QStringLiteral("GetSQLVersion")));
    EXPECT_EQ(Global::moduleState().sqlVersionMajor, 9);
    EXPECT_EQ(Global::moduleState().sqlVersionString, QStringLiteral("versione precedente"));
    EXPECT_FALSE(dir.logExists());
}

// A preset "vecchio" entry must be gone after the call, and the current server must be listed. The
// returned status string is compared exactly.
TEST_F(ConnectionLayer, ServerListReplacesTheComboEntries)
{
    ListSink sink;
    sink.items = {QStringLiteral("vecchio")};
    EXPECT_EQ(Global::GetServerList(sink), QStringLiteral("GetServerList : Operazione riuscita"));
    EXPECT_FALSE(sink.items.contains(QStringLiteral("vecchio")));
    EXPECT_TRUE(sink.items.contains(serverName())) << sink.items.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_FALSE(dir.logExists());
}

// The name must be non-empty, equal the platform's computer name, and leave no log file.
TEST_F(ConnectionLayer, ComputerNameIsTheHostName)
{
    EXPECT_FALSE(Global::ComputerName().isEmpty());
    EXPECT_EQ(Global::ComputerName(), win::computerName());
    EXPECT_FALSE(dir.logExists());
}
