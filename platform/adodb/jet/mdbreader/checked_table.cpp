/*
 * Reads a table's rows straight from the database pages and checks them, raising damaged at the
 * first inconsistency rather than skipping it. JetFile bounds every page number by the file's page
 * count and loads the page into libmdb's main buffer (load) or its second buffer (loadAside).
 * CheckedTable's constructor checks the definition page, its chain of continuation pages, its page
 * and free-space maps and its columns, and collects the table's page list. walk then cracks each
 * live row on those pages, following moved rows, hands the fields to the caller, and checks the
 * total against the row count the definition stores.
 */
#include "checked_table.h"

#include "output.h"

#include <bitset>
#include <cstdio>
#include <cstring>
#include <set>

namespace mdbreader {

namespace {

// Formats the low byte of v as 0x followed by two uppercase hex digits, for page types in
// messages.
std::string hex2(unsigned v)
{
    char b[8];
    std::snprintf(b, sizeof b, "0x%02X", v & 0xFF);
    return b;
}

std::string num(uint64_t v)
{
    return std::to_string(v);
}

bool isLongValuePage(const unsigned char* page)
{
    return page[0] == PageData && std::memcmp(page + 4, "LVAL", 4) == 0;
}

}  // namespace

// Pages are numbered from zero, so the last valid page is m_pages - 1.
void JetFile::inside(uint32_t page, const std::string& where, const char* role) const
{
    if (page >= m_pages)
        damaged(where, "page " + num(page) + " (" + role + ") lies beyond the end of the file, which has "
                           + num(m_pages) + " pages");
}

const unsigned char* JetFile::load(uint32_t page, const std::string& where, const char* role)
{
    inside(page, where, role);
    // A short read counts as damage, the same as a page out of range.
    if (mdb_read_pg(m_mdb, page) != PageSize)
        damaged(where, "page " + num(page) + " (" + role + ") cannot be read");
    return m_mdb->pg_buf;
}

// Same checks as load, but into the second buffer, so the page held in pg_buf stays intact.
const unsigned char* JetFile::loadAside(uint32_t page, const std::string& where, const char* role)
{
    inside(page, where, role);
    if (mdb_read_alt_pg(m_mdb, page) != PageSize)
        damaged(where, "page " + num(page) + " (" + role + ") cannot be read");
    return m_mdb->alt_pg_buf;
}

// Rejects a count whose row table would run past the page, so later rowSlot reads stay inside the
// page.
int rowCount(const unsigned char* page, const std::string& where, uint32_t pageNumber)
{
    const int count = get16(page + RowCountAt);
    if (RowTableAt + 2 * count > PageSize)
        damaged(where, "data page " + num(pageNumber) + " claims " + num(count) + " rows, more than fit a page");
    return count;
}

// Each row-table entry holds a start offset with flag bits above it. A row ends where the row
// before it starts, and row 0 ends at PageSize: with entries 4000 and 3900, row 1 spans bytes 3900
// to 4000.
RowSlot rowSlot(const unsigned char* page, int row)
{
    const uint16_t raw = get16(page + RowTableAt + 2 * row);
    RowSlot s;
    s.flags = raw & uint16_t(RowDeleted | RowMoved);
    s.start = raw & RowOffsetMask;
    s.end = row == 0 ? PageSize : get16(page + RowTableAt + 2 * (row - 1)) & RowOffsetMask;
    return s;
}

// A row must start after the row table, be at least one byte long and end within the page.
void requireInside(const RowSlot& slot, int count, int row, const std::string& where, uint32_t pageNumber)
{
    if (slot.start < RowTableAt + 2 * count || slot.start >= slot.end || slot.end > PageSize)
        damaged(where, "row " + num(row) + " of page " + num(pageNumber) + " lies outside its place (bytes "
                           + num(slot.start) + " to " + num(slot.end) + ")");
}

// Order matters here. checkDefinitionChain reads the continuation link from pg_buf, so it must run
// while the definition page loaded on the first line is still there. The two maps are read through
// loadAside and copied, which leaves pg_buf untouched. libmdb is asked to read the table and its
// columns only after these raw checks pass.
CheckedTable::CheckedTable(JetFile& file, std::string where, const std::string& name, uint32_t definitionPage)
    : m_file(file), m_where(std::move(where)), m_definitionPage(definitionPage)
{
    const unsigned char* def = file.load(definitionPage, m_where, "its definition");
    if (def[0] != PageDefinition)
        damaged(m_where, "page " + num(definitionPage) + ", named as its definition, is not a table definition (type "
                             + hex2(def[0]) + ")");
    m_storedRows = get32(def + 16);
    const uint16_t maxColumns = get16(def + 41);
    const uint32_t usageMap = get32(def + 55);
    const uint32_t freeMap = get32(def + 59);
    checkDefinitionChain();
    // The usage map is copied out because reading the free-space map next reuses the second
    // buffer; the free-space map is checked but not kept.
    const std::vector<unsigned char> map = mapRow(usageMap, "its page map");
    mapRow(freeMap, "its free-space map");

    m_entry.mdb = file.mdb();
    // snprintf truncates a name longer than the entry's buffer instead of writing past it.
    std::snprintf(m_entry.object_name, sizeof m_entry.object_name, "%s", name.c_str());
    m_entry.object_type = MDB_TABLE;
    m_entry.table_pg = definitionPage;
    m_def.reset(mdb_read_table(&m_entry));
    if (!m_def)
        damaged(m_where, "its definition (page " + num(definitionPage) + ") cannot be read");
    // A column count of zero or above MDB_MAX_COLS is refused, and a difference between the count
    // and what libmdb read is damage.
    if (m_def->num_cols == 0 || m_def->num_cols > MDB_MAX_COLS || !mdb_read_columns(m_def.get())
        || m_def->columns->len != m_def->num_cols)
        damaged(m_where, "the columns of its definition (page " + num(definitionPage) + ") cannot be read");
    checkColumns(maxColumns);
    readPageMap(map);
}

// A definition longer than a page continues on linked definition pages;
// libmdb follows the links without looking at what it lands on.
void CheckedTable::checkDefinitionChain()
{
    // The set starts with the definition page and grows with each page visited, so a link back to
    // any earlier page is reported as a loop instead of being followed forever.
    std::set<uint32_t> seen{m_definitionPage};
    uint32_t next = get32(m_file.mdb()->pg_buf + 4);
    while (next != 0) {
        if (!seen.insert(next).second)
            damaged(m_where, "the pages of its definition form a loop at page " + num(next));
        const unsigned char* p = m_file.loadAside(next, m_where, "a page of its definition");
        if (p[0] != PageDefinition)
            damaged(m_where, "page " + num(next) + ", named as part of its definition, is not a table definition (type "
                                 + hex2(p[0]) + ")");
        next = get32(p + 4);
    }
}

// The bytes of a map row (page << 8 | row), checked to be a live row of a
// data page.
std::vector<unsigned char> CheckedTable::mapRow(uint32_t pointer, const char* role)
{
    // The low byte is the row and the rest is the page: 0x1203 names row 3 of page 0x12.
    const uint32_t page = pointer >> 8;
    const int row = int(pointer & 0xFF);
    const unsigned char* p = m_file.loadAside(page, m_where, role);
    if (p[0] != PageData)
        damaged(m_where, std::string(role) + " lies on page " + num(page) + ", which is not a data page (type "
                             + hex2(p[0]) + ")");
    const int count = rowCount(p, m_where, page);
    if (row >= count)
        damaged(m_where, std::string(role) + " is row " + num(row) + " of page " + num(page) + ", which holds "
                             + num(count) + " rows");
    const RowSlot slot = rowSlot(p, row);
    if (slot.flags != 0)
        damaged(m_where, std::string(role) + " (row " + num(row) + " of page " + num(page) + ") is marked deleted or moved");
    requireInside(slot, count, row, m_where, page);
    // Copied because the next loadAside overwrites the second buffer.
    return std::vector<unsigned char>(p + slot.start, p + slot.end);
}

// The map comes in two forms: inline (a first page and a bitmap of the
// pages after it) or through map pages, each a bitmap of 32,736 pages.
void CheckedTable::readPageMap(const std::vector<unsigned char>& map)
{
    // Each page is checked as a 64-bit number before it is narrowed, so a large bitmap base cannot
    // wrap into a small valid page number.
    auto add = [&](uint64_t page) {
        if (page >= m_file.pageCount())
            damaged(m_where, "page " + num(page) + " of its page map lies beyond the end of the file, which has "
                                 + num(m_file.pageCount()) + " pages");
        m_pages.push_back(uint32_t(page));
    };
    // Bit b of byte i names page first + 8i + b, lowest bit first: with first 100 and a first byte
    // of 0x05, pages 100 and 102 are added.
    auto addBits = [&](const unsigned char* bits, size_t bytes, uint64_t first) {
        for (size_t i = 0; i < bytes; ++i)
            for (int b = 0; b < 8; ++b)
                if (bits[i] & (1 << b))
                    add(first + i * 8 + uint64_t(b));
    };
    if (map.size() >= 5 && map[0] == 0x00) {
        addBits(map.data() + 5, map.size() - 5, get32(map.data() + 1));
        return;
    }
    // Entry e of the list is a map page whose bitmap starts at page e times PagesPerMapPage; an
    // entry of zero means there is no map page for that range.
    if (map.size() >= 1 && map[0] == 0x01) {
        constexpr uint64_t PagesPerMapPage = (PageSize - 4) * 8;
        std::vector<unsigned char> bits(PageSize - 4);
        for (size_t e = 0; 1 + 4 * e + 4 <= map.size(); ++e) {
            const uint32_t mapPage = get32(map.data() + 1 + 4 * e);
            if (mapPage == 0)
                continue;
            const unsigned char* p = m_file.loadAside(mapPage, m_where, "a page of its page map");
            if (p[0] != PageUsageMap)
                damaged(m_where, "page " + num(mapPage) + ", named as part of its page map, is not a map page (type "
                                     + hex2(p[0]) + ")");
            std::memcpy(bits.data(), p + 4, bits.size());
            addBits(bits.data(), bits.size(), e * PagesPerMapPage);
        }
        return;
    }
    damaged(m_where, "its page map has an unknown form (" + num(map.size()) + " bytes, type "
                         + hex2(map.empty() ? 0 : map[0]) + ")");
}

void CheckedTable::checkColumns(uint16_t maxColumns)
{
    // Column numbers already seen are recorded so a duplicate is caught; each number must also
    // fall below the definition's own maximum.
    std::bitset<MDB_MAX_COLS> numbers;
    for (unsigned i = 0; i < m_def->num_cols; ++i) {
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(m_def->columns, i));
        if (col->col_num >= maxColumns || col->col_num >= MDB_MAX_COLS || numbers.test(size_t(col->col_num)))
            damaged(m_where, "column '" + std::string(col->name) + "' has a bad or repeated number ("
                                 + num(unsigned(col->col_num)) + ")");
        numbers.set(size_t(col->col_num));
        if (!col->is_fixed && col->var_col_num >= m_def->num_var_cols)
            damaged(m_where, "column '" + std::string(col->name) + "' has a bad variable-column number ("
                                 + num(col->var_col_num) + ")");
    }
}

