#include "table_renderer.h"

#include "print_dialog_service.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace gridex {

int renderTable(const PrintTable& table, QPrinter* printer)
{
    printer->setPageOrientation(table.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    QFont font(QStringLiteral("Sans Serif"), 9);
    painter.setFont(font);
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRectF area(0, 0, page.width(), page.height());
    const QFontMetricsF metrics(font, printer);
    const qreal line = metrics.height() * 1.4;
    const qreal pad = metrics.averageCharWidth() / 2;

    // Column widths in proportion to the screen's, shrunk to fit the page.
    qreal total = 0;
    for (int w : table.widths)
        total += std::max(w, 1);
    const qreal scale = total > 0 ? std::min<qreal>(area.width() / total, printer->resolution() / 96.0) : 1;
    QList<qreal> widths;
    for (int w : table.widths)
        widths.append(std::max(w, 1) * scale);

    const bool hasHeaderText =
        !table.headerLeft.isEmpty() || !table.headerCentre.isEmpty() || !table.headerRight.isEmpty();
    const qreal top = hasHeaderText ? line * 1.5 : 0;
    const qreal bottom = area.height() - (table.pageNumbers ? line * 1.5 : 0);
    const qreal available = std::max(bottom - top, line);

    // Rows per page: the first page always shows the header row when asked,
    // the others only when headers repeat.
    auto rowsOn = [&](int pageIndex) {
        const bool header = table.columnHeaders && (pageIndex == 0 || table.repeatHeaders);
        return std::max(1, int((available - (header ? line : 0)) / line));
    };
    int pages = 0;
    for (qsizetype done = 0; done < table.rows.size() || pages == 0; ++pages)
        done += rowsOn(pages);

    auto drawRow = [&](const QStringList& cells, qreal y, bool bold) {
        QFont f = font;
        f.setBold(bold);
        painter.setFont(f);
        qreal x = 0;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            const QRectF cell(x, y, widths[c], line);
            painter.drawRect(cell);
            const QString text = c < cells.size() ? cells[c] : QString();
            painter.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             metrics.elidedText(text, Qt::ElideRight, cell.width() - 2 * pad));
            x += widths[c];
        }
        painter.setFont(font);
    };

    qsizetype next = 0;
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer->newPage();
        if (hasHeaderText) {
            const QRectF band(0, 0, area.width(), line);
            painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, table.headerLeft);
            painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, table.headerCentre);
            painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, table.headerRight);
        }
        qreal y = top;
        if (table.columnHeaders && (p == 0 || table.repeatHeaders)) {
            drawRow(table.captions, y, true);
            y += line;
        }
        const int count = rowsOn(p);
        for (int r = 0; r < count && next < table.rows.size(); ++r, ++next) {
            drawRow(table.rows[next], y, false);
            y += line;
        }
        if (table.pageNumbers)
            painter.drawText(QRectF(0, area.height() - line, area.width(), line), Qt::AlignHCenter | Qt::AlignVCenter,
                             QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages));
    }
    painter.end();
    return pages;
}

int printTable(const PrintTable& table, bool showDialog, QWidget* dialogParent)
{
    QPrinter printer(QPrinter::HighResolution);
    if (showDialog && !PrintDialogService::current().choosePrinter(printer, dialogParent))
        return -1;
    return renderTable(table, &printer);
}

}  // namespace gridex
