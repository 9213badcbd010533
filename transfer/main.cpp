// Fennoch: the Access-to-database transfer of Meridel PRO.
#include "main_form.h"

#include "automation/runtime_error.h"
#include "win/msgbox.h"
#include "win/qt_file_dialogs.h"
#include "win/qt_message_boxes.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fennoch"));
    // Installed before the window is built, so the error box in the catch can use them.
    win::QtMessageBoxes boxes;
    win::setMessageBoxService(&boxes);
    win::QtFileDialogs dialogs;
    win::setFileDialogService(&dialogs);

    int rc = 0;
    try {
        // Built inside the try, so a load error from the constructor yields exit code 1; the
        // window is destroyed before the services are cleared.
        fennoch::Main window;
        window.show();
        rc = app.exec();
    } catch (const automation::RuntimeError& e) {
        // The window cannot load, for example without its path field's control.
        win::MsgBox(QStringLiteral("Errore n° ") + QString::number(e.number()) + QStringLiteral(" : ") + e.description(),
                    win::vbCritical, QStringLiteral("Fennoch"));
        rc = 1;
    }
    // Cleared before boxes and dialogs are destroyed at return.
    win::setFileDialogService(nullptr);
    win::setMessageBoxService(nullptr);
    return rc;
}
