// The wizard window: start-up, navigation with its gates, Finish and closing
// with their questions, the authentication choice, phases 1 and 2 with their
// failures, the checks on entering phases 3 and 4, and the loads through the
// window. Against the project's PostgreSQL, on the offscreen platform.
#include "form_fixture.h"

#include "drop_database.h"
#include "connection_layer.h"
#include "module_state.h"

#include <QApplication>
#include <QGroupBox>
#include <QSet>
#include <QTimer>

using namespace formtest;
using dunvale::FrmDunvale;

namespace {

// Title the tests expect on the wizard's own message boxes. Boxes from input checks and from
// opening the connection use other titles, which their tests spell out.
const QString kTitle = QStringLiteral("Installazione database");
// Exact text of the box that refuses a database name, compared whole by the phase-2 name test.
const QString kBadNameMessage = QStringLiteral(
    "Nome database non valido: al massimo 63 byte, senza virgolette, apici, parentesi quadre o caratteri di controllo");

// Fixture for the tests that drive the wizard's phases. Each test gets the small scripts, an empty
// data file for every list entry and a database name no other test uses, all ready before the
// window opens.
class WizardTest : public WindowFixture {
protected:
    void SetUp() override
    {
        // Scripts must be on disk before any phase runs. Phase 2 reads them from the fixture's
        // program directory when cmdExec is clicked.
        writeSmallScripts(dir);
        // With empty data files every table in both lists loads at once, so entering phase 3 or
        // running the demo load succeeds unless a test removes a file.
        writeEmptyDataFiles(dir);
        // A unique name keeps tests from meeting each other's databases on the shared server.
        database = pg::uniqueDatabaseName("wizard");
        // Registered before anything can create it. TearDown destroys the window first, then drops
        // every listed name, so the database goes even when an assertion stops the test early.
        databasesToDrop.append(database);
        openWindow();
    }

    // Runs the phase-1 connection test through the real button. When it fails, the assertion
    // message joins every message-box prompt with '|' to show why.
    void passPhase1()
    {
        // click() refuses a hidden or disabled button, so this also asserts the button is usable
        // at start-up.
        click(QStringLiteral("cmdTestConnStep1"));
        ASSERT_TRUE(form->step1Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    }
    // Types the fixture's database name, sets "delete existing" and starts phase 2. The default of
    // true lets a rerun replace a database an earlier step created.
    void runPhase2(bool deleteExisting = true)
    {
        typeInto(QStringLiteral("txtDataBase"), database);
        setDeleteExisting(deleteExisting);
        click(QStringLiteral("cmdExec"));
    }
    // Phases 1 and 2, then Next into phase 3 (which loads the empty tables).
    void reachPhase3()
    {
        // Phase 1 must succeed first, or Next stays disabled and the click below would fail its
        // own check.
        passPhase1();
        click(QStringLiteral("cmdAvanti"));
        runPhase2();
        // Without a successful phase 2 the Next gate refuses to move on, and the step assertion
        // below would report a less useful failure.
        ASSERT_TRUE(form->step2Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
        // Entering phase 3 starts the standard-table load straight away. With the empty data files
        // it finishes inside this click.
        click(QStringLiteral("cmdAvanti"));
        ASSERT_EQ(form->step(), 3);
    }
    void reachPhase4()
    {
        // Phase 3 must have succeeded, because the Next gate into phase 4 checks it.
        reachPhase3();
        ASSERT_TRUE(form->step3Ok());
        click(QStringLiteral("cmdAvanti"));
        ASSERT_EQ(form->step(), 4);
    }

    QString database;
};

}  // namespace

// ---------------------------------------------------------------------------
// Start-up.

TEST_F(WindowFixture, StartUpState)
{
    // A log left by an earlier run. Opening the window is expected to delete it, so later log
    // checks see only this run's lines.
    dir.write(QStringLiteral("Dunvale.log"), "a previous run\n");
    openWindow();

    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Dunvale.log"))));
    // Start-up geometry and colour are fixed: a 538 by 433 window on a navy background.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Installazione database Meridel PRO"));
    EXPECT_EQ(form->size(), QSize(538, 433));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(0, 0, 128));
    EXPECT_EQ(form->step(), 1);
    // With no option chosen yet, the template is the Windows-authentication one, matching
    // optAuthType(0) being checked below.
    EXPECT_EQ(form->connTemplate(), dunvale::Global::kWindowsAuthTemplate);
    // No connection exists until the phase-1 test opens one.
    EXPECT_EQ(form->connection(), nullptr);

    EXPECT_TRUE(shown(QStringLiteral("FrameStep1")));
    // Controls of later phases, Back, Finish, the log button, the progress bar and the demo-data
    // boxes all start hidden.
    for (const char* hidden : {"FrameStep2", "FrameStep3", "FrameStep4", "cmdIndietro", "cmdFine", "cmdLog", "Barra",
                               "LblBarra", "ChkDelAllData", "ChkDelAllData2", "lblConn2"})
        EXPECT_FALSE(shown(QString::fromLatin1(hidden))) << hidden;
    EXPECT_TRUE(shown(QStringLiteral("cmdAvanti")));
    // Next is visible but disabled until phase 1 succeeds.
    EXPECT_FALSE(enabled(QStringLiteral("cmdAvanti")));
    // The position arrow sits on row 0, the first phase.
    EXPECT_EQ(arrowRow(), 0);
    // No phase has a result yet, so neither the OK nor the error image is shown on any summary
    // row.
    for (int step = 1; step <= 4; ++step)
        EXPECT_EQ(summary(step), QString()) << step;

