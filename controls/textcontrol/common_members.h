#pragma once
// The members both text controls declare alike: from MaxLength to
// MultiLine, the same names, types, parameters, help strings and slot order;
// only the identifiers are each library's own.
#include "automation/type_library.h"
#include "member_ids.h"

#include <vector>

namespace textcontrol {

// MaxLength, SelStart, SelLength, SelText, BackColor, Font, Enabled and
// MultiLine, each read then write, in that order.
std::vector<automation::MemberInfo> commonMembers(const SharedMemberIds& ids);

}  // namespace textcontrol
