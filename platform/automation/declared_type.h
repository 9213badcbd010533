#pragma once
// A value stored into a variable of a declared type, as VB's assignment
// converts it: "Integer" takes CInt (6 on overflow, 13 on a text that is no
// number), "Long" and the enumerations of `library` CLng, and so on for
// every VB base type. "Variant", objects and unknown names take the value
// as it is.
#include "type_library.h"
#include "variant.h"

namespace automation {

Variant asDeclaredType(const Variant& value, const QString& type, const TypeLibrary* library = nullptr);

}  // namespace automation
