/*
 * Reads a memo or OLE value from its 12-byte field header: three bytes of length, a form byte and
 * a four-byte row pointer. An inline value follows the header, a one-row value sits in the
 * long-value row the pointer names, and a chain is followed row by row, each row starting with the
 * pointer to the next. longValueRow loads each named row with loadAside, so the field in libmdb's
 * page buffer stays valid. It checks the page type, the row number, the deleted flag and the row's
 * bounds. Any shortfall, loop or unknown form ends the reader through damaged.
 */
#include "long_value.h"

#include "output.h"

#include <cstring>
#include <set>

namespace mdbreader {

namespace {

constexpr int HeaderSize = 12;
constexpr unsigned char FormInline = 0x80;
constexpr unsigned char FormOneRow = 0x40;
constexpr unsigned char FormChain = 0x00;

// The bytes of long-value row (page << 8 | row).
struct LongValueRow {
    const unsigned char* data;
    int size;
};

LongValueRow longValueRow(JetFile& file, uint32_t pointer, const std::string& where, const std::string& what)
{
    // The pointer packs page and row: 0x00012305 is row 5 of page 0x123.
    const uint32_t page = pointer >> 8;
    const int row = int(pointer & 0xFF);
    const unsigned char* p = file.loadAside(page, where, "a page of a long value");
    if (p[0] != PageData || std::memcmp(p + 4, "LVAL", 4) != 0)
        damaged(where, what + " points to page " + std::to_string(page) + ", which is not a long-value page");
    const int count = rowCount(p, where, page);
    if (row >= count)
        damaged(where, what + " points to row " + std::to_string(row) + " of page " + std::to_string(page)
                           + ", which holds " + std::to_string(count) + " rows");
    const RowSlot slot = rowSlot(p, row);
    if (slot.flags & RowDeleted)
        damaged(where, what + " points to a deleted row of page " + std::to_string(page));
    requireInside(slot, count, row, where, page);
    return {p + slot.start, slot.end - slot.start};
}

}  // namespace

void readLongValue(JetFile& file, const unsigned char* field, int size, const std::string& where,
                   const char* column, std::vector<unsigned char>& data)
{
    data.clear();
    if (size == 0)
        return;
    const std::string what = std::string("the long value of column '") + column + "'";
    if (size < HeaderSize)
        damaged(where, what + " has a header of " + std::to_string(size) + " bytes");
    const size_t declared = size_t(field[0]) | size_t(field[1]) << 8 | size_t(field[2]) << 16;
    const unsigned char form = field[3];
    const uint32_t pointer = get32(field + 4);
    auto tooShort = [&](size_t got) {
        damaged(where, what + " holds " + std::to_string(got) + " bytes, its header says " + std::to_string(declared));
    };
    if (form == FormInline) {
        // size is at least HeaderSize here, so the subtraction cannot wrap.
        if (size_t(size - HeaderSize) < declared)
            tooShort(size_t(size - HeaderSize));
        data.assign(field + HeaderSize, field + HeaderSize + declared);
        return;
    }
    if (form == FormOneRow) {
        const LongValueRow r = longValueRow(file, pointer, where, what);
        if (size_t(r.size) < declared)
            tooShort(size_t(r.size));
        data.assign(r.data, r.data + declared);
        return;
    }
    if (form != FormChain)
        damaged(where, what + " has an unknown form (" + std::to_string(form) + ")");
    // Each row of the chain: the pointer to the next row, then data.
    std::set<uint32_t> seen;
    data.reserve(declared);
    uint32_t next = pointer;
    while (data.size() < declared) {
        if (next == 0)
            tooShort(data.size());
        // A pointer met twice means the chain loops, which would otherwise run for ever.
        if (!seen.insert(next).second)
            damaged(where, what + " is a chain of rows that loops");
        const LongValueRow r = longValueRow(file, next, where, what);
        if (r.size <= 4)
            damaged(where, what + " has an empty row in its chain");
        next = get32(r.data);
        // The last row may hold more than is still wanted, and take trims it: with 10 bytes wanted
        // from a row of 4 + 30 bytes, 10 are taken.
        const size_t take = std::min(size_t(r.size - 4), declared - data.size());
        data.insert(data.end(), r.data + 4, r.data + 4 + take);
    }
    // A chain that has reached its length must end there; a non-zero next pointer means more rows
    // than the header counts.
    if (next != 0)
        damaged(where, what + " is a chain of rows that goes on past its length");
}

}  // namespace mdbreader
