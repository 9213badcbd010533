/*
 * Builds, on first call, the single description of Carrowel that the library plugin hands out and
 * from which PopUpMenuManager takes its dispatch and event tables. It lists the
 * _cGridExPopUpManager members with their parameters and optional defaults, the one-event
 * __cGridExPopUpManager interface, the class that ties both together, and the two enumerations,
 * using the values from carrowel_ids.h.
 */
#include "carrowel_type_library.h"

#include "carrowel_ids.h"

namespace carrowel {

using namespace automation;

namespace {
// Enumeration items here carry no help text, so every item gets an empty string.
EnumMemberInfo enumItem(const QString& name, int32_t value)
{
    return {name, value, QString()};
}
}  // namespace

const TypeLibrary& typeLibrary()
{
    // A function-local static built by a lambda is initialised once, on first use, and C++ makes
    // that initialisation thread-safe, so every caller gets the same object.
    static const TypeLibrary lib = [] {
        TypeLibrary t;
        t.name = QStringLiteral("Carrowel");
        t.id = kLibraryId;
        t.helpString = QStringLiteral("Grid popup menu manager");

        auto manager = InterfaceInfo::make(QStringLiteral("_cGridExPopUpManager"), kInterfaceId, true, true);
        // Enabled has a get and a put under one identifier. The optional defaults of True for
        // Init's Enabled and EnableMenu's ChangeState match what PopUpMenuManager assumes when
        // those trailing arguments are left out.
        manager.members = {
            propertyGet(QStringLiteral("Enabled"), member::Enabled, QStringLiteral("Boolean")),
            propertyPut(QStringLiteral("Enabled"), member::Enabled, QStringLiteral("Boolean"),
                        byRef(QStringLiteral("vData"), QStringLiteral("Boolean"))),
            method(QStringLiteral("Init"), member::Init,
                   {byRef(QStringLiteral("Parent"), QStringLiteral("Object")),
                    optional(byRef(QStringLiteral("Enabled"), QStringLiteral("Boolean")), Variant::fromBoolean(true))}),
            method(QStringLiteral("CreateMenu"), member::CreateMenu),
            method(QStringLiteral("Show"), member::Show),
            method(QStringLiteral("Destroy"), member::Destroy),
            method(QStringLiteral("EnableMenu"), member::EnableMenu,
                   {byRef(QStringLiteral("Enable"), QStringLiteral("Boolean")),
                    byRef(QStringLiteral("Command"), QStringLiteral("GridExCommand")),
                    optional(byRef(QStringLiteral("ChangeState"), QStringLiteral("Boolean")), Variant::fromBoolean(true))}),
            method(QStringLiteral("GetMenuState"), member::GetMenuState,
                   {byRef(QStringLiteral("index"), QStringLiteral("CommandIndex"))}, QStringLiteral("Boolean")),
        };
        // PopUpMenuManager's constructor looks up both interfaces by these exact names and
        // dereferences the result, so the names here and there must stay the same.
        auto events = InterfaceInfo::make(QStringLiteral("__cGridExPopUpManager"), kEventInterfaceId);
        events.members = {method(QStringLiteral("PopUpMenuClick"), kPopUpMenuClick,
                                 {byRef(QStringLiteral("Command"), QStringLiteral("GridExCommand"))})};
        t.interfaces = {manager, events};

        auto cls = ClassInfo::make(QStringLiteral("cGridExPopUpManager"), kClassId, kProgId, 0, false,
                                   QStringLiteral("_cGridExPopUpManager"), QStringLiteral("__cGridExPopUpManager"));
        // The appObject flag sets this class apart from Gallomer's cGridManager, which does not
        // set it.
        cls.appObject = true;
        t.classes = {cls};
        // The parameters above name their types GridExCommand and CommandIndex, and these entries
        // carry those same names.
        t.enumerations = {
            {QStringLiteral("GridExCommand"), kGridExCommandId,
             {enumItem(QStringLiteral("Nuovo"), Nuovo), enumItem(QStringLiteral("Modifica"), Modifica),
              enumItem(QStringLiteral("Cancella"), Cancella), enumItem(QStringLiteral("RestoreLayout"), RestoreLayout),
              enumItem(QStringLiteral("SaveLayout"), SaveLayout), enumItem(QStringLiteral("LoadLayout"), LoadLayout),
              enumItem(QStringLiteral("PreviewGrid"), PreviewGrid), enumItem(QStringLiteral("PrintGrid"), PrintGrid)}},
            {QStringLiteral("CommandIndex"), kCommandIndexId,
             {enumItem(QStringLiteral("NuovoIndex"), NuovoIndex), enumItem(QStringLiteral("ModificaIndex"), ModificaIndex),
              enumItem(QStringLiteral("CancellaIndex"), CancellaIndex), enumItem(QStringLiteral("RestoreLayoutIndex"), RestoreLayoutIndex),
              enumItem(QStringLiteral("SaveLayoutIndex"), SaveLayoutIndex), enumItem(QStringLiteral("LoadLayoutIndex"), LoadLayoutIndex),
              enumItem(QStringLiteral("PreviewIndex"), PreviewIndex), enumItem(QStringLiteral("PrintIndex"), PrintIndex)}},
        };
        return t;
    }();
    return lib;
}

}  // namespace carrowel
