// FrmDunvale's window: its controls, their places in twips, fonts, colours
// and pictures, and the tab order of phase 1, built on the shared form kit.
#include "frm_dunvale.h"

#include "artwork.h"
#include "log_category.h"
#include "status_pictures.h"

#include "automation/error_guard.h"
#include "widgets/button/command_button.h"
#include "widgets/common/form_kit.h"
#include "widgets/common/ole_color.h"
#include "widgets/listview/list_view.h"
#include "widgets/progress/progress_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace dunvale {

using widgets::CommandButton;
using widgets::oleColor;
using widgets::picture;
using widgets::place;
using widgets::twipsRect;
using widgets::twipsToPixels;

namespace {

// Colours in the 32-bit form taken by widgets::setForeColour, widgets::setBackColour and oleColor.
// Every colour this file passes to those helpers comes from these three constants.
constexpr uint32_t kNavy = 0x00800000;   // &H00800000
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kDefaultText = 0x80000012;  // vbButtonText, a label's default fore colour
// The one family name used by tahoma() and by the substitution in buildWindow, so both refer to
// the same font.
const QString kTahoma = QStringLiteral("Tahoma");

// Each font this file sets comes from here with the same family, so the single substitution
// registered in buildWindow covers all of them. 8.25 points is the regular size used throughout.
QFont tahoma(qreal points, bool bold = false)
{
    return widgets::formFont(kTahoma, points, bold);
}

// A white result box with a thin border (in the frame's shades, not the text colour).
void flatBox(QLabel* l)
{
    widgets::setForeColour(l, kNavy);
    widgets::setBackColour(l, kWhite);
    // The style sheet draws the one-pixel border and repeats the white background that
    // setBackColour gives.
    l->setStyleSheet(QStringLiteral("QLabel { border: 1px solid rgb(138, 147, 166); background: white; }"));
}

// A navy caption on the white phase frames.
QLabel* caption(QWidget* parent, const QString& name, const QString& text, double left, double top,
                double width, double height = 255, bool bold = false)
{
    // widgets::caption is given the navy fore colour. A bold caption has the bold 8.25-point
    // Tahoma swapped in afterwards, so the kit's own font is replaced only when bold is asked for.
    auto* l = widgets::caption(parent, name, text, left, top, width, height, kNavy);
    if (bold)
        l->setFont(tahoma(8.25, true));
    return l;
}

QGroupBox* captionedFrame(QWidget* parent, const QString& name, const QString& text, double left, double top,
                          double width, double height)
{
    // Frames get a bold caption font, navy text and a white fill. Their children inherit the bold
    // font unless wrapped in regular().
    return widgets::captionedFrame(parent, name, text, left, top, width, height, tahoma(8.25, true), kNavy, kWhite);
}

// The centred title across the top of a phase's frame.
void phaseTitle(QFrame* frame, const QString& name, const QString& text, uint32_t foreColour)
{
    // The title spans 6500 twips from the frame's left edge, which is nearly the 6555-twip width
    // of each phase frame, so centring the text centres it across the frame. Phase 1 passes navy;
    // phases 2 to 4 pass kDefaultText.
    auto* title = place(new QLabel(text, frame), name, 0, 0, 6500, 375);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(tahoma(15.75));
    widgets::setForeColour(title, foreColour);
}

// Children of a bold-captioned frame keep the window's regular font.
template <typename W>
W* regular(W* w)
{
    // Returns its argument, so it can wrap a place(...) call inline and still yield the typed
    // pointer, as with ChkDelDB and cmdExec.
    w->setFont(tahoma(8.25));
    return w;
}

}  // namespace

