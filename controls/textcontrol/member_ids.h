#pragma once
// Identifiers of the members both text controls have alike, which each
// library numbers in its own way.
#include <cstdint>

namespace textcontrol {

struct SharedMemberIds {
    int32_t locked;
    int32_t control3D;
    int32_t control2D;
    int32_t text;
    int32_t maxLength;
    int32_t selStart;
    int32_t selLength;
    int32_t selText;
    int32_t backColor;
    int32_t enabled;
    int32_t multiLine;
};

}  // namespace textcontrol
