#pragma once
// Argument and result conversions every control's members share.
#include "automation/controls/automation_controls_export.h"
#include "automation/font.h"
#include "automation/variant.h"

#include <cstdint>

namespace automation {

// An OLE colour from a Variant: a Long (system colours are negative Longs)
// or an unsigned 32-bit number; 6 outside both.
AUTOMATION_CONTROLS_EXPORT uint32_t oleColourArg(const Variant& v);
// An OLE colour as a Long.
AUTOMATION_CONTROLS_EXPORT Variant oleColourValue(uint32_t colour);
// The font object of an argument set by reference; 424 when it holds none.
AUTOMATION_CONTROLS_EXPORT FontPtr fontArg(const Variant& v);

}  // namespace automation
