// The frames of the three controls after the window system's repaints (the
// window hidden and shown again, the control updated, each with event loop
// turns): a repaint runs the paint step whatever asked for it, and a look
// a host drew outside a repaint stays until the next one. The sunken
// frame's four colours as the window shows them.
#include "hosted_control.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>

using namespace controltest;
using automation::Variant;

namespace {

const QString kSorvane = QStringLiteral("Sorvane.ctlTextControl");
const QString kLestrow = QStringLiteral("Lestrow.ctlTextControl");
const QString kPindrel = QStringLiteral("Pindrel.ctlComboControl");

using WindowRepaint = HostedControl;

void callByName(hosting::Control& c, const char* member)
{
    c.call(c.idOf(QString::fromLatin1(member)));
}

TEST_F(WindowRepaint, TextControlsDrawTheFlatFrameOnEveryRepaintWithoutFocus)
{
    for (const QString& progId : {kSorvane, kLestrow}) {
        SCOPED_TRACE(progId.toStdString());
        auto* c = place(progId);
        const double w = c->extentWidth();
        const double h = c->extentHeight();

        callByName(*c, "Control3D");
        QTest::qWait(20);  // the repaint that shows the host's drawing keeps it
        EXPECT_EQ(surfaceLines(), sunkenFrame(w, h));
        hideAndShowHost();
        EXPECT_EQ(surfaceLines(), flatFrame(w, h));

        callByName(*c, "Control3D");
        QTest::qWait(20);
        EXPECT_EQ(surfaceLines(), sunkenFrame(w, h));
        updateControl();
        EXPECT_EQ(surfaceLines(), flatFrame(w, h));
        EXPECT_TRUE(host->site().stepErrors().empty());
    }
}

TEST_F(WindowRepaint, StandardBoxControlRepaintsTheSunkenFrameWhileFocused)
{
    auto* c = place(kLestrow);
    const double w = c->extentWidth();
    const double h = c->extentHeight();
    host->focusControl();
    callByName(*c, "Control2D");
    QTest::qWait(20);
    EXPECT_EQ(surfaceLines(), flatFrame(w, h));
    updateControl();
    EXPECT_EQ(surfaceLines(), sunkenFrame(w, h));
}

TEST_F(WindowRepaint, ComboRepaintsTheLookOfItsFocusState)
{
    auto* c = place(kPindrel);
    QWidget* band = part("ShComboControl1");
    QWidget* outline = part("shComboControl2");
    const auto shapesShown = [&] { return band->isVisible() && outline->isVisible(); };
    const auto shapesHidden = [&] { return !band->isVisible() && !outline->isVisible(); };

    host->focusControl();
    callByName(*c, "Control2D");
    QTest::qWait(20);
    EXPECT_TRUE(shapesShown());
    updateControl();  // focused, a repaint gives the focused look
    EXPECT_TRUE(shapesHidden());
    host->focusElsewhere();

    callByName(*c, "Control3D");
    QTest::qWait(20);
    EXPECT_TRUE(shapesHidden());
    hideAndShowHost();
    EXPECT_TRUE(shapesShown());

    callByName(*c, "Control3D");
    QTest::qWait(20);
    EXPECT_TRUE(shapesHidden());
    updateControl();
    EXPECT_TRUE(shapesShown());
    EXPECT_TRUE(host->site().stepErrors().empty());
}

// What the window shows, read from the window system without a repaint.
QImage windowImage(QWidget* window)
{
    return window->screen()->grabWindow(window->winId()).toImage();
}

TEST_F(WindowRepaint, SunkenFrameShowsItsFourColoursOnePixelApart)
{
    auto* c = place(kSorvane);  // 2910 x 1470 twips: 194 x 98 pixels
    ASSERT_EQ(c->size(), QSize(194, 98));
    callByName(*c, "Control3D");
    QTest::qWait(20);
    const QImage shown = windowImage(host.get());
    const QPoint o = part("surface")->mapTo(host.get(), QPoint(0, 0));
    const auto colour = [&](int x, int y) { return shown.pixelColor(o + QPoint(x, y)).rgb() & 0xFFFFFF; };

    struct Pixel {
        const char* line;
        QPoint at;
        QRgb rgb;
    };
    // 20 twips fall on pixel 1, 30 on 2; SH-30 = 1440 on 96 and SH-20 = 1450
    // on 97 (96.67 rounded); SW-30 = 2880 on 192 and SW-20 = 2890 on 193.
    const Pixel pixels[] = {
        {"top, black", {97, 2}, 0x000000},         {"left, black", {2, 50}, 0x000000},
        {"top, dark grey", {97, 1}, 0x808080},     {"left, dark grey", {1, 50}, 0x808080},
        {"bottom, light grey", {97, 96}, 0xC0C0C0}, {"right, light grey", {192, 50}, 0xC0C0C0},
        {"bottom, white", {97, 97}, 0xFFFFFF},     {"right, white", {193, 50}, 0xFFFFFF},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(colour(p.at.x(), p.at.y()), p.rgb) << p.line;
}

}  // namespace
