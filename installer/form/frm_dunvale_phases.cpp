// Phases 1 and 2 of the wizard, the connection checks on entering phases 3
// and 4, and the record of a phase's outcome.
#include "frm_dunvale.h"

#include "busy_scope.h"

#include "database_name.h"
#include "drop_database.h"
#include "install_log.h"
#include "install_steps.h"
#include "log_category.h"
#include "module_state.h"

#include "automation/resume_next.h"
#include "automation/vb_strings.h"

#include "widgets/button/command_button.h"
#include "widgets/listview/list_view.h"
#include "widgets/progress/progress_bar.h"
#include "win/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace dunvale {

namespace {
// Colours passed to setResultColour: red for a failed input check, green for an open connection.
constexpr uint32_t kRed = 0x000000FF;
constexpr uint32_t kGreen = 0x0000C000;
}  // namespace

// step counts from 1, so steps 1 to 4 map to rows 0 to 3 of the four summary picture arrays, and
// exactly one of the OK and error pictures is shown. For a failed step 2 the log line reads STEP 2
// TERMINATO CON ANOMALIE. repaint() paints at once, before the caller goes on.
void FrmDunvale::MarkStepResult(int16_t step, bool success)
{
    const size_t row = size_t(step - 1);
    imgOK[row]->setVisible(success);
    imgErr[row]->setVisible(!success);
    Global::WriteLog(QStringLiteral("STEP ") + QString::number(step) + QStringLiteral(" TERMINATO ") +
                         (success ? QStringLiteral("CORRETTAMENTE") : QStringLiteral("CON ANOMALIE")),
                     1);
    repaint();
}

// Checks the server first, then the database unless skipDatabaseCheck is set, then the user when
// the second authentication option is chosen. vbTrim makes blank text count as empty. The first
// missing value is written in red, and the method returns before the show() at the end. Otherwise
// it opens mConn and reports success only when the connection state is open.
bool FrmDunvale::CheckServerConnection(const QString& database, QLabel* resultLabel, bool skipDatabaseCheck)
{
    bool success = false;
    resultLabel->clear();
    const QString server = TxtServer->currentText();
    if (automation::vbTrim(server).isEmpty()) {
        setResultColour(resultLabel, kRed);
        resultLabel->setText(QStringLiteral("Server non specificato"));
        return false;
    }
    if (automation::vbTrim(database).isEmpty() && !skipDatabaseCheck) {
        setResultColour(resultLabel, kRed);
        resultLabel->setText(QStringLiteral("Database non specificato"));
        return false;
    }
    if (optAuthType[1]->isChecked() && automation::vbTrim(txtUser->text()).isEmpty()) {
        setResultColour(resultLabel, kRed);
        resultLabel->setText(QStringLiteral("Utente non specificato"));
        return false;
    }

    mConn = Global::OpenSQLConn(mConnTemplate, server, database, txtUser->text(), txtPWD->text());
    // With no connection at all, the cached server version and lblSQLServer are cleared and the
    // result label stays empty. A connection that exists but is not open changes nothing and
    // fails.
    if (!mConn) {
        Global::moduleState().sqlVersionString.clear();
        Global::moduleState().sqlVersionMajor = 0;
        lblSQLServer->clear();
    } else if (mConn->State() == adodb::adStateOpen) {
        Global::GetSQLVersion(optAuthType[0]->isChecked(), server, txtUser->text(), txtPWD->text());
        setResultColour(resultLabel, kGreen);
        resultLabel->setText(QStringLiteral("Test connessione a SQL Sever riuscito."));
        lblSQLServer->setText(Global::moduleState().sqlVersionString);
        success = true;
    }
    resultLabel->show();
    return success;
}

// Phase 1 tests only the server, passing an empty database with skipDatabaseCheck set. A failed
// test disables Avanti again, so it withdraws an earlier success.
void FrmDunvale::cmdTestConnStep1_Click()
{
    Global::WriteLog(QStringLiteral("FASE 1 - CONNESSIONE A SQL SERVER"), 1);
    const bool success = CheckServerConnection(QString(), lblconn, true);
    if (success) {
        cmdAvanti->setEnabled(true);
        cmdAvanti->setFocus();
    } else {
        cmdAvanti->setEnabled(false);
    }
    MarkStepResult(mStep, success);
    mStep1Ok = success;
}

