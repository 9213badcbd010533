#include "drawing_surface.h"

#include "widgets/common/control_errors.h"
#include "widgets/common/ole_color.h"

#include <QPainter>
#include <QVariantMap>

namespace widgets {

// Not marked opaque although it fills itself: Qt then skips a repaint of
// the control below it, and the paint step must run on every repaint.
DrawingSurface::DrawingSurface(QWidget* parent) : QWidget(parent) {}

void DrawingSurface::setBackColor(uint32_t oleColor)
{
    m_backColor = oleColor;
    update();
}

void DrawingSurface::setScale(double widthTwips, double heightTwips)
{
    m_scaleWidth = widthTwips;
    m_scaleHeight = heightTwips;
    update();
}

void DrawingSurface::clear()
{
    m_lines.clear();
    drawn();
}

void DrawingSurface::drawn()
{
    // Drawing inside the owner's paint step is painted by that same repaint.
    if (m_inPaint)
        return;
    m_showingOwnDrawing = isVisible();
    update();
}

void DrawingSurface::setDrawWidth(int pixels)
{
    if (pixels < 1 || pixels > 32767)
        throw controlError(kInvalidPropertyValue);
    m_penWidth = pixels;
}

void DrawingSurface::line(double x1, double y1, double x2, double y2, uint32_t oleColor)
{
    m_lines.push_back({x1, y1, x2, y2, oleColor, m_penWidth});
    drawn();
}

QVariantList DrawingSurface::lineCommandList() const
{
    QVariantList out;
    for (const LineCommand& l : m_lines)
        out.append(QVariantMap{{"x1", l.x1},
                               {"y1", l.y1},
                               {"x2", l.x2},
                               {"y2", l.y2},
                               {"colour", qulonglong(l.colour)},
                               {"penWidth", l.penWidth}});
    return out;
}

void DrawingSurface::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_showingOwnDrawing = false;
}

void DrawingSurface::paintEvent(QPaintEvent*)
{
    if (!m_showingOwnDrawing) {
        m_inPaint = true;
        emit paint();
        m_inPaint = false;
    }
    m_showingOwnDrawing = false;
    QPainter p(this);
    p.fillRect(rect(), oleColor(m_backColor));
    if (m_scaleWidth <= 0 || m_scaleHeight <= 0)
        return;
    // Twips of the scale onto the surface's pixels, each end rounded to the
    // nearest pixel: lines a pixel apart in twips stay a pixel apart.
    const double sx = width() / m_scaleWidth;
    const double sy = height() / m_scaleHeight;
    for (const LineCommand& l : m_lines) {
        QPen pen(oleColor(l.colour));
        pen.setWidth(l.penWidth);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        const QPoint a(qRound(l.x1 * sx), qRound(l.y1 * sy));
        const QPoint b(qRound(l.x2 * sx), qRound(l.y2 * sy));
        p.drawLine(a, b);
    }
}

std::vector<LineCommand> recordedLines(const QObject* surface)
{
    std::vector<LineCommand> out;
    for (const QVariant& v : surface->property("lineCommands").toList()) {
        const QVariantMap m = v.toMap();
        out.push_back({m.value("x1").toDouble(), m.value("y1").toDouble(), m.value("x2").toDouble(),
                       m.value("y2").toDouble(), uint32_t(m.value("colour").toULongLong()),
                       m.value("penWidth").toInt()});
    }
    return out;
}

}  // namespace widgets
