// mdbreader: reads one Access file with libmdb on behalf of the Jet provider
// and streams what it finds to its parent (see reader_protocol.h).
//
// libmdb is not safe on damaged files: it may crash, loop or exhaust memory.
// So it runs here, in a process of its own with a memory limit, whose end the
// parent notices; libmdb's own prints on stdout go to /dev/null, and the
// rows leave through file descriptor 3.
#include "reader_protocol.h"

#include <glib.h>  // before mdbtools.h: it includes glib inside extern "C"
#include <mdbtools.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace adodb::jet::protocol;

namespace {

constexpr int JetPageSize = 4096;

// Buffered writer on the output descriptor; a closed pipe ends the process.
class Output {
public:
    ~Output() { flush(); }
    void put(const void* p, size_t n)
    {
        if (m_buf.size() + n > Capacity)
            flush();
        const auto* c = static_cast<const char*>(p);
        m_buf.insert(m_buf.end(), c, c + n);
    }
    void u8(uint8_t v) { put(&v, 1); }
    void u16(uint16_t v) { put(&v, 2); }
    void u32(uint32_t v) { put(&v, 4); }
    void u64(uint64_t v) { put(&v, 8); }
    void flush()
    {
        size_t at = 0;
        while (at < m_buf.size()) {
            const ssize_t n = ::write(OutputFd, m_buf.data() + at, m_buf.size() - at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                std::_Exit(3);
            at += size_t(n);
        }
        m_buf.clear();
    }

private:
    static constexpr size_t Capacity = 256 * 1024;
    std::vector<char> m_buf;
};

Output out;

[[noreturn]] void fail(ReaderError code, const std::string& text)
{
    out.u8(MsgError);
    out.u8(code);
    out.u32(uint32_t(text.size()));
    out.put(text.data(), text.size());
    out.flush();
    std::_Exit(0);
}

void limitMemory(long megabytes)
{
#if defined(__SANITIZE_ADDRESS__)
    (void)megabytes;  // the sanitizer reserves far more address space than any limit
#else
    struct rlimit lim;
    lim.rlim_cur = lim.rlim_max = rlim_t(megabytes) * 1024 * 1024;
    setrlimit(RLIMIT_AS, &lim);
#endif
    struct rlimit core = {0, 0};
    setrlimit(RLIMIT_CORE, &core);
}

// Opens the file without blocking (a FIFO would block libmdb for ever),
// makes sure it is a regular file that starts like a Jet database, and
// returns a path that names this very file for libmdb.
std::string openChecked(const char* path, int& fd)
{
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            fail(ErrNotFound, std::string("Could not find file '") + path + "'.");
        fail(ErrCannotOpen, std::string("Cannot open '") + path + "': " + std::strerror(errno) + ".");
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        fail(ErrCannotOpen, std::string("'") + path + "' is not a file.");
    unsigned char head[32];
    ssize_t n = ::pread(fd, head, sizeof head, 0);
    if (n != ssize_t(sizeof head) || st.st_size < 3 * JetPageSize / 2 || head[0] != 0 || head[1] != 1
        || std::memcmp(head + 4, "Standard Jet DB", 15) != 0)
        fail(ErrNotDatabase, std::string("'") + path + "' is not an Access database.");
    // Jet 3 files keep text in a code page, not in UCS-2: refused rather
    // than read wrong.
    if (head[0x14] != 1)
        fail(ErrNotDatabase, std::string("'") + path + "' is not an Access 2000-2003 (Jet 4) database.");
    // Clearing O_NONBLOCK is not needed for a regular file; libmdb reopens
    // the same open file through /proc.
    return "/proc/self/fd/" + std::to_string(fd);
}

struct MdbHandleCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableCloser {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

MdbCatalogEntry* findTable(MdbHandle* mdb, const char* name, const char* path)
{
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        fail(ErrDamaged, std::string("The catalog of '") + path + "' cannot be read: file damaged.");
    gchar* wanted = g_utf8_casefold(name, -1);
    MdbCatalogEntry* found = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog && !found; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type != MDB_TABLE)
            continue;
        gchar* have = g_utf8_casefold(e->object_name, -1);
        if (std::strcmp(have, wanted) == 0)
            found = e;
        g_free(have);
    }
    g_free(wanted);
    if (!found)
        fail(ErrNoTable, std::string("The table '") + name + "' does not exist in '" + path + "'.");
    return found;
}

// Appends Jet 4 text (UCS-2LE, or "compressed": FF FE then one byte a
// character, a 0 byte switching between one and two bytes) as UTF-16.
void decodeText(const unsigned char* p, size_t n, std::u16string& s)
{
    s.clear();
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        bool compressed = true;
        size_t i = 2;
        while (i < n) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
                continue;
            }
            if (compressed) {
                s.push_back(char16_t(p[i]));
                ++i;
            } else {
                if (i + 1 >= n)
                    break;
                s.push_back(char16_t(p[i] | (p[i + 1] << 8)));
                i += 2;
            }
        }
        return;
    }
    s.reserve(n / 2);
    for (size_t i = 0; i + 1 < n; i += 2)
        s.push_back(char16_t(p[i] | (p[i + 1] << 8)));
}

