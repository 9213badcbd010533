// Fennoch: the Access-to-database transfer of Meridel PRO.
#include "main_form.h"

#include "win/msgbox.h"
#include "win/qt_file_dialogs.h"
#include "win/qt_message_boxes.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fennoch"));
    win::QtMessageBoxes boxes;
    win::setMessageBoxService(&boxes);
    win::QtFileDialogs dialogs;
    win::setFileDialogService(&dialogs);

    int rc = 0;
    {
        fennoch::Main window;
        window.show();
        rc = app.exec();
    }
    win::setFileDialogService(nullptr);
    win::setMessageBoxService(nullptr);
    return rc;
}
