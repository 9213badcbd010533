/*
 * Declares Sorvane's member identifiers, the Shared bundle that TextControlBase and commonMembers
 * use, and the values of the set enumeration. filterKey switches on those values, and the
 * ZRSetCaratteri enumeration lists them. The header also exposes the cached library and its
 * control class id.
 */
#pragma once
// Sorvane's type library: ctlTextControl over the windowless text box.
#include "automation/type_library.h"
#include "member_ids.h"

namespace sorvane {

namespace id {
constexpr int32_t Locked = 0x68030008;
constexpr int32_t ScrollBars = 0x68030007;
constexpr int32_t Control3D = 0x6003000E;
constexpr int32_t Control2D = 0x6003000F;
constexpr int32_t Text = 0;
constexpr int32_t MaxLength = 0x68030006;
constexpr int32_t SelStart = 0x68030005;
constexpr int32_t SelLength = 0x68030004;
constexpr int32_t SelText = 0x68030003;
constexpr int32_t BackColor = 0x68030002;
// Font is not part of Shared. commonMembers and TextControlBase use automation::dispid::Font
// instead.
constexpr int32_t Font = -512;
constexpr int32_t Enabled = 0x68030001;
constexpr int32_t MultiLine = 0x68030000;
// Alignment and SetCaratteri are not in Shared: Sorvane's control binds them itself.
constexpr int32_t Alignment = 0x68030010;
constexpr int32_t SetCaratteri = 0x68030011;
// The same constant feeds both the declared members (through commonMembers) and the runtime
// bindings (through TextControlBase), so a declared member's id matches the id it is bound under.
constexpr textcontrol::SharedMemberIds Shared{.locked = Locked,
                                              .control3D = Control3D,
                                              .control2D = Control2D,
                                              .text = Text,
                                              .maxLength = MaxLength,
                                              .selStart = SelStart,
                                              .selLength = SelLength,
                                              .selText = SelText,
                                              .backColor = BackColor,
                                              .enabled = Enabled,
                                              .multiLine = MultiLine};
}  // namespace id

// ZRSetCaratteri.
enum SetCaratteri : int32_t { Standard = 0, Maiuscole = 1, Numeri = 2 };

const automation::TypeLibrary& typeLibrary();
QUuid textControlClassId();

}  // namespace sorvane
