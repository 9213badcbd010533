#pragma once
// The one path that lays out a printed grid, for the preview, the printer
// and PDF files alike: the page header texts, the column header row (on the
// first page, or on every page), the cell texts, and "Page n of m".
#include "print_table.h"

class QPrinter;

namespace gridex {

// Renders onto an open printer; returns the number of pages.
int renderTable(const PrintTable& table, QPrinter* printer);

}  // namespace gridex
