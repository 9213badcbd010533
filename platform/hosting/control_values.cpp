/*
 * Converts control arguments and results: OLE colours between Variants and 32-bit values, and a
 * font argument into its font object.
 */
#include "control_values.h"

#include <cmath>

namespace hosting {

using namespace automation;

uint32_t oleColourArg(const Variant& v)
{
    const double d = v.toDouble();
    // Only a whole number from 0 to 4294967295 is read as unsigned, so 4294967295.0 gives
    // 0xFFFFFFFF. Everything else, such as -2147483633, goes through toLong.
    if (d >= 0 && d <= 4294967295.0 && d == std::floor(d))
        return uint32_t(d);
    return uint32_t(v.toLong());
}

Variant oleColourValue(uint32_t colour)
{
    // Reinterpreted as signed, so 0xFFFFFFFF comes back as the Long -1.
    return Variant::fromLong(int32_t(colour));
}

FontPtr fontArg(const Variant& v)
{
    FontPtr f = v.type() == VarType::Object ? fontOf(v) : nullptr;
    if (!f)
        throw vbError(errc::ObjectRequired);
    return f;
}

}  // namespace hosting
