// The installer against hostile input and an unreliable server, through the
// window on the offscreen platform: names that could reach another database,
// a server lost or stalled while phase 2 or phase 3 runs, and a failing login
// batch whose password must not reach the server's log.
#include "form_fixture.h"

#include "support/backend_control.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

using namespace formtest;
using automation::Variant;

namespace {

// The exact prompt of the one box a refused name raises; the refused cases compare it whole, so
// any change to the installer's wording must be made here too.
const QString kBadNameMessage = QStringLiteral(
    "Nome database non valido: al massimo 63 byte, senza virgolette, apici, parentesi quadre o caratteri di controllo");

// Scripts shaped as the shipped ones: the creation script creates the
// database and comments on it, the object script switches to it and makes
// ZR01_SCHEMA, ZR02_DEFSCHEMA and some more tables, the login script grants
// on it, switches to it and leaves a mark there.
void writeSwitchingScripts(const ProgramDirectory& dir)
{
    // @DB@ is where the typed name goes, inside double quotes, so a name holding a double quote
    // could end the quoting early and add words to the statement.
    dir.write(QStringLiteral("Script/CREATEDB.SQL"),
              "CREATE DATABASE \"@DB@\"\r\nGO\r\nCOMMENT ON DATABASE \"@DB@\" IS 'Meridel PRO'\r\nGO\r\n");
    // The object script reaches the database by the bracketed form, so a name holding ']' would
    // end the bracket early; that is the shape the Bracket case is refused against.
    QByteArray objects = "USE [@DB@]\r\nGO\r\n"
                         "CREATE TABLE ZR01_SCHEMA (c integer)\r\nGO\r\n"
                         "CREATE TABLE ZR02_DEFSCHEMA (c integer primary key)\r\nGO\r\n";
    // Twelve more tables give the object script many batches after the second, so an interruption
    // that waits for the second batch still finds work left to stop.
    for (int i = 0; i < 12; ++i)
        objects += "CREATE TABLE t_object" + QByteArray::number(i) + " (c integer)\r\nGO\r\n";
    // The object script's file name follows sqlVersionMajor, so the same text is written under the
    // names for majors 0, 9 and 10 and the installer finds it whatever version it sees; the real
    // value is put back afterwards so nothing later sees a changed module state.
    const int16_t held = dunvale::Global::moduleState().sqlVersionMajor;
    for (int16_t major : {int16_t(0), int16_t(9), int16_t(10)}) {
        dunvale::Global::moduleState().sqlVersionMajor = major;
        dir.write(QStringLiteral("Script/") + dunvale::Global::objectScriptName(), objects);
    }
    dunvale::Global::moduleState().sqlVersionMajor = held;
    // t_login marks the database the login script ran in; the tests look for it to tell where that
    // script ran and whether it ran at all.
    dir.write(QStringLiteral("Script/LOGIN.SQL"), "GRANT CONNECT ON DATABASE \"@DB@\" TO PUBLIC\r\nGO\r\n"
                                                  "USE [@DB@]\r\nGO\r\nCREATE TABLE t_login (c integer)\r\nGO\r\n");
}

// One single-column row per number, counting up: numbers(1, 3) gives rows 1, 2, 3, which the
// installing cases read back from ZR01_SCHEMA.
std::vector<adodb::Row> numbers(int from, int count)
{
    std::vector<adodb::Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({Variant::fromLong(from + i)});
    return rows;
}

// Reads the first column of each row as text, in the order the query returns them; a query with no
// rows gives an empty list.
QStringList column0(adodb::Connection& conn, const QString& sql)
{
    QStringList out;
    auto rs = conn.Execute(sql);
    while (!rs->Eof()) {
        out.append(rs->Fields(0).Value().toString());
        rs->MoveNext();
    }
    return out;
}

// Runs `action` once from the event loop, as soon as `ready` holds; the
// installer yields after every script batch and every row it stores.
class WhenReady {
public:
    // The 1 ms timer only ticks while the event loop runs, that is while the installer yields
    // inside a click, so the check falls between two batches or two rows.
    WhenReady(QObject* owner, std::function<bool()> ready, std::function<void()> action)
        : m_timer(owner), m_ready(std::move(ready)), m_action(std::move(action))
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The timer keeps running after the action; m_fired keeps the action to a single run
            // however many ticks follow.
            if (!m_fired && m_ready()) {
                m_fired = true;
                m_action();
            }
        });
        m_timer.start();
    }
    // Tests assert this after the run, since an interruption that never happened would leave every
    // later expectation testing an uninterrupted run.
    bool fired() const { return m_fired; }