    EXPECT_TRUE(child<QRadioButton>(QStringLiteral("optAuthType(0)"))->isChecked());
    EXPECT_FALSE(child<QRadioButton>(QStringLiteral("optAuthType(1)"))->isChecked());
    // The user box holds "sa" but stays disabled while Windows authentication is chosen, and so
    // does the password box.
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("txtUser"))->text(), QStringLiteral("sa"));
    EXPECT_FALSE(enabled(QStringLiteral("txtUser")));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("txtPWD"))->text(), QString());
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("txtPWD"))->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(enabled(QStringLiteral("txtPWD")));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("txtDataBase"))->text(), QStringLiteral("TeskDATA"));
    EXPECT_FALSE(child<QCheckBox>(QStringLiteral("ChkDelDB"))->isChecked());
    EXPECT_TRUE(child<QCheckBox>(QStringLiteral("ChkDelAllData"))->isChecked());
    EXPECT_TRUE(child<QCheckBox>(QStringLiteral("ChkDelAllData2"))->isChecked());
    EXPECT_FALSE(enabled(QStringLiteral("cmdInstTab")));
    EXPECT_FALSE(enabled(QStringLiteral("cmdInstTab2")));
    // Phase-2 counters of tables, views, procedures, constraints and users all start at zero.
    for (const char* counter : {"LblNTab", "LblNView", "LblNSp", "lblNVincoli", "LblNUser"})
        EXPECT_EQ(label(QString::fromLatin1(counter))->text(), QStringLiteral("0")) << counter;

    // The server combo starts on the test instance, and that instance must also be among the
    // listed servers.
    auto* server = child<QComboBox>(QStringLiteral("TxtServer"));
    EXPECT_EQ(server->currentText(), serverName());
    EXPECT_GE(server->findText(serverName()), 0) << "the instance is not in the server list";

    // Focus and tab order of phase 1.
    EXPECT_EQ(focused(), child(QStringLiteral("optAuthType(0)")));
    // Declared focus chain of phase 1. Disabled and hidden controls are part of it, unlike the Tab
    // stops checked later.
    const QStringList order = {"optAuthType(0)", "optAuthType(1)", "TxtServer",         "cmdRefresh", "txtUser",
                               "txtPWD",         "cmdTestConnStep1", "cmdAvanti", "cmdIndietro"};
    // The declared order (a combo's own line edit passes its focus on).
    auto nextInOrder = [](QWidget* w) {
        // Walks the focus chain from w and skips widgets that never take focus or pass it to a
        // proxy. The check against w stops the walk after one full turn if nothing else qualifies.
        QWidget* n = w->nextInFocusChain();
        // A combo's internal line edit has the combo as focus proxy. Skipping it makes TxtServer
        // follow optAuthType(1) directly.
        while (n != w && (n->focusPolicy() == Qt::NoFocus || n->focusProxy()))
            n = n->nextInFocusChain();
        return n;
    };
    for (int i = 0; i + 1 < order.size(); ++i)
        EXPECT_EQ(nextInOrder(child(order[i]))->objectName(), order[i + 1]) << order[i].toStdString();
    // The Tab key stops at the chosen option only, and skips disabled and hidden controls.
    form->activateWindow();
    // Key clicks only move focus in an active window, so the test waits for activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QStringList stops;
    // Trace from optAuthType(0). Tab reaches TxtServer, then cmdRefresh. It skips the disabled
    // txtUser and txtPWD and lands on cmdTestConnStep1. It then skips the disabled Next, the
    // hidden Back and the unchecked optAuthType(1), coming back to optAuthType(0).
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(stops, QStringList({"TxtServer", "cmdRefresh", "cmdTestConnStep1", "optAuthType(0)"}));

    // Every control placed on the window, a phase frame or a captioned frame
    // carries its name, and no two share one.
    QSet<QString> names;
    // findChildren returns every descendant, including widgets inside compound controls. The
    // filter below keeps only those whose parent is the window, a FrameStep frame or a group box.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        QWidget* p = w->parentWidget();
        const bool placed = p == form.get() || p->objectName().startsWith(QStringLiteral("FrameStep")) ||
                            qobject_cast<QGroupBox*>(p);
        if (!placed)
            continue;
        // An unnamed placed control would be unreachable through child(), so each one is reported
        // with its class and parent.
        EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className() << " in " << p->objectName().toStdString();
        EXPECT_FALSE(names.contains(w->objectName())) << w->objectName().toStdString();
        names.insert(w->objectName());
    }
    // At least 85 distinct names are expected among the placed controls.
    EXPECT_GE(names.size(), 85);

    // Places in twips: 15 twips to the pixel.
    EXPECT_EQ(child(QStringLiteral("cmdAvanti"))->geometry(), QRect(456, 400, 73, 25));
    // At 15 twips to the pixel, 437 by 58 pixels is 6555 by 870 twips.
    EXPECT_EQ(child(QStringLiteral("Frame4"))->geometry(), QRect(437, 58, 100, 320));
    // Height 225 pixels is 3375 twips. The column-width test later derives widths from the list's
    // own width.
    EXPECT_EQ(child(QStringLiteral("LwTab"))->geometry(), QRect(8, 48, 417, 225));
    EXPECT_EQ(child(QStringLiteral("lblDatabase"))->geometry().topLeft(), QPoint(8, 40));  // 120, 600
    for (int i = 0; i < 4; ++i)  // 120, 240 + 960 i
        EXPECT_EQ(child(QStringLiteral("lblRiepilogo%1").arg(i + 1))->geometry().topLeft(), QPoint(8, 16 + 64 * i));
    EXPECT_EQ(button(QStringLiteral("cmdRefresh"))->toolTip(), QStringLiteral("Aggiorna elenco server"));
    EXPECT_EQ(button(QStringLiteral("cmdTestConnStep1"))->toolTip(), QStringLiteral("Esegue la connessione al database"));
    // The log button carries a picture, not only a caption.
    EXPECT_FALSE(button(QStringLiteral("cmdLog"))->picture().isNull());
}

