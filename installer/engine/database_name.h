#pragma once
// Whether the server can hold a database name exactly as the user typed it.
// The scripts put the name between double quotes, square brackets and
// single quotes; PostgreSQL cuts names longer than 63 bytes.
#include <QString>

namespace dunvale::script {

// The longest name PostgreSQL keeps whole, in bytes of UTF-8.
inline constexpr int kMaxNameBytes = 63;

// False for a name longer than kMaxNameBytes in UTF-8, or holding '"', '[',
// ']', '\'', a control character or a lone surrogate. Blanks, ';' and
// letters outside ASCII are fine.
bool serverCanHoldName(const QString& name);

}  // namespace dunvale::script
