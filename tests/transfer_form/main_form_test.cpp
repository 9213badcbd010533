// Fennoch's window offscreen: layout and start state, the fixed login, the
// connection tests with their status texts and the start tool, the lists,
// and a whole run against a database installed by Dunvale's engine.
#include "window_test_support.h"

#include "product_database.h"
#include "rule_check.h"
#include "transfer_list.h"
#include "transfer_test_support.h"

#include "widgets/button/command_button.h"
#include "widgets/inputs/input_controls.h"
#include "widgets/listview/list_view.h"
#include "widgets/toolbar/dock_toolbar.h"

#include <QTimer>
#include <QToolButton>

using namespace formtest;
using fennoch::Main;
using testsupport::ScriptedMessageBoxes;
namespace pg = testsupport::pg;

namespace {

// Fixture whose members set up the doubles every test uses: the path-field control library in a
// registry of its own, message boxes that record each prompt instead of showing it, a file dialog
// that returns whatever the test put in its answer, and a recorder of the program's end.
class MainForm : public ::testing::Test {
protected:
    // Module1's connections are static and outlive the window, so they are reset after each test
    // and the next test starts without them.
    void TearDown() override { transfertest::closeConnections(); }

    RegisteredSorvane registered;
    ScriptedMessageBoxes boxes;
    ChosenFile dialog;
    ProgramEnd end;
};

bool startEnabled(const Main& w)
{
    return w.toolbar().tool(QStringLiteral("tbStart")).enabled();
}

// Acts as a user picking a database: the server text is typed, then the focus handler is called
// directly to fill the list from that server. setCurrentIndex does not emit activated, so
// activated is emitted by hand, and it is the activation that enables the SQL test button.
void pickDatabase(Main& w, const QString& server, const QString& database)
{
    auto* srv = child<widgets::EditableComboBox>(w, "TxtServer");
    srv->setEditText(server);
    auto* db = child<widgets::EditableComboBox>(w, "TxtDataBase");
    w.TxtDataBase_GotFocus();
    const int i = db->findText(database);
    // An ASSERT here only returns from this void helper; the calling test goes on and fails at its
    // own later checks.
    ASSERT_GE(i, 0) << database.toStdString();
    db->setCurrentIndex(i);
    emit db->activated(i);
}

TEST_F(MainForm, StartState)
{
    Main w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Trasferimento dati Meridel (Access - SQL Server)"));
    EXPECT_EQ(w.size(), QSize(737, 606));
    EXPECT_FALSE(startEnabled(w));
    EXPECT_FALSE(child<widgets::CommandButton>(w, "cmdTestConnectionAcc")->isEnabled());
    EXPECT_FALSE(child<widgets::CommandButton>(w, "cmdTestConnection")->isEnabled());
    EXPECT_TRUE(child<widgets::OptionButton>(w, "optAuthType0")->isChecked());
    EXPECT_FALSE(child<widgets::TextBox>(w, "TxtUser")->isEnabled());
    EXPECT_FALSE(child<widgets::TextBox>(w, "TxtPassword")->isEnabled());
    EXPECT_EQ(child<widgets::TextBox>(w, "TxtPassword")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(child<QLabel>(w, "lblMsgSQL")->text().isEmpty());
    // oleForeColour packs red into the low byte, so 0xFF is pure red and 0x800000 is a dark blue.
    EXPECT_EQ(oleForeColour(child<QLabel>(w, "lblMsgSQL")), 0x800000u);
    EXPECT_EQ(oleForeColour(child<QLabel>(w, "lblMsgAcc")), 0xFFu);
    // At start the working strings still hold their @DB and @SERVER placeholders.
    EXPECT_EQ(w.accessWorkingString(), QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=@DB;"));
    EXPECT_EQ(w.sqlWorkingString(),
              QStringLiteral("Provider=SQLNCLI;Server=@SERVER;Database=@DB; Trusted_Connection=yes;MARS Connection=True;"));
    EXPECT_TRUE(child<widgets::EditableComboBox>(w, "TxtServer")->findText(pg::serverByInstance()) >= 0);
    EXPECT_EQ(child<widgets::EditableComboBox>(w, "TxtDataBase")->count(), 0);
    EXPECT_EQ(w.pathField().text(), QString());
    EXPECT_EQ(w.pathField().widget()->objectName(), QStringLiteral("txtDBAcc"));
    const widgets::ListView& list = w.tableListView();
    // The table list is filled when the window is built, so its 61 rows exist before any
    // connection.
    ASSERT_EQ(list.itemCount(), 61);
    EXPECT_EQ(list.smallIcon(0), QStringLiteral("TABELLA"));
    EXPECT_EQ(list.columnAlignment(1), Qt::AlignRight);
    EXPECT_EQ(list.columnAlignment(3), Qt::AlignHCenter);
    // The width is compared in twips, the unit of the design values, not in pixels.
    EXPECT_DOUBLE_EQ(list.columnWidthTwips(0), 2500);
    EXPECT_FALSE(w.timer().enabled());
    EXPECT_EQ(w.timer().interval(), 1000);
}

TEST_F(MainForm, FixedApplicationLogin)
{
    Main w;
    auto* user = child<widgets::TextBox>(w, "TxtUser");
    auto* pwd = child<widgets::TextBox>(w, "TxtPassword");
    // Choosing the login option fills in the fixed user name and a hidden password, and enables
    // the user field.
    child<widgets::OptionButton>(w, "optAuthType1")->setValue(true);
    EXPECT_EQ(user->text(), QStringLiteral("BghoWJLX"));
    EXPECT_EQ(pwd->text(), QStringLiteral("58140736"));
    EXPECT_TRUE(pwd->isHidden());
    EXPECT_TRUE(user->isEnabled());

    // Each case types a name and checks the reaction. The name is trimmed, so surrounding spaces
    // still match, but the compare is case-sensitive. Only the exact name restores and hides the
    // fixed password; any other name empties the password and shows the field.
    struct Case {
        QString typed;
        QString password;
        bool hidden;
    } cases[] = {
        {QStringLiteral("  BghoWJLX "), QStringLiteral("58140736"), true},
        {QStringLiteral("bghowjlx"), QString(), false},
        {QStringLiteral("sa"), QString(), false},
        {QStringLiteral("BghoWJLX"), QStringLiteral("58140736"), true},
    };
    for (const Case& c : cases) {
        user->setText(c.typed);
        EXPECT_EQ(pwd->text(), c.password) << c.typed.toStdString();
        EXPECT_EQ(pwd->isHidden(), c.hidden) << c.typed.toStdString();
    }

    child<widgets::OptionButton>(w, "optAuthType0")->setValue(true);
    EXPECT_TRUE(user->text().isEmpty());
    EXPECT_TRUE(pwd->text().isEmpty());
    EXPECT_FALSE(user->isEnabled());
    EXPECT_FALSE(pwd->isEnabled());
    EXPECT_FALSE(pwd->isHidden());
}

TEST_F(MainForm, ConnectionTestsStatusTextsAndStartTool)
{
    pg::ScratchDatabase db(QStringLiteral("form"));
    transfertest::AccessFiles files;
    const QString mdb = files.path(QStringLiteral("a.mdb"));
    {
        // The writer is scoped so that it is destroyed, with the one-table file saved, before the
        // window opens that file.
        jet4::Jet4Writer wr;
        wr.addTable(QStringLiteral("T"), {{"N", jet4::Jet4Type::Long}});
        wr.save(mdb);
    }
    Main w;
    auto* accTest = child<widgets::CommandButton>(w, "cmdTestConnectionAcc");
    auto* sqlTest = child<widgets::CommandButton>(w, "cmdTestConnection");
    auto* lblAcc = child<QLabel>(w, "lblMsgAcc");
    auto* lblSql = child<QLabel>(w, "lblMsgSQL");

    // Cancelling the dialog before any choice changes nothing.
    w.ZR_BUTTON1_Click();
    EXPECT_TRUE(w.pathField().text().isEmpty());
    EXPECT_FALSE(accTest->isEnabled());
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(dialog.requests[0].title, QStringLiteral("Selezionare il percorso dove si trova il database"));
    EXPECT_EQ(dialog.requests[0].filter, QStringLiteral("Database Microsoft Access|*.mdb|Tutti i file|*.*"));

    dialog.answer = mdb;
    // Clicked through QTest so the button's signal, not just the slot, is exercised.
    QTest::mouseClick(child<widgets::CommandButton>(w, "ZR_BUTTON1"), Qt::LeftButton);
    EXPECT_EQ(w.pathField().text(), mdb);
    EXPECT_TRUE(accTest->isEnabled());
    // The dialog keeps the chosen name between openings; cancelled, it
    // reports that name again.
    dialog.answer.clear();
    // The edit is overwritten: the dialog is seeded with the last chosen name and the cancel
    // returns that name.
    w.pathField().setText(QStringLiteral("edited"));
    w.ZR_BUTTON1_Click();
    EXPECT_EQ(dialog.requests.back().fileName, mdb);
    EXPECT_EQ(w.pathField().text(), mdb);
    QTest::mouseClick(accTest, Qt::LeftButton);
    EXPECT_TRUE(w.accessOk());
    EXPECT_EQ(lblAcc->text(), QStringLiteral("Connessione effettuata con successo"));
    // With red in the low byte, 0xFFFF is red plus green, a yellow, shown bold for a successful
    // Access test.
    EXPECT_EQ(oleForeColour(lblAcc), 0xFFFFu);
    EXPECT_TRUE(lblAcc->font().bold());
    EXPECT_FALSE(startEnabled(w));  // only one side

    // An input check stops the SQL test and changes nothing.
    w.TestSqlConnection(true);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].prompt, QStringLiteral("Server non specificato"));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Test connessione SQL Server"));
    EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::Exclamation);
    EXPECT_TRUE(lblSql->text().isEmpty());

