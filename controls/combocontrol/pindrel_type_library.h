/*
 * Declares the dispatch ids for the control's members and events, and the two functions that give
 * the shared type library and the control's class id. The same constant names both the type
 * library entry and the handler bound in combo_members.cpp, and a getter and its putter share one
 * id.
 */
#pragma once
// Pindrel's type library: ctlComboControl over the windowless combo box.
#include "automation/type_library.h"

namespace pindrel {

namespace id {
constexpr int32_t NewIndex = 0x68030009;
constexpr int32_t Sorted = 0x68030008;
constexpr int32_t Style = 0x68030007;
constexpr int32_t Control3D = 0x6003000C;
constexpr int32_t Control2D = 0x6003000D;
constexpr int32_t AddItem = 0x60030011;
constexpr int32_t BackColor = 0x68030006;
constexpr int32_t Enabled = 0x68030005;
constexpr int32_t Font = -512;
constexpr int32_t ForeColor = 0x68030004;
constexpr int32_t Text = 0;
constexpr int32_t RemoveItem = 0x60030014;
constexpr int32_t List = 0x68030003;
constexpr int32_t ListIndex = 0x68030002;
constexpr int32_t ListCount = 0x68030001;
constexpr int32_t Clear = 0x60030017;
constexpr int32_t ItemData = 0x68030000;
}  // namespace id

namespace event {
constexpr int32_t KeyPress = 1;
constexpr int32_t Change = 2;
constexpr int32_t Click = 3;
}  // namespace event

const automation::TypeLibrary& typeLibrary();
QUuid comboControlClassId();

}  // namespace pindrel
