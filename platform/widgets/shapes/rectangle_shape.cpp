/*
 * Draws a rectangle border over the widgets beneath it. Its inside is not filled and it takes no
 * mouse input. The width and style setters check their range and throw before storing anything.
 * Each setter stores its value and asks for a repaint, and paintEvent builds one pen from the
 * stored width, OLE colour and style. Position and size are stored through the twips geometry
 * helpers, and the left, top and size getters read them back through the same helpers.
 */
#include "rectangle_shape.h"

#include "widgets/common/control_errors.h"
#include "widgets/common/ole_color.h"
#include "widgets/common/twips_geometry.h"

#include <QPainter>

namespace widgets {

RectangleShape::RectangleShape(QWidget* parent) : QWidget(parent)
{
    // Clicks pass through to whatever lies below, since only the outline is drawn.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // No background is drawn, so the area inside the border shows the siblings beneath it.
    setAttribute(Qt::WA_NoSystemBackground);
}

void RectangleShape::setBorderWidth(int32_t pixels)
{
    // An out-of-range value throws before the assignment, so the old width stays.
    if (pixels < 1 || pixels > 8192)
        throw controlError(kInvalidPropertyValue);
    m_borderWidth = pixels;
    update();
}

void RectangleShape::setBorderColor(uint32_t oleColor)
{
    m_borderColor = oleColor;
    update();
}

void RectangleShape::setBorderStyle(int32_t style)
{
    // This range is also what keeps the kStyles lookup in paintEvent within bounds.
    if (style < 0 || style > 6)
        throw controlError(kInvalidPropertyValue);
    m_borderStyle = style;
    update();
}

void RectangleShape::setTwipsPlace(double left, double top, double width, double height)
{
    // Only the size must be non-negative; a negative left or top is accepted.
    if (width < 0 || height < 0)
        throw controlError(kInvalidPropertyValue);
    setTwipsGeometry(this, QRectF(left, top, width, height));
}

double RectangleShape::left() const { return twipsGeometry(this).x(); }
double RectangleShape::top() const { return twipsGeometry(this).y(); }
double RectangleShape::shapeWidth() const { return twipsGeometry(this).width(); }
double RectangleShape::shapeHeight() const { return twipsGeometry(this).height(); }

void RectangleShape::paintEvent(QPaintEvent*)
{
    // Style 0 returns before any painter is made, so nothing is drawn.
    if (m_borderStyle == 0)
        return;
    // Indexed by style. Entry 6 is a solid line like entry 1, and both are drawn inset in the same
    // way below. Entry 0 is never reached.
    static const Qt::PenStyle kStyles[] = {Qt::NoPen,       Qt::SolidLine,      Qt::DashLine,  Qt::DotLine,
                                           Qt::DashDotLine, Qt::DashDotDotLine, Qt::SolidLine};
    QPainter p(this);
    QPen pen(oleColor(m_borderColor));
    pen.setWidth(m_borderWidth);
    pen.setStyle(kStyles[m_borderStyle]);
    // Mitred joins keep the corners square.
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The border lies inside the shape's rectangle.
    const qreal half = m_borderWidth / 2.0;
    // Example: a 4-pixel pen on a 100x50 widget gives half = 2, so the line runs along the
    // rectangle from (2,2) to (98,48). The stroke then covers 0 to 4 pixels in from each edge.
    p.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

}  // namespace widgets