    // A name typed into the database field leaves the test button as it was;
    // a pick from the list enables it.
    child<widgets::EditableComboBox>(w, "TxtDataBase")->setEditText(QStringLiteral("typed"));
    // Typing alone keeps the button disabled, since only an activation counts.
    EXPECT_FALSE(sqlTest->isEnabled());
    pickDatabase(w, pg::serverByInstance(), db.name());
    EXPECT_TRUE(sqlTest->isEnabled());
    QTest::mouseClick(sqlTest, Qt::LeftButton);
    EXPECT_TRUE(w.sqlOk());
    EXPECT_EQ(lblSql->text(), QStringLiteral("Connessione effettuata con successo"));
    // The SQL side's success colour differs from the Access side's: 0xFF0000 packs as pure blue.
    EXPECT_EQ(oleForeColour(lblSql), 0xFF0000u);
    // Start is enabled only once both accessOk and sqlOk hold.
    EXPECT_TRUE(startEnabled(w));

    // The login chosen but the user emptied: the box, nothing else changes.
    child<widgets::OptionButton>(w, "optAuthType1")->setValue(true);
    // A user of spaces only counts as empty, so trimming runs before this input check too.
    child<widgets::TextBox>(w, "TxtUser")->setText(QStringLiteral("  "));
    w.TestSqlConnection(true);
    EXPECT_EQ(boxes.shown.back().prompt, QStringLiteral("Utente non specificato"));
    // A failed input check leaves sqlOk as it was, so start stays enabled.
    EXPECT_TRUE(startEnabled(w));