// Both table lists are filled when the window opens: one row per entry of the standard list and
// one per entry of the demo list, in list order.
TEST_F(WindowFixture, TableListsAfterStartUp)
{
    openWindow();
    struct Case {
        const char* list;
        const std::vector<dunvale::TableListEntry>* items;
    };
    // Each case pairs a list control's name with the entries it must show, so both lists go
    // through the same checks.
    for (const Case& c : {Case{"LwTab", &dunvale::standardTableList()}, Case{"LwTab2", &dunvale::demoTableList()}}) {
        auto* lv = child<widgets::ListView>(QString::fromLatin1(c.list));
        // A count mismatch stops the case, because the row loop below would then index past one
        // side.
        ASSERT_EQ(lv->itemCount(), int(c.items->size())) << c.list;
        for (int i = 0; i < lv->itemCount(); ++i) {
            EXPECT_EQ(lv->itemKey(i), c.items->at(size_t(i)).key);
            // The first column is left empty. It shows only the small status icon, "PAUSE" before
            // any load.
            EXPECT_EQ(lv->itemText(i), QString());
            EXPECT_EQ(lv->subItem(i, 1), c.items->at(size_t(i)).text);
            EXPECT_EQ(lv->subItem(i, 2), QStringLiteral("Installazione da eseguire ... "));
            EXPECT_EQ(lv->smallIcon(i), QStringLiteral("PAUSE"));
        }
        EXPECT_EQ(lv->items()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Esito"));
        EXPECT_EQ(lv->items()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Stato"));
        // The three columns take 8, 25 and 62 percent of the list's width in twips. The remaining
        // 5 percent is left unassigned.
        const float width = float(lv->widthTwips());
        EXPECT_FLOAT_EQ(float(lv->columnWidthTwips(0)), width * 0.08f) << c.list;
        EXPECT_FLOAT_EQ(float(lv->columnWidthTwips(1)), width * 0.25f) << c.list;
        EXPECT_FLOAT_EQ(float(lv->columnWidthTwips(2)), width * 0.62f) << c.list;
    }
    auto* lv = child<widgets::ListView>(QStringLiteral("LwTab"));
    // The display text of a row is looked up by its key, so the row's position in the list does
    // not matter.
    EXPECT_EQ(lv->subItem(lv->indexOfKey(QStringLiteral("BA01_SETTOREAREA2011")), 1), QStringLiteral("BA01 - 2011"));

    // A key the list holds already changes nothing; widths follow the list's width.
    lv->setSubItem(0, 2, QStringLiteral("changed"));
    // ZR01 is already the key of row 0, so adding it again neither appends a row nor overwrites
    // the "changed" status set just before.
    form->AddStdTableItem(QStringLiteral("ZR01"), QStringLiteral("again"));
    // The list keeps its 64 rows after the duplicate add.
    EXPECT_EQ(lv->itemCount(), 64);
    EXPECT_EQ(lv->subItem(0, 1), QStringLiteral("ZR01"));
    EXPECT_EQ(lv->subItem(0, 2), QStringLiteral("changed"));
    // Worked example: 600 pixels times 15 gives 9000 twips, and refilling recomputes the columns
    // as 0.08, 0.25 and 0.62 of that, which is 720, 2250 and 5580.
    lv->resize(600, lv->height());
    // Refilling resets each row's status text to the pending message, replacing the "changed"
    // text.
    form->FillStdTableList();
    EXPECT_DOUBLE_EQ(lv->columnWidthTwips(0), 720);
    EXPECT_DOUBLE_EQ(lv->columnWidthTwips(1), 2250);
    EXPECT_DOUBLE_EQ(lv->columnWidthTwips(2), 5580);
    EXPECT_EQ(lv->subItem(0, 2), QStringLiteral("Installazione da eseguire ... "));
}

// Switching between the two authentication options sets the connection template and enables or
// clears the login boxes.
TEST_F(WindowFixture, AuthenticationOption)
{
    openWindow();
    // txtUser is still disabled here. Whatever it holds, choosing SQL login below puts "sa" in it.
    typeInto(QStringLiteral("txtUser"), QStringLiteral("x"));
    chooseSqlLogin();
    EXPECT_EQ(form->connTemplate(), dunvale::Global::kSqlLoginTemplate);
    EXPECT_TRUE(enabled(QStringLiteral("txtUser")));
    EXPECT_TRUE(enabled(QStringLiteral("txtPWD")));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("txtUser"))->text(), QStringLiteral("sa"));
    typeInto(QStringLiteral("txtUser"), QStringLiteral("someone"));
    typeInto(QStringLiteral("txtPWD"), QStringLiteral("secret"));
    chooseSqlLogin();  // choosing it again resets user and password
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("txtUser"))->text(), QStringLiteral("sa"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("txtPWD"))->text(), QString());
    // Going back to Windows authentication empties the user and disables both boxes.
    chooseWindows();
    EXPECT_EQ(form->connTemplate(), dunvale::Global::kWindowsAuthTemplate);
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("txtUser"))->text(), QString());
    EXPECT_FALSE(enabled(QStringLiteral("txtUser")));
    EXPECT_FALSE(enabled(QStringLiteral("txtPWD")));
}

// Arrow keys move the check inside the option pair. The window reacts to the new option just as it
// does to a mouse click.
TEST_F(WindowFixture, AuthenticationOptionSwitchedWithTheArrowKeys)
{
    openWindow();
    auto* windows = child<QRadioButton>(QStringLiteral("optAuthType(0)"));
    auto* sqlLogin = child<QRadioButton>(QStringLiteral("optAuthType(1)"));
    windows->setFocus();
    // Right arrow on the checked Windows option checks the SQL-login option, which takes over the
    // check.
    QTest::keyClick(windows, Qt::Key_Right);
    EXPECT_TRUE(sqlLogin->isChecked());
    EXPECT_EQ(form->connTemplate(), dunvale::Global::kSqlLoginTemplate);
    EXPECT_TRUE(enabled(QStringLiteral("txtUser")));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("txtUser"))->text(), QStringLiteral("sa"));
    QTest::keyClick(sqlLogin, Qt::Key_Left);
    EXPECT_TRUE(windows->isChecked());
    EXPECT_EQ(form->connTemplate(), dunvale::Global::kWindowsAuthTemplate);
    EXPECT_FALSE(enabled(QStringLiteral("txtUser")));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("txtUser"))->text(), QString());
}

// Refreshing the server list must not overwrite the name the user typed.
TEST_F(WindowFixture, RefreshKeepsTheTypedServerAndLogsTheOutcome)
{
    openWindow();
    // The backslash form is kept verbatim in the combo text.
    typeInto(QStringLiteral("TxtServer"), QStringLiteral("somewhere\\ELSE"));
    click(QStringLiteral("cmdRefresh"));
    auto* server = child<QComboBox>(QStringLiteral("TxtServer"));
    EXPECT_EQ(server->currentText(), QStringLiteral("somewhere\\ELSE"));
    EXPECT_GE(server->findText(serverName()), 0);
    // A refresh writes exactly one tab-indented log line, so this is the only line in a fresh log.
    EXPECT_EQ(dir.logLines(), QStringList({"\tGetServerList : Operazione riuscita"}));
}

// ---------------------------------------------------------------------------
// Phase 1.

TEST_F(WizardTest, Phase1Succeeds)
{
    // A successful test shows a green message and the server's version string, enables Next and
    // moves focus to it.
    click(QStringLiteral("cmdTestConnStep1"));
    EXPECT_TRUE(form->step1Ok());
    EXPECT_EQ(label(QStringLiteral("lblconn"))->text(), QStringLiteral("Test connessione a SQL Sever riuscito."));
    EXPECT_EQ(textColour(QStringLiteral("lblconn")), QColor(0, 192, 0));
    EXPECT_EQ(label(QStringLiteral("lblSQLServer"))->text(), dunvale::Global::moduleState().sqlVersionString);
    // The version string is filled in by connecting, so an empty one would make the label check
    // above trivially pass.
    EXPECT_FALSE(dunvale::Global::moduleState().sqlVersionString.isEmpty());
    EXPECT_TRUE(enabled(QStringLiteral("cmdAvanti")));
    EXPECT_EQ(focused(), child(QStringLiteral("cmdAvanti")));
    EXPECT_EQ(summary(1), QStringLiteral("OK"));
    ASSERT_NE(form->connection(), nullptr);
    // The connection opened in phase 1 stays open for phase 2 to use.
    EXPECT_EQ(form->connection()->State(), adodb::adStateOpen);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    // A successful phase 1 writes just its header and its success line.
    EXPECT_EQ(dir.logLines(),
              QStringList({"\tFASE 1 - CONNESSIONE A SQL SERVER", "\tSTEP 1 TERMINATO CORRETTAMENTE"}));
}

