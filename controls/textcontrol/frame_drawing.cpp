/*
 * Draws the two frames on a DrawingSurface and places the text box inside them. Each frame first
 * clears the surface, so switching between sunken and flat leaves none of the other frame's lines.
 * Coordinates are insets of 20 or 30 twips from the surface's scale edges.
 */
#include "frame_drawing.h"

#include "widgets/textbox/text_box.h"

#include <algorithm>

namespace textcontrol {

namespace {
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kDarkGrey = 0x808080;
constexpr uint32_t kLightGrey = 0xC0C0C0;
constexpr uint32_t kWhite = 0xFFFFFF;
}  // namespace

// The scale is read again before every line, as the drawing steps do.
void drawSunkenFrame(widgets::DrawingSurface& s)
{
    s.clear();
    s.setDrawWidth(1);
    s.line(30, 30, s.scaleWidth() - 30, 30, kBlack);
    s.line(30, 30, 30, s.scaleHeight() - 30, kBlack);
    s.line(20, 20, s.scaleWidth() - 20, 20, kDarkGrey);
    s.line(20, 20, 20, s.scaleHeight() - 20, kDarkGrey);
    s.line(30, s.scaleHeight() - 30, s.scaleWidth() - 30, s.scaleHeight() - 30, kLightGrey);
    s.line(s.scaleWidth() - 30, 30, s.scaleWidth() - 30, s.scaleHeight() - 30, kLightGrey);
    s.line(20, s.scaleHeight() - 20, s.scaleWidth(), s.scaleHeight() - 20, kWhite);
    s.line(s.scaleWidth() - 20, 20, s.scaleWidth() - 20, s.scaleHeight() - 20, kWhite);
}

void drawFlatFrame(widgets::DrawingSurface& s)
{
    s.clear();
    s.setDrawWidth(1);
    s.line(20, 20, s.scaleWidth() - 20, 20, kBlack);
    s.line(20, 20, 20, s.scaleHeight() - 20, kBlack);
    s.line(20, s.scaleHeight() - 20, s.scaleWidth(), s.scaleHeight() - 20, kBlack);
    s.line(s.scaleWidth() - 20, 20, s.scaleWidth() - 20, s.scaleHeight() - 20, kBlack);
}

void layOutInnerBox(widgets::TextBoxBase& box, double scaleWidth, double fullHeight)
{
    // A box at 50 with width W - 80 ends at W - 30, the sunken frame's inner line. For W = 1000
    // that is 50 + 920 = 970. The same holds for the height.
    box.setTop(50);
    box.setLeft(50);
    box.setBoxWidth(std::max(0.0, scaleWidth - 80));
    box.setBoxHeight(std::max(0.0, fullHeight - 80));
}

}  // namespace textcontrol
