// FrmDunvale's wizard logic: start-up, navigation between the phases,
// closing, and what the script runner and the table loader write on it. The
// window itself is built in frm_dunvale_layout.cpp.
#include "frm_dunvale.h"

#include "artwork.h"
#include "form_adapters.h"
#include "status_pictures.h"
#include "install_log.h"
#include "log_category.h"

#include "automation/error_guard.h"
#include "automation/resume_next.h"
#include "widgets/button/command_button.h"
#include "widgets/common/form_kit.h"
#include "widgets/progress/progress_bar.h"
#include "win/msgbox.h"
#include "win/qt_message_boxes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace dunvale {

// The default end handler leaves the event loop with code 0. ImageList2 is built before
// buildWindow, because setImage reads its pictures. buildWindow must come before Form_Load, which
// fills the controls it creates.
FrmDunvale::FrmDunvale(QWidget* parent)
    : QWidget(parent), mEndProgram([] { QCoreApplication::exit(0); }), ImageList2(artwork::statusImageList(16))
{
    buildWindow();
    Form_Load();
    // The window opens with the focus on the first control in tab order.
    optAuthType[0]->setFocus();
}

FrmDunvale::~FrmDunvale() = default;

void FrmDunvale::setEndProgramHandler(std::function<void()> handler)
{
    mEndProgram = std::move(handler);
}

// Stores the key in the label's "imageKey" property, so the label's current picture can be
// identified later by key.
void FrmDunvale::setImage(QLabel* image, const QString& imageKey)
{
    image->setPixmap(ImageList2.picture(imageKey));
    image->setProperty("imageKey", imageKey);
}

void FrmDunvale::setResultColour(QLabel* label, uint32_t oleColour)
{
    widgets::setForeColour(label, oleColour);
}

// ---------------------------------------------------------------------------
// What the script runner and the table loader write.

void FrmDunvale::setStatusText(const QString& text)
{
    LblBarra->setText(text);
}

void FrmDunvale::setStatusVisible(bool visible)
{
    LblBarra->setVisible(visible);
}

void FrmDunvale::setProgressVisible(bool visible)
{
    Barra->setVisible(visible);
}

void FrmDunvale::setProgressMin(double min)
{
    Barra->setMin(float(min));
}

void FrmDunvale::setProgressMax(double max)
{
    Barra->setMax(float(max));
}

// The bar works in float, so each double is narrowed on the way in and on the way back out through
// progressValue.
void FrmDunvale::setProgressValue(double value)
{
    Barra->setValue(float(value));
}

double FrmDunvale::progressValue() const
{
    return Barra->value();
}

void FrmDunvale::setCommandText(const QString& text)
{
    TxtCommand->setPlainText(text);
}

QLabel* FrmDunvale::counterLabel(ObjectCounter c) const
{
    switch (c) {
    case ObjectCounter::Tables: return LblNTab;
    case ObjectCounter::Views: return LblNView;
    case ObjectCounter::StoredProcedures: return LblNSp;
    case ObjectCounter::Users: return LblNUser;
    case ObjectCounter::Constraints: return lblNVincoli;
    }
    // A value outside the enum falls back to the tables label, so callers never get a null label.
    return LblNTab;
}

QString FrmDunvale::counterCaption(ObjectCounter c) const
{
    return counterLabel(c)->text();
}

void FrmDunvale::setCounterCaption(ObjectCounter c, const QString& caption)
{
    counterLabel(c)->setText(caption);
}