// A data page belongs to this table when its owner field names this table's definition page.
void CheckedTable::requireOwnDataPage(const unsigned char* page, uint32_t pageNumber, const char* role) const
{
    if (page[0] != PageData || get32(page + 4) != m_definitionPage)
        damaged(m_where, "page " + num(pageNumber) + " (" + role + ") is not one of its data pages (type "
                             + hex2(page[0]) + ", owner page " + num(get32(page + 4)) + ")");
}

// After libmdb splits the row, every non-null field except booleans must lie inside the row's own
// bytes.
void CheckedTable::crack(const RowSlot& slot, uint32_t page, int row, std::vector<MdbField>& fields) const
{
    if (mdb_crack_row(m_def.get(), slot.start, size_t(slot.end - slot.start), fields.data()) < 0)
        damaged(m_where, "row " + num(row) + " of page " + num(page) + " cannot be taken apart into its columns");
    for (unsigned i = 0; i < m_def->num_cols; ++i) {
        const MdbField& f = fields[i];
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(m_def->columns, i));
        if (f.is_null || col->col_type == MDB_BOOL)
            continue;
        if (f.start < slot.start || f.siz < 0 || f.start + f.siz > slot.end)
            damaged(m_where, "column '" + std::string(col->name) + "' of row " + num(row) + " of page " + num(page)
                                 + " lies outside its row");
    }
}

