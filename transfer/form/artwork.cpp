/*
 * Paints every picture the window uses with QPainter at run time: the table list's icons by key,
 * three button pictures, and a vertical gradient for the pane backgrounds. Icons start from a
 * transparent square canvas and are drawn antialiased, in coordinates scaled by the requested
 * size, so any size keeps the same shapes.
 */
#include "artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace fennoch::artwork {

namespace {

// Starts each icon fully transparent, so only the drawn shape shows over the list or button.
QPixmap canvas(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

}  // namespace

QPixmap listIcon(const QString& key, int size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The frame is inset by 1.5 pixels so the antialiased one-pixel pen stays inside the pixmap.
    // At size 16, the rectangle spans 1.5 to 14.5.
    const QRectF r(1.5, 1.5, size - 3, size - 3);
    if (key == QLatin1String("TABELLA")) {
        p.setPen(QColor(70, 90, 130));
        p.setBrush(QColor(235, 240, 250));
        p.drawRect(r);
        // Two horizontal lines at the thirds and one vertical line at the centre split the box
        // into three rows of two cells.
        for (int i = 1; i < 3; ++i) {
            const qreal y = r.top() + r.height() * i / 3;
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        }
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    } else if (key == QLatin1String("PAUSE")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 150, 20));
        p.drawRect(QRectF(size * 0.25, size * 0.2, size * 0.18, size * 0.6));
        p.drawRect(QRectF(size * 0.57, size * 0.2, size * 0.18, size * 0.6));
    } else if (key == QLatin1String("RUN")) {
        QPainterPath tri;
        tri.moveTo(size * 0.25, size * 0.15);
        tri.lineTo(size * 0.85, size * 0.5);
        tri.lineTo(size * 0.25, size * 0.85);
        tri.closeSubpath();
        p.fillPath(tri, QColor(30, 120, 220));
    } else if (key == QLatin1String("OK")) {
        p.setPen(QPen(QColor(20, 150, 50), size / 7.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(size * 0.2, size * 0.55), QPointF(size * 0.42, size * 0.78),
                                  QPointF(size * 0.82, size * 0.25)}));
    } else {
        p.setPen(QPen(QColor(200, 30, 30), size / 7.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(size * 0.25, size * 0.25), QPointF(size * 0.75, size * 0.75));
        p.drawLine(QPointF(size * 0.75, size * 0.25), QPointF(size * 0.25, size * 0.75));
    }
    return pm;
}

QPixmap refreshPicture(int size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 110, 40), size / 8.0, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are in sixteenths of a degree. Starting at 60 degrees and sweeping 280 ends at
    // 340, which leaves an 80-degree gap on the upper right where the arrow head is filled.
    p.drawArc(QRectF(size * 0.2, size * 0.2, size * 0.6, size * 0.6), 60 * 16, 280 * 16);
    QPainterPath head;
    head.moveTo(size * 0.62, size * 0.08);
    head.lineTo(size * 0.86, size * 0.26);
    head.lineTo(size * 0.58, size * 0.36);
    head.closeSubpath();
    p.fillPath(head, QColor(30, 110, 40));
    return pm;
}

QPixmap connectPicture(int size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 60, 90));
    p.setBrush(QColor(120, 150, 210));
    // The top ellipse, the body rectangle and the bottom ellipse overlap in that drawing order to
    // form a cylinder. The rectangle covers the top ellipse's lower half, and the bottom ellipse
    // draws its full outline over the rectangle's lower edge.
    p.drawEllipse(QRectF(size * 0.15, size * 0.1, size * 0.7, size * 0.25));
    p.drawRect(QRectF(size * 0.15, size * 0.22, size * 0.7, size * 0.55));
    p.drawEllipse(QRectF(size * 0.15, size * 0.65, size * 0.7, size * 0.25));
    return pm;
}

QPixmap startPicture(int size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    // Seven points outline a right-pointing arrow. The shaft runs from x 0.1 to 0.55 at 0.35 to
    // 0.65 of the height, and the head widens to 0.12 to 0.88 with its tip at 0.92.
    arrow.moveTo(size * 0.1, size * 0.35);
    arrow.lineTo(size * 0.55, size * 0.35);
    arrow.lineTo(size * 0.55, size * 0.12);
    arrow.lineTo(size * 0.92, size * 0.5);
    arrow.lineTo(size * 0.55, size * 0.88);
    arrow.lineTo(size * 0.55, size * 0.65);
    arrow.lineTo(size * 0.1, size * 0.65);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(20, 140, 60));
    return pm;
}

QPixmap paneBackground(QSize size)
{
    // Not made transparent first, because the gradient fills every pixel, going from a lighter
    // blue-grey at the top to a darker one at the bottom.
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(244, 247, 252));
    g.setColorAt(1, QColor(222, 230, 243));
    p.fillRect(pm.rect(), g);
    return pm;
}

}  // namespace fennoch::artwork
