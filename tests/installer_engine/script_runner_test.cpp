// The script runner without a server: the connection is never opened, so
// every statement fails with ADO's "object is closed" error. That is enough
// to see what the runner shows, counts, logs, retries and yields.
#include "engine_test_support.h"

#include "automation/runtime_error.h"
#include "support/scripted_message_boxes.h"

#include <QTimer>

using namespace dunvale;
using enginetest::ProgramDirectory;
using enginetest::RecordingScriptForm;
using Counter = dunvale::ObjectCounter;

namespace {

// ADO's message for a statement run on a connection that is not open; every batch on the closed
// connection fails with it.
const QString kClosed = QStringLiteral("Operation is not allowed when the object is closed.");

// closed is a default-constructed connection that is never opened.
class ScriptRunnerOffline : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears abort, createDbBatch and the version, so each test starts from the same module
        // state.
        enginetest::resetModuleState();
    }

    ProgramDirectory dir;
    RecordingScriptForm form;
    adodb::Connection closed;
    testsupport::ScriptedMessageBoxes boxes;
};

}  // namespace

// Three batches plus an empty last batch. The shown commands have "\r\n" line ends and "@DB@"
// filled in, while the login batch keeps "@PWD@". The counters match case-sensitively: "CREATE
// TABLE", "ADD  CONSTRAINT" and "CREATE LOGIN" count, but the lower-case "create view" does not,
// so it also gets no section header.
TEST_F(ScriptRunnerOffline, CountsShowsLogsAndRetriesEveryBatch)
{
    const QString path = dir.writeScript(
        QStringLiteral("OBJ.SQL"),
        "CREATE TABLE A (X int)\n"
        "ALTER TABLE A ADD  CONSTRAINT PK PRIMARY KEY (X)\n"
        "GO\n"
        "create view v as select 1\n"
        "GO\n"
        "CREATE LOGIN [TeskUSER] WITH PASSWORD = N'@PWD@', DEFAULT_DATABASE=[@DB@]\n"
        "GO\n");

    EXPECT_TRUE(Global::ExecScript(closed, path, QStringLiteral("TeskDATA"), form));

    EXPECT_EQ(form.commands,
              (QStringList{"CREATE TABLE A (X int)\r\nALTER TABLE A ADD  CONSTRAINT PK PRIMARY KEY (X)\r\n",
                           "create view v as select 1\r\n",
                           "CREATE LOGIN [TeskUSER] WITH PASSWORD = N'@PWD@', DEFAULT_DATABASE=[TeskDATA]\r\n", ""}));
    // Three "GO" lines plus one give 4.
    EXPECT_EQ(form.progressMax, 4);
    EXPECT_EQ(form.progress, 4);
    EXPECT_EQ(form.counters[Counter::Tables], QStringLiteral("1"));
    EXPECT_EQ(form.counters[Counter::Constraints], QStringLiteral("1"));
    EXPECT_EQ(form.counters[Counter::Views], QStringLiteral("0"));
    EXPECT_EQ(form.counters[Counter::StoredProcedures], QStringLiteral("0"));
    EXPECT_EQ(form.counters[Counter::Users], QStringLiteral("1"));
    // No batch creates a database, so the flag stays false and every failure is non-fatal.
    EXPECT_FALSE(Global::moduleState().createDbBatch);
    EXPECT_TRUE(boxes.shown.isEmpty());

    // Six such lines appear: each of the three batches fails once in the main pass and once in the
    // retry, and the retry lines carry no batch head.
    const QString error = QStringLiteral("\t\t*** Errore : ") + kClosed + QStringLiteral("\n");
    EXPECT_EQ(dir.logBody(),
              QStringLiteral("\tSCRIPT DI CREAZIONE TABELLA\n"
                             "\tSCRIPT DI CREAZIONE VINCOLO\n"
                             "\t\tCREATE TABLE A (X int)  ALTER TABLE A ADD  CONSTRA\n")
                  + error + QStringLiteral("\t\tcreate view v as select 1  \n") + error
                  // The login batch gets no password on a closed connection,
                  // so it is neither logged nor run as it stands.
                  + error + QStringLiteral("\tSCRIPT DI CREAZIONE UTENTE\n") + error + error + error);
    // The password never reaches the log, even though the login batch was handled.
    EXPECT_EQ(dir.countInLog(QStringLiteral("58140736")), 0);
}

// Three "GO" lines give four batches: "SELECT 1", a line of two spaces, a line of three spaces,
// and an empty last batch.
TEST_F(ScriptRunnerOffline, EmptyLastBatchCountsInProgressButIsNotLogged)
{
    const QString path = dir.writeScript(QStringLiteral("S.SQL"), "SELECT 1\r\nGO\r\n  \r\nGO\r\n   \r\nGO");
    EXPECT_TRUE(Global::ExecScript(closed, path, QString(), form));
    EXPECT_EQ(form.progressMax, 4);
    EXPECT_EQ(form.progress, 4);
    // "SELECT 1" and the two blank-line batches run (line ends are not
    // trimmed), each failing twice; the empty last batch is skipped.
    EXPECT_EQ(dir.countInLog(QStringLiteral("*** Errore : ")), 6);
    // One line per entry: the batches' own line ends are blanks in the log.
    EXPECT_EQ(dir.logBody().count(QLatin1Char('\n')), 9);
}

