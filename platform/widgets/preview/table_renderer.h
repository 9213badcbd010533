#pragma once
// The one path that lays out a printed grid, for the preview, the printer
// and PDF files alike: the page header texts, the column header row (on the
// first page, or on every page), the cell texts, and "Page n of m".
#include "widgets/preview/widgets_preview_export.h"
#include "print_table.h"

class QPrinter;
class QWidget;

namespace gridex {

// Renders onto an open printer; returns the number of pages.
WIDGETS_PREVIEW_EXPORT int renderTable(const PrintTable& table, QPrinter* printer);

// Prints on the current printer, first letting the user choose it through
// the print-dialog service when `showDialog`. Returns the number of pages
// printed, or -1 when the user cancelled the dialog.
WIDGETS_PREVIEW_EXPORT int printTable(const PrintTable& table, bool showDialog, QWidget* dialogParent);

}  // namespace gridex