void FrmDunvale::setBusyPointer(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void FrmDunvale::refresh()
{
    repaint();
}

// ---------------------------------------------------------------------------
// Start-up, navigation, closing.

void FrmDunvale::Form_Load()
{
    // Every step runs even when the one before it failed.
    automation::ResumeNext onError(lcInstaller(), "Form_Load");
    onError.step([&] { mStep = 1; });
    onError.step([&] {
        ComboServerList servers(TxtServer);
        Global::GetServerList(servers);
    });
    onError.step([&] {
        // Deleting the log at start-up gives each run a fresh log file.
        const QString log = Global::logFilePath();
        if (QFile::exists(log))
            QFile::remove(log);
    });
    onError.step([&] { mConnTemplate = Global::kWindowsAuthTemplate; });
    onError.step([&] { FillStdTableList(); });
    onError.step([&] { FillDemoTableList(); });
    onError.step([&] {
        const QString name = Global::ComputerName();
        // This runs after the server list is filled, because ComboServerList keeps the typed text.
        // The default becomes the machine's name plus \SQLEXPRESS, for example PC01\SQLEXPRESS.
        TxtServer->setEditText(name + QStringLiteral("\\SQLEXPRESS"));
    });
}

void FrmDunvale::cmdAvanti_Click()
{
    cmdIndietro->show();
    auto gateClosed = [](const QString& text) {
        win::MsgBox(text + QStringLiteral("\nImpossibile proseguire"), win::vbExclamation | win::vbOKOnly, kTitle);
    };
    switch (mStep) {
    case 1:
        // Each case leaves its phase only when that phase's flag is set. The phase being left is
        // hidden and disabled, and the one entered is shown and enabled.
        if (!mStep1Ok) {
            gateClosed(QStringLiteral("Connessione a SQL Server non riuscita."));
            return;
        }
        FrameStep[0]->hide();
        FrameStep[1]->show();
        FrameStep[0]->setEnabled(false);
        FrameStep[1]->setEnabled(true);
        txtDataBase->setFocus();
        break;
    case 2:
        if (!mStep2Ok) {
            gateClosed(QStringLiteral("Installazione database non riuscita."));
            return;
        }
        FrameStep[1]->hide();
        FrameStep[2]->show();
        FrameStep[1]->setEnabled(false);
        FrameStep[2]->setEnabled(true);
        PrepareStdTablesStep();
        // Entering phase 3 starts the standard-table load at once, but only if its button is
        // enabled and the phase has not yet succeeded.
        if (cmdInstTab->isEnabled() && !mStep3Ok)
            cmdInstTab_Click();
        cmdLog->show();
        break;
    case 3:
        if (!mStep3Ok) {
            gateClosed(QStringLiteral("Installazione tabelle standard non riuscita."));
            return;
        }
        FrameStep[2]->hide();
        FrameStep[3]->show();
        FrameStep[2]->setEnabled(false);
        FrameStep[3]->setEnabled(true);
        cmdAvanti->hide();
        cmdFine->show();
        PrepareDemoTablesStep();
        break;
    default: return;  // Next is not shown on phase 4
    }
    // The summary arrow follows the step. Going from 1 to 2, mStep becomes 2, imgPos[0] is hidden
    // and imgPos[1] is shown.
    ++mStep;
    imgPos[size_t(mStep - 2)]->hide();
    imgPos[size_t(mStep - 1)]->show();
}

// Leaves every phase's Ok flag as it is, so going back keeps the results already reached.
void FrmDunvale::cmdIndietro_Click()
{
    if (mStep < 2)
        return;  // Back is hidden on phase 1
    cmdAvanti->show();
    cmdFine->hide();
    switch (mStep) {
    case 2:
        cmdIndietro->hide();
        FrameStep[0]->show();
        FrameStep[1]->hide();
        FrameStep[0]->setEnabled(true);
        FrameStep[1]->setEnabled(false);
        break;
    case 3:
        FrameStep[1]->show();
        FrameStep[2]->hide();
        FrameStep[1]->setEnabled(true);
        FrameStep[2]->setEnabled(false);
        break;
    case 4:
        FrameStep[2]->show();
        FrameStep[3]->hide();
        FrameStep[2]->setEnabled(true);
        FrameStep[3]->setEnabled(false);
        break;
    default: break;
    }
    // Going from 3 to 2 hides imgPos[2] and shows imgPos[1].
    --mStep;
    imgPos[size_t(mStep)]->hide();
    imgPos[size_t(mStep - 1)]->show();
}

void FrmDunvale::cmdFine_Click()
{
    const int question = win::vbQuestion | win::vbYesNo | win::vbDefaultButton2;
    // Both questions default to No. With Yes/No buttons, both tests leave only on Yes.
    if (!mStep1Ok || !mStep2Ok || !mStep3Ok) {
        const QString prompt =
            QStringLiteral("Attenzione alcune fasi dell'installazione non risultano eseguite o non sono andate a "
                           "buon fine.\nSi desidera uscire dalla procedura di installazione del database di "
                           "Meridel PRO?");
        if (win::MsgBox(prompt, question, kTitle) != win::vbYes)
            return;
    } else if (!mStep4Ok) {
        const QString prompt = QStringLiteral("Attenzione. Gli archivi demo non risultano essere installati.\nUscire "
                                              "dalla procedura di installazione del database di Meridel PRO?");
        if (win::MsgBox(prompt, question, kTitle) == win::vbNo)
            return;
    }
    // Ends the program without closing the window, so Form_Unload's question is not asked.
    mEndProgram();
}

void FrmDunvale::closeEvent(QCloseEvent* event)
{
    automation::guarded([&] {
        // A running phase keeps the window: its connection is in use.
        if (isBusy()) {
            event->ignore();
            return;
        }
        // The window closes only when Form_Unload leaves cancel false.
        bool cancel = false;
        Form_Unload(cancel);
        if (cancel)
            event->ignore();
        else
            event->accept();
    }, automation::ignoreAndLog(lcInstaller(), "Form_Unload"));
}

void FrmDunvale::Form_Unload(bool& cancel)
{
    automation::ResumeNext onError(lcInstaller(), "Form_Unload");
    onError.step([&] {
        // Asks only when one or two of the first three phases succeeded; with none or all three
        // done, the window closes silently. Example: only phase 1 done gives done = 1, so the
        // question is asked, with No as the default.
        const int done = int(mStep1Ok) + int(mStep2Ok) + int(mStep3Ok);
        if (done > 0 && done < 3) {
            const QString prompt = QStringLiteral("Attenzione. L'installazione del database - ") + txtDataBase->text() +
                                   QStringLiteral(" - non è stata completata.\nSi desidera uscire dal programma di "
                                                  "installazione ?");
            cancel = win::MsgBox(prompt, win::vbQuestion | win::vbYesNo | win::vbDefaultButton2, kTitle) == win::vbNo;
        }
    });
    if (cancel)
        return;
    onError.step([&] {
        if (mConn && mConn->State() == adodb::adStateOpen)
            mConn->Close();
    });
    // Runs outside the error-tolerant steps, so the connection is released even when Close failed.
    mConn.reset();
}

void FrmDunvale::optAuthType_Click(int index)
{
    // Index 1 selects SQL login and fills in "sa" with an empty password. Any other index selects
    // Windows authentication and clears and disables both fields.
    if (index == 1) {
        mConnTemplate = Global::kSqlLoginTemplate;
        txtUser->setEnabled(true);
        txtPWD->setEnabled(true);
        txtUser->setText(QStringLiteral("sa"));
        txtPWD->clear();
    } else {
        mConnTemplate = Global::kWindowsAuthTemplate;
        txtUser->clear();
        txtPWD->clear();
        txtUser->setEnabled(false);
        txtPWD->setEnabled(false);
    }
}

void FrmDunvale::cmdLog_Click()
{
    // A failure to open the viewer is logged, not raised.
    automation::ResumeNext(lcInstaller(), "cmdLog_Click").step([] { win::openInTextViewer(Global::logFilePath()); });
}

void FrmDunvale::cmdRefresh_Click()
{
    ComboServerList servers(TxtServer);
    // Logs the value that GetServerList returns, after refreshing the drop-down list without
    // touching the typed server name.
    Global::WriteLog(Global::GetServerList(servers), 1);
}

}  // namespace dunvale