// When the table counter already reads 32767, the increment raises Overflow. That error is logged
// before the section header, the counter keeps its value, and the batch is still logged and run,
// failing twice. There is no "GO", so there is one batch and progress is 1.
TEST_F(ScriptRunnerOffline, CounterOverflowFailsTheBatchAndHandlingGoesOn)
{
    form.counters[Counter::Tables] = QStringLiteral("32767");
    const QString path = dir.writeScript(QStringLiteral("S.SQL"), "CREATE TABLE A (X int)\r\n");
    EXPECT_TRUE(Global::ExecScript(closed, path, QString(), form));
    EXPECT_EQ(form.counters[Counter::Tables], QStringLiteral("32767"));
    EXPECT_EQ(dir.logBody(), QStringLiteral("\t\t*** Errore : Overflow\n"
                                            "\tSCRIPT DI CREAZIONE TABELLA\n"
                                            "\t\tCREATE TABLE A (X int)  \n"
                                            "\t\t*** Errore : ")
                                 + kClosed + QStringLiteral("\n\t\t*** Errore : ") + kClosed + QStringLiteral("\n"));
    EXPECT_EQ(form.progress, 1);
}

// The runner processes pending events once after reading the file and once after each batch. The
// three commands here are A, B and the empty last batch.
TEST_F(ScriptRunnerOffline, YieldsAfterEachLineReadAndEachBatch)
{
    const QString path = dir.writeScript(QStringLiteral("S.SQL"), "A\nGO\nB\nGO\n");
    // An event posted before the run is handled while the file is read,
    // before the first batch is shown.
    QTimer::singleShot(0, [&] { form.events.push_back(QStringLiteral("posted")); });
    // An event posted while a batch is shown is handled before the next one.
    form.onCommand = [&] { QTimer::singleShot(0, [&] { form.events.push_back(QStringLiteral("yield")); }); };
    Global::ExecScript(closed, path, QString(), form);
    EXPECT_EQ(form.events, (std::vector<QString>{"posted", "command", "yield", "command", "yield", "command", "yield"}));
}

// A missing file raises FileNotFound to the caller when no creation batch is pending. Abort stays
// false, the progress maximum is never set and keeps the form's initial -1, and no log is written.
TEST_F(ScriptRunnerOffline, UnreadableScriptRaisesToTheCaller)
{
    try {
        Global::ExecScript(closed, dir.scriptPath(QStringLiteral("NONE.SQL")), QString(), form);
        FAIL() << "no error";
    } catch (const automation::RuntimeError& e) {
        EXPECT_EQ(e.number(), automation::errc::FileNotFound);
    }
    EXPECT_FALSE(Global::moduleState().abort);
    EXPECT_EQ(form.progressMax, -1);
    EXPECT_FALSE(dir.logExists());
}

// When a creation batch is pending, the same missing file goes through the fatal path instead: it
// returns false, sets abort, shows a critical box and logs one line, and does not throw.
TEST_F(ScriptRunnerOffline, UnreadableScriptAfterACreationBatchTakesTheFatalPath)
{
    Global::moduleState().createDbBatch = true;
    const QString path = dir.scriptPath(QStringLiteral("NONE.SQL"));
    EXPECT_FALSE(Global::ExecScript(closed, path, QString(), form));
    EXPECT_TRUE(Global::moduleState().abort);
    const QString text = QStringLiteral("Si è verificato un errore durante la creazione del database.\nErrore : "
                                        "File not found: ")
        + path;
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].prompt, text);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("ExecScript"));
    EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::Critical);
    EXPECT_EQ(dir.logBody(), QStringLiteral("\t\t*** ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))
                                 + QStringLiteral("\n"));
}

// The three steps when their script is missing.
struct MissingScriptCase {
    const char* step;
    // The step function under test, taking a connection, a database name and a form.
    bool (*run)(adodb::Connection&, const QString&, ScriptForm&);
    const char* startText;
    const char* failureLine;  // null: the step logs nothing
    const char* fileName;
};

// Reuses the offline fixture, so the closed connection, the scripted boxes and the program
// directory are in place.
class MissingScript : public ScriptRunnerOffline, public ::testing::WithParamInterface<MissingScriptCase> {};

