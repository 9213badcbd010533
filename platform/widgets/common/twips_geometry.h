#pragma once
// A control's place kept exactly in twips. The widget is placed at the
// rounded pixels; the twips values are kept on the widget itself, so any
// reader (a control, a host, a test) gets back exactly what was written.
#include <QRectF>

class QWidget;

namespace widgets {

void setTwipsGeometry(QWidget* w, const QRectF& twips);
// The twips place last set, or the pixel geometry in twips when none was.
QRectF twipsGeometry(const QWidget* w);

// One side of the twips place set, the rest kept. A negative width or
// height raises 380 (invalid property value) and changes nothing.
void setTwipsLeft(QWidget* w, double twips);
void setTwipsTop(QWidget* w, double twips);
void setTwipsWidth(QWidget* w, double twips);
void setTwipsHeight(QWidget* w, double twips);

}  // namespace widgets