// One row per way phase 1 can fail, run through FailsAndMarksRowOne.
struct Phase1Failure {
    const char* name;
    bool sqlLogin;
    const char* server;  // null: the instance
    // User typed into txtUser before the test; null leaves the box as it is.
    const char* user;
    const char* labelText;  // red text in lblconn; empty: the connection layer's message
    bool opensConnection;
};

// Phase-1 failure cases run on top of the full wizard fixture.
class Phase1FailureTest : public WizardTest, public ::testing::WithParamInterface<Phase1Failure> {};

TEST_P(Phase1FailureTest, FailsAndMarksRowOne)
{
    const Phase1Failure& c = GetParam();
    // A failing test after a successful one takes the success back.
    passPhase1();
    // The SQL-login option must be chosen first, because it resets the user box to "sa" and would
    // overwrite a user typed earlier.
    if (c.sqlLogin)
        chooseSqlLogin();
    if (c.user)
        typeInto(QStringLiteral("txtUser"), QString::fromLatin1(c.user));
    // Empty and unreachable server names replace the instance only in the rows that need them.
    typeInto(QStringLiteral("TxtServer"), c.server ? QString::fromLatin1(c.server) : serverName());
    click(QStringLiteral("cmdTestConnStep1"));

    EXPECT_FALSE(form->step1Ok());
    EXPECT_FALSE(enabled(QStringLiteral("cmdAvanti")));
    EXPECT_EQ(summary(1), QStringLiteral("NO"));
    EXPECT_EQ(label(QStringLiteral("lblconn"))->text(), QString::fromLatin1(c.labelText));
    EXPECT_TRUE(shown(QStringLiteral("lblconn")));
    // Rows with their own label text fail the input check and show no box. Rows with an empty
    // label text reach the connection layer, which reports through one critical box.
    if (*c.labelText) {
        EXPECT_EQ(textColour(QStringLiteral("lblconn")), QColor(255, 0, 0));
        EXPECT_TRUE(boxes.shown.isEmpty());
    } else {
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].title, QStringLiteral("OPEN Connection"));
        EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::Critical);
        EXPECT_TRUE(boxes.shown[0].prompt.startsWith(QStringLiteral("OpenSQLConn error : ")));
        // After a connection error the version label is cleared and no connection object is kept.
        EXPECT_EQ(label(QStringLiteral("lblSQLServer"))->text(), QString());
        EXPECT_EQ(form->connection(), nullptr);
    }
    const QStringList log = dir.logLines();
    // The first run's two lines come first, so the failing run starts at the third line. It writes
    // at least its header and the anomaly line, giving four or more lines.
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log[2], QStringLiteral("\tFASE 1 - CONNESSIONE A SQL SERVER"));
    EXPECT_EQ(log.last(), QStringLiteral("\tSTEP 1 TERMINATO CON ANOMALIE"));

    // The gate is closed again.
    form->cmdAvanti_Click();
    EXPECT_EQ(form->step(), 1);
    EXPECT_EQ(boxes.shown.last().prompt, QStringLiteral("Connessione a SQL Server non riuscita.\nImpossibile proseguire"));
}

// Each row's name becomes the test's name suffix. Spaces in the server or user make the input
// checks treat the field as empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, Phase1FailureTest,
    ::testing::Values(Phase1Failure{"EmptyServer", false, "   ", nullptr, "Server non specificato", false},
                      Phase1Failure{"EmptyUserWithSqlLogin", true, nullptr, "  ", "Utente non specificato", false},
                      Phase1Failure{"UnreachableServer", false, "127.0.0.1,1", nullptr, "", false},
                      Phase1Failure{"WrongPassword", true, nullptr, "meridel_login", "", false}),
    [](const ::testing::TestParamInfo<Phase1Failure>& info) { return std::string(info.param.name); });

TEST_F(WizardTest, Phase1WithSqlServerLogin)
{
    // Login and password of a SQL login on the test instance come from a login.env file in the
    // directory named by the environment variable.
    QFile f(qEnvironmentVariable("MERIDEL_PG_INSTANCE") + QStringLiteral("/login.env"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString user, password;
    // Each line has the form KEY=value. mid skips the 17 characters of "MERIDEL_PG_LOGIN=" or the
    // 20 of "MERIDEL_PG_PASSWORD=", and trimmed drops a trailing carriage return.
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("MERIDEL_PG_LOGIN="))
            user = QString::fromUtf8(line.mid(17)).trimmed();
        if (line.startsWith("MERIDEL_PG_PASSWORD="))
            password = QString::fromUtf8(line.mid(20)).trimmed();
    }
    chooseSqlLogin();
    typeInto(QStringLiteral("txtUser"), user);
    typeInto(QStringLiteral("txtPWD"), password);
    click(QStringLiteral("cmdTestConnStep1"));
    EXPECT_TRUE(form->step1Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(summary(1), QStringLiteral("OK"));
}

// ---------------------------------------------------------------------------
// Navigation and its gates.

TEST_F(WizardTest, NextAndBackWalkThePhases)
{
    // Next moves to phase 2, hides and disables phase 1's frame, shows Back and focuses the
    // database name.
    passPhase1();
    click(QStringLiteral("cmdAvanti"));
    EXPECT_EQ(form->step(), 2);
    EXPECT_TRUE(shown(QStringLiteral("FrameStep2")));
    EXPECT_FALSE(shown(QStringLiteral("FrameStep1")));
    EXPECT_FALSE(child(QStringLiteral("FrameStep1"))->isEnabled());
    EXPECT_TRUE(shown(QStringLiteral("cmdIndietro")));
    EXPECT_EQ(focused(), child(QStringLiteral("txtDataBase")));
    EXPECT_EQ(arrowRow(), 1);

    // Phase 2 gate.
    form->cmdAvanti_Click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].prompt, QStringLiteral("Installazione database non riuscita.\nImpossibile proseguire"));
    EXPECT_EQ(boxes.shown[0].title, kTitle);
    EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::Exclamation);
    EXPECT_EQ(form->step(), 2);
    EXPECT_EQ(arrowRow(), 1);

    // Back to phase 1 re-enables its frame and hides Back again. It keeps the earlier success, so
    // Next stays enabled.
    click(QStringLiteral("cmdIndietro"));
    EXPECT_EQ(form->step(), 1);
    EXPECT_TRUE(shown(QStringLiteral("FrameStep1")));
    EXPECT_TRUE(child(QStringLiteral("FrameStep1"))->isEnabled());
    EXPECT_FALSE(shown(QStringLiteral("cmdIndietro")));
    EXPECT_TRUE(enabled(QStringLiteral("cmdAvanti")));  // Back leaves Next as it was
    EXPECT_TRUE(form->step1Ok());
    EXPECT_EQ(arrowRow(), 0);
}