// Builds the controls in a fixed order. The four phase frames come first, because buildPhase1 to
// buildPhase4 fill FrameStep[0] to FrameStep[3]. Then come the phases and the summary, then the
// bottom bar and buttons. The tab order is set last, because it names controls from phase 1 and
// the buttons.
void FrmDunvale::buildWindow()
{
    // The window is drawn in Tahoma; where it is missing, a condensed sans
    // keeps the captions within their places.
    static const bool substituted = [] {
        // The static initialiser runs this once per process, however many times the window is
        // built, so the substitution is never inserted twice.
        QFont::insertSubstitution(kTahoma, QStringLiteral("DejaVu Sans Condensed"));
        return true;
    }();
    Q_UNUSED(substituted);
    setObjectName(QStringLiteral("FrmDunvale"));
    setWindowTitle(QStringLiteral("Installazione database Meridel PRO"));
    // The window cannot be resized. Every control sits at a fixed place in twips, and the layout
    // would not follow a new size.
    setFixedSize(twipsToPixels(8070), twipsToPixels(6495));
    setFont(tahoma(8.25));
    widgets::setBackColour(this, kNavy);

    // Each picture is rendered for the label's size after place() has sized it, so the placing
    // must come first.
    Image2 = picture(this, QStringLiteral("Image2"), 0, 0, 8055, 960);
    Image2->setPixmap(artwork::banner(Image2->size()));
    imgTesk = picture(this, QStringLiteral("imgTesk"), 0, 300, 640, 640);
    imgTesk->setPixmap(artwork::productLogo(imgTesk->width()));

    // The four phase frames share one rectangle and lie stacked on each other. Only the first is
    // visible at start, so phase 1 shows and the other three wait hidden.
    for (int i = 0; i < 4; ++i) {
        auto* f = place(new QFrame(this), QStringLiteral("FrameStep%1").arg(i + 1), 0, 980, 6555, 4695);
        f->setFrameShape(QFrame::NoFrame);
        widgets::setForeColour(f, kNavy);
        widgets::setBackColour(f, kWhite);
        f->setVisible(i == 0);
        FrameStep[size_t(i)] = f;
    }
    buildPhase1();
    buildPhase2();
    buildPhase3();
    buildPhase4();
    buildSummary();

    // The progress label and bar start hidden. cmdExec_Click shows them while phase 2 runs, and
    // resetProgressDisplay hides them again.
    LblBarra = place(new QLabel(this), QStringLiteral("LblBarra"), 120, 5760, 5415, 255);
    widgets::setForeColour(LblBarra, kWhite);
    LblBarra->hide();
    Barra = place(new widgets::ProgressBar(this), QStringLiteral("Barra"), 120, 6000, 5415, 375);
    Barra->hide();

    cmdIndietro = place(new CommandButton(QStringLiteral("&Indietro"), this), QStringLiteral("cmdIndietro"), 5640,
                        6000, 1095, 375);
    cmdIndietro->hide();
    // Avanti stays disabled until a connection test succeeds in cmdTestConnStep1_Click.
    cmdAvanti = place(new CommandButton(QStringLiteral("&Avanti"), this), QStringLiteral("cmdAvanti"), 6840, 6000,
                      1095, 375);
    cmdAvanti->setEnabled(false);
    // Fine sits on exactly the same spot as Avanti and starts hidden, so the two share the place
    // of the forward button.
    cmdFine = place(new CommandButton(QStringLiteral("&Fine"), this), QStringLiteral("cmdFine"), 6840, 6000, 1095,
                    375);
    cmdFine->hide();

    connect(cmdAvanti, &QPushButton::clicked, this,
            automation::ignoringErrors(lcInstaller(), "cmdAvanti_Click", [this] { cmdAvanti_Click(); }));
    connect(cmdIndietro, &QPushButton::clicked, this,
            automation::ignoringErrors(lcInstaller(), "cmdIndietro_Click", [this] { cmdIndietro_Click(); }));
    connect(cmdFine, &QPushButton::clicked, this,
            automation::ignoringErrors(lcInstaller(), "cmdFine_Click", [this] { cmdFine_Click(); }));

    setTabOrderOfPhase1();
}

