/*
 * Holds the fixed numbers and identities shared by Gallomer's type library and its grid manager,
 * and bindings made against the library rely on them staying put. The thirteen member identifiers
 * run consecutively from 0x60030000 to 0x6003000C.
 */
#pragma once
// Gallomer's type library as its users bind to it: identities, member
// identifiers in slot order, events and the two enumerations.
#include <QUuid>
#include <cstdint>

namespace gallomer {

inline const QUuid kLibraryId{QStringLiteral("{a9e42613-2b4c-4322-b04a-4ff78f9b3dbe}")};
inline const QUuid kClassId{QStringLiteral("{2041f605-873c-404b-b420-8998674a9d71}")};
inline const QUuid kInterfaceId{QStringLiteral("{0853d885-0f49-42ab-8240-262cd796332a}")};
inline const QUuid kEventInterfaceId{QStringLiteral("{2d2a2c2d-e0e1-4ff5-8e7c-f90de9c067fc}")};
inline const QUuid kTypePosId{QStringLiteral("{0830aa40-e1e7-44ef-b2b1-034e5bd0990d}")};
inline const QUuid kPopUpCommandId{QStringLiteral("{53aa83b9-bc80-452f-8103-d5007c56eb3a}")};
inline const QString kProgId = QStringLiteral("Gallomer.cGridManager");

// Members of _cGridManager.
namespace member {
constexpr int32_t Init = 0x60030000;
constexpr int32_t InitUnbound = 0x60030001;
constexpr int32_t SaveLayout = 0x60030002;
constexpr int32_t RestoreLayout = 0x60030003;
constexpr int32_t LoadLayout = 0x60030004;
constexpr int32_t Destroy = 0x60030005;
constexpr int32_t MoveRs = 0x60030006;
constexpr int32_t AddDropDown = 0x60030007;
constexpr int32_t Find = 0x60030008;
constexpr int32_t Refresh = 0x60030009;
constexpr int32_t PopUpMenuManager = 0x6003000A;
constexpr int32_t PrintPreview = 0x6003000B;
constexpr int32_t UnboundData = 0x6003000C;
}  // namespace member

// Events of __cGridManager.
constexpr int32_t kShowData = 1;
// PopUpMenuClick is 2 here because ShowData takes 1, while Carrowel's own PopUpMenuClick event is
// 1.
constexpr int32_t kPopUpMenuClick = 2;

// MoveFirst to MoveLast run 0–3, and these are the TypePos values that MoveRs takes as its
// Position.
enum TypePos : int32_t { MoveFirst = 0, MovePrevious = 1, MoveNext = 2, MoveLast = 3 };

// Member for member these values equal carrowel's GridExCommand. Only the three layout names
// differ, here ending in Grid.
enum PopUpCommand : int32_t {
    Nuovo = 0,
    Modifica = 1,
    Cancella = 2,
    RestoreLayoutGrid = 10,
    SaveLayoutGrid = 11,
    LoadLayoutGrid = 12,
    PreviewGrid = 20,
    PrintGrid = 21,
};

}  // namespace gallomer