TEST_F(WizardTest, ThroughAllPhasesWithFinishAndBack)
{
    // Entering phase 3 loaded the standard tables and closed the connection, as the state check
    // below expects.
    reachPhase3();
    // Phase 3 loaded at once on entering, and shows the log button.
    EXPECT_TRUE(form->step3Ok());
    EXPECT_EQ(summary(3), QStringLiteral("OK"));
    EXPECT_TRUE(shown(QStringLiteral("cmdLog")));
    EXPECT_FALSE(enabled(QStringLiteral("cmdInstTab")));
    EXPECT_TRUE(enabled(QStringLiteral("cmdAvanti")));
    EXPECT_EQ(focused(), child(QStringLiteral("cmdAvanti")));
    EXPECT_EQ(arrowRow(), 2);
    EXPECT_EQ(form->connection()->State(), adodb::adStateClosed);

    // In phase 4 Finish replaces Next. The demo load button is enabled and focused, and the
    // connection label repeats the success text.
    click(QStringLiteral("cmdAvanti"));
    EXPECT_EQ(form->step(), 4);
    EXPECT_FALSE(shown(QStringLiteral("cmdAvanti")));
    EXPECT_TRUE(shown(QStringLiteral("cmdFine")));
    EXPECT_TRUE(enabled(QStringLiteral("cmdInstTab2")));
    EXPECT_EQ(focused(), child(QStringLiteral("cmdInstTab2")));
    EXPECT_EQ(label(QStringLiteral("lblConn2"))->text(), QStringLiteral("Test connessione a SQL Sever riuscito."));
    EXPECT_EQ(arrowRow(), 3);

    // Back to 3 and Next again: the phase-4 check runs again; no second load of phase 3.
    click(QStringLiteral("cmdIndietro"));
    EXPECT_EQ(form->step(), 3);
    EXPECT_TRUE(shown(QStringLiteral("cmdAvanti")));
    EXPECT_FALSE(shown(QStringLiteral("cmdFine")));
    // Back twice reaches phase 2. Next from there into phase 3 must not load again, so the phase-3
    // header stays a single log line.
    click(QStringLiteral("cmdIndietro"));
    click(QStringLiteral("cmdAvanti"));  // phase 2 -> 3 again: phase 3 has succeeded, nothing loads
    EXPECT_EQ(dir.logLines().count(QStringLiteral("\tFASE 3 - INSTALLAZIONE TABELLE STANDARD")), 1);
    click(QStringLiteral("cmdAvanti"));
    EXPECT_EQ(form->step(), 4);
    EXPECT_TRUE(shown(QStringLiteral("cmdFine")));

    // The demo load.
    click(QStringLiteral("cmdInstTab2"));
    EXPECT_TRUE(form->step4Ok());
    EXPECT_EQ(summary(4), QStringLiteral("OK"));
    EXPECT_FALSE(shown(QStringLiteral("cmdIndietro")));
    EXPECT_EQ(focused(), child(QStringLiteral("cmdFine")));
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(boxes.shown.last().prompt, QStringLiteral("Operazione terminata"));
    EXPECT_EQ(boxes.shown.last().icon, win::MsgIcon::Information);
    EXPECT_EQ(boxes.shown.last().title, kTitle);

    // Every phase succeeded: Finish asks nothing and ends the program.
    const qsizetype before = boxes.shown.size();
    click(QStringLiteral("cmdFine"));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(boxes.shown.size(), before);
    EXPECT_TRUE(form->isVisible());  // the closing handler does not run
}

TEST_F(WizardTest, Phase3GateAndFailedLoads)
{
    // Without this data file, row 2 of the standard list ends with NO while row 3 still loads. One
    // failed table does not stop the rest, but the phase fails.
    dir.remove(QStringLiteral("TABSTD/ZR04.XML"));
    passPhase1();
    click(QStringLiteral("cmdAvanti"));
    runPhase2();
    click(QStringLiteral("cmdAvanti"));
    ASSERT_EQ(form->step(), 3);
    EXPECT_FALSE(form->step3Ok());
    EXPECT_EQ(summary(3), QStringLiteral("NO"));
    EXPECT_FALSE(enabled(QStringLiteral("cmdAvanti")));
    auto* lv = child<widgets::ListView>(QStringLiteral("LwTab"));
    EXPECT_EQ(lv->smallIcon(2), QStringLiteral("NO"));
    EXPECT_EQ(lv->subItem(2, 2), QStringLiteral("Installazione terminata in modo anomalo"));
    EXPECT_EQ(lv->smallIcon(3), QStringLiteral("OK"));
    EXPECT_EQ(lv->subItem(3, 2), QStringLiteral("Installazione eseguita correttamente"));

    // Called directly because Next is disabled after the failed load.
    form->cmdAvanti_Click();
    EXPECT_EQ(boxes.shown.last().prompt,
              QStringLiteral("Installazione tabelle standard non riuscita.\nImpossibile proseguire"));
    EXPECT_EQ(form->step(), 3);

    // Back leaves Next disabled; running phase 2 again opens it, and
    // entering phase 3 loads the standard tables again at once.
    click(QStringLiteral("cmdIndietro"));
    EXPECT_FALSE(enabled(QStringLiteral("cmdAvanti")));
    // The missing file is written again, so the second entry into phase 3 loads every table and
    // the header appears twice in the log.
    writeEmptyDataFiles(dir);
    runPhase2();
    ASSERT_TRUE(form->step2Ok());
    click(QStringLiteral("cmdAvanti"));
    EXPECT_TRUE(form->step3Ok());
    EXPECT_EQ(summary(3), QStringLiteral("OK"));
    EXPECT_EQ(lv->smallIcon(2), QStringLiteral("OK"));
    EXPECT_EQ(dir.logLines().count(QStringLiteral("\tFASE 3 - INSTALLAZIONE TABELLE STANDARD")), 2);
}

TEST_F(WizardTest, EnteringPhase3WithoutADatabaseName)
{
    passPhase1();
    click(QStringLiteral("cmdAvanti"));
    runPhase2();
    ASSERT_TRUE(form->step2Ok());
    // The database name is blanked after phase 2 succeeded. Entering phase 3 then shows the red
    // check message and loads nothing.
    typeInto(QStringLiteral("txtDataBase"), QStringLiteral("  "));
    click(QStringLiteral("cmdAvanti"));
    EXPECT_EQ(form->step(), 3);
    EXPECT_FALSE(enabled(QStringLiteral("cmdInstTab")));
    EXPECT_FALSE(enabled(QStringLiteral("LwTab")));
    EXPECT_EQ(label(QStringLiteral("lblconn"))->text(), QStringLiteral("Database non specificato"));
    EXPECT_EQ(textColour(QStringLiteral("lblconn")), QColor(255, 0, 0));
    EXPECT_EQ(dir.logLines().count(QStringLiteral("\tFASE 3 - INSTALLAZIONE TABELLE STANDARD")), 0);
}

