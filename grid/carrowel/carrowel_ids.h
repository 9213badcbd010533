/*
 * Holds the fixed numbers and identities that Carrowel's type library and PopUpMenuManager share,
 * so bindings made against the library keep working only while these values stay as they are. The
 * member identifiers run consecutively and each names one dispatch slot. GridExCommand values
 * travel in PopUpMenuClick and EnableMenu, while CommandIndex values address the stored menu
 * permissions that GetMenuState reads.
 */
#pragma once
// Carrowel's type library as its users bind to it: identities, member
// identifiers in slot order and the two enumerations.
#include <QUuid>
#include <cstdint>

namespace carrowel {

inline const QUuid kLibraryId{QStringLiteral("{c4ccce60-3728-463e-a6ad-c335420e6340}")};
inline const QUuid kClassId{QStringLiteral("{5d40c70d-50f3-4ed1-8477-1f4e3c7488d5}")};
inline const QUuid kInterfaceId{QStringLiteral("{c21fbf19-e9d8-4727-bc52-419bee7b3b5c}")};
inline const QUuid kEventInterfaceId{QStringLiteral("{957fc1a7-d957-4e47-978c-766c4764fdab}")};
inline const QUuid kGridExCommandId{QStringLiteral("{9bd23e09-a35d-48f7-9340-3b91fb8e1219}")};
inline const QUuid kCommandIndexId{QStringLiteral("{3decc664-6e47-4272-b2c9-dc3eec368699}")};
inline const QString kProgId = QStringLiteral("Carrowel.cGridExPopUpManager");

// Members of _cGridExPopUpManager.
namespace member {
constexpr int32_t Enabled = 0x60030000;
constexpr int32_t Init = 0x60030001;
constexpr int32_t CreateMenu = 0x60030002;
constexpr int32_t Show = 0x60030003;
constexpr int32_t Destroy = 0x60030004;
constexpr int32_t EnableMenu = 0x60030005;
constexpr int32_t GetMenuState = 0x60030006;
}  // namespace member

// Event of __cGridExPopUpManager.
constexpr int32_t kPopUpMenuClick = 1;

// Values come in groups with gaps (0–2, 10–12, 20–21). EnableMenu switches on them directly, so
// renumbering one changes which item it touches.
enum GridExCommand : int32_t {
    Nuovo = 0,
    Modifica = 1,
    Cancella = 2,
    RestoreLayout = 10,
    SaveLayout = 11,
    LoadLayout = 12,
    PreviewGrid = 20,
    PrintGrid = 21,
};

enum CommandIndex : int32_t {
    NuovoIndex = 1,
    ModificaIndex = 2,
    CancellaIndex = 3,
    RestoreLayoutIndex = 4,
    SaveLayoutIndex = 5,
    LoadLayoutIndex = 6,
    PreviewIndex = 7,
    PrintIndex = 8,
};

}  // namespace carrowel
