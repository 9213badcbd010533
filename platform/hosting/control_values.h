#pragma once
// Argument and result conversions every control's members share.
#include "hosting/hosting_export.h"
#include "automation/font.h"
#include "automation/variant.h"

#include <cstdint>

namespace hosting {

// An OLE colour from a automation::Variant: a Long (system colours are negative Longs)
// or an unsigned 32-bit number; 6 outside both.
HOSTING_EXPORT uint32_t oleColourArg(const automation::Variant& v);
// An OLE colour as a Long.
HOSTING_EXPORT automation::Variant oleColourValue(uint32_t colour);
// The font object of an argument set by reference; 424 when it holds none.
HOSTING_EXPORT automation::FontPtr fontArg(const automation::Variant& v);

}  // namespace hosting