// Failing the database-name check on entering phase 4 must not disable the demo list or its
// button.
TEST_F(WizardTest, EnteringPhase4WithAFailingCheckLeavesTheListAndButtonAsTheyWere)
{
    reachPhase4();
    ASSERT_TRUE(enabled(QStringLiteral("cmdInstTab2")));
    ASSERT_TRUE(enabled(QStringLiteral("LwTab2")));
    click(QStringLiteral("cmdIndietro"));
    typeInto(QStringLiteral("txtDataBase"), QStringLiteral("  "));
    click(QStringLiteral("cmdAvanti"));
    EXPECT_EQ(form->step(), 4);
    EXPECT_EQ(label(QStringLiteral("lblConn2"))->text(), QStringLiteral("Database non specificato"));
    // isEnabledTo checks the control's own enabled state relative to its frame, whatever state the
    // frame itself is in.
    EXPECT_TRUE(button(QStringLiteral("cmdInstTab2"))->isEnabledTo(child(QStringLiteral("FrameStep4"))));
    EXPECT_TRUE(child(QStringLiteral("LwTab2"))->isEnabledTo(child(QStringLiteral("FrameStep4"))));
}

TEST_F(WizardTest, DemoLoadThatFailsKeepsBackAndStillEndsWithItsMessage)
{
    // Without this data file the demo load fails, and the last row of the demo list shows NO.
    dir.remove(QStringLiteral("TABSTD/FL07.XML"));
    reachPhase4();
    click(QStringLiteral("cmdInstTab2"));
    EXPECT_FALSE(form->step4Ok());
    EXPECT_EQ(summary(4), QStringLiteral("NO"));
    // After a failed demo load Back stays visible and the load button is disabled, yet the closing
    // "Operazione terminata" box still appears.
    EXPECT_TRUE(shown(QStringLiteral("cmdIndietro")));
    EXPECT_FALSE(enabled(QStringLiteral("cmdInstTab2")));
    EXPECT_EQ(boxes.shown.last().prompt, QStringLiteral("Operazione terminata"));
    auto* lv = child<widgets::ListView>(QStringLiteral("LwTab2"));
    EXPECT_EQ(lv->smallIcon(lv->itemCount() - 1), QStringLiteral("NO"));
}

// ---------------------------------------------------------------------------
// Finish and closing.

struct Answer {
    // Test-name suffix.
    const char* name;
    // Reply scripted for the next box, one of the win::vbYes or vbNo values.
    int answer;
    // Whether that reply makes Finish call the end handler, or makes close() succeed.
    bool ends;
};

class FinishDemoQuestionTest : public WizardTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(FinishDemoQuestionTest, AsksWhenDemoDataAreMissing)
{
    // Phases 1 to 3 succeeded but the demo load never ran, so Finish asks before ending.
    reachPhase4();
    const qsizetype before = boxes.shown.size();
    // The scripted box returns this reply for the question Finish asks.
    boxes.answer(GetParam().answer);
    click(QStringLiteral("cmdFine"));
    ASSERT_EQ(boxes.shown.size(), before + 1);
    const auto& box = boxes.shown.last();
    EXPECT_EQ(box.prompt, QStringLiteral("Attenzione. Gli archivi demo non risultano essere installati.\nUscire dalla "
                                         "procedura di installazione del database di Meridel PRO?"));
    EXPECT_EQ(box.icon, win::MsgIcon::Question);
    EXPECT_EQ(box.buttons, int(win::vbYesNo));
    // Default button 1 in the box's buttons.
    EXPECT_EQ(box.defaultButton, 1);
    EXPECT_EQ(box.title, kTitle);
    // Only a Yes ends the program, and in neither case does a second question follow.
    EXPECT_EQ(ended, GetParam().ends ? 1 : 0);
    EXPECT_EQ(boxes.shown.size(), before + 1);  // never followed by the closing question
    EXPECT_EQ(form->step(), 4);
}

