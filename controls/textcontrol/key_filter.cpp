/*
 * Rewrites a typed character code according to the control's character set.
 */
#include "key_filter.h"

#include "sorvane_type_library.h"

namespace sorvane {

int16_t filterKey(int16_t code, int32_t set)
{
    switch (set) {
    case Maiuscole:
        // Subtracting 32 moves 97..122 onto 65..90; codes outside that range return unchanged.
        return code >= 97 && code <= 122 ? int16_t(code - 32) : code;
    case Numeri:
        if (code == 46)
            return 44;
        if (code == 8 || code == 44 || code == 45 || (code >= 48 && code <= 57))
            return code;
        return 0;
    default:
        return code;
    }
}

}  // namespace sorvane