// Entering phase 3 retests the connection, now to the named database, with the message in lblconn.
// The list and the install button follow the outcome in both directions.
void FrmDunvale::PrepareStdTablesStep()
{
    const bool success = CheckServerConnection(txtDataBase->text(), lblconn, false);
    if (success && mConn && mConn->State() == adodb::adStateOpen) {
        cmdInstTab->setEnabled(true);
        LwTab->setEnabled(true);
        cmdInstTab->setFocus();
    } else {
        cmdInstTab->setEnabled(false);
        LwTab->setEnabled(false);
    }
}

// Unlike phase 3, a failure leaves the button and list as they were; the message goes to lblConn2.
void FrmDunvale::PrepareDemoTablesStep()
{
    const bool success = CheckServerConnection(txtDataBase->text(), lblConn2, false);
    if (success && mConn && mConn->State() == adodb::adStateOpen) {
        cmdInstTab2->setEnabled(true);
        LwTab2->setEnabled(true);
        cmdInstTab2->setFocus();
    }
}

// Undoes what cmdExec_Click sets up: the busy pointer goes off, the bar is emptied, and both bar
// and label are hidden.
void FrmDunvale::resetProgressDisplay()
{
    setBusyPointer(false);
    LblBarra->clear();
    Barra->setMin(0);
    Barra->setValue(0);
    Barra->hide();
    LblBarra->hide();
}

// An input check, an existing database or a connection that does not open
// ends the run before any script: the window goes back to how it was.
void FrmDunvale::endPhase2Early(bool nextWasEnabled)
{
    resetProgressDisplay();
    // Avanti returns to the state it had when the click began.
    cmdAvanti->setEnabled(nextWasEnabled);
}

void FrmDunvale::recordFailedPhase2(const QString& errorText)
{
    // A null errorText, as passed from the abort path, skips the log line. An empty but non-null
    // text is still logged.
    if (!errorText.isNull())
        Global::WriteLog(errorText, 1);
    mStep2Ok = false;
    cmdLog->show();
    MarkStepResult(mStep, false);
}

