#pragma once
// Gallomer's type library: cGridManager, its interfaces and enumerations.
#include "automation/type_library.h"

namespace gallomer {

const automation::TypeLibrary& typeLibrary();

}  // namespace gallomer
