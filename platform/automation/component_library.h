#pragma once
// The plugin interface of a component library. A library is a Qt plugin
// (loaded with QPluginLoader) whose root object implements this interface:
// it carries its type library and creates its non-control classes. Control
// libraries implement hosting::ControlLibrary (platform/hosting), which
// adds control creation.
#include "automation/automation_export.h"
#include "dispatch.h"
#include "type_library.h"

#include <QObject>
#include <QUuid>
#include <memory>

namespace automation {

class AUTOMATION_EXPORT ComponentLibrary {
public:
    virtual ~ComponentLibrary();
    virtual const TypeLibrary& typeLibrary() const = 0;
    // A new object of a creatable class that is not a control; nullptr for
    // any other identity.
    virtual std::shared_ptr<Dispatch> createObject(const QUuid& classId) = 0;
};

}  // namespace automation

#define MERIDEL_COMPONENT_LIBRARY_IID "org.meridel.automation.ComponentLibrary/1.0"
Q_DECLARE_INTERFACE(automation::ComponentLibrary, MERIDEL_COMPONENT_LIBRARY_IID)