private:
    QTimer m_timer;
    std::function<bool()> m_ready;
    std::function<void()> m_action;
    bool m_fired = false;
};

class SafetyTest : public WindowFixture {
protected:
    // Program files are written before the window opens; each test then starts from phase 1.
    void SetUp() override
    {
        writeSwitchingScripts(dir);
        writeEmptyDataFiles(dir);
        openWindow();
    }

    void passPhase1()
    {
        click(QStringLiteral("cmdTestConnStep1"));
        // The prompts of every box shown are streamed so a failed connection test shows the
        // server's message.
        ASSERT_TRUE(form->step1Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
        click(QStringLiteral("cmdAvanti"));
        ASSERT_EQ(form->step(), 2);
    }
    // The whole phase runs inside the click, with the installer yielding to the event loop, so any
    // WhenReady set up before this call acts during the run.
    void runPhase2(const QString& name, bool deleteExisting = false)
    {
        typeInto(QStringLiteral("txtDataBase"), name);
        setDeleteExisting(deleteExisting);
        click(QStringLiteral("cmdExec"));
    }
    // One small-icon key per row of the table list; phase 3 sets "OK" or "NO" there for each
    // table.
    QStringList listIcons()
    {
        auto* lv = child<widgets::ListView>(QStringLiteral("LwTab"));
        QStringList icons;
        for (int i = 0; i < lv->itemCount(); ++i)
            icons.append(lv->smallIcon(i));
        return icons;
    }
    // True while the loading label names the table, e.g. loading("ZR02") while ZR02 is being
    // stored.
    bool loading(const char* code) const
    {
        return label(QStringLiteral("LblBarra"))->text().contains(QString::fromLatin1(code));
    }
};

// ---------------------------------------------------------------------------
// Hostile names.

struct HostileName {
    const char* name;
    // The name typed, made from a neighbour database's name.
    QString (*typed)(const QString& neighbour);
    // Whether the name must be accepted and installed under exactly that name, or refused with
    // kBadNameMessage.
    bool installs;
};

// Pads with 'x' until the UTF-8 length reaches the given bytes: a start of 22 bytes gets 41 x's
// for 63.
QString padded(const QString& start, int bytes)
{
    return start + QString(bytes - start.toUtf8().size(), QLatin1Char('x'));
}

class HostileNameTest : public SafetyTest, public ::testing::WithParamInterface<HostileName> {};

TEST_P(HostileNameTest, InstallsIntoExactlyTheDatabaseNamedOrIsRefused)
{
    // A neighbour database with a planted row, named like the typed name's start.
    const QString neighbour = pg::uniqueDatabaseName("nb");
    // Listed for dropping before it exists, so it is dropped even when an assertion below stops
    // the test.
    databasesToDrop.append(neighbour);
    openTrusted()->Execute(QStringLiteral("CREATE DATABASE ") + quoted(neighbour));
    // The planted 42 lets the end of the test see whether the neighbour was written to.
    openTrusted(neighbour)->Execute(QStringLiteral("CREATE TABLE ZR01_SCHEMA (c integer); INSERT INTO ZR01_SCHEMA VALUES (42)"));
    const QString name = GetParam().typed(neighbour);
    databasesToDrop.append(name);
    const QString databasesSql = QStringLiteral("select datname from pg_database order by datname");
    const QString tablesSql = QStringLiteral(
        "select relname from pg_class where relnamespace = 'public'::regnamespace order by relname");
    const QStringList databasesBefore = column0(*openTrusted(), databasesSql);
    const QStringList masterTablesBefore = column0(*openTrusted(), tablesSql);
    // Three rows for ZR01, read back after phase 3 to show they went into the typed database.
    writeDataFile(dir.filePath(QStringLiteral("TABSTD/ZR01.XML")), {column("c", adodb::adInteger)}, numbers(1, 3));

    passPhase1();
    runPhase2(name);

    if (GetParam().installs) {
        ASSERT_TRUE(form->step2Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(databaseExists(name));
        click(QStringLiteral("cmdAvanti"));  // enters phase 3 and loads the standard tables
        EXPECT_TRUE(form->step3Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
        auto installed = openTrusted(name);
        // current_database() must equal the typed name byte for byte, blanks included, not a
        // trimmed or cut form.
        EXPECT_EQ(column0(*installed, QStringLiteral("select current_database()")), QStringList{name});
        EXPECT_EQ(column0(*installed, QStringLiteral("select c::text from ZR01_SCHEMA order by c")),
                  QStringList({"1", "2", "3"}));
        EXPECT_EQ(count(*installed, QStringLiteral("t_login")), 0);
        // Both lists are sorted on the client, since the server's collation may order names with
        // blanks or accents otherwise.
        QStringList expected = databasesBefore;
        expected.append(name);
        expected.sort();
        QStringList after = column0(*openTrusted(), databasesSql);
        after.sort();
        EXPECT_EQ(after, expected);
    } else {
        // A refused name raises one box with no icon, phase 2 stays failed, and no database was
        // created.
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].prompt, kBadNameMessage);
        EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::None);
        EXPECT_FALSE(form->step2Ok());
        EXPECT_EQ(column0(*openTrusted(), databasesSql), databasesBefore);
    }
    // Nothing else changed: the neighbour keeps its one row and got no
    // objects, the maintenance database got no tables.
    auto nb = openTrusted(neighbour);
    EXPECT_EQ(column0(*nb, QStringLiteral("select c::text from ZR01_SCHEMA")), QStringList{"42"});
    // The lowercase name comes from the unquoted CREATE TABLE above, which the server folds to
    // lowercase; any other table here would mean the installer ran objects in the neighbour.
    EXPECT_EQ(column0(*nb, tablesSql), QStringList{"zr01_schema"});
    EXPECT_EQ(column0(*openTrusted(), tablesSql), masterTablesBefore);
}

