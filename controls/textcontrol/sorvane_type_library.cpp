/*
 * Builds Sorvane's type library once, as version 1.2. Its dispatch and event interfaces each
 * record aliases for 1.0 and 1.1. The dispatch members run in this order: Locked, ScrollBars,
 * Control3D, Control2D and a bindable Text, then the common block, then Alignment and
 * SetCaratteri. The library also declares the ZRSetCaratteri enumeration and a control class
 * marked Alignable. The library is cached in a function-local static, and textControlClassId reads
 * the class id back from it for the plugin and the control.
 */
#include "sorvane_type_library.h"

#include "common_members.h"

namespace sorvane {

using namespace automation;

namespace {

TypeLibrary build()
{
    TypeLibrary t;
    t.name = QStringLiteral("Sorvane");
    t.id = uuid("{030cd78c-74f0-4639-bc6a-66c7e8f1ee40}");
    t.majorVersion = 1;
    t.minorVersion = 2;
    t.helpString = QStringLiteral("Calvenor ZR ocx Casella di Testo");

    auto iface = InterfaceInfo::make(QStringLiteral("_ctlTextControl"), uuid("{3c212d40-43e2-4473-8ebd-c053973d5421}"),
                                     true, true);
    // Each alias records an earlier interface name and id together with the version string it
    // belongs to.
    iface.aliases = {
        {QStringLiteral("ctlTextControl___v0"), uuid("{9e8aea59-6ca9-450a-a72c-e313f23a80fd}"), QStringLiteral("1.0")},
        {QStringLiteral("ctlTextControl___v1"), uuid("{d860b874-765a-43aa-9c9e-3820dbbd40d4}"), QStringLiteral("1.1")},
    };
    const QString boolean = QStringLiteral("Boolean");
    const QString string = QStringLiteral("String");
    const QString scrollBars = QStringLiteral("ScrollBarConstants");
    const QString alignment = QStringLiteral("AlignmentConstants");
    iface.members = {
        propertyPut(QStringLiteral("Locked"), id::Locked, boolean, byRef(QStringLiteral("vLocked"), boolean)),
        propertyGet(QStringLiteral("Locked"), id::Locked, boolean),
        propertyPut(QStringLiteral("ScrollBars"), id::ScrollBars, scrollBars, byRef(QStringLiteral("vScrollBars"), scrollBars)),
        propertyGet(QStringLiteral("ScrollBars"), id::ScrollBars, scrollBars),
        method(QStringLiteral("Control3D"), id::Control3D),
        method(QStringLiteral("Control2D"), id::Control2D),
        propertyGet(QStringLiteral("Text"), id::Text, string).markBindable(true),
        propertyPut(QStringLiteral("Text"), id::Text, string, byVal(QStringLiteral("New_Text"), string)).markBindable(true),
    };
    const auto common = textcontrol::commonMembers(id::Shared);
    iface.members.insert(iface.members.end(), common.begin(), common.end());
    // Because these members come after the common block, Alignment follows MultiLine here, while
    // in Lestrow it precedes the common members.
    iface.members.insert(iface.members.end(), {
        propertyPut(QStringLiteral("Alignment"), id::Alignment, alignment, byVal(QStringLiteral("NewAlignment"), alignment)),
        propertyGet(QStringLiteral("Alignment"), id::Alignment, alignment),
        propertyGet(QStringLiteral("SetCaratteri"), id::SetCaratteri, QStringLiteral("ZRSetCaratteri")),
        propertyPut(QStringLiteral("SetCaratteri"), id::SetCaratteri, QStringLiteral("ZRSetCaratteri"),
                    byVal(QStringLiteral("NewSet"), QStringLiteral("ZRSetCaratteri"))),
    });

    auto events = InterfaceInfo::make(QStringLiteral("__ctlTextControl"), uuid("{a1b62c4b-84fa-4a5e-b75c-1bf4a2d552eb}"));
    events.aliases = {
        {QStringLiteral("__ctlTextControl___v0"), uuid("{753985df-b49b-4f7f-9403-6f5f7af49541}"), QStringLiteral("1.0")},
        {QStringLiteral("__ctlTextControl___v1"), uuid("{1c90030b-dfac-4fe1-b022-0ab8ac482e06}"), QStringLiteral("1.1")},
    };
    events.members = {method(QStringLiteral("Change"), 1), method(QStringLiteral("DblClick"), 2)};
    t.interfaces = {iface, events};

    EnumerationInfo set;
    set.name = QStringLiteral("ZRSetCaratteri");
    set.id = uuid("{bfd3b20d-0dea-448e-b40f-b12e74b81289}");
    // Each entry gives a name, a value from the SetCaratteri enum in the header, and a help
    // string.
    set.members = {{QStringLiteral("Standard"), Standard, QStringLiteral("Standard")},
                   {QStringLiteral("Maiuscole"), Maiuscole, QStringLiteral("Maiuscole")},
                   {QStringLiteral("Numeri"), Numeri, QStringLiteral("Numeri")}};
    t.enumerations = {set};

    using namespace olemisc;
    t.classes = {ClassInfo::make(QStringLiteral("ctlTextControl"), uuid("{bbc0c1fb-e69e-430c-a67f-d05395e8cb4a}"),
                                 QStringLiteral("Sorvane.ctlTextControl"),
                                 SetClientSiteFirst | ActivateWhenVisible | InsideOut | CantLinkInside
                                     | RecomposeOnResize | Alignable,
                                 true, QStringLiteral("_ctlTextControl"), QStringLiteral("__ctlTextControl"))};
    // The class flags add Alignable to Lestrow's set.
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

}  // namespace sorvane
