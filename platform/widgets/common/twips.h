#pragma once
// Form coordinates are twips: 1440 to the inch, so 15 twips are one pixel at
// 96 DPI. Every conversion between the two goes through these helpers.
#include <QRect>
#include <QtMath>

namespace widgets {

constexpr int kTwipsPerPixel = 15;

// Twips to whole pixels, rounded to the nearest.
inline int twipsToPixels(double twips)
{
    return qRound(twips / kTwipsPerPixel);
}

inline double pixelsToTwips(int pixels)
{
    return double(pixels) * kTwipsPerPixel;
}

// A control's place given as left, top, width and height in twips.
inline QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

}  // namespace widgets