void putText(const std::u16string& s)
{
    out.u8(TagText);
    out.u32(uint32_t(s.size()));
    out.put(s.data(), s.size() * 2);
}

// Reads a memo or OLE value in full through libmdb from the 12-byte field
// header (and inline data) at `start` on the current page. A value that
// comes back shorter than its header says is damage, not a shorter value.
std::vector<unsigned char> readLongValue(MdbHandle* mdb, MdbColumn* col, int start, int size, std::vector<char>& scratch)
{
    std::vector<unsigned char> data;
    if (size < MDB_MEMO_OVERHEAD)
        return data;
    const unsigned char* h = mdb->pg_buf + start;
    const size_t declared = size_t(h[0]) | size_t(h[1]) << 8 | size_t(h[2]) << 16;
    std::memcpy(scratch.data(), h, MDB_MEMO_OVERHEAD);
    col->bind_ptr = scratch.data();
    col->cur_value_start = start;
    col->cur_value_len = size;
    size_t len = 0;
    void* full = mdb_ole_read_full(mdb, col, &len);
    col->bind_ptr = nullptr;
    if (full) {
        const auto* c = static_cast<unsigned char*>(full);
        data.assign(c, c + std::min(len, declared));
        std::free(full);
    }
    if (data.size() < declared)
        fail(ErrDamaged, std::string("A long value of column '") + col->name + "' is damaged: file damaged.");
    return data;
}

struct ColumnPlan {
    MdbColumn* col;
    int type;
    int fixedSize;  // bytes a fixed value needs
};

int fixedBytes(int type)
{
    switch (type) {
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT: case MDB_FLOAT: return 4;
    case MDB_MONEY: case MDB_DOUBLE: case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    case MDB_NUMERIC: return 17;
    default: return 0;
    }
}

void sendHeader(MdbTableDef* table, std::vector<ColumnPlan>& plan)
{
    out.u8(MsgHeader);
    out.u16(uint16_t(table->num_cols));
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        plan.push_back({col, col->col_type, fixedBytes(col->col_type)});
        out.u8(uint8_t(col->col_type));
        out.u8(uint8_t((col->is_long_auto ? FlagAutoNumber : 0) | FlagNullable));
        out.u16(uint16_t(col->col_size));
        // libmdb names the definition's precision byte col_scale and its
        // scale byte col_prec.
        out.u8(uint8_t(col->col_scale));
        out.u8(uint8_t(col->col_prec));
        const size_t n = std::strlen(col->name);
        out.u16(uint16_t(n));
        out.put(col->name, n);
    }
}

void sendRow(MdbHandle* mdb, const std::vector<ColumnPlan>& plan, const MdbField* fields, std::u16string& text,
             std::vector<char>& scratch)
{
    const unsigned char* pg = mdb->pg_buf;
    out.u8(MsgRow);
    for (size_t i = 0; i < plan.size(); ++i) {
        const ColumnPlan& c = plan[i];
        const MdbField& f = fields[i];
        if (c.type == MDB_BOOL) {
            out.u8(f.is_null ? TagFalse : TagTrue);
            continue;
        }
        if (f.is_null || f.start < 0 || f.start + f.siz > JetPageSize
            || (c.fixedSize > 0 && (f.siz < c.fixedSize || f.start + c.fixedSize > JetPageSize))) {
            out.u8(TagNull);
            continue;
        }
        const unsigned char* p = pg + f.start;
        switch (c.type) {
        case MDB_BYTE: out.u8(TagByte); out.u8(p[0]); break;
        case MDB_INT: out.u8(TagInt16); out.put(p, 2); break;
        case MDB_LONGINT: out.u8(TagInt32); out.put(p, 4); break;
        case MDB_FLOAT: out.u8(TagSingle); out.put(p, 4); break;
        case MDB_DOUBLE: out.u8(TagDouble); out.put(p, 8); break;
        case MDB_MONEY: out.u8(TagCurrency); out.put(p, 8); break;
        case MDB_DATETIME: out.u8(TagDate); out.put(p, 8); break;
        case MDB_REPID: out.u8(TagGuid); out.put(p, 16); break;
        case MDB_NUMERIC: out.u8(TagNumeric); out.put(p, 17); break;
        case MDB_TEXT:
            decodeText(p, size_t(f.siz), text);
            putText(text);
            break;
        case MDB_MEMO: {
            const auto data = readLongValue(mdb, c.col, f.start, f.siz, scratch);
            decodeText(data.data(), data.size(), text);
            putText(text);
            break;
        }
        case MDB_OLE: {
            const auto data = readLongValue(mdb, c.col, f.start, f.siz, scratch);
            out.u8(TagBinary);
            out.u32(uint32_t(data.size()));
            out.put(data.data(), data.size());
            break;
        }
        default:
            out.u8(TagBinary);
            out.u32(uint32_t(f.siz));
            out.put(p, size_t(f.siz));
            break;
        }
    }
}

