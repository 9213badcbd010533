#pragma once
// A control's place kept exactly in twips. The widget is placed at the
// rounded pixels; the twips values are kept on the widget itself, so any
// reader (a control, a host, a test) gets back exactly what was written.
#include "widgets/common/widgets_common_export.h"
#include <QRectF>

class QWidget;

namespace widgets {

WIDGETS_COMMON_EXPORT void setTwipsGeometry(QWidget* w, const QRectF& twips);
// The twips place last set, or the pixel geometry in twips when none was.
WIDGETS_COMMON_EXPORT QRectF twipsGeometry(const QWidget* w);

// One side of the twips place set, the rest kept. A negative width or
// height raises 380 (invalid property value) and changes nothing.
WIDGETS_COMMON_EXPORT void setTwipsLeft(QWidget* w, double twips);
WIDGETS_COMMON_EXPORT void setTwipsTop(QWidget* w, double twips);
WIDGETS_COMMON_EXPORT void setTwipsWidth(QWidget* w, double twips);
WIDGETS_COMMON_EXPORT void setTwipsHeight(QWidget* w, double twips);

}  // namespace widgets