INSTANTIATE_TEST_SUITE_P(Answers, FinishDemoQuestionTest,
                         ::testing::Values(Answer{"Yes", win::vbYes, true}, Answer{"No", win::vbNo, false}),
                         [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

class FinishFailedPhaseQuestionTest : public WizardTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(FinishFailedPhaseQuestionTest, AsksWhenAPhaseFailed)
{
    // Phase 1 fails after the others succeeded.
    reachPhase4();
    // Three Backs walk from phase 4 to phase 1. An empty server then makes the new connection test
    // fail, taking phase 1's success back.
    click(QStringLiteral("cmdIndietro"));
    click(QStringLiteral("cmdIndietro"));
    click(QStringLiteral("cmdIndietro"));
    typeInto(QStringLiteral("TxtServer"), QString());
    click(QStringLiteral("cmdTestConnStep1"));
    ASSERT_FALSE(form->step1Ok());
    const qsizetype before = boxes.shown.size();
    boxes.answer(GetParam().answer);
    // Called directly because Finish is hidden outside phase 4. The failed phase makes it ask its
    // own question.
    form->cmdFine_Click();
    ASSERT_EQ(boxes.shown.size(), before + 1);
    EXPECT_EQ(boxes.shown.last().prompt,
              QStringLiteral("Attenzione alcune fasi dell'installazione non risultano eseguite o non sono andate a "
                             "buon fine.\nSi desidera uscire dalla procedura di installazione del database di Meridel "
                             "PRO?"));
    EXPECT_EQ(boxes.shown.last().defaultButton, 1);
    EXPECT_EQ(boxes.shown.last().icon, win::MsgIcon::Question);
    EXPECT_EQ(ended, GetParam().ends ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, FinishFailedPhaseQuestionTest,
                         ::testing::Values(Answer{"Yes", win::vbYes, true}, Answer{"No", win::vbNo, false}),
                         [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

TEST_F(WizardTest, ClosingWithNoPhaseDoneAsksNothing)
{
    // With no phase done, close() succeeds without asking anything.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

class CloseAfterPhase1Test : public WizardTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(CloseAfterPhase1Test, AsksNamingTheDatabaseAsTyped)
{
    passPhase1();
    click(QStringLiteral("cmdAvanti"));
    // Leading and trailing spaces are kept. The prompt shows the name untrimmed, with two spaces
    // on each side of it inside the dashes.
    typeInto(QStringLiteral("txtDataBase"), QStringLiteral(" Mio DB "));
    boxes.answer(GetParam().answer);
    // close() returns whether the window accepted closing, which follows the scripted answer.
    const bool closed = form->close();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].prompt, QStringLiteral("Attenzione. L'installazione del database -  Mio DB  - non è stata "
                                                    "completata.\nSi desidera uscire dal programma di installazione ?"));
    EXPECT_EQ(boxes.shown[0].defaultButton, 1);
    EXPECT_EQ(boxes.shown[0].title, kTitle);
    EXPECT_EQ(closed, GetParam().ends);
    if (GetParam().ends) {
        // Accepting the close releases the connection. Refusing leaves it open and the window
        // shown.
        EXPECT_EQ(form->connection(), nullptr);
    } else {
        ASSERT_NE(form->connection(), nullptr);
        EXPECT_EQ(form->connection()->State(), adodb::adStateOpen);  // untouched
        EXPECT_TRUE(form->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseAfterPhase1Test,
                         ::testing::Values(Answer{"Yes", win::vbYes, true}, Answer{"No", win::vbNo, false}),
                         [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

TEST_F(WizardTest, ClosingWithPhasesOneToThreeDoneAsksNothing)
{
    // Phases 1 to 3 succeeded, so closing asks nothing and the connection is released.
    reachPhase4();
    const qsizetype before = boxes.shown.size();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(boxes.shown.size(), before);
    EXPECT_EQ(form->connection(), nullptr);
}

// While a table list loads, the window must refuse to close and lock Back. Both are freed again
// when the load ends.
TEST_F(WizardTest, WindowStaysWhileATableListRuns)
{
    passPhase1();
    click(QStringLiteral("cmdAvanti"));
    runPhase2();
    // During the load (which yields after each row and table) the window
    // refuses to close and Back is locked.
    bool closedDuringLoad = true;
    bool backEnabledDuringLoad = true;
    bool busyDuringLoad = false;
    // A zero-delay timer fires on the first pass of the event loop. That pass happens inside the
    // Next click, only when the load yields, so the lambda sees the window mid-load.
    QTimer::singleShot(0, form.get(), [&] {
        busyDuringLoad = form->isBusy();
        backEnabledDuringLoad = enabled(QStringLiteral("cmdIndietro"));
        closedDuringLoad = form->close();
    });
    // Rows make the load yield to the event loop.
    std::vector<adodb::Row> rows;
    // Fifty rows give the load reason to yield to the event loop between rows, which lets the
    // timer run.
    for (int i = 0; i < 50; ++i)
        rows.push_back({automation::Variant::fromLong(i)});
    // Written after phase 2 and before entering phase 3, so the standard load picks up this file.
    writeDataFile(dir.filePath(QStringLiteral("TABSTD/ZR01.XML")), {column("c", adodb::adInteger)}, rows);
    click(QStringLiteral("cmdAvanti"));
    EXPECT_TRUE(busyDuringLoad);
    EXPECT_FALSE(backEnabledDuringLoad);
    EXPECT_FALSE(closedDuringLoad);
    EXPECT_TRUE(form->isVisible());
    // After the load, Back is enabled again and the busy flag is cleared.
    EXPECT_TRUE(enabled(QStringLiteral("cmdIndietro")));
    EXPECT_FALSE(form->isBusy());
}

// ---------------------------------------------------------------------------
// Phase 2.

TEST_F(WizardTest, Phase2CreatesTheDatabase)
{
    passPhase1();
    click(QStringLiteral("cmdAvanti"));
    // The first run needs no delete because the unique database does not exist yet.
    runPhase2(false);
    EXPECT_TRUE(form->step2Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(databaseExists(database));
    // All three sub-steps of phase 2, database, objects and login, show the OK image.
    for (const char* img : {"ImgStep1", "ImgStep2", "ImgStep3"})
        EXPECT_EQ(imageKey(QString::fromLatin1(img)), QStringLiteral("OK")) << img;
    // The small scripts make two tables and one view, and the login script counts one user.
    EXPECT_EQ(label(QStringLiteral("LblNTab"))->text(), QStringLiteral("2"));
    EXPECT_EQ(label(QStringLiteral("LblNView"))->text(), QStringLiteral("1"));
    EXPECT_EQ(label(QStringLiteral("LblNUser"))->text(), QStringLiteral("1"));
    EXPECT_EQ(summary(2), QStringLiteral("OK"));
    EXPECT_TRUE(enabled(QStringLiteral("cmdAvanti")));
    EXPECT_EQ(focused(), child(QStringLiteral("cmdAvanti")));
    EXPECT_FALSE(shown(QStringLiteral("Barra")));
    EXPECT_FALSE(shown(QStringLiteral("LblBarra")));
    EXPECT_FALSE(shown(QStringLiteral("cmdLog")));
    // Phase 2 closes the connection when it ends. Its progress bar and label are hidden again, and
    // the cursor is back to the arrow.
    EXPECT_EQ(form->connection()->State(), adodb::adStateClosed);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
    const QStringList log = dir.logLines();
    EXPECT_TRUE(log.contains(QStringLiteral("\tFASE 2 - INSTALLAZIONE DATABASE")));
    EXPECT_EQ(log.last(), QStringLiteral("\tSTEP 2 TERMINATO CORRETTAMENTE"));

    // Without "Cancella se esistente" the database now exists: nothing runs.
    const QStringList logBefore = dir.logLines();
    // Run again without delete: the existing database stops phase 2 with an exclamation box before
    // any log line is written, and the earlier success stands.
    runPhase2(false);
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(boxes.shown.last().prompt, QStringLiteral("Database - ") + database + QStringLiteral(" - esistente."));
    EXPECT_EQ(boxes.shown.last().title, QStringLiteral("Creazione database"));
    EXPECT_EQ(boxes.shown.last().icon, win::MsgIcon::Exclamation);
    EXPECT_EQ(dir.logLines(), logBefore);
    EXPECT_TRUE(form->step2Ok());
    EXPECT_TRUE(enabled(QStringLiteral("cmdAvanti")));  // the window is as it was
    EXPECT_FALSE(shown(QStringLiteral("Barra")));

    // Ticked: the database is dropped and created again.
    auto before = openTrusted(database);
    before->Execute(QStringLiteral("insert into t_one values (1)"));
    before.reset();
    // With delete ticked the database is dropped and created anew, so the table comes back empty.
    runPhase2(true);
    EXPECT_TRUE(form->step2Ok());
    auto after = openTrusted(database);
    EXPECT_EQ(count(*after, QStringLiteral("t_one")), 0);
}

// One input that phase 2 checks before running anything.
struct InputCheck {
    const char* name;
    // Server typed before moving to phase 2; null keeps the instance.
    const char* server;
    // Database name typed in phase 2; null uses the fixture's unique name.
    const char* database;
    bool sqlLogin;
    const char* user;
    const char* message;
};

// Phase-2 input cases run on top of the full wizard fixture.
class Phase2InputTest : public WizardTest, public ::testing::WithParamInterface<InputCheck> {};

TEST_P(Phase2InputTest, StopsBeforeAnythingRuns)
{
    const InputCheck& c = GetParam();
    passPhase1();
    if (c.sqlLogin)
        chooseSqlLogin();
    if (c.user)
        typeInto(QStringLiteral("txtUser"), QString::fromLatin1(c.user));
    // Server and user are typed in phase 1 after it succeeded. Phase 2 reads them again when it
    // runs.
    typeInto(QStringLiteral("TxtServer"), c.server ? QString::fromLatin1(c.server) : serverName());
    click(QStringLiteral("cmdAvanti"));
    typeInto(QStringLiteral("txtDataBase"), c.database ? QString::fromLatin1(c.database) : database);
    const QStringList logBefore = dir.logLines();
    click(QStringLiteral("cmdExec"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].prompt, QString::fromLatin1(c.message));
    // Input checks use a plain box titled "Dunvale", unlike the wizard's own boxes.
    EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::None);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Dunvale"));
    // The check runs before anything is logged, shown or created, so the log is unchanged and the
    // database does not exist.
    EXPECT_EQ(dir.logLines(), logBefore);
    EXPECT_FALSE(form->step2Ok());
    EXPECT_EQ(summary(2), QString());
    EXPECT_FALSE(shown(QStringLiteral("Barra")));
    EXPECT_FALSE(databaseExists(database));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Phase2InputTest,
    ::testing::Values(InputCheck{"EmptyServer", " ", nullptr, false, nullptr, "Server non specificato"},
                      InputCheck{"EmptyDatabase", nullptr, "  ", false, nullptr, "Database non specificato"},
                      InputCheck{"EmptyUser", nullptr, nullptr, true, " ", "Utente non specificato"}),
    [](const ::testing::TestParamInfo<InputCheck>& info) { return std::string(info.param.name); });

TEST_F(WizardTest, Phase2DatabaseInUseTakesTheFailurePath)
{
    // The test creates the database itself and keeps a second connection to it open, so dropping
    // it fails.
    auto admin = openTrusted();
    admin->Execute(QStringLiteral("CREATE DATABASE ") + quoted(database));
    auto inUse = openTrusted(database);
    passPhase1();
    click(QStringLiteral("cmdAvanti"));
    runPhase2(true);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].title, kTitle);
    EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::Critical);
    // The failure text comes from the server, and the test expects it to mention other users.
    EXPECT_TRUE(boxes.shown[0].prompt.contains(QStringLiteral("other users"))) << boxes.shown[0].prompt.toStdString();
    EXPECT_FALSE(form->step2Ok());
    EXPECT_EQ(summary(2), QStringLiteral("NO"));
    EXPECT_TRUE(shown(QStringLiteral("cmdLog")));
    EXPECT_TRUE(databaseExists(database));
    const QStringList log = dir.logLines();
    // The error text is logged with a leading tab, like every log line.
    EXPECT_TRUE(log.contains(QStringLiteral("\t") + boxes.shown[0].prompt));
    EXPECT_EQ(log.last(), QStringLiteral("\tSTEP 2 TERMINATO CON ANOMALIE"));
    // The failure happens before the phase-2 header is written.
    EXPECT_FALSE(log.contains(QStringLiteral("\tFASE 2 - INSTALLAZIONE DATABASE")));
    // The progress display stays as the failure left it.
    EXPECT_TRUE(shown(QStringLiteral("Barra")));
    EXPECT_TRUE(shown(QStringLiteral("LblBarra")));
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WizardTest, Phase2WithOnlyTheLoginScriptFailing)
{
    // With the login script gone only the third sub-step fails. Next stays enabled, but step2Ok is
    // false, so the phase-2 gate still refuses to move on.
    dir.remove(QStringLiteral("Script/LOGIN.SQL"));
    passPhase1();
    click(QStringLiteral("cmdAvanti"));
    runPhase2(true);
    EXPECT_EQ(imageKey(QStringLiteral("ImgStep1")), QStringLiteral("OK"));
    EXPECT_EQ(imageKey(QStringLiteral("ImgStep2")), QStringLiteral("OK"));
    EXPECT_EQ(imageKey(QStringLiteral("ImgStep3")), QStringLiteral("NO"));
    EXPECT_TRUE(enabled(QStringLiteral("cmdAvanti")));
    EXPECT_FALSE(form->step2Ok());
    EXPECT_TRUE(shown(QStringLiteral("cmdLog")));
    EXPECT_EQ(summary(2), QStringLiteral("NO"));
    EXPECT_EQ(dir.logLines().last(), QStringLiteral("\tSTEP 2 TERMINATO CON ANOMALIE"));
    // The connection is closed here too, as on the success path.
    EXPECT_EQ(form->connection()->State(), adodb::adStateClosed);
}

TEST_F(WizardTest, Phase2RefusesANameTheServerCannotHoldBeforeDroppingAnything)
{
    // An existing database whose name holds a quote is neither dropped nor
    // created again: the name is refused first.
    const QString odd = database + QStringLiteral("\"q");
    databasesToDrop.append(odd);
    // quoted() makes the name one identifier, so the server accepts it here even though the wizard
    // refuses it.
    openTrusted()->Execute(QStringLiteral("CREATE DATABASE ") + quoted(odd));
    passPhase1();
    click(QStringLiteral("cmdAvanti"));
    const QStringList logBefore = dir.logLines();
    typeInto(QStringLiteral("txtDataBase"), odd);
    setDeleteExisting(true);
    click(QStringLiteral("cmdExec"));
    // The refusal comes before any drop, so the database the test made still exists.
    EXPECT_TRUE(databaseExists(odd));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].prompt, kBadNameMessage);
    EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::None);
    EXPECT_EQ(dir.logLines(), logBefore);
    EXPECT_FALSE(form->step2Ok());
    EXPECT_FALSE(shown(QStringLiteral("Barra")));
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
}

// The drop statement keeps the typed name exactly, leading and trailing blanks and a tab included.
// It wraps the name in double quotes and doubles each inner double quote.
TEST(DropDatabase, TrimmedNameAsQuotedIdentifier)
{
    struct Case {
        const char* typed;
        const char* statement;
    };
    // The last case's text has to come out as one quoted name. Its inner quote is doubled, so the
    // semicolon and the second statement stay inside the identifier.
    const Case cases[] = {
        {"TeskDATA", "DROP DATABASE IF EXISTS \"TeskDATA\""},
        {"  TeskDATA ", "DROP DATABASE IF EXISTS \"  TeskDATA \""},  // the name the scripts create
        {"a\"b", "DROP DATABASE IF EXISTS \"a\"\"b\""},
        {"x\"; DROP DATABASE postgres; --", "DROP DATABASE IF EXISTS \"x\"\"; DROP DATABASE postgres; --\""},
        {"\tname", "DROP DATABASE IF EXISTS \"\tname\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dunvale::dropDatabaseStatement(QString::fromUtf8(c.typed)), QString::fromUtf8(c.statement));
}