// Walks the table's data pages through its usage map and hands every live
// row to `onRow` (fields cracked from the current page).
template <typename OnRow>
uint64_t walkRows(MdbHandle* mdb, MdbTableDef* table, OnRow onRow)
{
    std::vector<MdbField> fields(table->num_cols + 1);
    uint64_t rows = 0;
    mdb_rewind_table(table);
    while (mdb_read_next_dpg(table)) {
        const int count = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
        for (int r = 0; r < count; ++r) {
            int start = 0;
            size_t size = 0;
            if (mdb_find_row(mdb, r, &start, &size) != 0 || size == 0)
                continue;
            if (start & 0x4000)  // deleted row
                continue;
            start &= 0x1FFF;
            if (mdb_crack_row(table, start, size, fields.data()) < 0)
                continue;
            onRow(fields.data());
            ++rows;
        }
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_DFL);
    if (argc < 3)
        fail(ErrUsage, "usage: mdbreader check|count|rows FILE [TABLE] [MEMORY-MB]");
    const std::string mode = argv[1];
    const char* path = argv[2];
    const bool needsTable = mode == "count" || mode == "rows";
    if ((mode != "check" && !needsTable) || (needsTable && argc < 4))
        fail(ErrUsage, "usage: mdbreader check|count|rows FILE [TABLE] [MEMORY-MB]");
    const int memArg = needsTable ? 4 : 3;
    limitMemory(argc > memArg ? std::atol(argv[memArg]) : 512);

    int fd = -1;
    const std::string libPath = openChecked(path, fd);
    std::unique_ptr<MdbHandle, MdbHandleCloser> mdb(mdb_open(libPath.c_str(), MDB_NOFLAGS));
    if (!mdb)
        fail(ErrNotDatabase, std::string("'") + path + "' is not an Access database.");
    // Text through libmdb's own buffers (the catalog) needs room: below a
    // few KB libmdb writes past its buffers.
    mdb_set_bind_size(mdb.get(), 256 * 1024);

    if (mode == "check") {
        if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
            fail(ErrDamaged, std::string("The catalog of '") + path + "' cannot be read: file damaged.");
        out.u8(MsgOk);
        out.flush();
        return 0;
    }

    MdbCatalogEntry* entry = findTable(mdb.get(), argv[3], path);
    std::unique_ptr<MdbTableDef, TableCloser> table(mdb_read_table(entry));
    if (!table)
        fail(ErrDamaged, std::string("The definition of table '") + argv[3] + "' cannot be read: file damaged.");
    // libmdb reads a usage map without checking it; an empty or unknown one
    // would crash or loop.
    if (!table->usage_map || table->map_sz < 1 || table->usage_map[0] > 1
        || (table->usage_map[0] == 0 && table->map_sz < 5))
        fail(ErrDamaged, std::string("The page map of table '") + argv[3] + "' is invalid: file damaged.");
    if (table->num_cols == 0 || table->num_cols > MDB_MAX_COLS || !mdb_read_columns(table.get())
        || table->columns->len != table->num_cols)
        fail(ErrDamaged, std::string("The columns of table '") + argv[3] + "' cannot be read: file damaged.");

    if (mode == "count") {
        const uint64_t n = walkRows(mdb.get(), table.get(), [](const MdbField*) {});
        out.u8(MsgCount);
        out.u64(n);
        out.flush();
        return 0;
    }

    std::vector<ColumnPlan> plan;
    sendHeader(table.get(), plan);
    out.flush();
    std::u16string text;
    std::vector<char> scratch(256 * 1024);
    const uint64_t n = walkRows(mdb.get(), table.get(), [&](const MdbField* fields) {
        sendRow(mdb.get(), plan, fields, text, scratch);
    });
    out.u8(MsgEnd);
    out.u64(n);
    out.flush();
    return 0;
}
