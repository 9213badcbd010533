/*
 * Builds, on first call, the single description of Gallomer that the library plugin returns. It
 * holds the _cGridManager members with their parameters and defaults, the two-event __cGridManager
 * interface, the cGridManager class that joins them, and the TypePos and PopUpCommand
 * enumerations. Values come from gallomer_ids.h, and the Carrowel library identity comes from
 * carrowel_ids.h for the reference below.
 */
#include "gallomer_type_library.h"

#include "carrowel_ids.h"
#include "gallomer_ids.h"

namespace gallomer {

using namespace automation;

namespace {
// Every enumeration item gets an empty help string.
EnumMemberInfo enumItem(const QString& name, int32_t value)
{
    return {name, value, QString()};
}
}  // namespace

const TypeLibrary& typeLibrary()
{
    // The lambda runs once, on first use, and C++ makes that initialisation thread-safe, so all
    // callers share the result.
    static const TypeLibrary lib = [] {
        TypeLibrary t;
        t.name = QStringLiteral("Gallomer");
        t.id = kLibraryId;
        t.helpString = QStringLiteral("Grid manager");
        // Carrowel is listed as a referenced library, and the PopUpMenuManager property below uses
        // its cGridExPopUpManager type.
        t.references = {{QStringLiteral("Carrowel"), carrowel::kLibraryId, QStringLiteral("1.0")}};

        // These are short names for the two parameter types used most often below.
        const QString obj = QStringLiteral("Object"), text = QStringLiteral("String");
        auto manager = InterfaceInfo::make(QStringLiteral("_cGridManager"), kInterfaceId, true, true);
        // Init's EnablePopMenu defaults to True when left out, while PrintPreview's SelectedRow
        // defaults to False. InitUnbound takes its data as a Variant() array instead of a
        // Recordset and has no popup-menu flag. PopUpMenuManager is read with a get and assigned
        // with a put-by-reference under one identifier, while UnboundData has a get only.
        manager.members = {
            method(QStringLiteral("Init"), member::Init,
                   {byRef(QStringLiteral("Grid"), obj), byRef(QStringLiteral("rs"), QStringLiteral("Recordset")),
                    byRef(QStringLiteral("PathLayout"), text), byRef(QStringLiteral("LayoutName"), text),
                    optional(byRef(QStringLiteral("EnablePopMenu"), QStringLiteral("Boolean")), Variant::fromBoolean(true))}),
            method(QStringLiteral("InitUnbound"), member::InitUnbound,
                   {byRef(QStringLiteral("Grid"), obj), byRef(QStringLiteral("Data"), QStringLiteral("Variant()")),
                    byRef(QStringLiteral("PathLayout"), text), byRef(QStringLiteral("LayoutName"), text)}),
            method(QStringLiteral("SaveLayout"), member::SaveLayout),
            method(QStringLiteral("RestoreLayout"), member::RestoreLayout),
            method(QStringLiteral("LoadLayout"), member::LoadLayout),
            method(QStringLiteral("Destroy"), member::Destroy),
            method(QStringLiteral("MoveRs"), member::MoveRs, {byRef(QStringLiteral("Position"), QStringLiteral("TypePos"))}),
            method(QStringLiteral("AddDropDown"), member::AddDropDown,
                   {byRef(QStringLiteral("GridDropDown"), obj), byRef(QStringLiteral("BoundColumn"), text),
                    byRef(QStringLiteral("ReplaceColumn"), QStringLiteral("Integer"))}),
            method(QStringLiteral("Find"), member::Find,
                   {byRef(QStringLiteral("dataToFind"), text), byRef(QStringLiteral("columnIndex"), QStringLiteral("Integer"))},
                   QStringLiteral("Boolean")),
            method(QStringLiteral("Refresh"), member::Refresh),
            propertyGet(QStringLiteral("PopUpMenuManager"), member::PopUpMenuManager, QStringLiteral("cGridExPopUpManager")),
            propertyPutRef(QStringLiteral("PopUpMenuManager"), member::PopUpMenuManager, QStringLiteral("cGridExPopUpManager"),
                           byRef(QStringLiteral("vData"), QStringLiteral("cGridExPopUpManager"))),
            method(QStringLiteral("PrintPreview"), member::PrintPreview,
                   {optional(byRef(QStringLiteral("SelectedRow"), QStringLiteral("Boolean")), Variant::fromBoolean(false))}),
            propertyGet(QStringLiteral("UnboundData"), member::UnboundData, QStringLiteral("Variant")),
        };
        // ShowData takes no arguments. PopUpMenuClick passes its command typed as this library's
        // PopUpCommand, not Carrowel's GridExCommand.
        auto events = InterfaceInfo::make(QStringLiteral("__cGridManager"), kEventInterfaceId);
        events.members = {
            method(QStringLiteral("ShowData"), kShowData),
            method(QStringLiteral("PopUpMenuClick"), kPopUpMenuClick,
                   {byRef(QStringLiteral("Command"), QStringLiteral("PopUpCommand"))}),
        };
        t.interfaces = {manager, events};
        // Unlike Carrowel's class, this one does not set appObject.
        t.classes = {ClassInfo::make(QStringLiteral("cGridManager"), kClassId, kProgId, 0, false,
                                     QStringLiteral("_cGridManager"), QStringLiteral("__cGridManager"))};
        // The names TypePos and PopUpCommand here are the type names used by MoveRs's Position and
        // PopUpMenuClick's Command.
        t.enumerations = {
            {QStringLiteral("TypePos"), kTypePosId,
             {enumItem(QStringLiteral("MoveFirst"), MoveFirst), enumItem(QStringLiteral("MovePrevious"), MovePrevious),
              enumItem(QStringLiteral("MoveNext"), MoveNext), enumItem(QStringLiteral("MoveLast"), MoveLast)}},
            {QStringLiteral("PopUpCommand"), kPopUpCommandId,
             {enumItem(QStringLiteral("Nuovo"), Nuovo), enumItem(QStringLiteral("Modifica"), Modifica),
              enumItem(QStringLiteral("Cancella"), Cancella), enumItem(QStringLiteral("RestoreLayoutGrid"), RestoreLayoutGrid),
              enumItem(QStringLiteral("SaveLayoutGrid"), SaveLayoutGrid), enumItem(QStringLiteral("LoadLayoutGrid"), LoadLayoutGrid),
              enumItem(QStringLiteral("PreviewGrid"), PreviewGrid), enumItem(QStringLiteral("PrintGrid"), PrintGrid)}},
        };
        return t;
    }();
    return lib;
}

}  // namespace gallomer
