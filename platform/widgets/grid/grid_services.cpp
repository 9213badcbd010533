// The interfaces' destructors, defined once here so that their vtables and
// type information live in this library and not in every module using them.
#include "grid_services.h"

namespace gridex {

RecordsetObject::~RecordsetObject() = default;
GridColumn::~GridColumn() = default;
GridEvents::~GridEvents() = default;
PrintSettings::~PrintSettings() = default;
Grid::~Grid() = default;

}  // namespace gridex
