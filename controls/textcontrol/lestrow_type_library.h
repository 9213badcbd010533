/*
 * Declares Lestrow's member identifiers, gathers the shared ones into Shared for TextControlBase
 * and commonMembers, and exposes the cached library and its control class id.
 */
#pragma once
// Lestrow's type library: ctlTextControl over the standard text box.
#include "automation/type_library.h"
#include "member_ids.h"

namespace lestrow {

namespace id {
constexpr int32_t Locked = 0x6803000A;
constexpr int32_t ScrollBars = 0x68030009;
constexpr int32_t Control3D = 0x60030010;
constexpr int32_t Control2D = 0x60030011;
constexpr int32_t Alignment = 0x68030008;
constexpr int32_t Text = 0x68030007;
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
// The same constant feeds both the declared members (through commonMembers) and the runtime
// bindings (through TextControlBase). A declared member's id therefore matches the id it is bound
// under.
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

const automation::TypeLibrary& typeLibrary();
QUuid textControlClassId();

}  // namespace lestrow
