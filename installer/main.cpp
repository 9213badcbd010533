// Dunvale: the database installer of Meridel PRO.
#include "frm_dunvale.h"

#include "win/msgbox.h"
#include "win/qt_message_boxes.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dunvale"));
    // Lives on main's stack for the whole event loop.
    win::QtMessageBoxes boxes;
    // win::MsgBox calls are shown through this Qt service.
    win::setMessageBoxService(&boxes);

    dunvale::FrmDunvale window;
    window.show();
    const int rc = app.exec();
    // Cleared before the service is destroyed, so no dangling pointer remains.
    win::setMessageBoxService(nullptr);
    return rc;
}
