// The script runner and its three steps against the project's PostgreSQL
// instance. Scripts are written in PostgreSQL's dialect; the runner's
// connection starts on "master" and "USE [name]" moves it to a new database.
#include "pg_test_support.h"

#include "support/backend_control.h"
#include "support/scripted_message_boxes.h"

using namespace dunvale;
using namespace enginetest;
using Counter = dunvale::ObjectCounter;

namespace {

// Each test gets its own program directory, scripted message boxes, recording form, a connection
// opened with Windows authentication, a database name of its own and a login role name of its own.
// TearDown drops both the database and the role, so a test that stops halfway leaves nothing on
// the server.
class ScriptRunnerOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module's abort and createDbBatch flags outlive a run, so they are cleared first;
        // otherwise a flag left by an earlier test would change how this test's failures are
        // handled.
        resetModuleState();
        conn = Global::OpenSQLConn(Global::kWindowsAuthTemplate, serverName(), QString(), QString(), QString());
        // OpenSQLConn reports its failures through message boxes, so the recorded prompts are the
        // only clue when the connection does not open.
        ASSERT_TRUE(conn) << boxes.prompts().join(QLatin1Char('|')).toStdString();
        db = uniqueDatabaseName("dunvale_run");
        // The process id keeps the name apart from test processes running at the same time, and
        // the serial keeps it apart from the other tests in this process, while the name stays
        // short.
        role = QStringLiteral("dvl%1_%2").arg(getpid()).arg(++roleSerial);
    }

    void TearDown() override
    {
        // The runner's connection may still be sitting in the test database after a "USE";
        // PostgreSQL refuses to drop a database that has a session connected to it, so this
        // connection is closed first.
        conn.reset();
        auto admin = adminConnection();
        // IF EXISTS lets tests that never created the database or the role tear down without an
        // error.
        admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + db);
        admin->Execute(QStringLiteral("DROP ROLE IF EXISTS ") + role);
        // Cleared again so that flags set by this test's run, such as abort, cannot reach the next
        // test.
        resetModuleState();
    }

    // The catalog is queried through a separate admin connection, because conn may be inside the
    // database or may already have been reset.
    bool databaseExists()
    {
        auto admin = adminConnection();
        // scalar returns text, so the count is compared with the string "1" rather than with a
        // number.
        return scalar(*admin, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = '") + db
                                  + QStringLiteral("'"))
            == QStringLiteral("1");
    }

    // Runs a script; "@ROLE@" stands for this test's login role.
    bool run(QByteArray script)
    {
        // Only "@ROLE@" is filled in here; "@DB@" and "@PWD@" are left in place for the runner to
        // substitute.
        script.replace("@ROLE@", role.toUtf8());
        // Every run writes the same RUN.SQL, and db is passed so that the runner can replace
        // "@DB@" with it.
        return Global::ExecScript(*conn, dir.writeScript(QStringLiteral("RUN.SQL"), script), db, form);
    }

    // Holds the written scripts and the log that the runner appends to.
    ProgramDirectory dir;
    testsupport::ScriptedMessageBoxes boxes;
    // Records the status text, progress, counters, shown batches and event order that the runner
    // reports.
    RecordingScriptForm form;
    std::shared_ptr<adodb::Connection> conn;
    QString db;
    QString role;  // short, so that a batch head shows the whole statement
    // Shared by every test in the process and never reset, so each SetUp produces a new role name.
    static inline int roleSerial = 0;
};

// Two batches that create the test database and move the connection into it; tests put these in
// front of their own batches so that those batches run inside the new database.
const QByteArray kNewDatabase = "CREATE DATABASE @DB@\nGO\nUSE [@DB@]\nGO\n";

}  // namespace

