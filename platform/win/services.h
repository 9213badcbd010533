#pragma once
// The open-file dialog and the end of the program, as services: the window
// layer installs services that show a real dialog and quit the application;
// tests install their own, so they choose the file and see the end without
// the process exiting.
#include "win/win_export.h"
#include <QString>
#include <functional>

namespace win {

// The common dialog's open-file box: title, filter ("Text|*.ext|Text|*.*"
// pairs, FilterIndex 1-based) and the file name, which it keeps between
// openings. `show` returns the name chosen, or an empty text when cancelled.
struct WIN_EXPORT OpenFileRequest {
    QString title;
    QString filter;
    int filterIndex = 1;
    QString fileName;  // the name it starts with
};

class WIN_EXPORT FileDialogService {
public:
    virtual ~FileDialogService() = default;
    virtual QString showOpen(const OpenFileRequest& request) = 0;
};

// Installs the service (not owned); null restores the default, which
// answers every dialog as cancelled.
WIN_EXPORT void setFileDialogService(FileDialogService* service);
WIN_EXPORT FileDialogService* fileDialogService();

// The form's open-file dialog object: its properties persist between
// openings; ShowOpen keeps the previous FileName when cancelled.
class WIN_EXPORT CommonDialog {
public:
    QString DialogTitle;
    QString Filter;
    int FilterIndex = 1;
    QString FileName;
    void ShowOpen();
};

// VB's End: the program ends at once, without the windows' closing handling.
// The default quits the application's event loop.
WIN_EXPORT void setProgramEnd(std::function<void()> end);  // empty restores the default
WIN_EXPORT void endProgram();

}  // namespace win
