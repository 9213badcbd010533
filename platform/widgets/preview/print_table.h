#pragma once
// A grid's contents as they are printed: column captions and widths, the
// rows' cell texts, the page header texts and the print options.
#include "widgets/preview/widgets_preview_export.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace preview {

struct WIDGETS_PREVIEW_EXPORT PrintTable {
    QStringList captions;
    QList<int> widths;  // pixels on screen, printed as wide; wider grids continue on pages across
    QList<QStringList> rows;
    QString headerLeft, headerCentre, headerRight;
    bool columnHeaders = true;
    bool repeatHeaders = true;
    bool pageNumbers = true;
    int orientation = 0;  // 0 portrait, 1 landscape: where the print dialog starts
};

}  // namespace preview
