#pragma once
// Sorvane's key filter: what a typed character code becomes under the
// control's character set (0 drops the key).
#include <cstdint>

namespace sorvane {

// 1 (upper case): a to z become A to Z, every other code passes.
// 2 (numeric): full stop becomes comma; backspace, comma, minus and the
// digits pass; everything else becomes 0.
// Any other set leaves the code as it is.
int16_t filterKey(int16_t code, int32_t set);

}  // namespace sorvane
