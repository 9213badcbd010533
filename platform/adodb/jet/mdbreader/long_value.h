#pragma once
// Memo and OLE values: the 12-byte field header in the row (length, form,
// pointer) and the data inline, in one long-value row, or in a chain of
// long-value rows. Every page the value leads to is checked to lie inside
// the file and to be a long-value page, and the value must come out as long
// as its header says.
#include "checked_table.h"

#include <string>
#include <vector>

namespace mdbreader {

// The whole value of the field of `size` bytes at `field` (in libmdb's
// current page buffer, which stays as it is). `where` and `column` name it
// in messages.
void readLongValue(JetFile& file, const unsigned char* field, int size, const std::string& where,
                   const char* column, std::vector<unsigned char>& data);

}  // namespace mdbreader