// The view is run before the table it reads, so it fails in the main pass and is set aside. The
// retry pass runs it after the table exists, and this time it succeeds. Progress counts one more
// than the number of "GO" lines: the 4 here give 5, and the extra one is the empty batch after the
// last "GO".
TEST_F(ScriptRunnerOnServer, BatchThatSucceedsOnRetryLeavesOneErrorLine)
{
    EXPECT_TRUE(run(kNewDatabase
                    + "CREATE VIEW v_later AS SELECT x FROM t_later\nGO\n"
                      "CREATE TABLE t_later (x int)\nGO\n"));
    // Only the main-pass failure of the view is logged, as a single indented line; a retry that
    // succeeds adds no error line.
    EXPECT_EQ(dir.countInLog(QStringLiteral("*** Errore : ")), 1) << dir.logText().toStdString();
    EXPECT_EQ(dir.countInLog(QStringLiteral("\t\t*** Errore : ")), 1);
    EXPECT_TRUE(dir.logText().contains(QStringLiteral("t_later"))) << dir.logText().toStdString();
    // Database, USE and table succeed in the main pass; the retry logs nothing.
    EXPECT_EQ(dir.countInLog(QStringLiteral("\t\tOPERAZIONE RIUSCITA\n")), 3);
    // The view now works, and it returns 0 because the table is empty.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT count(*) FROM v_later")), QStringLiteral("0"));
    // The view runs twice but is counted only once, and the table is counted once as well.
    EXPECT_EQ(form.counters[Counter::Tables], QStringLiteral("1"));
    EXPECT_EQ(form.counters[Counter::Views], QStringLiteral("1"));
    EXPECT_EQ(form.progress, 5);
    EXPECT_EQ(form.progressMax, 5);
    // A batch that succeeds on retry ends the run without any message box.
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The view depends on a table that never exists, so it fails in the main pass and again in the
// retry. The run still returns true because no creation batch is involved. The table batch that
// comes after the failing view still runs.
TEST_F(ScriptRunnerOnServer, BatchThatFailsTwiceLeavesTwoErrorLinesAndTheRunStillSucceeds)
{
    EXPECT_TRUE(run(kNewDatabase + "CREATE VIEW v_bad AS SELECT x FROM t_missing\nGO\nCREATE TABLE t_ok (x int)\nGO\n"));
    const QStringList lines = dir.logBody().split(QLatin1Char('\n')).filter(QStringLiteral("*** Errore : "));
    ASSERT_EQ(lines.size(), 2) << dir.logText().toStdString();
    // The retry failure produces the same server message as the main-pass failure, so the two log
    // lines are identical.
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\t\t*** Errore : ")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("t_missing")));
    // The table exists and is empty, which shows that the earlier failure did not stop the batches
    // after it.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT count(*) FROM t_ok")), QStringLiteral("0"));
}

// The script splits into three batches: the "USE", a batch holding only the two blank lines, and
// an empty batch after the last "GO". The blank-line batch is sent to the server and succeeds. The
// empty batch is not run, but it still counts toward progress, giving 3.
TEST_F(ScriptRunnerOnServer, BlankLineBatchRunsAndEmptyLastBatchDoesNot)
{
    EXPECT_TRUE(run("USE [postgres]\nGO\n\n\nGO\n"));
    EXPECT_EQ(dir.countInLog(QStringLiteral("\t\tOPERAZIONE RIUSCITA\n")), 2) << dir.logText().toStdString();
    EXPECT_EQ(dir.countInLog(QStringLiteral("*** Errore")), 0);
    EXPECT_EQ(form.progressMax, 3);
    EXPECT_EQ(form.progress, 3);
}

// A creation batch that fails ends the run at once: the abort flag is set and one critical box is
// shown. A second CreateDataBase call on the same connection and form then succeeds and clears the
// abort flag.
TEST_F(ScriptRunnerOnServer, FailingCreationBatchStopsTheRunAndANewAttemptStartsAfresh)
{
    dir.writeScript(QStringLiteral("CREATEDB.SQL"),
                    "CREATE DATABASE @DB@ WITH NO_SUCH_OPTION = 1\nGO\nCREATE TABLE t_after (x int)\nGO\n");
    EXPECT_FALSE(Global::CreateDataBase(*conn, db, form));
    EXPECT_TRUE(Global::moduleState().abort);

    ASSERT_EQ(boxes.shown.size(), 1);
    const win::MessageBoxRequest box = boxes.shown[0];
    const QString head = QStringLiteral("Si è verificato un errore durante la creazione del database.\nErrore : ");
    EXPECT_TRUE(box.prompt.startsWith(head)) << box.prompt.toStdString();
    // PostgreSQL folds unquoted identifiers to lower case, so the server's message names the
    // option in lower case.
    EXPECT_TRUE(box.prompt.contains(QStringLiteral("no_such_option"))) << box.prompt.toStdString();
    EXPECT_EQ(box.title, QStringLiteral("ExecScript"));
    EXPECT_EQ(box.icon, win::MsgIcon::Critical);
    // The expected head is built from the batch as the runner sends it, with "\r\n" line ends, and
    // is cut to the first 50 characters that the log shows of a batch.
    const QString batchHead = (QStringLiteral("CREATE DATABASE ") + db + QStringLiteral(" WITH NO_SUCH_OPTION = 1\r\n")).left(50);
    // The log holds exactly three lines: the creation section header, the batch head, and the
    // fatal box text with its newlines flattened to spaces. There is no separate indented "Errore"
    // line and no retry line.
    EXPECT_EQ(dir.logBody(), QStringLiteral("\tSCRIPT DI CREAZIONE DATABASE\n\t\t") + batchHead
                                 + QStringLiteral("\n\t\t*** ") + QString(box.prompt).replace(QLatin1Char('\n'), QLatin1Char(' '))
                                 + QStringLiteral("\n"));
    // Nothing after the failed batch: no second batch, no retry, bar where it was.
    EXPECT_EQ(form.commands.size(), 1);
    // The failed batch does not advance the bar; its maximum of 3 comes from the script's two "GO"
    // lines plus one.
    EXPECT_EQ(form.progress, 0);
    EXPECT_EQ(form.progressMax, 3);
    // The step ended early, so the status keeps its "in progress" text with the database name in
    // upper case.
    EXPECT_EQ(form.status, QStringLiteral("Installazione database ") + db.toUpper() + QStringLiteral(" in corso ....."));
    EXPECT_FALSE(databaseExists());

    // The script file is rewritten; the fixture, the connection and the form carry over from the
    // failed attempt.
    dir.writeScript(QStringLiteral("CREATEDB.SQL"), "CREATE DATABASE @DB@\nGO\n");
    EXPECT_TRUE(Global::CreateDataBase(*conn, db, form));
    EXPECT_FALSE(Global::moduleState().abort);
    EXPECT_EQ(form.status, QStringLiteral("Installazione database ") + db.toUpper() + QStringLiteral(" terminata "));
    EXPECT_TRUE(databaseExists());
}

// Batches marked with the "CREATE LOGIN" keyword, even when it appears inside a comment, have
// "@PWD@" replaced, and each of them adds to the user counter. The fourth batch has no keyword, so
// it keeps the placeholder text and simply selects it. The date batch fails twice.
TEST_F(ScriptRunnerOnServer, LoginBatchesGetThePasswordWhichTheLogNeverShows)
{
    EXPECT_TRUE(run(kNewDatabase
                    + "CREATE ROLE @ROLE@ PASSWORD '@PWD@' LOGIN /* CREATE LOGIN */\nGO\n"
                      "/* CREATE LOGIN */ CREATE TABLE pwd_seen AS SELECT '@PWD@'::text AS p\nGO\n"
                      "/* CREATE LOGIN */ SELECT '@PWD@ non è una data'::date\nGO\n"
                      "SELECT '@PWD@'::text AS untouched\nGO\n"));
    // All three keyword batches are counted, including the date batch that fails.
    EXPECT_EQ(form.counters[Counter::Users], QStringLiteral("3"));
    EXPECT_EQ(form.counters[Counter::Tables], QStringLiteral("1"));

    // The executed batches carry the password's verifier, never the password
    // itself; batches without the keyword keep the placeholder.
    const QString verifier = scalar(*conn, QStringLiteral("SELECT p FROM pwd_seen"));
    // The verifier is in PostgreSQL's stored SCRAM-SHA-256 form, with 4096 iterations.
    EXPECT_TRUE(verifier.startsWith(QStringLiteral("SCRAM-SHA-256$4096:"))) << verifier.toStdString();
    // PostgreSQL stores a password that is already given in SCRAM form exactly as it is, so the
    // role's stored value is the same verifier the batches received.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = '%1'").arg(role)),
              verifier);
    // Logging in with the plain password shows that the verifier the runner built matches that
    // password.
    const auto login =
        Global::OpenSQLConn(Global::kSqlLoginTemplate, serverName(), db, role, QStringLiteral("58140736"));
    ASSERT_TRUE(login) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    login->Close();

    // Nor the verifier: an eight-digit password is soon found from it.
    const QString log = dir.logText();
    EXPECT_FALSE(log.contains(QStringLiteral("58140736"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("SCRAM-SHA-256$"))) << log.toStdString();
    // In the logged batch head, the password's place is masked with eight asterisks.
    EXPECT_TRUE(log.contains(QStringLiteral("\t\tCREATE ROLE ") + role + QStringLiteral(" PASSWORD '********'")))
        << log.toStdString();
    // The date batch fails in the main pass and again in the retry, which gives two error lines.
    const QStringList errors = dir.logBody().split(QLatin1Char('\n')).filter(QStringLiteral("*** Errore : "));
    ASSERT_EQ(errors.size(), 2) << log.toStdString();
    // The server echoes the input value in its error message, and the log masks the password's
    // place there too.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("******** non è una data"))) << errors[0].toStdString();
}

// The three installer steps run in order on one connection and form: creation, objects and users.
// The test then checks the counters, checks that the log has no "*** " marker and that no box was
// shown, and logs in as the new role.
TEST_F(ScriptRunnerOnServer, ThreeStepsInstallADatabase)
{
    // This reads the server's major version into module state; the object step chooses its script
    // name from that version.
    Global::GetSQLVersion(true, serverName(), QString(), QString());
    ASSERT_EQ(Global::moduleState().sqlVersionMajor, 15);
    dir.writeScript(QStringLiteral("CREATEDB.SQL"), "CREATE DATABASE @DB@\nGO\n");
    // This is the object script name chosen for major versions 10 and above. One batch holds both
    // a CREATE TABLE and an ALTER ... ADD CONSTRAINT, so it adds to both the table and the
    // constraint counters.
    dir.writeScript(QStringLiteral("TeskDATA2008_V20200000.SQL"),
                    "USE [@DB@]\nGO\n"
                    "CREATE TABLE zr01_schema (id int PRIMARY KEY, nome varchar(50))\nGO\n"
                    "CREATE TABLE ba01_settore (id int, schema_id int);\n"
                    "ALTER TABLE ba01_settore ADD  CONSTRAINT fk_schema FOREIGN KEY (schema_id) REFERENCES zr01_schema (id)\n"
                    "GO\n"
                    "CREATE VIEW v_schema AS SELECT nome FROM zr01_schema\nGO\n"
                    "CREATE PROCEDURE p_vuota() LANGUAGE sql AS $$ SELECT 1 $$\nGO\n");
    // The role name is inserted here with arg, while "@PWD@" is left for the user step to fill.
    dir.writeScript(QStringLiteral("LOGIN.SQL"),
                    QStringLiteral("CREATE ROLE %1 PASSWORD '@PWD@' LOGIN /* CREATE LOGIN */\nGO\n"
                                   "GRANT SELECT ON zr01_schema TO %1\nGO\n")
                        .arg(role)
                        .toUtf8());

    EXPECT_TRUE(Global::CreateDataBase(*conn, db, form));
    EXPECT_FALSE(Global::moduleState().abort);
    EXPECT_TRUE(Global::InstallDbObjects(*conn, db, form));
    EXPECT_EQ(form.status, QStringLiteral("Installazione oggetti database ") + db.toUpper() + QStringLiteral(" terminata "));
    EXPECT_EQ(form.counters[Counter::Tables], QStringLiteral("2"));
    EXPECT_EQ(form.counters[Counter::Constraints], QStringLiteral("1"));
    EXPECT_EQ(form.counters[Counter::Views], QStringLiteral("1"));
    EXPECT_EQ(form.counters[Counter::StoredProcedures], QStringLiteral("1"));
    EXPECT_TRUE(Global::INSTALUSER(*conn, db, form));
    EXPECT_EQ(form.status, QStringLiteral("Installazione utenti database ") + db.toUpper() + QStringLiteral(" terminata "));
    EXPECT_EQ(form.counters[Counter::Users], QStringLiteral("1"));
    EXPECT_EQ(dir.countInLog(QStringLiteral("*** ")), 0) << dir.logText().toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    // TestDB logs in as the role that LOGIN.SQL created, using the plain password.
    EXPECT_TRUE(Global::TestDB(Global::kSqlLoginTemplate, serverName(), db, role, QStringLiteral("58140736")));
}

TEST_F(ScriptRunnerOnServer, RetriedBatchFailingAfterACreationBatchTakesTheFatalPath)
{
    // The last batch of the main pass creates the database, so the flag it
    // leaves makes a failure in the retry pass fatal.
    EXPECT_FALSE(run("CREATE TABLE t_late AS SELECT * FROM t_never\nGO\nCREATE DATABASE @DB@\n"));
    // The retry failure takes the fatal path, which sets abort, returns false and shows a box.
    EXPECT_TRUE(Global::moduleState().abort);
    EXPECT_TRUE(Global::moduleState().createDbBatch);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("ExecScript"));
    EXPECT_TRUE(boxes.shown[0].prompt.contains(QStringLiteral("t_never"))) << boxes.shown[0].prompt.toStdString();
    const QStringList body = dir.logBody().split(QLatin1Char('\n'));
    // The single "Errore" line comes from the main pass; the retry failure is written as the fatal
    // creation message instead.
    EXPECT_EQ(body.filter(QStringLiteral("*** Errore : ")).size(), 1);
    EXPECT_EQ(body.filter(QStringLiteral("*** Si è verificato un errore durante la creazione del database.")).size(), 1);
}

