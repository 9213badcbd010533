#pragma once
// ADO's own errors with ADO's numbers and texts.
#include "automation/runtime_error.h"

namespace adodb {

automation::RuntimeError adoError(int32_t number, const QString& detail = {});

}  // namespace adodb
