#pragma once
// Jet 4 text: UCS-2LE, or "compressed": FF FE, then one byte a character,
// a 0 byte switching between one and two bytes a character.
#include <cstddef>
#include <string>

namespace mdbreader {

// The text as UTF-16 in `s` (replacing its contents).
void decodeText(const unsigned char* p, size_t n, std::u16string& s);

// UTF-16 as UTF-8; unpaired surrogates become U+FFFD.
std::string utf8(const std::u16string& s);

}  // namespace mdbreader
