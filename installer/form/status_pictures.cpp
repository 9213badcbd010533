/*
 * Draws the installer's status pictures with QPainter onto transparent pixmaps instead of loading
 * bitmaps. statusPicture maps a key to one of eight private drawing functions. It scales the
 * painter so that the shared 16-unit grid fills the requested device-pixel size, then tags the
 * pixmap with the device pixel ratio. statusImageList collects all eight pictures at the default
 * ratio into an image list keyed by the same strings.
 */
#include "status_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace dunvale::artwork {

namespace {

// Each picture is drawn on a 16 x 16 grid and scaled to the size asked for.
void drawRoundBadge(QPainter& p, const QColor& fill)
{
    // The gradient runs from y 1 to y 15, the top and bottom of the 14-unit circle, so the badge
    // is lighter at its top and darker at its bottom.
    QLinearGradient g(0, 1, 0, 15);
    g.setColorAt(0, fill.lighter(125));
    g.setColorAt(1, fill.darker(110));
    // Widths are in grid units and scale with the picture: at size 16 and ratio 2 the scale is 2,
    // so this 0.8 outline becomes 1.6 device pixels.
    p.setPen(QPen(fill.darker(150), 0.8));
    p.setBrush(g);
    p.drawEllipse(QRectF(1, 1, 14, 14));
}

void drawOk(QPainter& p)
{
    drawRoundBadge(p, QColor(0x2E, 0xA0, 0x43));
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(4.5, 8.2), QPointF(7.0, 10.8), QPointF(11.6, 5.2)}));
}

void drawNo(QPainter& p)
{
    drawRoundBadge(p, QColor(0xD0, 0x31, 0x2D));
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
    p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
}

void drawTable(QPainter& p)
{
    const QRectF r(1.5, 2.5, 13, 11);
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x8C), 1.0));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.fillRect(QRectF(2, 3, 12, 3), QColor(0x3B, 0x78, 0xC4));
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x8C), 0.7));
    // The header band fills y 3 to 6, and the two rules at 8.5 and 11 split the body under it into
    // three rows.
    for (double y : {8.5, 11.0})
        p.drawLine(QPointF(2, y), QPointF(14, y));
    // The vertical rules start at y 6, the bottom of the header band, so the header stays in one
    // piece.
    for (double x : {6.0, 10.0})
        p.drawLine(QPointF(x, 6), QPointF(x, 13.5));
}

void drawWarning(QPainter& p)
{
    QPainterPath tri;
    tri.moveTo(8, 1.2);
    tri.lineTo(15.2, 14.5);
    tri.lineTo(0.8, 14.5);
    tri.closeSubpath();
    p.setPen(QPen(QColor(0xA8, 0x7A, 0x00), 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xFF, 0xC9, 0x2B));
    p.drawPath(tri);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 5.6), QPointF(8, 9.6));
    // A point drawn with the 1.8-wide round-capped pen makes the dot under the bar.
    p.drawPoint(QPointF(8, 12.3));
}

void drawDatabase(QPainter& p)
{
    const QColor body(0x4A, 0x7F, 0xC1);
    const QColor edge(0x1F, 0x4E, 0x8C);
    p.setPen(QPen(edge, 0.9));
    p.setBrush(body);
    QPainterPath cyl;
    cyl.moveTo(2.5, 3.5);
    cyl.lineTo(2.5, 12.5);
    // QPainterPath angles are in degrees and counter-clockwise, so starting at 180 and sweeping
    // 180 goes from the left edge under the bottom to the right edge. Closing the path returns
    // along a straight top edge, which the lighter ellipse drawn next covers, since its centre is
    // at y 3.5.
    cyl.arcTo(QRectF(2.5, 10.5, 11, 4), 180, 180);
    cyl.lineTo(13.5, 3.5);
    cyl.closeSubpath();
    p.drawPath(cyl);
    p.setBrush(body.lighter(140));
    p.drawEllipse(QRectF(2.5, 1.5, 11, 4));
    p.setBrush(Qt::NoBrush);
    // QPainter::drawArc takes sixteenths of a degree, unlike arcTo above, so 180 * 16 is a half
    // turn. These two lower half-ellipses are the band lines on the body.
    p.drawArc(QRectF(2.5, 5.5, 11, 4), 180 * 16, 180 * 16);
    p.drawArc(QRectF(2.5, 8.5, 11, 4), 180 * 16, 180 * 16);
}

