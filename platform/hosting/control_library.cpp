/*
 * Creates a hosted control from its class registration. It looks up the class, loads the library
 * as a ControlLibrary plugin, asks the library for the control and sets it to its design size. Any
 * failure along the way is raised as the cant-create error, with a detail naming which step
 * failed.
 */
#include "control_library.h"

#include "control.h"

namespace hosting {

using namespace automation;

ControlLibrary::~ControlLibrary() = default;

namespace {

RuntimeError cantCreate(const QString& detail)
{
    return RuntimeError(errc::CantCreateObject, vbErrorText(errc::CantCreateObject) + QStringLiteral(": ") + detail);
}

}  // namespace

Control* createControl(const QString& progIdOrClassId, ControlSite& site, QWidget* parent, const Registry& registry)
{
    const ClassRegistration r = registeredClass(registry, progIdOrClassId);
    if (!r.control)
        throw cantCreate(r.progId + QStringLiteral(" is not a control"));
    // The cast fails for a library that loads but does not implement the ControlLibrary interface.
    auto* library = qobject_cast<ControlLibrary*>(loadLibraryInstance(r.libraryPath));
    if (!library)
        throw cantCreate(r.libraryPath + QStringLiteral(" is not a control library"));
    Control* control = library->createControl(r.classId, site, parent);
    if (!control)
        throw cantCreate(r.progId);
    // Sizing happens here, so the host's later initNew or load starts from a control already at
    // its design size.
    control->setExtent(control->designSize().width(), control->designSize().height());
    return control;
}

}  // namespace hosting
