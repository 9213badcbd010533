#pragma once
// Argument and result conversions every control's members share.
#include "automation/font.h"
#include "automation/variant.h"

#include <cstdint>

namespace automation {

// An OLE colour from a Variant: a Long (system colours are negative Longs)
// or an unsigned 32-bit number; 6 outside both.
uint32_t oleColourArg(const Variant& v);
// An OLE colour as a Long.
Variant oleColourValue(uint32_t colour);
// The font object of an argument set by reference; 424 when it holds none.
FontPtr fontArg(const Variant& v);

}  // namespace automation