    // A failing retest: red text with the masked string; the start tool goes off.
    child<widgets::TextBox>(w, "TxtUser")->setText(QStringLiteral("nobody_here"));
    child<widgets::TextBox>(w, "TxtPassword")->setText(QStringLiteral("s3cret"));
    QTest::mouseClick(sqlTest, Qt::LeftButton);
    EXPECT_FALSE(w.sqlOk());
    EXPECT_TRUE(lblSql->text().startsWith(
        QStringLiteral("Connessione al database non riuscita.\nVerificare i dati inseriti.\nErrore durante la il "
                       "tentativo di connessione.")));
    EXPECT_TRUE(lblSql->text().contains(QStringLiteral("Pwd=********;")));
    // The password goes into the connection string, but the error text must show it masked and
    // never in clear.
    EXPECT_FALSE(lblSql->text().contains(QStringLiteral("s3cret")));
    EXPECT_EQ(oleForeColour(lblSql), 0xFFu);
    // The failed retest clears sqlOk, which turns start off even though Access still passes.
    EXPECT_FALSE(startEnabled(w));

    // Clearing the path disables its test button but keeps AccessOk.
    w.pathField().setText(QString());
    EXPECT_FALSE(accTest->isEnabled());
    EXPECT_TRUE(w.accessOk());
    // With the path empty, the forced test fails and clears accessOk, which clearing the path
    // alone did not.
    w.TestAccessConnection(true);
    EXPECT_FALSE(w.accessOk());
    EXPECT_EQ(lblAcc->text(),
              QStringLiteral("Connessione al database non riuscita.\nVerificare il percorso impostato.\n"));
}

