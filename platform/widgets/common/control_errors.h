#pragma once
// The run-time errors the common controls raise, with their numbers and texts.
#include "widgets/common/widgets_common_export.h"
#include "automation/runtime_error.h"

namespace widgets {

constexpr int32_t kInvalidPropertyValue = 380;
constexpr int32_t kInvalidPropertyArrayIndex = 381;
constexpr int32_t kPropertyReadOnly = 383;
constexpr int32_t kElementNotFound = 35601;
constexpr int32_t kKeyNotUnique = 35602;
constexpr int32_t kIndexOutOfBounds = 35600;

WIDGETS_COMMON_EXPORT automation::RuntimeError controlError(int32_t number);

}  // namespace widgets