// Accepted names keep blanks, a semicolon and non-ASCII letters whole: cut at the semicolon,
// "Semicolon" would be the neighbour itself. The limit is 63 UTF-8 bytes, so SixtyThreeBytes
// installs and SixtyFourBytes is refused; 100 letters U+00E0 take 200 bytes. TemplateCopy, passed
// into the double-quoted script, would read as creating "stolen" from the neighbour as template,
// which is why quotes, apostrophes and brackets are refused.
INSTANTIATE_TEST_SUITE_P(
    Names, HostileNameTest,
    ::testing::Values(
        HostileName{"Semicolon", [](const QString& nb) { return nb + QStringLiteral(";b"); }, true},
        HostileName{"Blank", [](const QString& nb) { return nb + QStringLiteral(" b"); }, true},
        HostileName{"LeadingBlank", [](const QString& nb) { return QLatin1Char(' ') + nb; }, true},
        HostileName{"TrailingBlanks", [](const QString& nb) { return nb + QStringLiteral("  "); }, true},
        HostileName{"NonAsciiThatFits", [](const QString& nb) { return nb + QStringLiteral("_città_Ünï"); }, true},
        HostileName{"SixtyThreeBytes", [](const QString& nb) { return padded(nb + QStringLiteral("à"), 63); }, true},
        HostileName{"SixtyFourBytes", [](const QString& nb) { return padded(nb, 64); }, false},
        HostileName{"HundredAccentedLetters", [](const QString&) { return QString(100, QChar(0xE0)); }, false},
        HostileName{"TemplateCopy",
                    [](const QString& nb) { return QStringLiteral("stolen\" TEMPLATE \"") + nb; }, false},
        HostileName{"QuoteAndComment", [](const QString& nb) { return nb + QStringLiteral("\" --"); }, false},
        HostileName{"Bracket", [](const QString& nb) { return nb + QStringLiteral("]b"); }, false},
        HostileName{"Apostrophe", [](const QString& nb) { return nb + QStringLiteral("'b"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// "Cancella se esistente" drops the database the scripts then create, blanks
// and all: a name typed with a leading blank must not drop the database
// named without it.
TEST_F(SafetyTest, DeleteExistingDropsOnlyTheDatabaseNamedAsTyped)
{
    const QString neighbour = pg::uniqueDatabaseName("nb");
    databasesToDrop.append(neighbour);
    openTrusted()->Execute(QStringLiteral("CREATE DATABASE ") + quoted(neighbour));
    openTrusted(neighbour)->Execute(QStringLiteral("CREATE TABLE kept (c integer); INSERT INTO kept VALUES (42)"));
    // The only difference from the neighbour's name is the leading blank, so trimming the name
    // would drop the neighbour instead.
    const QString name = QLatin1Char(' ') + neighbour;
    databasesToDrop.append(name);
    openTrusted()->Execute(QStringLiteral("CREATE DATABASE ") + quoted(name));
    // old_objects tells whether the existing database was really dropped before the scripts ran.
    openTrusted(name)->Execute(QStringLiteral("CREATE TABLE old_objects (c integer)"));

    passPhase1();
    runPhase2(name, true);

    ASSERT_TRUE(form->step2Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    // The neighbour still holds its row, so the drop did not reach it.
    EXPECT_EQ(column0(*openTrusted(neighbour), QStringLiteral("select c::text from kept")), QStringList{"42"});
    EXPECT_EQ(count(*openTrusted(name), QStringLiteral("t_login")), 0);  // made again by the scripts
    // No old_objects left in the blank-led database shows it was dropped and then made again.
    EXPECT_EQ(column0(*openTrusted(name), QStringLiteral("select count(*)::text from pg_class where relname = "
                                                         "'old_objects'")),
              QStringList{"0"});
}

TEST_F(SafetyTest, UserNameCannotSwitchToTrustedAuthentication)
{
    chooseSqlLogin();
    // Spliced as text into a connection string, the part after ';' would switch to trusted
    // authentication; the connection test must fail instead.
    typeInto(QStringLiteral("txtUser"), QStringLiteral("nobody;Trusted_Connection=yes"));
    typeInto(QStringLiteral("txtPWD"), QString());
    click(QStringLiteral("cmdTestConnStep1"));
    EXPECT_FALSE(form->step1Ok());
    ASSERT_EQ(boxes.shown.size(), 1);
    // Exactly one box, titled as the failed open, and phase 1 stays failed.
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("OPEN Connection"));
}

TEST_F(SafetyTest, LoginWithSemicolonsAndQuotesConnectsAsItself)
{
    // The process id keeps the role name unique between test runs sharing a server.
    const QString user = QStringLiteral("dv;user%1").arg(getpid());
    // Leading and trailing blanks, a semicolon and both kinds of quote, each of which a connection
    // string or SQL literal could misread.
    const QString password = QStringLiteral(" p;w\"d'e ");
    QString literal = password;
    // Apostrophes are doubled for the SQL literal, so d'e becomes d''e while the role still gets
    // the password as typed.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    testsupport::pg::exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(quoted(user)));
    testsupport::pg::exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(quoted(user), literal));
    chooseSqlLogin();
    typeInto(QStringLiteral("txtUser"), user);
    typeInto(QStringLiteral("txtPWD"), password);
    click(QStringLiteral("cmdTestConnStep1"));
    EXPECT_TRUE(form->step1Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    ASSERT_NE(form->connection(), nullptr);
    auto rs = form->connection()->Execute(QStringLiteral("select current_user"));
    // current_user shows the session logged in as exactly this role, semicolon and all.
    EXPECT_EQ(rs->Fields(0).Value().toString(), user);
    // The installer's session is closed before the role it uses is dropped.
    form->connection()->Close();
    testsupport::pg::exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(quoted(user)));
}

// ---------------------------------------------------------------------------
// A server lost or stalled.

TEST_F(SafetyTest, ServerLostDuringPhase2EndsTheRunOnce)
{
    const QString name = pg::uniqueDatabaseName("lost2");
    databasesToDrop.append(name);
    passPhase1();
    // Once the object script has begun, the installer's session is ended.
    WhenReady kill(
        form.get(), [&] { return label(QStringLiteral("LblNTab"))->text().toInt() >= 2; },
        [&] { testsupport::terminateBackend(testsupport::backendPid(*form->connection())); });
    runPhase2(name);
    ASSERT_TRUE(kill.fired());

    // Two boxes, the server's error for the batch and then the interruption notice, show the run
    // stopped at the first failure instead of reporting each remaining batch.
    ASSERT_EQ(boxes.shown.size(), 2) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("ExecScript"));
    EXPECT_TRUE(boxes.shown[0].prompt.contains(QStringLiteral("terminating connection"))) << boxes.shown[0].prompt.toStdString();
    EXPECT_EQ(boxes.shown[1].prompt, QStringLiteral("OPERAZIONE INTERROTTA"));
    EXPECT_FALSE(form->step2Ok());
    EXPECT_EQ(summary(2), QStringLiteral("NO"));
    EXPECT_EQ(imageKey(QStringLiteral("ImgStep2")), QStringLiteral("NO"));
    const QStringList log = dir.logLines();
    // One error line in the installer's log, and the last line reports phase 2 ended with
    // anomalies.
    EXPECT_EQ(log.filter(QStringLiteral("Errore : ")).size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.last(), QStringLiteral("\tSTEP 2 TERMINATO CON ANOMALIE"));
    // The login script did not run anywhere.
    EXPECT_EQ(count(*openTrusted(), QStringLiteral("pg_class where relname = 't_login'")), 0);
    EXPECT_EQ(count(*openTrusted(name), QStringLiteral("pg_class where relname = 't_login'")), 0);

    // The window is usable: a new run with "Cancella se esistente" installs.
    boxes.shown.clear();
    // "Cancella se esistente" is needed because the half-built database from the broken run is
    // still there.
    runPhase2(name, true);
    EXPECT_TRUE(form->step2Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(*openTrusted(name), QStringLiteral("t_login")), 0);
}

// How phase 3 loses its server while the second table loads.
enum class Interruption { Terminate, Stall };

class ServerLostInPhase3 : public SafetyTest, public ::testing::WithParamInterface<Interruption> {};

TEST_P(ServerLostInPhase3, OneBoxTablesBeforeIntactTheFailedOneAsItWasTheRestNotAttempted)
{
    const QString name = pg::uniqueDatabaseName("lost3");
    databasesToDrop.append(name);
    passPhase1();
    runPhase2(name);
    ASSERT_TRUE(form->step2Ok());
    // The two rows already in ZR02_DEFSCHEMA must come out of the broken run as they were, not
    // half replaced by the load.
    openTrusted(name)->Execute(QStringLiteral("INSERT INTO ZR02_DEFSCHEMA VALUES (100), (101)"));
    writeDataFile(dir.filePath(QStringLiteral("TABSTD/ZR01.XML")), {column("c", adodb::adInteger)}, numbers(1, 5));
    // 400 rows keep ZR02 loading long enough for the interruption to fall in the middle of it.
    writeDataFile(dir.filePath(QStringLiteral("TABSTD/ZR02.XML")), {column("c", adodb::adInteger)}, numbers(1, 400));

    std::unique_ptr<testsupport::StoppedBackend> stopped;
    WhenReady interrupt(
        form.get(), [&] { return loading("ZR02") && form->progressValue() >= 100; },
        [&] {
            adodb::Connection& conn = *form->connection();
            if (GetParam() == Interruption::Terminate) {
                testsupport::terminateBackend(testsupport::backendPid(conn));
            } else {
                // The timeout is set before the backend is stopped, so the installer's next
                // command fails with a timeout.
                conn.setCommandTimeout(1);
                stopped = std::make_unique<testsupport::StoppedBackend>(testsupport::backendPid(conn));
            }
        });
    click(QStringLiteral("cmdAvanti"));  // enters phase 3 and loads the standard tables
    ASSERT_TRUE(interrupt.fired());

    // One box only, naming the table that failed on its first line, followed by the server's
    // message.
    ASSERT_EQ(boxes.shown.size(), 1) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    const QString expectedText = GetParam() == Interruption::Terminate ? QStringLiteral("terminating connection")
                                                                      : QStringLiteral("Query timeout expired");
    EXPECT_TRUE(boxes.shown[0].prompt.startsWith(QStringLiteral("Tabella ZR02_DEFSCHEMA\n")));
    EXPECT_TRUE(boxes.shown[0].prompt.contains(expectedText)) << boxes.shown[0].prompt.toStdString();
    auto check = openTrusted(name);
    // All five ZR01 rows stored before the break are kept.
    EXPECT_EQ(count(*check, QStringLiteral("ZR01_SCHEMA")), 5);
    EXPECT_EQ(column0(*check, QStringLiteral("select c::text from ZR02_DEFSCHEMA order by c")),
              QStringList({"100", "101"}));
    // The first table is marked OK and every other row NO, both the one that failed and those
    // never tried.
    QStringList expectedIcons(listIcons().size(), QStringLiteral("NO"));
    expectedIcons[0] = QStringLiteral("OK");
    EXPECT_EQ(listIcons(), expectedIcons);
    const QStringList log = dir.logLines();
    EXPECT_TRUE(log.contains(QStringLiteral("\tInstallazione tabella ZR02_DEFSCHEMA")));
    // Exactly two tables were started, ZR01 and ZR02; none after the failure.
    EXPECT_EQ(log.filter(QStringLiteral("Installazione tabella ")).size(), 2) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.last(), QStringLiteral("\tSTEP 3 TERMINATO CON ANOMALIE"));
    EXPECT_FALSE(form->step3Ok());
    EXPECT_EQ(summary(3), QStringLiteral("NO"));
    // The progress bar is hidden and the arrow cursor is back, so the window is left ready for
    // use.
    EXPECT_FALSE(shown(QStringLiteral("Barra")));
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);

    // The server comes back; the window is usable: phase 2 again, then
    // phase 3 loads every table.
    stopped.reset();
    // The test's own session on the database is closed first, since the server refuses to drop a
    // database other sessions are using.
    check.reset();
    boxes.shown.clear();
    // Back to phase 2, where the database is dropped and made again before phase 3 loads every
    // table.
    click(QStringLiteral("cmdIndietro"));
    runPhase2(name, true);
    ASSERT_TRUE(form->step2Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    click(QStringLiteral("cmdAvanti"));
    ASSERT_EQ(form->step(), 3);
    EXPECT_TRUE(form->step3Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(*openTrusted(name), QStringLiteral("ZR02_DEFSCHEMA")), 400);
}

INSTANTIATE_TEST_SUITE_P(Ways, ServerLostInPhase3, ::testing::Values(Interruption::Terminate, Interruption::Stall),
                         [](const auto& info) {
                             return std::string(info.param == Interruption::Terminate ? "BackendTerminated"
                                                                                       : "BackendStalled");
                         });

// A server of its own, stopped while phase 3 loads: the shared instance of
// the other tests stays up.
class StoppedServerTest : public SafetyTest {
protected:
    void SetUp() override
    {
        SafetyTest::SetUp();
        ASSERT_TRUE(m_instance.isValid());
        // The instance is started by the bash script in a temporary directory of its own; the
        // script writes the port it listens on into the file "port" there.
        ASSERT_EQ(instance(QStringLiteral("start")), 0);
        QFile portFile(m_instance.filePath(QStringLiteral("port")));
        ASSERT_TRUE(portFile.open(QIODevice::ReadOnly));
        // Host and port joined by a comma, as typed into the server box.
        m_server = QStringLiteral("127.0.0.1,") + QString::fromLatin1(portFile.readAll().trimmed());
    }
    void TearDown() override
    {
        // The window goes first, so its connection is closed before the instance stops.
        form.reset();
        instance(QStringLiteral("stop"));
    }
    int instance(const QString& action)
    {
        // The script's exit code; 0 means the action succeeded.
        return QProcess::execute(QStringLiteral("bash"),
                                 {QStringLiteral(MERIDEL_PG_INSTANCE_SCRIPT), action, m_instance.path()});
    }
    std::unique_ptr<adodb::Connection> openLogin(const QString& database)
    {
        // Opens the named database with the password login on this test's own instance.
        const testsupport::pg::Login login = testsupport::pg::passwordLogin();
        auto conn = std::make_unique<adodb::Connection>();
        conn->Open(QStringLiteral("Provider=SQLNCLI;Server=%1;Database=%2;Uid=%3; Pwd=%4;")
                       .arg(m_server, database, login.user, login.password));
        return conn;
    }

    QTemporaryDir m_instance;
    QString m_server;
};

TEST_F(StoppedServerTest, ServerStoppedDuringPhase3)
{
    const testsupport::pg::Login login = testsupport::pg::passwordLogin();
    chooseSqlLogin();
    typeInto(QStringLiteral("TxtServer"), m_server);
    typeInto(QStringLiteral("txtUser"), login.user);
    typeInto(QStringLiteral("txtPWD"), login.password);
    // A fixed name is enough here, since the instance is new for each run of this test.
    const QString name = QStringLiteral("stopped");
    passPhase1();
    runPhase2(name);
    ASSERT_TRUE(form->step2Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    writeDataFile(dir.filePath(QStringLiteral("TABSTD/ZR01.XML")), {column("c", adodb::adInteger)}, numbers(1, 5));
    writeDataFile(dir.filePath(QStringLiteral("TABSTD/ZR02.XML")), {column("c", adodb::adInteger)}, numbers(1, 400));

    WhenReady stop(
        form.get(), [&] { return loading("ZR02") && form->progressValue() >= 100; },
        [&] { EXPECT_EQ(instance(QStringLiteral("stop")), 0); });
    click(QStringLiteral("cmdAvanti"));
    ASSERT_TRUE(stop.fired());

    ASSERT_EQ(boxes.shown.size(), 1) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.shown[0].prompt.startsWith(QStringLiteral("Tabella ZR02_DEFSCHEMA\n")))
        << boxes.shown[0].prompt.toStdString();
    QStringList expectedIcons(listIcons().size(), QStringLiteral("NO"));
    expectedIcons[0] = QStringLiteral("OK");
    EXPECT_EQ(listIcons(), expectedIcons);
    EXPECT_FALSE(form->step3Ok());

    // Started again only to inspect what the broken run left.
    ASSERT_EQ(instance(QStringLiteral("start")), 0);
    auto check = openLogin(name);
    EXPECT_EQ(count(*check, QStringLiteral("ZR01_SCHEMA")), 5);
    // The table being loaded when the server stopped holds no rows.
    EXPECT_EQ(count(*check, QStringLiteral("ZR02_DEFSCHEMA")), 0);
}

// ---------------------------------------------------------------------------
// The login password and the server's log.

TEST_F(SafetyTest, FailingLoginBatchLeavesNoClearPasswordInTheServersLog)
{
    const QString role = QStringLiteral("dv_pwlog_%1").arg(getpid());
    // NOSUCHOPTION makes the batch fail on the server, so the statement with the substituted @PWD@
    // ends up in the server's error log.
    dir.write(QStringLiteral("Script/LOGIN.SQL"),
              QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '@PWD@' NOSUCHOPTION /* CREATE LOGIN */\r\nGO\r\n")
                  .arg(role)
                  .toUtf8());
    QFile serverLog(testsupport::pg::instanceDir() + QStringLiteral("/log/server.log"));
    ASSERT_TRUE(serverLog.open(QIODevice::ReadOnly));
    // Only what the server writes from here on is read, so earlier tests' log lines don't count.
    const qint64 start = serverLog.size();
    const QString name = pg::uniqueDatabaseName("pwlog");
    databasesToDrop.append(name);

    passPhase1();
    runPhase2(name);
    // Two error lines in the installer's log, one for each try of the failing batch.
    EXPECT_EQ(dir.logLines().filter(QStringLiteral("*** Errore : ")).size(), 2);

    serverLog.seek(start);
    const QString written = QString::fromUtf8(serverLog.readAll());
    // The failing batch was logged twice (main pass and retry), with the verifier.
    EXPECT_GE(written.count(QStringLiteral("PASSWORD 'SCRAM-SHA-256$")), 2) << written.toStdString();
    // The text must be in neither the server's log nor the installer's log, and the installer's
    // log must not hold the verifier either.
    EXPECT_FALSE(written.contains(QStringLiteral("58140736"))) << written.toStdString();
    EXPECT_FALSE(dir.logLines().join(QLatin1Char('\n')).contains(QStringLiteral("58140736")));
    EXPECT_FALSE(dir.logLines().join(QLatin1Char('\n')).contains(QStringLiteral("SCRAM-SHA-256$")));
}

}  // namespace
