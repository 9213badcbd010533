/*
 * Lays out a PrintTable on a printer page by page. Column widths are scaled from screen pixels to
 * printer resolution and grouped into bands that fit the page width; rows are split into blocks,
 * one per page down; each block is printed once per band. The page total is worked out before
 * drawing, so every page can show "Page n of m". printTableOn adds the optional printer dialog and
 * a message box on failure, and printTable supplies a printer in the table's orientation.
 */
#include "table_renderer.h"

#include "print_dialog_service.h"

#include "win/msgbox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <vector>

namespace preview {

namespace {

// Columns first..first+count-1: what one page across shows.
struct Band {
    qsizetype first = 0;
    qsizetype count = 0;
};

// Bands of columns that fit the page width, in order; a column wider than
// the page has a band of its own.
std::vector<Band> bandsAcross(const QList<qreal>& widths, qreal pageWidth)
{
    // Starting with one empty band means a table with no columns still has one band, so one page
    // across. Example with page width 1000 and widths 300, 500, 400: the first two use 800; the
    // third would make 1200, so it starts band {2, 0}. The count > 0 test puts an over-wide column
    // alone in a band instead of leaving an empty band before it.
    std::vector<Band> bands(1);
    qreal used = 0;
    for (qsizetype c = 0; c < widths.size(); ++c) {
        if (bands.back().count > 0 && used + widths[c] > pageWidth) {
            bands.push_back({c, 0});
            used = 0;
        }
        ++bands.back().count;
        used += widths[c];
    }
    return bands;
}

}  // namespace

int renderTable(const PrintTable& table, QPrinter* printer)
{
    QPainter painter;
    // When the printer cannot be opened, returning 0 pages tells callers that printing failed.
    if (!painter.begin(printer))
        return 0;
    QFont font(QStringLiteral("Sans Serif"), 9);
    painter.setFont(font);
    // The drawing origin is the top-left of the printable area, so only its size is kept.
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRectF area(0, 0, page.width(), page.height());
    const QFontMetricsF metrics(font, printer);
    const qreal line = metrics.height() * 1.4;
    const qreal pad = metrics.averageCharWidth() / 2;

    // Columns as wide as on screen (at most a page), so that their texts
    // stay as readable as there.
    const qreal scale = printer->resolution() / 96.0;
    // Screen widths are taken at 96 pixels per inch: at 1200 dpi a 100-pixel column prints 1250
    // device pixels wide. A width below 1 counts as 1, and none is wider than the page.
    QList<qreal> widths;
    for (int w : table.widths)
        widths.append(std::min(std::max(w, 1) * scale, area.width()));
    const std::vector<Band> bands = bandsAcross(widths, area.width());

    const bool hasHeaderText =
        !table.headerLeft.isEmpty() || !table.headerCentre.isEmpty() || !table.headerRight.isEmpty();
    const qreal top = hasHeaderText ? line * 1.5 : 0;
    const qreal bottom = area.height() - (table.pageNumbers ? line * 1.5 : 0);
    // Keeping at least one line available lets a page too short for its header and footer strips
    // still take a row.
    const qreal available = std::max(bottom - top, line);

    // Rows per page down: the first pages always show the header row when
    // asked, the others only when headers repeat.
    auto rowsOn = [&](int down) {
        // This must match the header test in the drawing loop, or the counted pages would differ
        // from the drawn ones. With room for 20 lines and headers shown, it gives 19 rows. The
        // minimum of 1 keeps the page-count loop moving forward.
        const bool header = table.columnHeaders && (down == 0 || table.repeatHeaders);
        return std::max(1, int((available - (header ? line : 0)) / line));
    };
    int pagesDown = 0;
    // The loop runs at least once, so an empty table still prints one page down. Example: 45 rows
    // at 19 rows per page with a header and 20 without gives 19, 39 and then 59 rows counted, so 3
    // pages down; with 2 bands that is 6 pages.
    for (qsizetype done = 0; done < table.rows.size() || pagesDown == 0; ++pagesDown)
        done += rowsOn(pagesDown);
    const int pages = pagesDown * int(bands.size());

    auto drawRow = [&](const QStringList& cells, const Band& band, qreal y, bool bold) {
        // Bold applies only to the caption row; the regular font is restored afterwards for the
        // header strip and the page numbers.
        QFont f = font;
        f.setBold(bold);
        painter.setFont(f);
        qreal x = 0;
        for (qsizetype c = band.first; c < band.first + band.count; ++c) {
            const QRectF cell(x, y, widths[c], line);
            painter.drawRect(cell);
            // A row with fewer cells than there are columns prints blank cells for the rest.
            const QString text = c < cells.size() ? cells[c] : QString();
            painter.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             metrics.elidedText(text, Qt::ElideRight, cell.width() - 2 * pad));
            x += widths[c];
        }
        painter.setFont(font);
    };