TEST_F(MainForm, DatabaseListOnFocus)
{
    pg::ScratchDatabase db(QStringLiteral("focus"));
    Main w;
    auto* srv = child<widgets::EditableComboBox>(w, "TxtServer");
    auto* list = child<widgets::EditableComboBox>(w, "TxtDataBase");
    srv->setEditText(QStringLiteral("  "));
    // A blank server makes the focus handler add nothing to the list.
    w.TxtDataBase_GotFocus();
    EXPECT_EQ(list->count(), 0);
    srv->setEditText(pg::serverByInstance());
    // The window is shown and activated with focus on the list, so the handler runs under real
    // focus before it is called directly.
    w.show();
    list->setFocus();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    w.TxtDataBase_GotFocus();
    EXPECT_GE(list->findText(db.name()), 0);
    // The count is kept to prove that a later call adds nothing, even for a database created after
    // the first fill.
    const int n = list->count();
    pg::ScratchDatabase later(QStringLiteral("later"));
    w.TxtDataBase_GotFocus();  // entries there: nothing happens
    EXPECT_EQ(list->count(), n);
}

TEST_F(MainForm, ElapsedTimeLabelAndClosing)
{
    Main w;
    // 36005 seconds is 36000 (10 hours) plus 5 seconds, so the minutes show as 0.
    w.setElapsedCaption(fennoch::TransferRun::elapsedText(36005));
    // The caption lands in the second tool of the second status bar.
    EXPECT_EQ(w.statusArea().bar(1).tool(1).caption(), QStringLiteral("Tempo trascorso : 10 ore, 0 min, 5 sec"));
    w.show();
    EXPECT_TRUE(w.close());  // idle: closes
}

TEST_F(MainForm, CountFailingAtTheTenthTableLeavesTheWindowUsable)
{
    pg::ScratchDatabase db(QStringLiteral("count"));
    transfertest::AccessFiles files;
    const QString mdb = files.path(QStringLiteral("nine.mdb"));
    {
        jet4::Jet4Writer wr;
        // Only the first nine transfer tables exist in the file, so counting fails at the tenth,
        // index 9.
        for (int i = 0; i < 9; ++i)
            wr.addTable(fennoch::transferTables().at(i), {{"N", jet4::Jet4Type::Long}});
        wr.save(mdb);
    }
    Main w;
    w.show();
    dialog.answer = mdb;
    w.ZR_BUTTON1_Click();
    w.cmdTestConnectionAcc_Click();
    pickDatabase(w, pg::serverByInstance(), db.name());
    w.cmdTestConnection_Click();
    ASSERT_TRUE(startEnabled(w));
    w.DS1_ToolClick(QStringLiteral("tbStart"));

    // The failure ends in a single critical box and does not escape the tool handler.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::Critical);
    const widgets::ListView& list = w.tableListView();
    // The ninth row is left with PAUSE; the tenth keeps the table icon it started with.
    EXPECT_EQ(list.smallIcon(8), QStringLiteral("PAUSE"));
    EXPECT_EQ(list.smallIcon(9), QStringLiteral("TABELLA"));
    // After a failed run the program's end is not requested, and the timer is stopped.
    EXPECT_EQ(end.ended, 0);
    EXPECT_FALSE(w.timer().enabled());
    EXPECT_TRUE(startEnabled(w));  // both tests passed again at the start of the run
    EXPECT_TRUE(child<widgets::CommandButton>(w, "cmdTestConnectionAcc")->isEnabled());
    EXPECT_TRUE(w.close());
}

