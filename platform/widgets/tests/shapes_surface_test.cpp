// The rectangle shape (border over what lies below, twips place, stacking)
// and the drawing surface (scale in twips, recorded and painted lines).
#include "support/raised.h"

#include "widgets/common/control_errors.h"
#include "widgets/common/twips_geometry.h"
#include "widgets/shapes/rectangle_shape.h"
#include "widgets/surface/drawing_surface.h"

#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

using namespace widgets;
using testsupport::raised;

namespace {

// Paints two drawing widgets offscreen with grab() and checks sampled pixels. The rectangle shape
// turns a place in twips into pixels at 15 twips per pixel. It draws only a border, so the
// parent's green fill shows inside, and it lets mouse events pass through. It can be moved to the
// top of its siblings. The drawing surface keeps a list of line commands, which clear empties, and
// paints them over its back colour.
TEST(RectangleShape, BorderOverWhatLiesBelowPlacedInTwips)
{
    QWidget parent;
    parent.resize(100, 100);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::green);
    parent.setPalette(pal);
    parent.setAutoFillBackground(true);
    auto* below = new QWidget(&parent);
    auto* shape = new RectangleShape(&parent);
    auto* top = new RectangleShape(&parent);
    shape->setTwipsPlace(150, 150, 900, 600);
    EXPECT_EQ(twipsGeometry(shape), QRectF(150, 150, 900, 600));
    // At 15 twips per pixel, 150 twips gives 10 pixels, and 900 by 600 twips gives 60 by 40
    // pixels.
    EXPECT_EQ(shape->geometry(), QRect(10, 10, 60, 40));
    shape->setBorderWidth(2);
    shape->setBorderColor(0x0000FF);  // red
    EXPECT_TRUE(shape->testAttribute(Qt::WA_TransparentForMouseEvents));

    const QImage image = parent.grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(11, 30), QColor(Qt::red));  // both pixels of a 2-pixel border
    EXPECT_EQ(image.pixelColor(12, 30), QColor(Qt::green));  // transparent inside
    // The far corner is 10 + 60 - 1 = 69 across and 10 + 40 - 1 = 49 down, so the border covers
    // the box's last pixel.
    EXPECT_EQ(image.pixelColor(69, 49), QColor(Qt::red));

    shape->setBorderStyle(0);
    // Style 0 draws no border, so the corner shows the parent's green.
    EXPECT_EQ(parent.grab().toImage().pixelColor(10, 10), QColor(Qt::green));

    shape->bringToFront();
    // The children start in creation order: below, shape, top. Bringing the shape to the front
    // moves it last, to index 2.
    EXPECT_EQ(parent.children().indexOf(shape), 2);
    EXPECT_LT(parent.children().indexOf(top), parent.children().indexOf(shape));
    EXPECT_LT(parent.children().indexOf(below), parent.children().indexOf(top));

    // A zero width, style 7 and a negative width are all refused with the same error number.
    EXPECT_EQ(raised([&] { shape->setBorderWidth(0); }).number(), kInvalidPropertyValue);
    EXPECT_EQ(raised([&] { shape->setBorderStyle(7); }).number(), kInvalidPropertyValue);
    EXPECT_EQ(raised([&] { shape->setTwipsPlace(0, 0, -1, 10); }).number(), kInvalidPropertyValue);
}

TEST(DrawingSurface, RecordsLinesSinceTheLastClearAndPaintsThem)
{
    DrawingSurface surface;
    surface.resize(100, 50);
    // 1500 by 750 twips over 100 by 50 pixels is 15 twips per pixel on both axes.
    surface.setScale(1500, 750);
    surface.setBackColor(0xC0C0C0);
    surface.line(0, 0, 100, 100, 0x123456);
    // The line drawn before clear is dropped from the record.
    surface.clear();
    EXPECT_TRUE(surface.lines().empty());
    surface.setDrawWidth(1);
    surface.line(150, 300, 1350, 300, 0x0000FF);
    surface.setDrawWidth(3);
    surface.line(600, 0, 600, 750, 0xFF0000);
    // Each command keeps the draw width in force when line was called: 1 for the first line and 3
    // for the second.
    const std::vector<LineCommand> expected{{150, 300, 1350, 300, 0x0000FF, 1}, {600, 0, 600, 750, 0xFF0000, 3}};
    EXPECT_EQ(surface.lines(), expected);
    // Read back through the widget's property, as another module does.
    EXPECT_EQ(recordedLines(&surface), expected);
    EXPECT_EQ(raised([&] { surface.setDrawWidth(0); }).number(), kInvalidPropertyValue);

    const QImage image = surface.grab().toImage();
    EXPECT_EQ(image.pixelColor(30, 20), QColor(255, 0, 0));  // twips 450, 300
    EXPECT_EQ(image.pixelColor(40, 5), QColor(0, 0, 255));   // the wide line at x = 40
    EXPECT_EQ(image.pixelColor(41, 5), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(192, 192, 192));
}

}  // namespace