// Builds phase 1 on FrameStep[0]: the authentication choice, server, user and password, the
// connection test, and the two result boxes that CheckServerConnection fills.
void FrmDunvale::buildPhase1()
{
    QFrame* f = FrameStep[0];
    phaseTitle(f, QStringLiteral("lblFase1"), QStringLiteral("Fase 1 - Connessione a SQL Server"), kNavy);

    caption(f, QStringLiteral("lblTipoAutenticazione"), QStringLiteral("Tipo Autenticazione"), 120, 720, 1700);
    // The radio buttons have no text of their own; the captions beside them are separate labels.
    // Both buttons have the frame as parent, so Qt makes them mutually exclusive.
    optAuthType[0] = place(new QRadioButton(f), QStringLiteral("optAuthType(0)"), 1920, 720, 195, 195);
    caption(f, QStringLiteral("lblWindows"), QStringLiteral("Windows"), 2280, 720, 960);
    optAuthType[1] = place(new QRadioButton(f), QStringLiteral("optAuthType(1)"), 3360, 720, 195, 195);
    caption(f, QStringLiteral("lblSqlServer"), QStringLiteral("Sql Server e Wndows"), 3720, 720, 2000);
    // setChecked does not emit clicked, so optAuthType_Click is not called for this start state.
    // The user and password boxes are disabled directly below instead.
    optAuthType[0]->setChecked(true);
    // i is captured by value, so each button passes its own index, 0 or 1, to optAuthType_Click.
    for (int i = 0; i < 2; ++i)
        connect(optAuthType[size_t(i)], &QRadioButton::clicked, this,
                automation::ignoringErrors(lcInstaller(), "optAuthType_Click",
                                           [this, i] { optAuthType_Click(int16_t(i)); }));

    // A 30-twip-high bar centred on y = 1080 (from 1065 to 1095), running from x = 120 to x =
    // 6360. It has no frame, so it is painted by its back colour alone.
    auto* line = place(new QFrame(f), QStringLiteral("Line1"), 120, 1080 - 15, 6360 - 120, 30);
    line->setFrameShape(QFrame::NoFrame);
    widgets::setForeColour(line, kNavy);
    widgets::setBackColour(line, kNavy);

    caption(f, QStringLiteral("lblServer"), QStringLiteral("Server"), 120, 1320, 1200);
    // Editable with NoInsert: typed text becomes currentText, which CheckServerConnection and
    // cmdExec_Click read, but it is not added to the list.
    TxtServer = place(new QComboBox(f), QStringLiteral("TxtServer"), 1440, 1320, 4180, 315);
    TxtServer->setEditable(true);
    TxtServer->setInsertPolicy(QComboBox::NoInsert);
    cmdRefresh = place(new CommandButton(f), QStringLiteral("cmdRefresh"), 5600, 1300, 315, 315);
    cmdRefresh->setPicture(artwork::refreshPicture(14));
    cmdRefresh->setToolTip(QStringLiteral("Aggiorna elenco server"));
    connect(cmdRefresh, &QPushButton::clicked, this,
            automation::ignoringErrors(lcInstaller(), "cmdRefresh_Click", [this] { cmdRefresh_Click(); }));

    caption(f, QStringLiteral("lblUtente"), QStringLiteral("Utente"), 120, 1680, 1200);
    txtUser = place(new QLineEdit(QStringLiteral("sa"), f), QStringLiteral("txtUser"), 1440, 1680, 4455, 285);
    txtUser->setEnabled(false);
    caption(f, QStringLiteral("lblPassword"), QStringLiteral("Password"), 120, 2040, 1200);
    txtPWD = place(new QLineEdit(f), QStringLiteral("txtPWD"), 1440, 2040, 4455, 285);
    txtPWD->setEchoMode(QLineEdit::Password);
    txtPWD->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    txtPWD->setEnabled(false);

    cmdTestConnStep1 = place(new CommandButton(QStringLiteral("Test Connessione"), f),
                             QStringLiteral("cmdTestConnStep1"), 2520, 2520, 2175, 375);
    cmdTestConnStep1->setFont(tahoma(8.25, true));
    {
        // The text colour goes through the palette's ButtonText role. The palette copy lives only
        // inside this block.
        QPalette pal = cmdTestConnStep1->palette();
        pal.setColor(QPalette::ButtonText, oleColor(kNavy));
        cmdTestConnStep1->setPalette(pal);
    }
    cmdTestConnStep1->setPicture(artwork::connectPicture(16));
    cmdTestConnStep1->setToolTip(QStringLiteral("Esegue la connessione al database"));
    connect(cmdTestConnStep1, &QPushButton::clicked, this,
            automation::ignoringErrors(lcInstaller(), "cmdTestConnStep1_Click", [this] { cmdTestConnStep1_Click(); }));

    // lblconn receives the green or red result of CheckServerConnection, both from phase 1 and
    // from PrepareStdTablesStep.
    lblconn = place(new QLabel(f), QStringLiteral("lblconn"), 1440, 3120, 4455, 975);
    lblconn->setAlignment(Qt::AlignCenter);
    lblconn->setWordWrap(true);
    flatBox(lblconn);
    // Receives the server version string when a connection opens, and is cleared when no
    // connection can be made.
    lblSQLServer = place(new QLabel(f), QStringLiteral("lblSQLServer"), 240, 4200, 6255, 375);
    lblSQLServer->setAlignment(Qt::AlignCenter);
    lblSQLServer->setWordWrap(true);
    flatBox(lblSQLServer);
}

