#pragma once
// frmMenu: a form that is never shown and holds the grid's menu mnuGrid
// ("GRIDEX") with its eight items and two separators.
#include <QWidget>

class QAction;
class QMenu;

namespace carrowel {

class FrmMenu final : public QWidget {
public:
    FrmMenu();

    QMenu* mnuGrid;
    QAction* mnuNew;
    QAction* mnuEdit;
    QAction* mnuDelete;
    QAction* mnuDiv;
    QAction* mnuRestoreLayout;
    QAction* mnuSaveLayout;
    QAction* mnuLoadLayout;
    QAction* mnuDiv2;
    QAction* mnuPreview;
    QAction* mnuPrint;
};

}  // namespace carrowel
