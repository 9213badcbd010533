// The two table lists of the wizard and the loads of phases 3 and 4.
#include "frm_dunvale.h"

#include "busy_scope.h"

#include "form_adapters.h"
#include "install_log.h"
#include "log_category.h"

#include "automation/error_guard.h"
#include "widgets/button/command_button.h"
#include "widgets/listview/list_view.h"
#include "win/msgbox.h"

#include <QCheckBox>

namespace dunvale {

void FrmDunvale::fitTableColumns(widgets::ListView* list)
{
    // Single-precision products of the list's width in twips.
    const float width = float(list->widthTwips());
    // For a list 6255 twips wide, as LwTab is placed, the widths come to 500.4, 1563.75 and 3878.1
    // twips. Together that is 5942.25, or 95 per cent of the width.
    list->setColumnWidthTwips(0, double(width * 0.08f));
    list->setColumnWidthTwips(1, double(width * 0.25f));
    list->setColumnWidthTwips(2, double(width * 0.62f));
}

void FrmDunvale::addTableItem(widgets::ListView* list, const QString& key, const QString& text)
{
    // A key the list holds already adds nothing and changes nothing.
    int item = -1;
    try {
        item = list->addItem(key, QString());
    } catch (const automation::RuntimeError& e) {
        automation::logIgnoredError(lcInstaller(), "addTableItem", e);
        return;
    }
    // New rows get the key and an empty first column, the table text in column 1, the waiting
    // status in column 2, and the PAUSE icon.
    list->setSubItem(item, 1, text);
    list->setSubItem(item, 2, TableStatus::Waiting);
    list->setSmallIcon(item, QStringLiteral("PAUSE"));
}

void FrmDunvale::AddStdTableItem(const QString& key, const QString& text)
{
    addTableItem(LwTab, key, text);
}

void FrmDunvale::AddDemoTableItem(const QString& key, const QString& text)
{
    addTableItem(LwTab2, key, text);
}

void FrmDunvale::FillStdTableList()
{
    fitTableColumns(LwTab);
    LwTab->clearItems();
    for (const TableListEntry& e : standardTableList())
        AddStdTableItem(e.key, e.text);
}

void FrmDunvale::FillDemoTableList()
{
    // Clearing before or after fitting gives the same widths, since they depend only on the list's
    // width.
    LwTab2->clearItems();
    fitTableColumns(LwTab2);
    for (const TableListEntry& e : demoTableList())
        AddDemoTableItem(e.key, e.text);
}

namespace {

// A fault outside the per-table error handling (the loader reports its own)
// must not take the program down: it is shown and the list counts as failed.
template <typename Load>
bool guardedLoad(Load&& load)
{
    // Only RuntimeError and std::exception are caught here; any other exception passes on to the
    // caller.
    try {
        return load();
    } catch (const automation::RuntimeError& e) {
        win::MsgBox(e.description(), win::vbCritical | win::vbOKOnly, FrmDunvale::kTitle);
    } catch (const std::exception& e) {
        win::MsgBox(QString::fromLocal8Bit(e.what()), win::vbCritical | win::vbOKOnly, FrmDunvale::kTitle);
    }
    return false;
}

}  // namespace

void FrmDunvale::cmdInstTab_Click()
{
    Global::WriteLog(QStringLiteral("FASE 3 - INSTALLAZIONE TABELLE STANDARD"), 1);
    // Avanti stays disabled during the load and comes back only if the load succeeds.
    cmdAvanti->setEnabled(false);
    bool result = false;
    {
        // BusyScope ends at the closing brace, before the result is marked.
        BusyScope busy(*this);
        ListViewTarget list(LwTab, cmdInstTab);
        result = guardedLoad([&] { return InstallTableList(*this, list, mConn.get(), ChkDelAllData->isChecked()); });
    }
    MarkStepResult(3, result);
    mStep3Ok = result;
    if (result) {
        cmdAvanti->setEnabled(true);
        cmdAvanti->setFocus();
    }
}

// Phase 4 leaves Avanti alone. On success it hides Indietro and moves focus to Fine.
void FrmDunvale::cmdInstTab2_Click()
{
    Global::WriteLog(QStringLiteral("FASE 4 - INSTALLAZIONE TABELLE DEMO"), 1);
    bool result = false;
    {
        BusyScope busy(*this);
        ListViewTarget list(LwTab2, cmdInstTab2);
        result = guardedLoad([&] { return InstallTableList(*this, list, mConn.get(), ChkDelAllData2->isChecked()); });
    }
    MarkStepResult(4, result);
    mStep4Ok = result;
    if (result) {
        cmdIndietro->hide();
        cmdFine->setFocus();
    }
    // The closing message appears whether the load succeeded or not.
    win::MsgBox(QStringLiteral("Operazione terminata"), win::vbInformation | win::vbOKOnly, FrmDunvale::kTitle);
}

}  // namespace dunvale
