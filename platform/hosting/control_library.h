#pragma once
// The plugin interface of a control library: a component library that also
// makes controls into a host's widget. Hosts use createControl below and
// never a library's headers.
#include "hosting/hosting_export.h"
#include "automation/component_library.h"
#include "automation/control_site.h"
#include "automation/registry.h"

#include <QUuid>

class QWidget;

namespace hosting {

class Control;

class HOSTING_EXPORT ControlLibrary : public automation::ComponentLibrary {
public:
    ~ControlLibrary() override;
    // A new control of one of the library's control classes, a child of
    // `parent`; nullptr for any other identity.
    virtual Control* createControl(const QUuid& classId, automation::ControlSite& site, QWidget* parent) = 0;
};

// Creates a control by registered name ("Sorvane.ctlTextControl") or class
// identity: loads its library and makes the control as a child of `parent`
// (which owns it), sized to its design size. The host then runs initNew()
// for a newly placed control or load(bag) for a saved one. Raises 429 when
// the class is not registered, not a control, or its library will not load.
HOSTING_EXPORT Control* createControl(const QString& progIdOrClassId, automation::ControlSite& site, QWidget* parent,
                                      const automation::Registry& registry = automation::Registry());

}  // namespace hosting

#define MERIDEL_CONTROL_LIBRARY_IID "org.meridel.hosting.ControlLibrary/1.0"
Q_DECLARE_INTERFACE(hosting::ControlLibrary, MERIDEL_CONTROL_LIBRARY_IID)
