#pragma once
// Carrowel's type library: cGridExPopUpManager, its interfaces and enumerations.
#include "automation/type_library.h"

namespace carrowel {

const automation::TypeLibrary& typeLibrary();

}  // namespace carrowel
