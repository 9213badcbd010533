/*
 * Keeps each widget's place in twips. The exact twips rectangle is stored as a dynamic property
 * next to the rounded pixel geometry. Reads return the stored twips when present, and otherwise
 * convert the pixel geometry. Each setter reads the current twips, changes one edge or size and
 * writes the rectangle back.
 */
#include "twips_geometry.h"

#include "control_errors.h"
#include "twips.h"

#include <QVariant>
#include <QWidget>

namespace widgets {

namespace {
const char* const kProperty = "twipsGeometry";
}

void setTwipsGeometry(QWidget* w, const QRectF& twips)
{
    // Storing the twips keeps what was written: 100 twips becomes 7 pixels (6.67 rounded), yet it
    // still reads back as 100.
    w->setProperty(kProperty, twips);
    w->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

QRectF twipsGeometry(const QWidget* w)
{
    const QVariant v = w->property(kProperty);
    if (v.isValid())
        return v.toRectF();
    const QRect g = w->geometry();
    // A widget never given twips reports its pixel geometry times 15.
    return QRectF(pixelsToTwips(g.x()), pixelsToTwips(g.y()), pixelsToTwips(g.width()), pixelsToTwips(g.height()));
}

void setTwipsLeft(QWidget* w, double twips)
{
    QRectF r = twipsGeometry(w);
    r.moveLeft(twips);
    setTwipsGeometry(w, r);
}

void setTwipsTop(QWidget* w, double twips)
{
    QRectF r = twipsGeometry(w);
    r.moveTop(twips);
    setTwipsGeometry(w, r);
}

void setTwipsWidth(QWidget* w, double twips)
{
    // A negative width raises 380 before the geometry changes.
    if (twips < 0)
        throw controlError(kInvalidPropertyValue);
    QRectF r = twipsGeometry(w);
    r.setWidth(twips);
    setTwipsGeometry(w, r);
}

void setTwipsHeight(QWidget* w, double twips)
{
    // A negative height likewise raises 380 and leaves the widget as it was.
    if (twips < 0)
        throw controlError(kInvalidPropertyValue);
    QRectF r = twipsGeometry(w);
    r.setHeight(twips);
    setTwipsGeometry(w, r);
}

}  // namespace widgets
