/*
 * Builds the menu form's single popup menu, owned by the form, and fills it in display order:
 * three record items, a separator, three layout items, a separator, then preview and print.
 */
#include "frm_menu.h"

#include <QAction>
#include <QMenu>

namespace carrowel {

FrmMenu::FrmMenu()
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("Form1"));
    mnuGrid = new QMenu(QStringLiteral("GRIDEX"), this);
    mnuGrid->setObjectName(QStringLiteral("mnuGrid"));
    // Both helpers add to mnuGrid, which owns the new action, and give the action an object name
    // so it can be found by name. A leading & in a caption marks the keyboard mnemonic.
    auto item = [this](const char* name, const QString& caption) {
        QAction* a = mnuGrid->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto separator = [this](const char* name) {
        QAction* a = mnuGrid->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnuNew = item("mnuNew", QStringLiteral("&Nuovo"));
    mnuEdit = item("mnuEdit", QStringLiteral("&Modifica"));
    mnuDelete = item("mnuDelete", QStringLiteral("&Cancella"));
    mnuDiv = separator("mnuDiv");
    mnuRestoreLayout = item("mnuRestoreLayout", QStringLiteral("&Ripristina Layout"));
    mnuSaveLayout = item("mnuSaveLayout", QStringLiteral("&Salva Layout"));
    mnuLoadLayout = item("mnuLoadLayout", QStringLiteral("C&arica Layout"));
    mnuDiv2 = separator("mnuDiv2");
    mnuPreview = item("mnuPreview", QStringLiteral("An&teprima"));
    mnuPrint = item("mnuPrint", QStringLiteral("Stam&pa"));
}

}  // namespace carrowel
