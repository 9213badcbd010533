/*
 * Draws the installer's pictures with QPainter at twice their logical size, then tags each pixmap
 * with that ratio so Qt shows it at the logical size and it stays sharp on dense screens. The
 * banner paints directly in logical pixels after scaling its painter. Each square picture goes
 * through Canvas, which maps a 16 x 16 drawing grid onto the pixmap, so a shape's coordinates stay
 * the same at any requested size. The table icon, and the database picture inside the connect
 * picture, come from statusPicture instead of being drawn here. These functions keep no state
 * between calls.
 */
#include "artwork.h"

#include "status_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace dunvale::artwork {

namespace {

// The pixmap's size and its device pixel ratio both come from this value, so they change together:
// a 16-pixel icon becomes a 32 x 32 pixmap that is shown as 16 x 16.
constexpr qreal kRatio = 2.0;  // drawn at twice the logical size

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kBlue(0x1E, 0x5A, 0xB4);
const QColor kGold(0xF2, 0xB1, 0x34);

// A transparent pixmap of `size` logical pixels and a painter on a 16 x 16 grid.
struct Canvas {
    // The scale uses the pixmap's width for both axes, so the grid spans the width; every caller
    // here passes a square size. Example: size 24 gives a 48 x 48 pixmap and a scale of 48 / 16 =
    // 3, so grid point 16 lands on pixel 48.
    explicit Canvas(QSize logical, qreal grid = 16)
        : pixmap(qRound(logical.width() * kRatio), qRound(logical.height() * kRatio))
    {
        // A new QPixmap's contents are undefined, so it is cleared to transparent first; otherwise
        // the corners around the shapes would show garbage.
        pixmap.fill(Qt::transparent);
        painter.begin(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(pixmap.width() / grid, pixmap.width() / grid);
    }
    // Ends painting before the pixmap is tagged and returned. Each picture function calls this
    // once, as its last step.
    QPixmap finish()
    {
        painter.end();
        pixmap.setDevicePixelRatio(kRatio);
        return pixmap;
    }
    QPixmap pixmap;
    QPainter painter;
};

}  // namespace

// Scales the painter by kRatio and then works in logical pixels. No transparent fill is needed,
// because the gradient covers the whole rectangle. Example: size 500 x 60 gives a 1000 x 120
// pixmap.
QPixmap banner(QSize size)
{
    QPixmap pm(qRound(size.width() * kRatio), qRound(size.height() * kRatio));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(kRatio, kRatio);
    const QRectF r(QPointF(0, 0), QSizeF(size));

    QLinearGradient bg(r.topLeft(), r.topRight());
    bg.setColorAt(0.0, QColor(0x00, 0x00, 0x6A));
    bg.setColorAt(0.55, QColor(0x0B, 0x2F, 0x8A));
    bg.setColorAt(1.0, QColor(0x1F, 0x5F, 0xC0));
    p.fillRect(r, bg);

    // Faint bar chart on the right: the product analyses balance sheets.
    const qreal base = r.height() - 6;
    // Each bar's height is a fraction of the banner height less 14, measured up from a base 6
    // pixels above the bottom. Bars are 12 wide, one every 17 pixels, starting 150 from the right
    // edge, so the eighth bar ends at width − 19. At height 60 the usable height is 46, and the
    // tallest bar is 0.84 · 46 ≈ 38.6 pixels.
    const qreal heights[] = {0.30, 0.46, 0.38, 0.58, 0.52, 0.72, 0.66, 0.84};
    qreal x = r.width() - 150;
    for (qreal h : heights) {
        p.fillRect(QRectF(x, base - h * (r.height() - 14), 12, h * (r.height() - 14)), QColor(255, 255, 255, 38));
        x += 17;
    }
    // The trend line starts at the left of the bars and ends 12 pixels from the right edge. It is
    // drawn in a translucent gold (alpha 170).
    QPainterPath trend;
    trend.moveTo(r.width() - 150, base - 0.22 * (r.height() - 14));
    trend.cubicTo(r.width() - 100, base - 0.35 * r.height(), r.width() - 60, base - 0.55 * r.height(),
                  r.width() - 12, base - 0.9 * (r.height() - 14));
    p.setPen(QPen(QColor(0xF2, 0xB1, 0x34, 170), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(trend);

    // Gold rule along the bottom edge.
    p.fillRect(QRectF(0, r.height() - 3, r.width(), 3), kGold);

    QFont title(QStringLiteral("Tahoma"));
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // The titles start 56 pixels in, which keeps them clear of the banner's left end, where the
    // product logo sits.
    p.drawText(QRectF(56, 6, 300, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Meridel PRO"));
    QFont sub(QStringLiteral("Tahoma"));
    sub.setPixelSize(12);
    p.setFont(sub);
    p.setPen(QColor(0xDC, 0xE6, 0xF8));
    p.drawText(QRectF(57, 34, 320, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Installazione database"));
    // The painter is ended before the ratio is set and the pixmap returned, as Canvas::finish
    // does.
    p.end();
    pm.setDevicePixelRatio(kRatio);
    return pm;
}

// The rounded square is inset by 0.8 grid units, so its 0.4-unit outline stays inside the pixmap.
// Its gradient runs from the top of the grid to the bottom.
QPixmap productLogo(int size)
{
    Canvas c(QSize(size, size));
    QPainter& p = c.painter;
    QLinearGradient g(0, 0, 0, 16);
    g.setColorAt(0, QColor(0xFF, 0xD2, 0x6B));
    g.setColorAt(1, QColor(0xE0, 0x96, 0x1A));
    p.setPen(QPen(QColor(0x8A, 0x5A, 0x00), 0.4));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.8, 0.8, 14.4, 14.4), 3, 3);
    // An "M" made of rising columns.
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    // The letter is one closed outline, filled in navy with no pen.
    QPainterPath m;
    m.moveTo(3.2, 12.6);
    m.lineTo(3.2, 4.0);
    m.lineTo(5.4, 4.0);
    m.lineTo(8.0, 8.4);
    m.lineTo(10.6, 4.0);
    m.lineTo(12.8, 4.0);
    m.lineTo(12.8, 12.6);
    m.lineTo(10.9, 12.6);
    m.lineTo(10.9, 7.6);
    m.lineTo(8.0, 12.2);
    m.lineTo(5.1, 7.6);
    m.lineTo(5.1, 12.6);
    m.closeSubpath();
    p.drawPath(m);
    return c.finish();
}

QPixmap phaseArrow(int size)
{
    Canvas c(QSize(size, size));
    QPainter& p = c.painter;
    QPainterPath a;
    // The shaft runs from x 1.5 to 8.5, and the head's tip is at (14.8, 8), the grid's vertical
    // centre.
    a.moveTo(1.5, 5.5);
    a.lineTo(8.5, 5.5);
    a.lineTo(8.5, 1.8);
    a.lineTo(14.8, 8.0);
    a.lineTo(8.5, 14.2);
    a.lineTo(8.5, 10.5);
    a.lineTo(1.5, 10.5);
    a.closeSubpath();
    QLinearGradient g(0, 2, 0, 14);
    g.setColorAt(0, QColor(0xFF, 0xA6, 0x2B));
    g.setColorAt(1, QColor(0xE0, 0x6A, 0x00));
    p.setPen(QPen(QColor(0x9A, 0x45, 0x00), 0.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(a);
    return c.finish();
}

QPixmap objectIcon(ObjectCounter kind, int size)
{
    // The table icon is taken whole from statusPicture at the same ratio, and the function returns
    // before any Canvas is made. The Tables case in the switch below only keeps the switch
    // complete.
    if (kind == ObjectCounter::Tables)
        return statusPicture(QStringLiteral("TABELLA"), size, kRatio);
    Canvas c(QSize(size, size));
    QPainter& p = c.painter;
    switch (kind) {
    case ObjectCounter::Views: {
        // A window with a lens: a view over tables.
        p.setPen(QPen(kBlue.darker(130), 0.9));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 10, 9));
        p.fillRect(QRectF(2, 3, 9, 2.4), kBlue);
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
        p.setBrush(QColor(0xD8, 0xEC, 0xFF));
        p.drawEllipse(QRectF(7.5, 7.5, 5.5, 5.5));
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12.4, 12.4), QPointF(14.8, 14.8));
        break;
    }
    case ObjectCounter::StoredProcedures: {
        // A gear.
        const QPointF centre(8, 8);
        QPainterPath gear;
        const int teeth = 8;
        // Places 16 points, one every π/8, alternating between radius 7 at even indices and 5.2 at
        // odd ones. Point 0 is (15, 8) and point 1 sits π/8 further round at radius 5.2, so the
        // result is eight pointed teeth.
        for (int i = 0; i < teeth * 2; ++i) {
            const qreal angle = i * M_PI / teeth;
            const qreal radius = (i % 2 == 0) ? 7.0 : 5.2;
            const QPointF pt(centre.x() + radius * qCos(angle), centre.y() + radius * qSin(angle));
            if (i == 0)
                gear.moveTo(pt);
            else
                gear.lineTo(pt);
        }
        gear.closeSubpath();
        p.setPen(QPen(QColor(0x55, 0x5F, 0x6B), 0.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0x8E, 0x99, 0xA6));
        p.drawPath(gear);
        p.setBrush(Qt::white);
        p.drawEllipse(centre, 2.2, 2.2);
        break;
    }
    case ObjectCounter::Constraints: {
        // Two chain links.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x6A, 0x3D, 0x9A), 1.8));
        // Saving and restoring confines the translate and the −45° turn to the two links. The
        // links overlap between x −1 and 1 about the centre.
        p.save();
        p.translate(8, 8);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-7, -2.6, 8, 5.2), 2.6, 2.6);
        p.drawRoundedRect(QRectF(-1, -2.6, 8, 5.2), 2.6, 2.6);
        p.restore();
        break;
    }
    case ObjectCounter::Users: {
        // A person.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x7D, 0x32));
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        QPainterPath body;
        body.moveTo(2, 15);
        // The body's curve bulges upward, and closing the path draws the straight edge back along
        // y 15.
        body.cubicTo(2, 9.5, 14, 9.5, 14, 15);
        body.closeSubpath();
        p.drawPath(body);
        break;
    }
    case ObjectCounter::Tables: break;
    }
    return c.finish();
}

QPixmap refreshPicture(int size)
{
    Canvas c(QSize(size, size));
    QPainter& p = c.painter;
    p.setPen(QPen(QColor(0x1E, 0x7A, 0x3C), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(2.5, 2.5, 11, 11);
    // drawArc takes angles in sixteenths of a degree. Two 150° arcs starting at 60° and 240° leave
    // two 30° gaps, and the arrowheads below fill those gaps.
    p.drawArc(ring, 60 * 16, 150 * 16);
    p.drawArc(ring, 240 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x7A, 0x3C));
    p.drawPolygon(QPolygonF({QPointF(9.8, 0.6), QPointF(13.6, 3.4), QPointF(9.2, 5.0)}));
    p.drawPolygon(QPolygonF({QPointF(6.2, 15.4), QPointF(2.4, 12.6), QPointF(6.8, 11.0)}));
    return c.finish();
}

QPixmap connectPicture(int size)
{
    Canvas c(QSize(size, size));
    QPainter& p = c.painter;
    // The database picture fills the top-left 12 x 12 grid units. An empty source rectangle draws
    // the whole pixmap, scaled into that area.
    p.drawPixmap(QRectF(0, 0, 12, 12), statusPicture(QStringLiteral("DB"), 12, kRatio), QRectF());
    // A lightning flash: the connection.
    p.setPen(QPen(QColor(0x9A, 0x60, 0x00), 0.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kGold);
    p.drawPolygon(QPolygonF({QPointF(11.5, 6.0), QPointF(8.2, 11.2), QPointF(10.6, 11.2), QPointF(9.2, 15.6),
                             QPointF(13.8, 9.8), QPointF(11.4, 9.8), QPointF(13.4, 6.0)}));
    return c.finish();
}

QPixmap logPicture(int size)
{
    Canvas c(QSize(size, size));
    QPainter& p = c.painter;
    // A page whose top-right corner is cut off; the triangle drawn below shades the fold.
    QPainterPath page;
    page.moveTo(3, 1);
    page.lineTo(10, 1);
    page.lineTo(13.5, 4.5);
    page.lineTo(13.5, 15);
    page.lineTo(3, 15);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x55, 0x5F, 0x6B), 0.7, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setBrush(QColor(0xD5, 0xDB, 0xE3));
    p.drawPolygon(QPolygonF({QPointF(10, 1), QPointF(10, 4.5), QPointF(13.5, 4.5)}));
    p.setPen(QPen(kBlue, 0.9, Qt::SolidLine, Qt::RoundCap));
    // Four text lines; the last one stops at x 9, so it reads as the end of a paragraph.
    for (qreal y : {6.5, 8.5, 10.5, 12.5})
        p.drawLine(QPointF(5, y), QPointF(y == 12.5 ? 9.0 : 11.5, y));
    return c.finish();
}

}  // namespace dunvale::artwork
