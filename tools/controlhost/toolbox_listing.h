#pragma once
// The registered controls with their toolbox pictures, as text for a
// terminal: each control's registered name and picture record, then the
// picture with one character a pixel (darker colours in denser characters),
// or the error that reading it raised.
#include "automation/registry.h"

#include <QString>

namespace controlhost {

struct ToolboxListing {
    QString text;
    bool allPicturesRead = true;
};

ToolboxListing toolboxListing(const automation::Registry& registry);

}  // namespace controlhost