// t_a fails because t_base is missing, and t_b fails because t_a is missing. t_base then succeeds.
// The retry runs t_a and then t_b; in the reverse order t_b would fail again.
TEST_F(ScriptRunnerOnServer, RetryPassRunsTheSetAsideBatchesInOrderAsStored)
{
    // t_b needs t_a, which needs t_base, created last: the retry pass works
    // only in the order the batches failed.
    EXPECT_TRUE(run(kNewDatabase
                    + "  CREATE TABLE t_a AS SELECT * FROM t_base  \nGO\n"
                      "\tCREATE TABLE t_b AS SELECT * FROM t_a \nGO\n"
                      "CREATE TABLE t_base (x int)\nGO\n"));
    EXPECT_FALSE(Global::moduleState().abort);
    // Both errors come from the main pass; both retries succeed.
    EXPECT_EQ(dir.countInLog(QStringLiteral("*** Errore : ")), 2);
    // The server got the last retried batch untrimmed, line end included.
    const int pid = testsupport::backendPid(*conn);
    auto admin = adminConnection();
    // The leading tab, the trailing space and the "\r\n" reach the server unchanged.
    EXPECT_EQ(scalar(*admin, QStringLiteral("SELECT query FROM pg_stat_activity WHERE pid = %1").arg(pid)),
              QStringLiteral("\tCREATE TABLE t_b AS SELECT * FROM t_a \r\n"));
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT count(*) FROM pg_class WHERE relname IN ('t_a', 't_b')")),
              QStringLiteral("2"));
}

// A "USE" of a database that does not exist fails and ends the run, so the table batch after it
// runs nowhere.
TEST_F(ScriptRunnerOnServer, FailedSwitchOfDatabaseEndsTheRunBeforeAnythingRunsElsewhere)
{
    EXPECT_FALSE(run("USE [@DB@]\nGO\nCREATE TABLE t_elsewhere (x int)\nGO\n"));
    EXPECT_TRUE(Global::moduleState().abort);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("ExecScript"));
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 't_elsewhere'")),
              QStringLiteral("0"));
    EXPECT_EQ(form.progress, 0);  // the bar stays where the failing switch found it
}
