/*
 * Holds one process-wide print-dialog service in a function-local static, created on first use as
 * the implementation that shows Qt's dialogs. current() returns whatever service is installed, and
 * install() swaps it.
 */
#include "print_dialog_service.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace preview {

namespace {

class QtPrintDialogs final : public PrintDialogService {
public:
    bool choosePrinter(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    bool setUpPage(QPrinter& printer, QWidget* parent) override
    {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

std::unique_ptr<PrintDialogService>& slot()
{
    static std::unique_ptr<PrintDialogService> service = std::make_unique<QtPrintDialogs>();
    return service;
}

}  // namespace

PrintDialogService& PrintDialogService::current()
{
    return *slot();
}

void PrintDialogService::install(std::unique_ptr<PrintDialogService> service)
{
    // Replacing the service destroys the previous one, so references returned by earlier current()
    // calls must not be used afterwards.
    slot() = service ? std::move(service) : std::make_unique<QtPrintDialogs>();
}

}  // namespace preview
