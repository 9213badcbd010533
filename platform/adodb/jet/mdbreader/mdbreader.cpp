// mdbreader: reads one Access file with libmdb on behalf of the Jet provider
// and streams what it finds to its parent (see reader_protocol.h).
//
// libmdb is not safe on damaged files: it may crash, loop or exhaust memory.
// So it runs here, in a process of its own with a memory limit, whose end the
// parent notices; libmdb's own prints on stdout go to /dev/null, and the
// rows leave through file descriptor 3. libmdb parses; the walk over pages
// and rows, and the checks that make damage an error rather than missing
// rows, are the reader's own (checked_table.h).
#include "catalog.h"
#include "checked_table.h"
#include "jet_text.h"
#include "long_value.h"
#include "output.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace adodb::jet::protocol;
using namespace mdbreader;

namespace {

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
// makes sure it is a regular file that starts like a Jet 4 database, and
// returns a path that names this very file for libmdb, and its size.
std::string openChecked(const char* path, uint64_t& bytes)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    if (n != ssize_t(sizeof head) || st.st_size < 3 * PageSize / 2 || head[0] != 0 || head[1] != 1
        || std::memcmp(head + 4, "Standard Jet DB", 15) != 0)
        fail(ErrNotDatabase, std::string("'") + path + "' is not an Access database.");
    // Jet 3 files keep text in a code page, not in UCS-2: refused rather
    // than read wrong.
    if (head[0x14] != 1)
        fail(ErrNotDatabase, std::string("'") + path + "' is not an Access 2000-2003 (Jet 4) database.");
    bytes = uint64_t(st.st_size);
    // The descriptor stays open for the life of the process: libmdb reopens
    // the same open file through /proc.
    return "/proc/self/fd/" + std::to_string(fd);
}

struct MdbHandleCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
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

struct ColumnPlan {
    const MdbColumn* col;
    int type;
    int fixedSize;  // bytes a fixed value needs
};

std::vector<ColumnPlan> sendHeader(MdbTableDef* table)
{
    std::vector<ColumnPlan> plan;
    Message m;
    m.u8(MsgHeader);
    m.u16(uint16_t(table->num_cols));
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, i));
        plan.push_back({col, col->col_type, fixedBytes(col->col_type)});
        m.u8(uint8_t(col->col_type));
        m.u8(uint8_t((col->is_long_auto ? FlagAutoNumber : 0) | FlagNullable));
        m.u16(uint16_t(col->col_size));
        // libmdb names the definition's precision byte col_scale and its
        // scale byte col_prec.
        m.u8(uint8_t(col->col_scale));
        m.u8(uint8_t(col->col_prec));
        const size_t n = std::strlen(col->name);
        m.u16(uint16_t(n));
        m.put(col->name, n);
    }
    out.send(m);
    out.flush();
    return plan;
}

// Builds one row message: 'R', the length of the values, the values. The
// row is sent only once it is whole, so an error found half-way through a
// row reaches the provider as an error, not inside a row.
class RowEncoder {
public:
    RowEncoder(JetFile& file, const CheckedTable& table, std::vector<ColumnPlan> plan)
        : m_file(file), m_table(table), m_plan(std::move(plan))
    {
    }

    void send(const MdbField* fields)
    {
        m_values.clear();
        for (size_t i = 0; i < m_plan.size(); ++i)
            value(m_plan[i], fields[i]);
        out.u8(MsgRow);
        out.u32(uint32_t(m_values.bytes().size()));
        out.send(m_values);
    }

private:
    void text(const std::u16string& s)
    {
        m_values.u8(TagText);
        m_values.u32(uint32_t(s.size()));
        m_values.put(s.data(), s.size() * 2);
    }

    void value(const ColumnPlan& c, const MdbField& f)
    {
        if (c.type == MDB_BOOL) {
            m_values.u8(f.is_null ? TagFalse : TagTrue);
            return;
        }
        if (f.is_null) {
            m_values.u8(TagNull);
            return;
        }
        if (c.fixedSize > 0 && f.siz < c.fixedSize)
            damaged(m_table.where(), "a value of column '" + std::string(c.col->name) + "' is "
                                         + std::to_string(f.siz) + " bytes, too short for its type");
        const unsigned char* p = m_file.mdb()->pg_buf + f.start;
        switch (c.type) {
        case MDB_BYTE: m_values.u8(TagByte); m_values.u8(p[0]); break;
        case MDB_INT: m_values.u8(TagInt16); m_values.put(p, 2); break;
        case MDB_LONGINT: m_values.u8(TagInt32); m_values.put(p, 4); break;
        case MDB_FLOAT: m_values.u8(TagSingle); m_values.put(p, 4); break;
        case MDB_DOUBLE: m_values.u8(TagDouble); m_values.put(p, 8); break;
        case MDB_MONEY: m_values.u8(TagCurrency); m_values.put(p, 8); break;
        case MDB_DATETIME: m_values.u8(TagDate); m_values.put(p, 8); break;
        case MDB_REPID: m_values.u8(TagGuid); m_values.put(p, 16); break;
        case MDB_NUMERIC: m_values.u8(TagNumeric); m_values.put(p, 17); break;
        case MDB_TEXT:
            decodeText(p, size_t(f.siz), m_text);
            text(m_text);
            break;
        case MDB_MEMO:
            readLongValue(m_file, p, f.siz, m_table.where(), c.col->name, m_long);
            decodeText(m_long.data(), m_long.size(), m_text);
            text(m_text);
            break;
        case MDB_OLE:
            readLongValue(m_file, p, f.siz, m_table.where(), c.col->name, m_long);
            m_values.u8(TagBinary);
            m_values.u32(uint32_t(m_long.size()));
            m_values.put(m_long.data(), m_long.size());
            break;
        default:
            m_values.u8(TagBinary);
            m_values.u32(uint32_t(f.siz));
            m_values.put(p, size_t(f.siz));
            break;
        }
    }

    JetFile& m_file;
    const CheckedTable& m_table;
    std::vector<ColumnPlan> m_plan;
    Message m_values;
    std::u16string m_text;
    std::vector<unsigned char> m_long;
};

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

    uint64_t bytes = 0;
    const std::string libPath = openChecked(path, bytes);
    std::unique_ptr<MdbHandle, MdbHandleCloser> mdb(mdb_open(libPath.c_str(), MDB_NOFLAGS));
    if (!mdb)
        fail(ErrNotDatabase, std::string("'") + path + "' is not an Access database.");
    // Text through libmdb's own buffers needs room: below a few KB libmdb
    // writes past its buffers.
    mdb_set_bind_size(mdb.get(), 256 * 1024);
    JetFile file(mdb.get(), path, bytes);

    const std::vector<CatalogTable> tables = readCatalog(file);
    if (mode == "check") {
        out.u8(MsgOk);
        out.flush();
        return 0;
    }

    const CatalogTable* entry = findTable(tables, argv[3]);
    if (!entry)
        fail(ErrNoTable, std::string("The table '") + argv[3] + "' does not exist in '" + path + "'.");
    CheckedTable table(file, "table '" + entry->name + "' of '" + path + "'", entry->name, entry->definitionPage);

    if (mode == "count") {
        const uint64_t n = table.walk([](const MdbField*) {});
        out.u8(MsgCount);
        out.u64(n);
        out.flush();
        return 0;
    }

    RowEncoder rows(file, table, sendHeader(table.def()));
    const uint64_t n = table.walk([&](const MdbField* fields) { rows.send(fields); });
    out.u8(MsgEnd);
    out.u64(n);
    out.flush();
    return 0;
}