void FrmDunvale::cmdExec_Click()
{
    bool scriptsStarted = false;
    // Taken before Avanti is disabled below, so an early end can restore it.
    const bool nextWasEnabled = cmdAvanti->isEnabled();
    try {
        cmdAvanti->setEnabled(false);
        Barra->show();
        LblBarra->show();

        const QString server = TxtServer->currentText();
        const QString database = txtDataBase->text();
        const QString user = txtUser->text();
        const QString password = txtPWD->text();
        // Returns void, so each check can end the handler with return inputMissing(...).
        auto inputMissing = [&](const QString& text) {
            win::MsgBox(text, win::vbOKOnly);
            endPhase2Early(nextWasEnabled);
        };
        if (automation::vbTrim(server).isEmpty())
            return inputMissing(QStringLiteral("Server non specificato"));
        if (automation::vbTrim(database).isEmpty())
            return inputMissing(QStringLiteral("Database non specificato"));
        if (optAuthType[1]->isChecked() && automation::vbTrim(user).isEmpty())
            return inputMissing(QStringLiteral("Utente non specificato"));
        // The scripts create and then use the database by this name: one the
        // server would cut or read otherwise must not be created at all.
        if (!script::serverCanHoldName(database))
            return inputMissing(QStringLiteral("Nome database non valido: al massimo 63 byte, senza virgolette, "
                                               "apici, parentesi quadre o caratteri di controllo"));

        // Without the delete option, an existing database stops the run. With it, the connection
        // is opened first and the database is dropped before creation.
        if (!ChkDelDB->isChecked()) {
            if (Global::TestDB(mConnTemplate, server, database, user, password)) {
                win::MsgBox(QStringLiteral("Database - ") + database + QStringLiteral(" - esistente."),
                            win::vbExclamation | win::vbOKOnly, QStringLiteral("Creazione database"));
                return endPhase2Early(nextWasEnabled);
            }
            // If this open fails, the check below still clears the busy pointer through
            // endPhase2Early.
            setBusyPointer(true);
            mConn = Global::OpenSQLConn(mConnTemplate, server, QString(), user, password);
        } else {
            mConn = Global::OpenSQLConn(mConnTemplate, server, QString(), user, password);
            if (!mConn)
                return endPhase2Early(nextWasEnabled);
            mConn->Execute(dropDatabaseStatement(database));
        }
        if (!mConn)
            return endPhase2Early(nextWasEnabled);

        setBusyPointer(true);
        Global::WriteLog(QStringLiteral("FASE 2 - INSTALLAZIONE DATABASE"), 1);
        // From here on, a thrown error closes the connection in the handler below.
        scriptsStarted = true;

        // Each later script runs only while the abort flag stays unset. A skipped script leaves
        // its result false and its picture unchanged.
        bool r1 = false, r2 = false, r3 = false;
        {
            BusyScope busy(*this);
            r1 = Global::CreateDataBase(*mConn, database, *this);
            setImage(ImgStep1, r1 ? QStringLiteral("OK") : QStringLiteral("NO"));
            if (!Global::moduleState().abort) {
                r2 = Global::InstallDbObjects(*mConn, database, *this);
                setImage(ImgStep2, r2 ? QStringLiteral("OK") : QStringLiteral("NO"));
            }
            // A lost connection or a failed switch to the new database ends
            // the object script the same way: the logins must not follow.
            if (!Global::moduleState().abort) {
                r3 = Global::INSTALUSER(*mConn, database, *this);
                setImage(ImgStep3, r3 ? QStringLiteral("OK") : QStringLiteral("NO"));
            }
        }

        // An abort re-enables Avanti rather than restoring the saved state, and records phase 2 as
        // failed with no extra log text.
        if (Global::moduleState().abort) {
            // The database could not be created or reached: the run is a failed one.
            win::MsgBox(QStringLiteral("OPERAZIONE INTERROTTA"), win::vbCritical | win::vbOKOnly, kTitle);
            resetProgressDisplay();
            cmdAvanti->setEnabled(true);
            mConn->Close();
            // Cleared after the close, so an error thrown by recordFailedPhase2 does not close the
            // connection again in the handler below.
            scriptsStarted = false;
            recordFailedPhase2(QString());
            return;
        }

        resetProgressDisplay();
        cmdAvanti->setEnabled(true);
        mConn->Close();
        scriptsStarted = false;
        // Phase 2 succeeds only if all three scripts did; otherwise the log button is shown.
        if (r1 && r2 && r3) {
            mStep2Ok = true;
            cmdAvanti->setFocus();
        } else {
            mStep2Ok = false;
            cmdLog->show();
        }
        MarkStepResult(mStep, mStep2Ok);
    } catch (...) {
        // Rethrowing inside the catch sorts the exception by type to get its text: a
        // RuntimeError's description, a std::exception's what(), or a fixed message.
        QString text;
        try {
            throw;
        } catch (const automation::RuntimeError& e) {
            text = e.description();
        } catch (const std::exception& e) {
            text = QString::fromLocal8Bit(e.what());
        } catch (...) {
            text = QStringLiteral("Unexpected error");
        }
        setBusyPointer(false);
        // The connection is closed only if the scripts had started and it is still open.
        if (scriptsStarted) {
            automation::ResumeNext(lcInstaller(), "cmdExec_Click").step([&] {
                if (mConn && mConn->State() == adodb::adStateOpen)
                    mConn->Close();
            });
        }
        // The progress bar and its label stay as the failure left them.
        win::MsgBox(text, win::vbCritical | win::vbOKOnly, kTitle);
        recordFailedPhase2(text);
    }
}

}  // namespace dunvale
