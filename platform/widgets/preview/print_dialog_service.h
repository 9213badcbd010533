#pragma once
// The print and page-setup dialogs as a service: the default shows Qt's
// dialogs; tests install one that chooses the printer (a PDF file) without
// a modal window.
#include "widgets/preview/widgets_preview_export.h"
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace preview {

class WIDGETS_PREVIEW_EXPORT PrintDialogService {
public:
    virtual ~PrintDialogService() = default;
    // Lets the user choose the printer; false when cancelled.
    virtual bool choosePrinter(QPrinter& printer, QWidget* parent) = 0;
    // Lets the user set up the page; false when cancelled.
    virtual bool setUpPage(QPrinter& printer, QWidget* parent) = 0;

    static PrintDialogService& current();
    // Replaces the service; null restores Qt's dialogs.
    static void install(std::unique_ptr<PrintDialogService> service);
};

}  // namespace preview
