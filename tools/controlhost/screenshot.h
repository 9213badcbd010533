#pragma once
// The picture of the input controls for the documentation: each control's
// toolbox picture (enlarged), and the control unfocused and focused,
// grabbed offscreen.
#include "automation/registry.h"

#include <QString>

namespace controlhost {

// Writes the PNG; false when it cannot be written.
bool saveScreenshot(const automation::Registry& registry, const QString& pngPath);

}  // namespace controlhost