// Builds phase 2 on FrameStep[1]: the database name, the script log, the options that start the
// install, the three step results and the five object counters.
void FrmDunvale::buildPhase2()
{
    QFrame* f = FrameStep[1];
    phaseTitle(f, QStringLiteral("lblFase2"), QStringLiteral("Fase 2 - Installazione database"), kDefaultText);

    caption(f, QStringLiteral("lblDatabase"), QStringLiteral("Database"), 120, 600, 840);
    // Prefilled with a default name. cmdExec_Click reads this box and checks it with
    // script::serverCanHoldName before creating anything.
    txtDataBase = place(new QLineEdit(QStringLiteral("TeskDATA"), f), QStringLiteral("txtDataBase"), 960, 600, 3255,
                        360);
    txtDataBase->setFont(tahoma(9.75));
    caption(f, QStringLiteral("lblScript"), QStringLiteral("Script in esecuzione"), 120, 1200, 3000);
    // A read-only script log that wraps at the widget's width and always shows a vertical scroll
    // bar.
    TxtCommand = place(new QPlainTextEdit(f), QStringLiteral("TxtCommand"), 120, 1560, 4095, 2895);
    TxtCommand->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtCommand->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TxtCommand->setReadOnly(true);

    // Coordinates of the group box's children are relative to the box, not to the phase frame.
    QGroupBox* options = captionedFrame(f, QStringLiteral("fraOpzioni"), QStringLiteral("Opzioni"), 4320, 480, 2175,
                                        1000);
    ChkDelDB = regular(place(new QCheckBox(QStringLiteral("Cancella se esistente"), options),
                             QStringLiteral("ChkDelDB"), 120, 240, 1935, 255));
    cmdExec = regular(place(new CommandButton(QStringLiteral("Installa DataBase"), options), QStringLiteral("cmdExec"),
                            120, 540, 1935, 375));
    connect(cmdExec, &QPushButton::clicked, this,
            automation::ignoringErrors(lcInstaller(), "cmdExec_Click", [this] { cmdExec_Click(); }));

    QGroupBox* results = captionedFrame(f, QStringLiteral("fraEsito"), QStringLiteral("Esito Operazioni"), 4320, 1560,
                                        2175, 1335);
    // Three result rows at tops 330, 660 and 990. The loop writes each picture through the address
    // of its member, so ImgStep1 to ImgStep3 are set before setImage uses them in cmdExec_Click.
    const QString resultRows[] = {QStringLiteral("Creazione DB"), QStringLiteral("Installazione Oggetti"),
                                  QStringLiteral("Installazione Utenti")};
    QLabel** images[] = {&ImgStep1, &ImgStep2, &ImgStep3};
    for (int i = 0; i < 3; ++i) {
        const double top = 330 + 330 * i;
        regular(caption(results, QStringLiteral("lblEsito%1").arg(i + 1), resultRows[i], 120, top, 1560));
        *images[i] = picture(results, QStringLiteral("ImgStep%1").arg(i + 1), 1800, top, 255, 255);
    }

    QGroupBox* objects = captionedFrame(f, QStringLiteral("fraOggetti"), QStringLiteral("Oggetti installati"), 4320,
                                        2880, 2175, 1575);
    // Each row ties together a caption, the object kind that picks its icon, the object name of
    // its counter, and the member that keeps the counter.
    struct Row {
        const char* text;
        ObjectCounter kind;
        const char* counter;
        QLabel** label;
    };
    const Row rows[] = {
        {"Tabelle", ObjectCounter::Tables, "LblNTab", &LblNTab},
        {"Viste", ObjectCounter::Views, "LblNView", &LblNView},
        {"Stored Procedure", ObjectCounter::StoredProcedures, "LblNSp", &LblNSp},
        {"Vincoli", ObjectCounter::Constraints, "lblNVincoli", &lblNVincoli},
        {"Utenti", ObjectCounter::Users, "LblNUser", &LblNUser},
    };
    // Rows are 255 twips apart starting at 270: tops 270, 525, 780, 1035 and 1290. The last row
    // ends at 1530, inside the 1575-twip frame.
    for (int i = 0; i < 5; ++i) {
        const double top = 270 + 255 * i;
        // mid(4) drops the first four characters of the counter's name to form the icon and
        // caption names. LblNTab gives imgTab and lblTab; lblNVincoli gives imgVincoli and
        // lblVincoli.
        const QString name = QString::fromLatin1(rows[i].counter);
        auto* icon = picture(objects, QStringLiteral("img") + name.mid(4), 90, top, 240, 240);
        icon->setPixmap(artwork::objectIcon(rows[i].kind, 16));
        regular(caption(objects, QStringLiteral("lbl") + name.mid(4), QString::fromLatin1(rows[i].text), 390, top,
                        1350, 240));
        // Each counter starts at 0, bold and centred. It is stored through the row's pointer into
        // LblNTab, LblNView, LblNSp, lblNVincoli or LblNUser.
        auto* counter = caption(objects, name, QStringLiteral("0"), 1740, top, 375, 240, true);
        counter->setAlignment(Qt::AlignCenter);
        *rows[i].label = counter;
    }
}

