#include "twips_geometry.h"

#include "twips.h"

#include <QVariant>
#include <QWidget>

namespace widgets {

namespace {
const char* const kProperty = "twipsGeometry";
}

void setTwipsGeometry(QWidget* w, const QRectF& twips)
{
    w->setProperty(kProperty, twips);
    w->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

QRectF twipsGeometry(const QWidget* w)
{
    const QVariant v = w->property(kProperty);
    if (v.isValid())
        return v.toRectF();
    const QRect g = w->geometry();
    return QRectF(pixelsToTwips(g.x()), pixelsToTwips(g.y()), pixelsToTwips(g.width()), pixelsToTwips(g.height()));
}

}  // namespace widgets