// A row that grew after it was written keeps its place in the row table
// with a pointer (row number, 3-byte page number) to its data, which lies
// on another of the table's pages, flagged deleted so that a scan passes it.
void CheckedTable::readMoved(const RowSlot& slot, uint32_t page, int row, std::vector<MdbField>& fields,
                             const RowHandler& onRow)
{
    // The target row must be flagged deleted and nothing else, must lie on one of this table's
    // data pages, and must itself be in place.
    if (slot.end - slot.start < 4)
        damaged(m_where, "moved row " + num(row) + " of page " + num(page) + " is too short for its pointer");
    const unsigned char* p = m_file.mdb()->pg_buf;
    const int targetRow = p[slot.start];
    // Bytes 03 10 00 00 give row 3 of page 16.
    const uint32_t targetPage = uint32_t(p[slot.start + 1]) | uint32_t(p[slot.start + 2]) << 8
                                | uint32_t(p[slot.start + 3]) << 16;
    const unsigned char* t = m_file.load(targetPage, m_where, "the data of a moved row");
    requireOwnDataPage(t, targetPage, "the data of a moved row");
    const int count = rowCount(t, m_where, targetPage);
    if (targetRow >= count)
        damaged(m_where, "moved row " + num(row) + " of page " + num(page) + " points to row " + num(targetRow)
                             + " of page " + num(targetPage) + ", which holds " + num(count) + " rows");
    const RowSlot target = rowSlot(t, targetRow);
    if (target.flags != RowDeleted)
        damaged(m_where, "moved row " + num(row) + " of page " + num(page) + " points to row " + num(targetRow)
                             + " of page " + num(targetPage) + ", which is not the data of a moved row");
    requireInside(target, count, targetRow, m_where, targetPage);
    crack(target, targetPage, targetRow, fields);
    // The target page now fills pg_buf and the cracked fields point into it, so the handler runs
    // before the original page is reloaded.
    onRow(fields.data());
    // Reloading the page being walked restores pg_buf, which walk keeps reading row slots from
    // through its page pointer.
    m_file.load(page, m_where, "a page of its page map");
}

