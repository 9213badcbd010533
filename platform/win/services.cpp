/*
 * Keeps the installed file-dialog service and the program-end callback as shared, unowned state.
 * Each has a fallback: a dialog that always answers cancelled, and exiting the event loop with
 * code 0.
 */
#include "services.h"

#include <QCoreApplication>

namespace win {

namespace {

class CancellingDialogs final : public FileDialogService {
public:
    QString showOpen(const OpenFileRequest&) override { return QString(); }
};

FileDialogService* g_dialogs = nullptr;
std::function<void()> g_end;

}  // namespace

void setFileDialogService(FileDialogService* service)
{
    g_dialogs = service;
}

FileDialogService* fileDialogService()
{
    static CancellingDialogs cancelling;
    return g_dialogs ? g_dialogs : &cancelling;
}

void CommonDialog::ShowOpen()
{
    // The brace list follows OpenFileRequest's field order: title, filter, filterIndex, fileName.
    const QString chosen = fileDialogService()->showOpen({DialogTitle, Filter, FilterIndex, FileName});
    if (!chosen.isEmpty())
        FileName = chosen;
}

void setProgramEnd(std::function<void()> end)
{
    g_end = std::move(end);
}

void endProgram()
{
    if (g_end)
        g_end();
    else
        QCoreApplication::exit(0);
}

}  // namespace win
