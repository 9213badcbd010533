/*
 * Builds the transfer window and implements RunForm for the TransferRun it owns. The constructor
 * lays out the toolbar, the status area, the Access pane, the SQL Server pane and the table list
 * in twips. Form_Load then sets the connection strings, fills the server and table lists, and
 * wraps both progress tools. Widget events go through wrappers that log and drop errors. The start
 * tool is enabled only when both connection tests last succeeded and no run is busy. Each test
 * button is enabled only when its field has a value and no run is busy.
 */
#include "main_form.h"

#include "artwork.h"
#include "log_category.h"

#include "automation/error_guard.h"
#include "product/application_login.h"
#include "automation/vb_strings.h"
#include "widgets/button/command_button.h"
#include "widgets/common/form_kit.h"
#include "widgets/common/ole_color.h"
#include "widgets/inputs/input_controls.h"
#include "widgets/listview/list_view.h"
#include "widgets/pane/captioned_pane.h"
#include "widgets/toolbar/dock_toolbar.h"
#include "win/msgbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScreen>

namespace fennoch {

using automation::vbTrim;
using widgets::place;

// The fixed login that optAuthType_Click and TxtUser_Change pair with the application password.
const QString Main::kFixedLogin = QStringLiteral("BghoWJLX");
const QString Main::kFixedPassword = QString::fromUtf16(product::kApplicationPassword);

namespace {

// The colours are OLE values, with red in the low byte and blue in the high one, as setForeColour
// takes them.
constexpr uint32_t kRed = 0xFF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kYellow = 0xFFFF;
constexpr uint32_t kNavy = 0x800000;

const QString kTestTitle = QStringLiteral("Test connessione SQL Server");
const QString kConnectTip = QStringLiteral("Esegue la connessione al database");

}  // namespace

// Adapts the ListView to TableList so TransferRun can work on the list without the widget. Item
// indexes pass through unchanged.
class Main::ListAdapter final : public TableList {
public:
    explicit ListAdapter(widgets::ListView& view) : m_view(view) {}
    void clear() override { m_view.clearItems(); }
    void addItem(const QString& key, const QString& text, const QString& icon) override
    {
        // addItem returns the new item's index, which is used to set its icon at once. Icon names
        // are keys into ImageList1.
        const int i = m_view.addItem(key, text);
        m_view.setSmallIcon(i, icon);
    }
    int count() const override { return m_view.itemCount(); }
    QString key(int i) const override { return m_view.itemKey(i); }
    QString tag(int i) const override { return m_view.tag(i); }
    void setTag(int i, const QString& tag) override { m_view.setTag(i, tag); }
    QString smallIcon(int i) const override { return m_view.smallIcon(i); }
    void setSmallIcon(int i, const QString& key) override { m_view.setSmallIcon(i, key); }
    QString subItem(int i, int n) const override { return m_view.subItem(i, n); }
    void setSubItem(int i, int n, const QString& text) override { m_view.setSubItem(i, n, text); }
    void ensureVisible(int i) override { m_view.ensureVisible(i); }

private:
    widgets::ListView& m_view;
};

class Main::ProgressAdapter final : public ProgressTool {
public:
    explicit ProgressAdapter(widgets::ProgressTool& tool) : m_tool(tool) {}
    int32_t min() const override { return m_tool.min(); }
    int32_t max() const override { return m_tool.max(); }
    int32_t value() const override { return m_tool.value(); }
    void setMin(int32_t v) override { m_tool.setMin(v); }
    void setMax(int32_t v) override { m_tool.setMax(v); }
    void setValue(int32_t v) override { m_tool.setValue(v); }

private:
    widgets::ProgressTool& m_tool;
};

// Adapts an editable combo box to the ComboList that Module1 fills with server or database names.
class Main::ComboAdapter final : public ComboList {
public:
    explicit ComboAdapter(widgets::EditableComboBox& combo) : m_combo(combo) {}
    void clear() override
    {
        // Emptying the list keeps the text typed in the edit field.
        const QString text = m_combo.currentText();
        m_combo.clear();
        m_combo.setEditText(text);
    }
    void addItem(const QString& text) override
    {
        // The typed text is saved before each add and put back after it, so filling the list
        // leaves the edit field as the user had it.
        const QString typed = m_combo.currentText();
        m_combo.addItem(text);
        m_combo.setEditText(typed);
    }
    int count() const override { return m_combo.count(); }

private:
    widgets::EditableComboBox& m_combo;
};

class Main::LabelAdapter final : public CaptionTarget {
public:
    explicit LabelAdapter(QLabel& label) : m_label(label) {}
    void setCaption(const QString& text) override { m_label.setText(text); }

private:
    QLabel& m_label;
};

Main::Main(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Trasferimento dati Meridel (Access - SQL Server)"));
    setFont(widgets::formFont(QStringLiteral("Tahoma"), 8.25));
    // The window has a fixed size, converted from twips like the placement of every child, so the
    // twip layout fits it.
    setFixedSize(widgets::twipsToPixels(11055), widgets::twipsToPixels(9090));
    // These five keys are the icon names the run sets and the names listIcon draws. ImageList1 is
    // filled before buildTablePane hands it to LwTab.
    for (const char* key : {"TABELLA", "PAUSE", "RUN", "OK", "ERRORE"})
        ImageList1.add(QString::fromLatin1(key), artwork::listIcon(QString::fromLatin1(key)));

    buildToolbars();
    Label8 = place(new QLabel(QStringLiteral("Trasferimento dati"), this), QStringLiteral("Label8"), 1080, 960, 6135, 375);
    Label8->setFont(widgets::formFont(QStringLiteral("Tahoma"), 14.25, true));
    buildAccessPane();
    buildSqlPane();
    buildTablePane();

    Timer1.setInterval(1000);
    // Errors in a tick are logged and dropped, so a failing tick never reaches the event loop. The
    // lambda reads m_run, which is created on the next line.
    Timer1.tick = automation::ignoringErrors(lcTransfer(), "Timer1_Timer", [this] { m_run->timerTick(); });
    // m_run must exist before Form_Load, which calls FillTableList and runs last in this
    // constructor.
    m_run = std::make_unique<TransferRun>(*this);

    // Centres the window on the primary screen's available area when a primary screen exists.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Runs last because it needs the table pane, the toolbar's progress tools and m_run.
    Form_Load();
}

Main::~Main() = default;

void Main::buildToolbars()
{
    DS1 = place(new widgets::DockToolbar(this), QStringLiteral("DS1"), 0, 0, 11040, 440);
    widgets::DockTool& start =
        DS1->addButtonTool(QStringLiteral("tbStart"), QStringLiteral("Avvia trasferimento dati"),
                           QIcon(artwork::startPicture()));
    // Stays disabled until EnableStartTool sees both connection tests succeed.
    start.setEnabled(false);
    DS1->addSeparator();
    DS1->addLabelTool(QStringLiteral("lblTab"), QStringLiteral("Avanzamento tabella"));
    DS1->addProgressTool(QStringLiteral("BarraTab"), 120);
    DS1->addLabelTool(QStringLiteral("lblTot"), QStringLiteral("Avanzamento totale"));
    DS1->addProgressTool(QStringLiteral("BarraTrasf"), 120);
    // Errors from a tool click are logged and dropped. A RuntimeError inside the run is already
    // handled by StartTransfer.
    connect(DS1, &widgets::DockToolbar::toolClick, this, [this](const QString& key) {
        automation::guarded([&] { DS1_ToolClick(key); }, automation::ignoreAndLog(lcTransfer(), "DS1_ToolClick"));
    });

    DS2 = place(new widgets::DockStatusArea(this), QStringLiteral("DS2"), 0, 8800, 11040, 300);
    widgets::DockStatusBar& bar = DS2->addStatusBar(QStringLiteral("StatusBar1"));
    bar.addLabelTool(QStringLiteral("lblTempo"), QStringLiteral("Tempo trascorso : "), 1);
    bar.addLabelTool(QStringLiteral("lblData"), QString());
    bar.addLabelTool(QStringLiteral("lblORA"), QString());
}

void Main::buildAccessPane()
{
    FramePlus4 = place(new widgets::CaptionedPane(this), QStringLiteral("FramePlus4"), 0, 1440, 5175, 2775);
    FramePlus4->setCaption(QStringLiteral("Selezione database ACCESS (Toval.mdb)"));
    // The background is painted at the pane's size as placed, so it must come after place.
    FramePlus4->setPicture(artwork::paneBackground(FramePlus4->size()));

    m_path = createPathField(FramePlus4, 120, 480, 4575, 375);
    // Each Change of the path, whether typed or set by ZR_BUTTON1_Click, re-evaluates the test
    // buttons.
    m_path->changed = [this] { txtDBAcc_Change(); };

    ZR_BUTTON1 = place(new widgets::CommandButton(QStringLiteral("..."), FramePlus4), QStringLiteral("ZR_BUTTON1"), 4680,
                       480, 375, 375);
    connect(ZR_BUTTON1, &QPushButton::clicked, this,
            automation::ignoringErrors(lcTransfer(), "ZR_BUTTON1_Click", [this] { ZR_BUTTON1_Click(); }));

    cmdTestConnectionAcc = place(new widgets::CommandButton(QStringLiteral("Verifica Connessione"), FramePlus4),
                                 QStringLiteral("cmdTestConnectionAcc"), 1440, 960, 2295, 405);
    cmdTestConnectionAcc->setPicture(artwork::connectPicture());
    cmdTestConnectionAcc->setToolTip(kConnectTip);
    // Stays disabled until txtDBAcc_Change sees a non-blank path.
    cmdTestConnectionAcc->setEnabled(false);
    connect(cmdTestConnectionAcc, &QPushButton::clicked, this,
            automation::ignoringErrors(lcTransfer(), "cmdTestConnectionAcc_Click",
                                       [this] { cmdTestConnectionAcc_Click(); }));

    lblMsgAcc = place(new QLabel(FramePlus4), QStringLiteral("lblMsgAcc"), 120, 1440, 4935, 615);
    lblMsgAcc->setAlignment(Qt::AlignCenter);
    lblMsgAcc->setWordWrap(true);
    lblMsgAcc->setFont(widgets::formFont(QStringLiteral("Tahoma"), 9.75, true));
    widgets::setForeColour(lblMsgAcc, kRed);
}

void Main::buildSqlPane()
{
    FramePlus3 = place(new widgets::CaptionedPane(this), QStringLiteral("FramePlus3"), 0, 4200, 5175, 4575);
    FramePlus3->setCaption(QStringLiteral("Selezione database SQL SERVER (TeskDATA)"));
    FramePlus3->setPicture(artwork::paneBackground(FramePlus3->size()));
    QWidget* pane = FramePlus3;

    place(new QLabel(QStringLiteral("AUTENTICAZIONE"), pane), QStringLiteral("Label3"), 120, 720, 1335, 375);
    optAuthType[0] = place(new widgets::OptionButton(0, pane), QStringLiteral("optAuthType0"), 1680, 720, 200, 255);
    place(new QLabel(QStringLiteral("Windows"), pane), QStringLiteral("Label6"), 2040, 720, 735, 255);
    optAuthType[1] = place(new widgets::OptionButton(1, pane), QStringLiteral("optAuthType1"), 1680, 1080, 200, 255);
    place(new QLabel(QStringLiteral("SQL Server e Windows"), pane), QStringLiteral("Label7"), 2040, 1080, 1695, 375);
    // Windows authentication is the initial choice, which matches the user and password boxes
    // being created disabled.
    optAuthType[0]->setChecked(true);
    // Both option buttons share one handler, which reads only whether the second one is checked.
    for (widgets::OptionButton* o : optAuthType)
        connect(o, &widgets::OptionButton::optionClicked, this,
                automation::ignoringErrors(lcTransfer(), "optAuthType_Click", [this] { optAuthType_Click(); }));

    place(new QLabel(QStringLiteral("SERVER"), pane), QStringLiteral("Label1"), 120, 1560, 1215, 375);
    TxtServer = place(new widgets::EditableComboBox(pane), QStringLiteral("TxtServer"), 1320, 1560, 3375, 315);
    cmdRefresh = place(new widgets::CommandButton(pane), QStringLiteral("cmdRefresh"), 4680, 1560, 315, 315);
    cmdRefresh->setPicture(artwork::refreshPicture());
    cmdRefresh->setToolTip(QStringLiteral("Aggiorna elenco server"));
    connect(cmdRefresh, &QPushButton::clicked, this,
            automation::ignoringErrors(lcTransfer(), "cmdRefresh_Click", [this] { cmdRefresh_Click(); }));

    place(new QLabel(QStringLiteral("UTENTE"), pane), QStringLiteral("Label4"), 120, 1920, 1215, 375);
    TxtUser = place(new widgets::TextBox(pane), QStringLiteral("TxtUser"), 1320, 1920, 3405, 315);
    TxtUser->setEnabled(false);
    connect(TxtUser, &widgets::TextBox::changed, this,
            automation::ignoringErrors(lcTransfer(), "TxtUser_Change", [this] { TxtUser_Change(); }));

    place(new QLabel(QStringLiteral("PASSWORD"), pane), QStringLiteral("Label5"), 120, 2280, 1215, 375);
    TxtPassword = place(new widgets::TextBox(pane), QStringLiteral("TxtPassword"), 1320, 2280, 3405, 315);
    TxtPassword->setPasswordChar(QStringLiteral("*"));
    TxtPassword->setEnabled(false);

    place(new QLabel(QStringLiteral("DATABASE"), pane), QStringLiteral("Label2"), 120, 2640, 1215, 375);
    TxtDataBase = place(new widgets::EditableComboBox(pane), QStringLiteral("TxtDataBase"), 1320, 2640, 3375, 315);
    // On focus, the database list is filled once, when a server is named and the list is still
    // empty.
    connect(TxtDataBase, &widgets::EditableComboBox::gotFocus, this,
            automation::ignoringErrors(lcTransfer(), "TxtDataBase_GotFocus", [this] { TxtDataBase_GotFocus(); }));
    connect(TxtDataBase, &widgets::EditableComboBox::clicked, this,
            automation::ignoringErrors(lcTransfer(), "TxtDataBase_Click", [this] { TxtDataBase_Click(); }));
    cmdBrowseDB = place(new widgets::CommandButton(pane), QStringLiteral("cmdBrowseDB"), 4680, 2640, 315, 315);
    cmdBrowseDB->setPicture(artwork::refreshPicture());
    cmdBrowseDB->setToolTip(QStringLiteral("Aggiorna elenco database"));
    connect(cmdBrowseDB, &QPushButton::clicked, this,
            automation::ignoringErrors(lcTransfer(), "cmdBrowseDB_Click", [this] { cmdBrowseDB_Click(); }));

    cmdTestConnection = place(new widgets::CommandButton(QStringLiteral("Verifica Connessione"), pane),
                              QStringLiteral("cmdTestConnection"), 1440, 3120, 2295, 405);
    cmdTestConnection->setPicture(artwork::connectPicture());
    cmdTestConnection->setToolTip(kConnectTip);
    cmdTestConnection->setEnabled(false);
    connect(cmdTestConnection, &QPushButton::clicked, this,
            automation::ignoringErrors(lcTransfer(), "cmdTestConnection_Click", [this] { cmdTestConnection_Click(); }));

    lblMsgSQL = place(new QLabel(pane), QStringLiteral("lblMsgSQL"), 120, 3600, 4935, 855);
    lblMsgSQL->setAlignment(Qt::AlignCenter);
    lblMsgSQL->setWordWrap(true);
    widgets::setForeColour(lblMsgSQL, kNavy);
}

void Main::buildTablePane()
{
    FramePlus1 = place(new widgets::CaptionedPane(this), QStringLiteral("FramePlus1"), 5160, 1440, 5895, 7335);
    FramePlus1->setCaption(QStringLiteral("Elenco Tabelle da trasferire"));
    LwTab = place(new widgets::ListView(FramePlus1), QStringLiteral("LwTab"), 60, 360, 5775, 6915);
    LwTab->setSmallIcons(&ImageList1);
    LwTab->addColumn(QStringLiteral("Tabella"), 2500, Qt::AlignLeft);
    LwTab->addColumn(QStringLiteral("N°Record"), 900, Qt::AlignRight);
    LwTab->addColumn(QStringLiteral("Stato"), 900, Qt::AlignLeft);
    LwTab->addColumn(QStringLiteral("Tempo(sec)"), 1050, Qt::AlignHCenter);
    m_list = std::make_unique<ListAdapter>(*LwTab);
}

void Main::Form_Load()
{
    // Resets the three connection strings from their templates, and the working strings start from
    // them. Each test copies its template again before opening.
    Module1::ConnStrSqlTrusted = Module1::kSqlTrustedTemplate;
    Module1::ConnStrSqlLogin = Module1::kSqlLoginTemplate;
    Module1::ConnStrAccess = Module1::kAccessTemplate;
    m_accessWorking = Module1::ConnStrAccess;
    m_sqlWorking = Module1::ConnStrSqlTrusted;
    // Fills the server list at start-up, writing any message to lblMsgSQL.
    cmdRefresh_Click();
    m_run->FillTableList();
    // The progress adapters are created here, once the toolbar's tools exist. barraTab and
    // barraTrasf dereference them, so they are only valid after Form_Load.
    m_barraTrasf = std::make_unique<ProgressAdapter>(DS1->progressTool(QStringLiteral("BarraTrasf")));
    m_barraTab = std::make_unique<ProgressAdapter>(DS1->progressTool(QStringLiteral("BarraTab")));
}

void Main::ZR_BUTTON1_Click()
{
    cmdlg.DialogTitle = QStringLiteral("Selezionare il percorso dove si trova il database");
    cmdlg.Filter = QStringLiteral("Database Microsoft Access|*.mdb|Tutti i file|*.*");
    cmdlg.FilterIndex = 1;
    cmdlg.ShowOpen();
    // An empty FileName leaves the path unchanged. A chosen file goes through setText, which
    // raises Change and so txtDBAcc_Change.
    if (!cmdlg.FileName.isEmpty())
        m_path->setText(cmdlg.FileName);
}

void Main::txtDBAcc_Change()
{
    // A blank or whitespace-only path disables the Access test button.
    m_accessTestWanted = !vbTrim(m_path->text()).isEmpty();
    applyTestButtons();
}

void Main::cmdRefresh_Click()
{
    ComboAdapter combo(*TxtServer);
    LabelAdapter label(*lblMsgSQL);
    Module1::ListSqlServers(combo, label);
}

void Main::cmdBrowseDB_Click()
{
    ComboAdapter combo(*TxtDataBase);
    Module1::ListDatabases(combo, TxtServer->text(), TxtUser->text(), TxtPassword->text());
}

void Main::TxtDataBase_GotFocus()
{
    if (!vbTrim(TxtServer->text()).isEmpty() && TxtDataBase->listCount() == 0)
        cmdBrowseDB_Click();
}

void Main::TxtDataBase_Click()
{
    // m_sqlTestWanted is updated only here, on a click of the database combo.
    m_sqlTestWanted = !vbTrim(TxtDataBase->text()).isEmpty();
    applyTestButtons();
}

void Main::optAuthType_Click()
{
    // The second option selects login mode. Choosing it fills the fixed login and the application
    // password and hides the password box; choosing Windows empties both boxes.
    const bool login = optAuthType[1]->isChecked();
    TxtUser->setEnabled(login);
    TxtPassword->setEnabled(login);
    if (!login) {
        TxtUser->setText(QString());
        TxtPassword->setText(QString());
    } else {
        TxtUser->setText(kFixedLogin);
        TxtPassword->setVisible(false);
        TxtPassword->setText(kFixedPassword);
    }
}

void Main::TxtUser_Change()
{
    // A trimmed user equal to the fixed login gets the application password in a hidden box. Any
    // other user gets an empty, visible password box.
    if (vbTrim(TxtUser->text()) == kFixedLogin) {
        TxtPassword->setText(kFixedPassword);
        TxtPassword->setVisible(false);
    } else {
        TxtPassword->setText(QString());
        TxtPassword->setVisible(true);
    }
}

void Main::cmdTestConnection_Click()
{
    // Ignored while a run is busy. closeAfterOpen true closes the connection once the test has
    // opened it.
    if (!m_run->busy())
        TestSqlConnection(true);
}

void Main::cmdTestConnectionAcc_Click()
{
    if (!m_run->busy())
        TestAccessConnection(true);
}

// Writes the text, sets the OLE foreground colour and makes the label's font bold.
void Main::setStatus(QLabel* label, const QString& text, uint32_t oleColour)
{
    label->setText(text);
    widgets::setForeColour(label, oleColour);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
}

bool Main::TestSqlConnection(bool closeAfterOpen)
{
    // A blank server, a blank database or, in login mode, a blank user each stop the test with a
    // message and return false. m_sqlOk is left unchanged, and so is the start tool.
    if (vbTrim(TxtServer->text()).isEmpty()) {
        win::MsgBox(QStringLiteral("Server non specificato"), win::vbExclamation | win::vbOKOnly, kTestTitle);
        return false;
    }
    if (vbTrim(TxtDataBase->text()).isEmpty()) {
        win::MsgBox(QStringLiteral("Database non specificato"), win::vbExclamation | win::vbOKOnly, kTestTitle);
        return false;
    }
    QString message;
    if (optAuthType[0]->isChecked()) {
        m_sqlWorking = Module1::ConnStrSqlTrusted;
        m_sqlOk = Module1::OpenSqlConnection(m_sqlWorking, TxtServer->text(), TxtDataBase->text(), closeAfterOpen,
                                             message, QString(), QString());
    } else {
        if (vbTrim(TxtUser->text()).isEmpty()) {
            win::MsgBox(QStringLiteral("Utente non specificato"), win::vbExclamation | win::vbOKOnly, kTestTitle);
            return false;
        }
        m_sqlWorking = Module1::ConnStrSqlLogin;
        m_sqlOk = Module1::OpenSqlConnection(m_sqlWorking, TxtServer->text(), TxtDataBase->text(), closeAfterOpen,
                                             message, TxtUser->text(), TxtPassword->text());
    }
    if (m_sqlOk)
        setStatus(lblMsgSQL, QStringLiteral("Connessione effettuata con successo"), kBlue);
    else
        setStatus(lblMsgSQL,
                  QStringLiteral("Connessione al database non riuscita.\nVerificare i dati inseriti.\n") + message, kRed);
    // Re-evaluated after each test that reached the open, so a failed retest disables the start
    // tool.
    EnableStartTool();
    return m_sqlOk;
}

bool Main::TestAccessConnection(bool closeAfterOpen)
{
    m_accessWorking = Module1::ConnStrAccess;
    QString message;
    // The path is passed as typed, with no blank check like the SQL test has.
    m_accessOk = Module1::OpenAccessConnection(m_accessWorking, m_path->text(), closeAfterOpen, message);
    if (m_accessOk)
        setStatus(lblMsgAcc, QStringLiteral("Connessione effettuata con successo"), kYellow);
    else
        setStatus(lblMsgAcc,
                  QStringLiteral("Connessione al database non riuscita.\nVerificare il percorso impostato.\n") + message,
                  kRed);
    EnableStartTool();
    return m_accessOk;
}

void Main::EnableStartTool()
{
    // A run keeps the start tool disabled until it ends.
    DS1->tool(QStringLiteral("tbStart")).setEnabled(m_sqlOk && m_accessOk && !m_run->busy());
}

void Main::applyTestButtons()
{
    // The path field's Change can reach here before the constructor creates m_run, so a null run
    // counts as idle.
    const bool idle = !m_run || !m_run->busy();
    cmdTestConnectionAcc->setEnabled(m_accessTestWanted && idle);
    cmdTestConnection->setEnabled(m_sqlTestWanted && idle);
}

void Main::DS1_ToolClick(const QString& key)
{
    // A click while a run is busy is dropped.
    if (m_run->busy())
        return;
    // While the run is under way neither a new run nor a connection test
    // can start: the start tool is disabled by EnableStartTool, the test
    // buttons here.
    cmdTestConnectionAcc->setEnabled(false);
    cmdTestConnection->setEnabled(false);
    // The whole run happens inside this call, and on success it ends the program. Otherwise the
    // flags below decide the buttons again.
    m_run->toolClick(key);
    applyTestButtons();
    EnableStartTool();
}

ProgressTool& Main::barraTab()
{
    return *m_barraTab;
}

ProgressTool& Main::barraTrasf()
{
    return *m_barraTrasf;
}

void Main::refresh()
{
    repaint();
}

TableList& Main::tableList()
{
    return *m_list;
}

void Main::setHourglass(bool on)
{
    // Tracks the state so each override-cursor push is paired with exactly one restore. A second
    // set without a restore would leave the wait cursor on QApplication's stack.
    if (on == m_hourglass)
        return;
    m_hourglass = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void Main::setTimerEnabled(bool on)
{
    Timer1.setEnabled(on);
}

void Main::setElapsedCaption(const QString& text)
{
    DS2->bar(1).tool(1).setCaption(text);
}

void Main::endProgram()
{
    // Restores the cursor before the program ends.
    setHourglass(false);
    win::endProgram();
}

void Main::closeEvent(QCloseEvent* event)
{
    // Accepted by default. The close is refused only while a run is busy, and an error during the
    // check leaves it accepted.
    event->accept();
    automation::guarded([&] {
        if (m_run->unloadCancel())
            event->ignore();
    }, automation::ignoreAndLog(lcTransfer(), "Form_Unload"));
}

}  // namespace fennoch