uint64_t CheckedTable::walk(const RowHandler& onRow)
{
    // One field per column plus one spare, reused for every row, so the handler must copy what it
    // needs before it returns.
    std::vector<MdbField> fields(m_def->num_cols + 1);
    uint64_t rows = 0;
    for (const uint32_t page : m_pages) {
        const unsigned char* p = m_file.load(page, m_where, "a page of its page map");
        // Long-value pages may be listed in the map of the table that holds
        // the values; they hold no rows of it.
        if (isLongValuePage(p))
            continue;
        requireOwnDataPage(p, page, "named by its page map");
        const int count = rowCount(p, m_where, page);
        for (int r = 0; r < count; ++r) {
            const RowSlot slot = rowSlot(p, r);
            // Deleted rows are skipped, and so are the targets of moved rows, which carry the
            // deleted flag; a target is read only through the pointer that leads to it.
            if (slot.flags & RowDeleted)
                continue;
            requireInside(slot, count, r, m_where, page);
            // Counting before reading stops at the first surplus row: with 10 rows stored, the
            // eleventh live row raises at once, while finding only 9 raises after the last page.
            if (++rows > m_storedRows)
                damaged(m_where, "page " + num(page) + " holds more rows than the " + num(m_storedRows)
                                     + " that its definition (page " + num(m_definitionPage) + ") stores");
            if (slot.flags & RowMoved) {
                readMoved(slot, page, r, fields, onRow);
                continue;
            }
            crack(slot, page, r, fields);
            onRow(fields.data());
        }
    }
    if (rows != m_storedRows)
        damaged(m_where, num(rows) + " rows found on the " + num(m_pages.size()) + " pages of its page map, but its definition (page "
                             + num(m_definitionPage) + ") stores " + num(m_storedRows));
    return rows;
}

}  // namespace mdbreader