    // Down the rows, and for each block of rows across the columns.
    qsizetype first = 0;
    int number = 0;
    for (int down = 0; down < pagesDown; ++down) {
        const int count = rowsOn(down);
        for (const Band& band : bands) {
            // QPainter::begin already opened the first page, so a new page is started only before
            // each later one.
            if (number++ > 0)
                printer->newPage();
            if (hasHeaderText) {
                const QRectF strip(0, 0, area.width(), line);
                painter.drawText(strip, Qt::AlignLeft | Qt::AlignVCenter, table.headerLeft);
                painter.drawText(strip, Qt::AlignHCenter | Qt::AlignVCenter, table.headerCentre);
                painter.drawText(strip, Qt::AlignRight | Qt::AlignVCenter, table.headerRight);
            }
            qreal y = top;
            if (table.columnHeaders && (down == 0 || table.repeatHeaders)) {
                drawRow(table.captions, band, y, true);
                y += line;
            }
            // The last block may hold fewer rows than the page allows; the bound stops at the
            // table's end.
            for (qsizetype r = first; r < std::min<qsizetype>(first + count, table.rows.size()); ++r) {
                drawRow(table.rows[r], band, y, false);
                y += line;
            }
            // Pages are numbered in print order: every band of one block of rows comes before the
            // next block.
            if (table.pageNumbers)
                painter.drawText(QRectF(0, area.height() - line, area.width(), line),
                                 Qt::AlignHCenter | Qt::AlignVCenter,
                                 QStringLiteral("Page %1 of %2").arg(number).arg(pages));
        }
        // first advances only after all bands are drawn, so each band of a block shows the same
        // rows.
        first += count;
    }
    // A failed end() or a printer in its error state gives 0, even after pages were drawn.
    if (!painter.end() || printer->printerState() == QPrinter::Error)
        return 0;
    return pages;
}

int printTableOn(const PrintTable& table, QPrinter& printer, bool showDialog, QWidget* dialogParent)
{
    // A cancelled dialog gives -1 and no message, which keeps it apart from a failure.
    if (showDialog && !PrintDialogService::current().choosePrinter(printer, dialogParent))
        return -1;
    const int pages = renderTable(table, &printer);
    if (pages > 0)
        return pages;
    // The message names the output file for PDF output, and the printer otherwise.
    const QString where = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                        : printer.printerName();
    win::MsgBox(QStringLiteral("The grid could not be printed: %1 cannot be written to.").arg(where),
                win::vbOKOnly | win::vbCritical, QStringLiteral("Print"));
    return 0;
}

int printTable(const PrintTable& table, bool showDialog, QWidget* dialogParent)
{
    QPrinter printer(QPrinter::HighResolution);
    // The orientation is set before the dialog opens, so the dialog starts from it.
    printer.setPageOrientation(table.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    return printTableOn(table, printer, showDialog, dialogParent);
}

}  // namespace preview
