#pragma once
// The checked walk over a Jet 4 file. libmdb parses definitions and rows, but
// on a damaged file it skips what it cannot read and carries on, so a table
// comes back short with no word said. Here every page is known to lie inside
// the file before libmdb reads it, a table is opened only when its definition
// and page map pass their checks, rows come only from data pages that the
// table owns, and the live rows are counted against the count that the
// definition stores. Any fault ends the reader with "file damaged".
#include <glib.h>  // before mdbtools.h: it includes glib inside extern "C"
#include <mdbtools.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mdbreader {

constexpr int PageSize = 4096;

inline uint16_t get16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

inline uint32_t get32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Page types and data-page layout.
constexpr unsigned char PageData = 0x01;
constexpr unsigned char PageDefinition = 0x02;
constexpr unsigned char PageUsageMap = 0x05;
constexpr int RowCountAt = 12;
constexpr int RowTableAt = 14;
constexpr uint16_t RowDeleted = 0x8000;   // also set on the data half of a moved row
constexpr uint16_t RowMoved = 0x4000;     // the row holds a pointer to its data elsewhere
constexpr uint16_t RowOffsetMask = 0x1FFF;

// The open file: libmdb's handle and the number of whole pages.
class JetFile {
public:
    JetFile(MdbHandle* mdb, std::string path, uint64_t bytes)
        : m_mdb(mdb), m_path(std::move(path)), m_pages(uint32_t(bytes / PageSize))
    {
    }
    MdbHandle* mdb() const { return m_mdb; }
    const std::string& path() const { return m_path; }
    uint32_t pageCount() const { return m_pages; }

    // Reads `page` into libmdb's page buffer (mdb->pg_buf), or beside it
    // into the second buffer, leaving the current page in place. A page
    // outside the file ends the reader; `where` and `role` say whose page.
    const unsigned char* load(uint32_t page, const std::string& where, const char* role);
    const unsigned char* loadAside(uint32_t page, const std::string& where, const char* role);

private:
    void inside(uint32_t page, const std::string& where, const char* role) const;

    MdbHandle* m_mdb;
    std::string m_path;
    uint32_t m_pages;
};

// Bounds of row `row` on a loaded data page, from the page's row table.
struct RowSlot {
    uint16_t flags = 0;
    int start = 0;
    int end = 0;  // one past the last byte
};
// The row count of a loaded data page, its row table checked to fit the page.
int rowCount(const unsigned char* page, const std::string& where, uint32_t pageNumber);
// Row `row` of a loaded data page, as its row table gives it.
RowSlot rowSlot(const unsigned char* page, int row);
// A row that is read must lie between the row table and the page's end,
// before the row that precedes it in the table.
void requireInside(const RowSlot& slot, int count, int row, const std::string& where, uint32_t pageNumber);

struct TableDefCloser {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

class CheckedTable {
public:
    // Checks and reads the definition at `definitionPage` and the page map
    // it names. `where` names the table in messages ("table 'T' of 'FILE'").
    CheckedTable(JetFile& file, std::string where, const std::string& name, uint32_t definitionPage);
    CheckedTable(const CheckedTable&) = delete;
    CheckedTable& operator=(const CheckedTable&) = delete;

    MdbTableDef* def() const { return m_def.get(); }
    // "table 'T' of 'FILE'", for messages.
    const std::string& where() const { return m_where; }

    // Calls `onRow` with the cracked fields of every live row, the row's page
    // in libmdb's page buffer, and returns the rows seen. Ends the reader
    // when a page, a row or the final count fails its check.
    using RowHandler = std::function<void(const MdbField* fields)>;
    uint64_t walk(const RowHandler& onRow);

private:
    void checkDefinitionChain();
    std::vector<unsigned char> mapRow(uint32_t pointer, const char* role);
    void readPageMap(const std::vector<unsigned char>& map);
    void checkColumns(uint16_t maxColumns);
    void requireOwnDataPage(const unsigned char* page, uint32_t pageNumber, const char* role) const;
    void crack(const RowSlot& slot, uint32_t page, int row, std::vector<MdbField>& fields) const;
    void readMoved(const RowSlot& slot, uint32_t page, int row, std::vector<MdbField>& fields,
                   const RowHandler& onRow);

    JetFile& m_file;
    std::string m_where;
    uint32_t m_definitionPage;
    uint32_t m_storedRows = 0;
    MdbCatalogEntry m_entry{};
    std::unique_ptr<MdbTableDef, TableDefCloser> m_def;
    std::vector<uint32_t> m_pages;  // the data pages named by the page map, in order
};

}  // namespace mdbreader