TEST_F(MainForm, WholeRunWithTheSampleDatabase)
{
    transfertest::ProductDatabase product(QStringLiteral("TeskForm"));
    // The test stops here if the sample database could not be installed under its scratch name.
    ASSERT_TRUE(product.installed());
    Main w;
    w.show();
    dialog.answer = transfertest::sampleAccessPath();
    w.ZR_BUTTON1_Click();
    w.cmdTestConnectionAcc_Click();
    pickDatabase(w, pg::serverByInstance(), product.name());
    w.cmdTestConnection_Click();
    ASSERT_TRUE(w.accessOk());
    ASSERT_TRUE(w.sqlOk());
    ASSERT_TRUE(startEnabled(w));

    // Inside the run: the window refuses to close, and neither the start
    // tool nor the test buttons can be used.
    bool closed = true;
    bool startDuringRun = true;
    bool testsDuringRun = true;
    // A zero-delay timer fires only when the event loop runs. The click below returns only after
    // the whole run, so this lambda can only see the window in the middle of the run.
    QTimer::singleShot(0, &w, [&] {
        closed = w.close();
        startDuringRun = startEnabled(w);
        testsDuringRun = child<widgets::CommandButton>(w, "cmdTestConnectionAcc")->isEnabled() ||
                         child<widgets::CommandButton>(w, "cmdTestConnection")->isEnabled();
    });
    // The real tool button is clicked so the run starts through the toolbar's signal, as a user
    // would start it.
    auto* start = qobject_cast<QToolButton*>(w.toolbar().toolWidget(QStringLiteral("tbStart")));
    QTest::mouseClick(start, Qt::LeftButton);

    EXPECT_FALSE(closed);
    EXPECT_FALSE(startDuringRun);
    EXPECT_FALSE(testsDuringRun);
    EXPECT_TRUE(w.isVisible());
    // If more boxes appear, every prompt is printed, joined by slashes, to show what went wrong.
    ASSERT_EQ(boxes.shown.size(), 1) << boxes.prompts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(boxes.shown[0].prompt, QStringLiteral("Trasferimento dati terminato"));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Trasferimento dati Meridel"));
    EXPECT_EQ(end.ended, 1);

    // These are fresh connections, separate from the window's, used to compare each table's data
    // after the run.
    adodb::Connection access;
    access.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + transfertest::sampleAccessPath());
    adodb::Connection sql;
    sql.Open(pg::trustedConnectionString(pg::serverByInstance(), product.name()));
    const widgets::ListView& list = w.tableListView();
    long total = 0;
    for (int i = 0; i < list.itemCount(); ++i) {
        EXPECT_EQ(list.smallIcon(i), QStringLiteral("OK"));
        EXPECT_EQ(list.subItem(i, 2), QStringLiteral("Trasferito"));
        // Column 1 of each row holds that table's record count; the sum must equal the overall
        // bar's maximum.
        total += list.subItem(i, 1).toLong();
        // Each difference returned for a table becomes a non-fatal failure, so every table is
        // still checked.
        for (const QString& d : transfertest::ruleDifferences(access, sql, list.itemKey(i), list.tag(i).trimmed()))
            ADD_FAILURE() << d.toStdString();
    }
    auto& trasf = w.toolbar().progressTool(QStringLiteral("BarraTrasf"));
    EXPECT_EQ(trasf.max(), total);
    EXPECT_EQ(trasf.value(), w.run().totRecord());
    EXPECT_FALSE(w.timer().enabled());
}

}  // namespace
