#pragma once
// OLE colours: &H00BBGGRR for an RGB value, &H80000000 plus an index for a
// Windows system colour. System colours resolve to the palette role of the
// same meaning in the application's current palette.
#include "widgets/common/widgets_common_export.h"
#include <QColor>
#include <cstdint>

namespace widgets {

// The colour an OLE colour value stands for; an unknown system index gives
// the palette's window text colour.
WIDGETS_COMMON_EXPORT QColor oleColor(uint32_t ole);

// The RGB OLE value of a colour (&H00BBGGRR).
WIDGETS_COMMON_EXPORT uint32_t toOleColor(const QColor& color);

}  // namespace widgets
