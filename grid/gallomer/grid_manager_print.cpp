// Print and preview: the manager prepares the grid's print settings and
// provides the preview window; the grid lays out the pages.
#include "grid_manager.h"

#include "frm_preview.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>

namespace gallomer {

using automation::Variant;

void GridManager::preparePrintSettings(bool forPrinting)
{
    gridex::PrintSettings& settings = grid().PrintSettings();
    settings.setPrintColumnHeaders(true);
    settings.setRepeatHeaders(true);
    settings.setPageNumbers(true);
    // The general date format: date and time to the second.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    settings.setHeaderText(2, Variant::fromDateTime(now).toString());
    if (forPrinting)
        settings.setOrientation(0);
}

void GridManager::PrintPreview(bool selectedRow)
{
    preparePrintSettings(false);
    FrmPreview* form = FrmPreview::instance();
    const QScreen* screen = QGuiApplication::primaryScreen();
    form->setGeometry(screen ? screen->geometry() : QRect(0, 0, 1024, 768));
    // The control stays the form's; the grid only draws into it.
    std::shared_ptr<automation::Object> preview(std::shared_ptr<void>(), static_cast<automation::Object*>(form->grPrev));
    grid().GridPrintPreview(preview, selectedRow);
    form->show();
}

void GridManager::PrintGridData(bool selectedRow)
{
    preparePrintSettings(true);
    grid().GridPrint(true, selectedRow);
}

}  // namespace gallomer