void drawRun(QPainter& p)
{
    drawRoundBadge(p, QColor(0x1E, 0x6F, 0xD9));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(6.2, 4.6), QPointF(11.8, 8.0), QPointF(6.2, 11.4)}));
}

void drawPause(QPainter& p)
{
    drawRoundBadge(p, QColor(0x8A, 0x93, 0x9E));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5.2, 4.7, 2.1, 6.6), 0.6, 0.6);
    p.drawRoundedRect(QRectF(8.7, 4.7, 2.1, 6.6), 0.6, 0.6);
}

void drawStop(QPainter& p)
{
    QPolygonF oct;
    // The corners sit at 8 ± 3.3, so the octagon is symmetric about the grid centre.
    const double a = 4.7, b = 11.3;
    oct << QPointF(a, 1) << QPointF(b, 1) << QPointF(15, a) << QPointF(15, b) << QPointF(b, 15) << QPointF(a, 15)
        << QPointF(1, b) << QPointF(1, a);
    p.setPen(QPen(QColor(0x8E, 0x1B, 0x18), 0.8));
    p.setBrush(QColor(0xD0, 0x31, 0x2D));
    p.drawPolygon(oct);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The bar spans x 4.5 to 11.5 and y 6.8 to 9.2, both centred on 8.
    p.drawRect(QRectF(4.5, 6.8, 7, 2.4));
}

}  // namespace

QPixmap statusPicture(const QString& key, int size, qreal devicePixelRatio)
{
    // Stays null for any key not listed, and that null is the test below.
    void (*draw)(QPainter&) = nullptr;
    if (key == QLatin1String("OK"))
        draw = drawOk;
    else if (key == QLatin1String("TABELLA"))
        draw = drawTable;
    else if (key == QLatin1String("NO"))
        draw = drawNo;
    else if (key == QLatin1String("ATTENZIONE"))
        draw = drawWarning;
    else if (key == QLatin1String("DB"))
        draw = drawDatabase;
    else if (key == QLatin1String("RUN"))
        draw = drawRun;
    else if (key == QLatin1String("PAUSE"))
        draw = drawPause;
    else if (key == QLatin1String("STOP"))
        draw = drawStop;
    // An unknown key returns a null pixmap before any pixmap is allocated.
    if (!draw)
        return {};
    // Worked example: size 16 at ratio 2 gives a 32-pixel pixmap and a scale of 2. Size 20 at
    // ratio 1.25 gives 25 pixels and a scale of 1.5625.
    const int device = qRound(size * devicePixelRatio);
    QPixmap pm(device, device);
    // A new QPixmap's contents are undefined, so it is cleared first so that only the drawn shape
    // is opaque.
    pm.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that its destructor ends painting before the ratio
        // is set and the pixmap is returned.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(device / 16.0, device / 16.0);
        draw(p);
    }
    // With the ratio set, the pixmap reports a logical size of size × size again.
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

widgets::ImageList statusImageList(int size)
{
    widgets::ImageList list(QSize(size, size));
    // No ratio is passed, so each picture uses the default of 2.0. The key names both the list
    // item and the picture.
    for (const char* key : {"OK", "TABELLA", "NO", "ATTENZIONE", "DB", "RUN", "PAUSE", "STOP"})
        list.add(QString::fromLatin1(key), statusPicture(QString::fromLatin1(key), size));
    return list;
}

}  // namespace dunvale::artwork
