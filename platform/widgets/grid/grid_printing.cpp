// Handing the grid's visible columns and rows to printing and the print preview.
#include "grid_control.h"
#include "grid_view.h"

#include "widgets/preview/preview_control.h"
#include "widgets/preview/table_renderer.h"

#include <QHeaderView>
#include <QTableView>
#include <set>

namespace gridex {

using automation::RuntimeError;

// --- printing

preview::PrintTable GridControl::printTable(bool selectedRowsOnly)
{
    preview::PrintTable table;
    const auto* header = m_view->horizontalHeader();
    QList<int> columns;
    // Columns are taken in on-screen order with hidden ones skipped, so captions, widths and cells
    // all line up in that order.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical))
            continue;
        columns.append(logical);
        table.captions.append(m_model->headerData(logical, Qt::Horizontal).toString());
        table.widths.append(header->sectionSize(logical));
    }
    std::vector<int> rows;
    // Selected rows are collected as distinct row numbers in ascending order and printed without
    // fetching more; printing all rows fetches every row first.
    if (selectedRowsOnly) {
        std::set<int> chosen;
        for (const QModelIndex& i : m_view->selectionModel()->selectedIndexes())
            chosen.insert(i.row());
        rows.assign(chosen.begin(), chosen.end());
    } else {
        m_model->fetchAll();
        for (int r = 0; r < m_model->rowCount(); ++r)
            rows.push_back(r);
    }
    for (int r : rows) {
        QStringList cells;
        // Cells use the display text, so drop-down columns print as they are shown.
        for (int c : columns)
            cells.append(m_model->text(r, c));
        table.rows.append(cells);
    }
    // headerTexts holds the left, centre and right page headers at indexes 0, 1 and 2.
    table.headerLeft = m_printSettings.headerTexts[0];
    table.headerCentre = m_printSettings.headerTexts[1];
    table.headerRight = m_printSettings.headerTexts[2];
    table.columnHeaders = m_printSettings.columnHeaders;
    table.repeatHeaders = m_printSettings.repeatHeaders;
    table.pageNumbers = m_printSettings.pageNumbers;
    table.orientation = m_printSettings.orientation;
    return table;
}

void GridControl::GridPrintPreview(std::shared_ptr<automation::Object> preview, bool selectedRowsOnly)
{
    // The object passed in must be a preview control; anything else raises a type mismatch.
    auto control = std::dynamic_pointer_cast<preview::PreviewControl>(preview);
    if (!control)
        throw automation::vbError(automation::errc::TypeMismatch);
    control->showTable(printTable(selectedRowsOnly));
}

// preview::printTable returning 0 is treated as a failure and raised as error 482.
void GridControl::GridPrint(bool showDialog, bool selectedRowsOnly)
{
    // A cancelled dialog prints nothing and is no error; a failure has been
    // shown to the user and reaches the caller too.
    if (preview::printTable(printTable(selectedRowsOnly), showDialog, this) == 0)
        throw RuntimeError(482, QStringLiteral("Printer error"));
}

}  // namespace gridex
