/*
 * Builds Lestrow's type library once. It holds the library identity and the _ctlTextControl
 * dispatch interface, with its own members first and the common ones appended. It also holds the
 * event interface with Change as 1 and DblClick as 2, and the single control class that ties the
 * two interfaces together. typeLibrary keeps the result in a function-local static, and
 * textControlClassId reads the class id back from it. The plugin and the control therefore compare
 * against the same id.
 */
#include "lestrow_type_library.h"

#include "common_members.h"

namespace lestrow {

using namespace automation;

namespace {

TypeLibrary build()
{
    TypeLibrary t;
    t.name = QStringLiteral("Lestrow");
    t.id = uuid("{87365cc6-8a35-4e28-9852-11a18d2045a2}");
    t.majorVersion = 1;
    t.minorVersion = 0;
    t.helpString = QStringLiteral("Calvenor ZR Ocx TextBox");

    auto iface = InterfaceInfo::make(QStringLiteral("_ctlTextControl"), uuid("{6ee2bbf0-a88a-4722-8c02-f68087c37ac0}"),
                                     true, true);
    const QString boolean = QStringLiteral("Boolean");
    const QString integer = QStringLiteral("Integer");
    const QString string = QStringLiteral("String");
    const QString alignment = QStringLiteral("AlignmentConstants");
    // Locked's writer comes before its reader and takes its argument by reference. ScrollBars is
    // declared read-only here. Alignment and Text precede the common block.
    iface.members = {
        propertyPut(QStringLiteral("Locked"), id::Locked, boolean, byRef(QStringLiteral("vLocked"), boolean)),
        propertyGet(QStringLiteral("Locked"), id::Locked, boolean),
        propertyGet(QStringLiteral("ScrollBars"), id::ScrollBars, integer),
        method(QStringLiteral("Control3D"), id::Control3D),
        method(QStringLiteral("Control2D"), id::Control2D),
        propertyGet(QStringLiteral("Alignment"), id::Alignment, alignment),
        propertyPut(QStringLiteral("Alignment"), id::Alignment, alignment, byVal(QStringLiteral("NewAlignment"), alignment)),
        propertyGet(QStringLiteral("Text"), id::Text, string),
        propertyPut(QStringLiteral("Text"), id::Text, string, byVal(QStringLiteral("New_Text"), string)),
    };
    const auto common = textcontrol::commonMembers(id::Shared);
    // Appending keeps the common members after Text; the slot order is this list's order.
    iface.members.insert(iface.members.end(), common.begin(), common.end());
    auto events = InterfaceInfo::make(QStringLiteral("__ctlTextControl"), uuid("{d8a9faf0-6d77-4a2a-8cf0-a8d8e78e40df}"));
    events.members = {method(QStringLiteral("Change"), 1), method(QStringLiteral("DblClick"), 2)};
    t.interfaces = {iface, events};

    using namespace olemisc;
    // The flags are combined with bitwise OR. Unlike Sorvane's class, this one omits Alignable.
    t.classes = {ClassInfo::make(QStringLiteral("ctlTextControl"), uuid("{93e78dbc-bccd-48dc-ba52-a058dd14e7f4}"),
                                 QStringLiteral("Lestrow.ctlTextControl"),
                                 SetClientSiteFirst | ActivateWhenVisible | InsideOut | CantLinkInside | RecomposeOnResize,
                                 true, QStringLiteral("_ctlTextControl"), QStringLiteral("__ctlTextControl"))};
    t.classes.front().toolboxBitmap = 30000;  // the toolbox picture, compiled in from the library's .qrc
    return t;
}

}  // namespace

const TypeLibrary& typeLibrary()
{
    // A function-local static is built on the first call only, and C++ makes that initialisation
    // happen once even under concurrent first calls.
    static const TypeLibrary lib = build();
    return lib;
}

QUuid textControlClassId()
{
    // front() is the one class build() adds.
    return typeLibrary().classes.front().id;
}

}  // namespace lestrow
