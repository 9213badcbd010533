#pragma once
// The frames both text controls draw around their inner box, and the inner
// box's layout. All values are twips on the control's own surface.
#include "widgets/surface/drawing_surface.h"

namespace widgets {
class TextBoxBase;
}

namespace textcontrol {

// The sunken frame: dark outer and inner top/left lines, light bottom/right.
void drawSunkenFrame(widgets::DrawingSurface& surface);
// The flat frame: one black rectangle 20 twips inside the surface.
void drawFlatFrame(widgets::DrawingSurface& surface);

// Top 50, Left 50, Width = scale width - 80, Height = full height - 80. A
// control 80 twips wide or high, or smaller, gives its box zero width or
// height rather than a negative one.
void layOutInnerBox(widgets::TextBoxBase& box, double scaleWidth, double fullHeight);

}  // namespace textcontrol