// Builds phase 3 on FrameStep[2]: the standard table list and the button that loads it.
void FrmDunvale::buildPhase3()
{
    QFrame* f = FrameStep[2];
    phaseTitle(f, QStringLiteral("lblFase3"), QStringLiteral("Fase 3 - Installazione tabelle standard"), kDefaultText);

    caption(f, QStringLiteral("lblElencoStd"), QStringLiteral("Elenco Tabelle standard"), 120, 480, 3000);
    LwTab = place(new widgets::ListView(f), QStringLiteral("LwTab"), 120, 720, 6255, 3375);
    // Row icons come from ImageList2; addTableItem sets each new row's icon by the key PAUSE.
    LwTab->setSmallIcons(&ImageList2);
    // Three columns, which is the number fitTableColumns sizes.
    for (const char* h : {"Esito", "Tabella", "Stato"})
        LwTab->addColumn(QString::fromLatin1(h));
    // Checked and hidden, so the user cannot clear it. cmdInstTab_Click passes its state to
    // InstallTableList.
    ChkDelAllData = place(new QCheckBox(QStringLiteral("Cancella dati esistenti"), f), QStringLiteral("ChkDelAllData"),
                          120, 4200, 1935, 255);
    ChkDelAllData->setChecked(true);
    ChkDelAllData->hide();
    cmdInstTab = place(new CommandButton(QStringLiteral("Installa tabelle STD."), f), QStringLiteral("cmdInstTab"),
                       2160, 4200, 2175, 375);
    // Disabled until PrepareStdTablesStep finds an open connection to the database.
    cmdInstTab->setEnabled(false);
    connect(cmdInstTab, &QPushButton::clicked, this,
            automation::ignoringErrors(lcInstaller(), "cmdInstTab_Click", [this] { cmdInstTab_Click(); }));
}

// Builds phase 4 on FrameStep[3] in the same way as phase 3, with its own list, hidden check box
// and button. It also adds lblConn2, the result box of PrepareDemoTablesStep.
void FrmDunvale::buildPhase4()
{
    QFrame* f = FrameStep[3];
    phaseTitle(f, QStringLiteral("lblFase4"), QStringLiteral("Fase 4 - Installazione dati demo"), kDefaultText);

    caption(f, QStringLiteral("lblElencoDemo"), QStringLiteral("Lista tabelle dati demo"), 120, 480, 3000);
    // The result label lies under the list, as a windowless label lies under
    // the list's own window.
    lblConn2 = place(new QLabel(f), QStringLiteral("lblConn2"), 960, 960, 5415, 255);
    // Hidden at start; CheckServerConnection shows it when a connection attempt gets past the
    // input checks.
    lblConn2->setAlignment(Qt::AlignCenter);
    lblConn2->hide();
    LwTab2 = place(new widgets::ListView(f), QStringLiteral("LwTab2"), 120, 720, 6255, 3255);
    LwTab2->setSmallIcons(&ImageList2);
    for (const char* h : {"Esito", "Tabella", "Stato"})
        LwTab2->addColumn(QString::fromLatin1(h));
    ChkDelAllData2 = place(new QCheckBox(QStringLiteral("Cancella dati esistenti"), f),
                           QStringLiteral("ChkDelAllData2"), 120, 4200, 1935, 255);
    ChkDelAllData2->setChecked(true);
    ChkDelAllData2->hide();
    cmdInstTab2 = place(new CommandButton(QStringLiteral("Installa tabelle Demo"), f), QStringLiteral("cmdInstTab2"),
                        2160, 4200, 2175, 375);
    // Disabled until PrepareDemoTablesStep finds an open connection.
    cmdInstTab2->setEnabled(false);
    connect(cmdInstTab2, &QPushButton::clicked, this,
            automation::ignoringErrors(lcInstaller(), "cmdInstTab2_Click", [this] { cmdInstTab2_Click(); }));
}

