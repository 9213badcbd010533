#pragma once
// The one path that lays out a printed grid, for the preview, the printer
// and PDF files alike: the page header texts, the column header row (on the
// first page, or on every page), the cell texts, and "Page n of m". Columns
// print at their width on screen; a grid wider than the page continues on
// further pages across, each with the header row as asked.
#include "widgets/preview/widgets_preview_export.h"
#include "print_table.h"

class QPrinter;
class QWidget;

namespace preview {

// Renders onto the printer as it is set up (its orientation and paper are
// the user's); returns the number of pages, 0 when the printer could not
// be written to.
WIDGETS_PREVIEW_EXPORT int renderTable(const PrintTable& table, QPrinter* printer);

// Prints on `printer`, first letting the user choose the printer and its
// page through the print-dialog service when `showDialog` (the printer's
// settings are the dialog's starting point). Returns the number of pages
// printed, -1 when the user cancelled the dialog, 0 when printing failed:
// the failure has then been shown to the user (a message box).
WIDGETS_PREVIEW_EXPORT int printTableOn(const PrintTable& table, QPrinter& printer, bool showDialog,
                                        QWidget* dialogParent);

// The same on a printer of its own, in the table's orientation until the
// user chooses another.
WIDGETS_PREVIEW_EXPORT int printTable(const PrintTable& table, bool showDialog, QWidget* dialogParent);

}  // namespace preview
