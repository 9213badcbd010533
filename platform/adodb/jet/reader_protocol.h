#pragma once
// The binary stream that the reader process (mdbreader) writes to its parent
// on file descriptor 3. Little-endian throughout. Every message starts with
// one kind byte:
//
//   'H' header   u16 columns, then per column: u8 Jet type code, u8 flags
//                (bit 0 AutoNumber, bit 1 may be Null), u16 size in bytes,
//                u8 precision, u8 scale, u16 name length, UTF-8 name
//   'R' row      u32 length, then that many bytes: per column one value,
//                u8 tag, then the tag's payload. A row is sent whole or not
//                at all, so an error found inside a row follows the last
//                whole row as an 'X' message.
//   'E' end      u64 rows sent (every check passed)
//   'C' count    u64 rows in the table (count mode)
//   'K' ok       the file opened and its catalog was read (check mode)
//   'X' error    u8 ReaderError, u32 length, UTF-8 text
//
// The reader is started as: mdbreader MODE FILE [TABLE] [MEMORY-MB], MODE one
// of "check", "count", "rows".
#include <cstdint>

namespace adodb::jet::protocol {

constexpr int OutputFd = 3;

enum Kind : uint8_t {
    MsgHeader = 'H', MsgRow = 'R', MsgEnd = 'E', MsgCount = 'C', MsgOk = 'K', MsgError = 'X',
};

enum ColumnFlag : uint8_t { FlagAutoNumber = 1, FlagNullable = 2 };

// Value tags of a row.
enum Tag : uint8_t {
    TagNull = 0,
    TagFalse = 1,
    TagTrue = 2,
    TagByte = 3,      // u8
    TagInt16 = 4,     // i16
    TagInt32 = 5,     // i32
    TagSingle = 6,    // float
    TagDouble = 7,    // double
    TagCurrency = 8,  // i64, value x 10,000
    TagDate = 9,      // double, days since 1899-12-30
    TagText = 10,     // u32 count of UTF-16 units, then the units
    TagBinary = 11,   // u32 length, bytes
    TagGuid = 12,     // 16 bytes as stored
    TagNumeric = 13,  // 17 bytes as stored: sign byte, four 32-bit words high first
};

enum ReaderError : uint8_t {
    ErrUsage = 1,
    ErrNotFound = 2,      // no such file
    ErrCannotOpen = 3,    // exists but cannot be opened (permissions, not a regular file)
    ErrNotDatabase = 4,   // not an Access (Jet) database
    ErrNoTable = 5,       // the table is not in the file
    ErrDamaged = 6,       // the file is damaged
};

// Jet's column type codes.
enum JetType : uint8_t {
    JetBool = 0x01, JetByte = 0x02, JetInt = 0x03, JetLong = 0x04, JetMoney = 0x05, JetFloat = 0x06,
    JetDouble = 0x07, JetDateTime = 0x08, JetBinary = 0x09, JetText = 0x0A, JetOle = 0x0B, JetMemo = 0x0C,
    JetRepId = 0x0F, JetNumeric = 0x10,
};

}  // namespace adodb::jet::protocol