// Builds the summary column to the right of the phase frames. For each of the four phases it adds
// a caption, an arrow that marks the current phase, and OK and error pictures that MarkStepResult
// toggles. It also adds the log button.
void FrmDunvale::buildSummary()
{
    // Placed at x = 6560, just right of the 6555-twip phase frames, and parented to the window, so
    // it stays visible whichever phase frame is shown.
    Frame4 = captionedFrame(this, QStringLiteral("Frame4"), QStringLiteral("Riepilogo fasi"), 6560, 870, 1500, 4800);
    const QString rows[] = {QStringLiteral("Connessione a SQL Server"), QStringLiteral("Installazione database"),
                            QStringLiteral("Installazione tabelle Std."), QStringLiteral("Installazione dati demo")};
    // Caption tops are 240 + 960 * i, giving 240, 1200, 2160 and 3120. The arrows and result
    // pictures sit below each caption, at these tops.
    const double arrowTops[] = {780, 1755, 2700, 3660};
    const double imageTops[] = {720, 1680, 2640, 3600};
    // The three pictures are made once and set on all four rows.
    const QPixmap arrow = artwork::phaseArrow(20);
    const QPixmap ok = artwork::statusPicture(QStringLiteral("OK"), 24);
    const QPixmap err = artwork::statusPicture(QStringLiteral("NO"), 24);
    for (int i = 0; i < 4; ++i) {
        auto* l = caption(Frame4, QStringLiteral("lblRiepilogo%1").arg(i + 1), rows[i], 120, 240 + 960 * i, 1260, 420,
                          true);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setWordWrap(true);
        imgPos[size_t(i)] = picture(Frame4, QStringLiteral("imgPos(%1)").arg(i), 120, arrowTops[i], 300, 300);
        imgPos[size_t(i)]->setPixmap(arrow);
        // Only the first arrow shows at start, marking phase 1.
        imgPos[size_t(i)]->setVisible(i == 0);
        // imgOK and imgErr share one place. Both start hidden, and MarkStepResult shows exactly
        // one of them.
        imgOK[size_t(i)] = picture(Frame4, QStringLiteral("imgOK(%1)").arg(i), 555, imageTops[i], 360, 360);
        imgOK[size_t(i)]->setPixmap(ok);
        imgOK[size_t(i)]->hide();
        imgErr[size_t(i)] = picture(Frame4, QStringLiteral("imgErr(%1)").arg(i), 555, imageTops[i], 360, 360);
        imgErr[size_t(i)]->setPixmap(err);
        imgErr[size_t(i)]->hide();
    }
    // A 15-twip navy rule separates the phase rows from the log button.
    auto* line = place(new QFrame(Frame4), QStringLiteral("Line2"), 60, 4080, 1380, 15);
    line->setFrameShape(QFrame::NoFrame);
    widgets::setForeColour(line, kNavy);
    widgets::setBackColour(line, kNavy);
    cmdLog = regular(place(new CommandButton(QStringLiteral("Visualizza &LOG"), Frame4), QStringLiteral("cmdLog"), 120,
                           4160, 1255, 560));
    cmdLog->setPicture(artwork::logPicture(16));
    cmdLog->setPictureAbove(true);
    // Hidden until a failed phase 2 shows it.
    cmdLog->hide();
    connect(cmdLog, &QPushButton::clicked, this,
            automation::ignoringErrors(lcInstaller(), "cmdLog_Click", [this] { cmdLog_Click(); }));
}

// Chains each control to the next: nine controls in eight setTabOrder calls, ending with Avanti
// then Indietro. The bound i + 1 < size stops before the last control, which has no successor.
void FrmDunvale::setTabOrderOfPhase1()
{
    QWidget* order[] = {optAuthType[0], optAuthType[1], TxtServer, cmdRefresh, txtUser,
                        txtPWD,         cmdTestConnStep1, cmdAvanti, cmdIndietro};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

}  // namespace dunvale