// A different script is present, so the directory exists but the step's own file does not. Version
// 15 makes the object step look for its 2008 file name. The creation and user steps log "error :
// 53" with the path and show no box; the object step logs nothing and shows an exclamation box. In
// every case abort stays false.
TEST_P(MissingScript, StepFailsWithItsFailureLineAndKeepsItsStartText)
{
    const MissingScriptCase& c = GetParam();
    // The object step builds its file name from this version.
    Global::moduleState().sqlVersionMajor = 15;
    dir.writeScript(QStringLiteral("OTHER.SQL"), "SELECT 1\r\n");
    EXPECT_FALSE(c.run(closed, QStringLiteral("TeskData"), form)) << c.step;
    EXPECT_EQ(form.status, QString::fromUtf8(c.startText));
    EXPECT_GE(form.refreshes, 1);
    const QString path = dir.scriptPath(QString::fromUtf8(c.fileName));
    if (c.failureLine) {
        EXPECT_EQ(dir.logBody(), QStringLiteral("\t") + QString::fromUtf8(c.failureLine) + path + QStringLiteral("\n"));
        EXPECT_TRUE(boxes.shown.isEmpty());
    } else {
        EXPECT_FALSE(dir.logExists());
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].prompt,
                  QStringLiteral("File ") + QString::fromUtf8(c.fileName) + QStringLiteral(" non trovato. Impossibile continuare"));
        EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Installazione database"));
        EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::Exclamation);
    }
    EXPECT_FALSE(Global::moduleState().abort);
}

// Each case is named after its step, so a failing case reports which step it was.
INSTANTIATE_TEST_SUITE_P(
    Steps, MissingScript,
    ::testing::Values(
        MissingScriptCase{"CreateDataBase", &Global::CreateDataBase, "Installazione database TESKDATA in corso .....",
                          "CreateDataBase - error : 53 File not found: ", "CREATEDB.SQL"},
        MissingScriptCase{"InstallDbObjects", &Global::InstallDbObjects,
                          "Installazione oggetti database TESKDATA in corso .....", nullptr,
                          "TeskDATA2008_V20200000.SQL"},
        MissingScriptCase{"INSTALUSER", &Global::INSTALUSER, "Installazione utenti TESKDATA in corso .....",
                          "INSTALUSER - error : 53 File not found: ", "LOGIN.SQL"}),
    [](const auto& info) { return std::string(info.param.step); });

// The object step sets all five counters to "0", while the user step resets only the user counter
// and leaves the others as they were.
TEST_F(ScriptRunnerOffline, ObjectStepResetsAllFiveCountersAndLoginStepOnlyUsers)
{
    // counters maps each counter to its caption text; each caption is set to "7" so that any reset
    // is visible.
    for (auto& [counter, caption] : form.counters)
        caption = QStringLiteral("7");
    Global::InstallDbObjects(closed, QStringLiteral("x"), form);
    for (const auto& [counter, caption] : form.counters)
        EXPECT_EQ(caption, QStringLiteral("0"));

    for (auto& [counter, caption] : form.counters)
        caption = QStringLiteral("7");
    Global::INSTALUSER(closed, QStringLiteral("x"), form);
    EXPECT_EQ(form.counters[Counter::Users], QStringLiteral("0"));
    EXPECT_EQ(form.counters[Counter::Tables], QStringLiteral("7"));
    EXPECT_EQ(form.counters[Counter::Constraints], QStringLiteral("7"));
}

// Pairs a server major version with the object script name the installer should use for it.
struct VersionCase {
    int16_t serverMajor;
    const char* name;
};

class ObjectScriptForServer : public ::testing::TestWithParam<VersionCase> {};

// Major version 0 selects the 2000 script and 9 selects 2005; both 10 and 15 select 2008.
TEST_P(ObjectScriptForServer, NamedAfterServerAndInstallerVersion)
{
    Global::moduleState().sqlVersionMajor = GetParam().serverMajor;
    EXPECT_EQ(Global::objectScriptName(), QString::fromUtf8(GetParam().name));
    // This suite has no fixture that resets module state, so the version is put back here by hand.
    Global::moduleState().sqlVersionMajor = 0;
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectScriptForServer,
                         ::testing::Values(VersionCase{0, "TeskDATA2000_V20200000.SQL"},
                                           VersionCase{9, "TeskDATA2005_V20200000.SQL"},
                                           VersionCase{10, "TeskDATA2008_V20200000.SQL"},
                                           VersionCase{15, "TeskDATA2008_V20200000.SQL"}));

// After resetModuleState the version is 0, which selects the oldest name; an empty script runs
// without error.
TEST_F(ScriptRunnerOffline, ObjectStepReadsTheScriptNamedForAServerNeverRead)
{
    // Major version 0 reads the oldest script.
    dir.writeScript(QStringLiteral("TeskDATA2000_V20200000.SQL"), "");
    EXPECT_TRUE(Global::InstallDbObjects(closed, QStringLiteral("TeskDATA"), form));
    EXPECT_EQ(form.status, QStringLiteral("Installazione oggetti database TESKDATA terminata "));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A creation attempt clears an abort flag left over from earlier. The status text is set before
// the first refresh, as the event order shows.
TEST_F(ScriptRunnerOffline, NewCreationAttemptClearsTheFatalState)
{
    Global::moduleState().abort = true;
    dir.writeScript(QStringLiteral("CREATEDB.SQL"), "");
    EXPECT_TRUE(Global::CreateDataBase(closed, QStringLiteral("TeskDATA"), form));
    EXPECT_FALSE(Global::moduleState().abort);
    EXPECT_EQ(form.status, QStringLiteral("Installazione database TESKDATA terminata "));
    EXPECT_EQ(form.events.front(), QStringLiteral("status:Installazione database TESKDATA in corso ....."));
    EXPECT_EQ(form.events[1], QStringLiteral("refresh"));
}
