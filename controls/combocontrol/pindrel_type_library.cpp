/*
 * Builds, once, the description the host reads for the library: its identity, the members
 * interface with its help strings, the events interface, and the single control class that ties
 * the two together. build fills a TypeLibrary value field by field. typeLibrary keeps the result
 * in a function-local static, so it is built on the first call, and every later call and
 * comboControlClassId share it. The member and event ids come from the header and are the same
 * ones combo_members.cpp binds and the constructor raises, so a change to one side must be made on
 * both.
 */
#include "pindrel_type_library.h"

namespace pindrel {

using namespace automation;

namespace {

// Returns the library by value. Its only caller, in this file, keeps it in a static, so this runs
// once per process.
TypeLibrary build()
{
    TypeLibrary t;
    t.name = QStringLiteral("Pindrel");
    t.id = uuid("{AEA29507-2BFA-4B32-9CFD-C302DB3B7411}");
    t.majorVersion = 1;
    t.minorVersion = 0;
    t.locale = 0x409;
    t.helpString = QStringLiteral("Calvenor ZR ocx Combobox");
    // The second reference's name is the prefix of the style type declared for Style below.
    t.references = {
        {QStringLiteral("stdole"), uuid("{00020430-0000-0000-C000-000000000046}"), QStringLiteral("2.0")},
        {QStringLiteral("MSWLess"), uuid("{CFC13920-9EF4-11D0-B72F-0000C04D4C0A}"), QStringLiteral("6.0")},
    };

    // Type names are plain strings, reused so that each property's get, put and parameter name the
    // same type.
    const QString boolean = QStringLiteral("Boolean");
    const QString integer = QStringLiteral("Integer");
    const QString longType = QStringLiteral("Long");
    const QString string = QStringLiteral("String");
    const QString colour = QStringLiteral("OLE_COLOR");
    const QString style = QStringLiteral("MSWLess.ComboStyleConstants");
    const QString font = QStringLiteral("Font");
    // One by-value Index parameter is shared by RemoveItem, List and ItemData.
    const ParameterInfo index = byVal(QStringLiteral("Index"), integer);

    const QString addItemHelp = QStringLiteral("Adds an item to a ListBox or ComboBox control.");
    const QString backColorHelp =
        QStringLiteral("Returns/sets the background color used to display text and graphics in an object.");
    const QString enabledHelp =
        QStringLiteral("Returns/sets a value that determines whether an object can respond to user-generated events.");
    const QString fontHelp = QStringLiteral("Returns a Font object.");
    const QString foreColorHelp =
        QStringLiteral("Returns/sets the foreground color used to display text and graphics in an object.");
    const QString textHelp = QStringLiteral("Returns/sets the text contained in the control.");
    const QString removeItemHelp = QStringLiteral("Removes an item to a ListBox or ComboBox control.");
    const QString listHelp = QStringLiteral("Returns/sets the items contained in a control's list portion.");
    const QString clearHelp = QStringLiteral("Clears the contents of a ListBox or ComboBox control.");
    const QString itemDataHelp =
        QStringLiteral("Returns/sets a specific number for each item in a ComboBox or ListBox control.");

    auto iface = InterfaceInfo::make(QStringLiteral("_ctlComboControl"), uuid("{9C69669F-4866-436C-9CA5-EFA4DBAB98A7}"),
                                     true, true);
    // Each get/put pair shares one id, and combo_members.cpp binds both handlers under it.
    // AddItem's Index is optional and of Variant type, which is why its handler checks the
    // argument count.
    iface.members = {
        propertyGet(QStringLiteral("NewIndex"), id::NewIndex, integer),
        propertyPut(QStringLiteral("Sorted"), id::Sorted, boolean, byRef(QStringLiteral("vSorted"), boolean)),
        propertyGet(QStringLiteral("Sorted"), id::Sorted, boolean),
        propertyPut(QStringLiteral("Style"), id::Style, style, byRef(QStringLiteral("vStyle"), style)),
        propertyGet(QStringLiteral("Style"), id::Style, style),
        method(QStringLiteral("Control3D"), id::Control3D),
        method(QStringLiteral("Control2D"), id::Control2D),
        method(QStringLiteral("AddItem"), id::AddItem,
               {byVal(QStringLiteral("Item"), string), optional(byRef(QStringLiteral("Index"), QStringLiteral("Variant")))})
            .help(addItemHelp),
        propertyGet(QStringLiteral("BackColor"), id::BackColor, colour).help(backColorHelp),
        propertyPut(QStringLiteral("BackColor"), id::BackColor, colour, byVal(QStringLiteral("New_BackColor"), colour))
            .help(backColorHelp),
        propertyGet(QStringLiteral("Enabled"), id::Enabled, boolean).help(enabledHelp),
        propertyPut(QStringLiteral("Enabled"), id::Enabled, boolean, byVal(QStringLiteral("New_Enabled"), boolean))
            .help(enabledHelp),
        propertyGet(QStringLiteral("Font"), id::Font, font).help(fontHelp),
        propertyPutRef(QStringLiteral("Font"), id::Font, font, byVal(QStringLiteral("New_Font"), font)).help(fontHelp),
        propertyGet(QStringLiteral("ForeColor"), id::ForeColor, colour).help(foreColorHelp),
        propertyPut(QStringLiteral("ForeColor"), id::ForeColor, colour, byVal(QStringLiteral("New_ForeColor"), colour))
            .help(foreColorHelp),
        propertyGet(QStringLiteral("Text"), id::Text, string).help(textHelp),
        propertyPut(QStringLiteral("Text"), id::Text, string, byVal(QStringLiteral("New_Text"), string)).help(textHelp),
        method(QStringLiteral("RemoveItem"), id::RemoveItem, {index}).help(removeItemHelp),
        propertyGet(QStringLiteral("List"), id::List, string, {index}).help(listHelp),
        propertyPut(QStringLiteral("List"), id::List, string, byVal(QStringLiteral("New_List"), string), {index})
            .help(listHelp),
        propertyGet(QStringLiteral("ListIndex"), id::ListIndex, integer).markNonBrowsable(),
        propertyPut(QStringLiteral("ListIndex"), id::ListIndex, integer, byVal(QStringLiteral("New_ListIndex"), integer))
            .markNonBrowsable(),
        propertyGet(QStringLiteral("ListCount"), id::ListCount, integer).markNonBrowsable(),
        method(QStringLiteral("Clear"), id::Clear).help(clearHelp),
        propertyGet(QStringLiteral("ItemData"), id::ItemData, longType, {index}).help(itemDataHelp),
        propertyPut(QStringLiteral("ItemData"), id::ItemData, longType, byVal(QStringLiteral("New_ItemData"), longType),
                    {index})
            .help(itemDataHelp),
    };

    // Its three entries carry the event ids the constructor passes to raiseEvent. KeyAscii is by
    // reference so that the host's handler can change the key code handed back to the combo.
    auto events = InterfaceInfo::make(QStringLiteral("__ctlComboControl"), uuid("{469FED3D-67D0-4D9C-B328-707212A8C2CC}"));
    events.members = {
        method(QStringLiteral("KeyPress"), event::KeyPress, {byRef(QStringLiteral("KeyAscii"), integer)})
            .help(QStringLiteral("Occurs when the user presses and releases an ANSI key.")),
        method(QStringLiteral("Change"), event::Change),
        method(QStringLiteral("Click"), event::Click),
    };
    // The members interface goes first. The class below names both interfaces by these same
    // strings, so renaming one means renaming it there too.
    t.interfaces = {iface, events};

    using namespace olemisc;
    // The one class ties its name, id and program id to the olemisc flags. It names the members
    // interface first, then the events one. comboControlClassId reads this entry's id.
    t.classes = {ClassInfo::make(QStringLiteral("ctlComboControl"), uuid("{BFDF343F-3B46-4BFF-BF60-774B8F7810AC}"),
                                 QStringLiteral("Pindrel.ctlComboControl"),
                                 SetClientSiteFirst | ActivateWhenVisible | InsideOut | CantLinkInside | RecomposeOnResize,
                                 true, QStringLiteral("_ctlComboControl"), QStringLiteral("__ctlComboControl"))};
    t.classes.front().toolboxBitmap = 30000;  // the toolbox picture, compiled in from the library's .qrc
    return t;
}

}  // namespace

// The first call builds the static. Later calls return the same object, and C++ runs that first
// build only once even if first calls race.
const TypeLibrary& typeLibrary()
{
    static const TypeLibrary lib = build();
    return lib;
}

// front() always exists here, because build adds exactly one class.
QUuid comboControlClassId()
{
    return typeLibrary().classes.front().id;
}

}  // namespace pindrel
