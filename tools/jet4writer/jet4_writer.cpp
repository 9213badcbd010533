#include "jet4_writer.h"

#include "jet4_format.h"

#include "automation/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace jet4 {

using namespace format;
using automation::RuntimeError;
using automation::VarType;

namespace {

RuntimeError writerError(const QString& text)
{
    return RuntimeError(automation::errc::InvalidProcedureCall, text, QStringLiteral("Jet4Writer"));
}

uint8_t columnCode(Jet4Type t)
{
    switch (t) {
    case Jet4Type::Boolean: return CodeBool;
    case Jet4Type::Byte: return CodeByte;
    case Jet4Type::Integer: return CodeInt;
    case Jet4Type::Long: return CodeLong;
    case Jet4Type::Currency: return CodeMoney;
    case Jet4Type::Single: return CodeFloat;
    case Jet4Type::Double: return CodeDouble;
    case Jet4Type::DateTime: return CodeDateTime;
    case Jet4Type::Text: return CodeText;
    case Jet4Type::Memo: return CodeMemo;
    case Jet4Type::Ole: return CodeOle;
    case Jet4Type::ReplicationId: return CodeRepId;
    case Jet4Type::Numeric: return CodeNumeric;
    }
    return 0;
}

// Bytes in the fixed area; -1 for variable-length columns.
int fixedSize(Jet4Type t)
{
    switch (t) {
    case Jet4Type::Boolean: return 0;
    case Jet4Type::Byte: return 1;
    case Jet4Type::Integer: return 2;
    case Jet4Type::Long: case Jet4Type::Single: return 4;
    case Jet4Type::Currency: case Jet4Type::Double: case Jet4Type::DateTime: return 8;
    case Jet4Type::ReplicationId: return 16;
    case Jet4Type::Numeric: return 17;
    case Jet4Type::Text: case Jet4Type::Memo: case Jet4Type::Ole: return -1;
    }
    return -1;
}

// Long values up to this size are stored inside the row.
constexpr int InlineLongValueLimit = 256;

}  // namespace

Jet4Column Jet4Column::numeric(QString n, int precision, int scale)
{
    Jet4Column c(std::move(n), Jet4Type::Numeric);
    c.precision = precision;
    c.scale = scale;
    return c;
}

// The output file: pages are numbered as they are allocated and written
// where they belong, in any order.
struct Jet4Writer::File {
    int fd = -1;
    QString path;
    uint32_t nextPage = 0;

    File()
    {
        QByteArray tmpl = QFile::encodeName(QDir::tempPath() + QStringLiteral("/jet4writer-XXXXXX"));
        fd = ::mkstemp(tmpl.data());
        if (fd < 0)
            throw writerError(QStringLiteral("Cannot create a temporary file: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        path = QFile::decodeName(tmpl);
    }
    ~File()
    {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
        }
    }
    uint32_t allocate(uint32_t n = 1)
    {
        const uint32_t first = nextPage;
        nextPage += n;
        return first;
    }
    void write(uint32_t page, const void* data)
    {
        const auto* p = static_cast<const char*>(data);
        off_t at = off_t(page) * PageSize;
        size_t left = PageSize;
        while (left > 0) {
            const ssize_t n = ::pwrite(fd, p, left, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw writerError(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
            p += n;
            at += n;
            left -= size_t(n);
        }
    }
    // Stores a memo or OLE value: the 12-byte field header, with the data
    // itself for short values, else pointing at long-value pages.
    QByteArray longValue(const QByteArray& data)
    {
        QByteArray field(MemoHeaderSize, '\0');
        auto* h = reinterpret_cast<uint8_t*>(field.data());
        const uint32_t len = uint32_t(data.size());
        h[0] = uint8_t(len);
        h[1] = uint8_t(len >> 8);
        h[2] = uint8_t(len >> 16);
        if (data.size() <= InlineLongValueLimit) {
            h[3] = 0x80;
            field.append(data);
            return field;
        }
        const int maxRow = DataPage::maxRowSize();
        if (data.size() <= maxRow) {
            h[3] = 0x40;
            const uint32_t page = allocate();
            DataPage lv(0, true);
            lv.add(data);
            write(page, lv.data());
            put32(h + 4, page << 8);
            return field;
        }
        // A chain of rows, one a page, each starting with the next row's pointer.
        h[3] = 0x00;
        const int chunk = maxRow - 4;
        const uint32_t pages = uint32_t((data.size() + chunk - 1) / chunk);
        const uint32_t first = allocate(pages);
        for (uint32_t i = 0; i < pages; ++i) {
            QByteArray row;
            append32(row, i + 1 < pages ? (first + i + 1) << 8 : 0);
            row.append(data.mid(qsizetype(i) * chunk, chunk));
            DataPage lv(0, true);
            lv.add(row);
            write(first + i, lv.data());
        }
        put32(h + 4, first << 8);
        return field;
    }
};

struct Jet4Table::State {
    Jet4Writer::File* file = nullptr;
    QString name;
    std::vector<Jet4Column> columns;
    bool system = false;
    uint32_t tdefPage = 0;
    uint32_t tdefPageCount = 1;
    uint32_t mapPage = 0;
    std::vector<int> fixedOffset;  // per column; -1 for variable columns
    std::vector<int> varIndex;     // per column; -1 for fixed columns
    int fixedAreaSize = 0;
    int varCount = 0;
    std::unique_ptr<DataPage> current;
    std::vector<uint32_t> dataPages;
    long rows = 0;
    int64_t nextAutoNumber = 1;

    QByteArray definition(uint32_t usageMapRow, uint32_t freeMapRow) const;
    QByteArray encodeRow(const std::vector<Variant>& values);
    void flush();
    void writeMaps();
};

namespace {

QByteArray fixedValue(const Jet4Column& c, const Variant& v)
{
    QByteArray b;
    switch (c.type) {
    case Jet4Type::Byte: b.append(char(v.toByte())); break;
    case Jet4Type::Integer: append16(b, uint16_t(v.toInteger())); break;
    case Jet4Type::Long: append32(b, uint32_t(v.toLong())); break;
    case Jet4Type::Single: {
        const float f = v.toSingle();
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        append32(b, bits);
        break;
    }
    case Jet4Type::Double:
    case Jet4Type::DateTime: {
        const double d = c.type == Jet4Type::Double ? v.toDouble() : v.toDate().serial;
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        append32(b, uint32_t(bits));
        append32(b, uint32_t(bits >> 32));
        break;
    }
    case Jet4Type::Currency: {
        const uint64_t s = uint64_t(v.toCurrency().scaled);
        append32(b, uint32_t(s));
        append32(b, uint32_t(s >> 32));
        break;
    }
    case Jet4Type::ReplicationId:
        b = encodeGuid(v.toString());
        if (b.isEmpty())
            throw automation::vbError(automation::errc::TypeMismatch);
        break;
    case Jet4Type::Numeric: {
        uint8_t raw[17];
        if (!encodeNumeric(v.toDecimal().text, c.precision, c.scale, raw))
            throw automation::vbError(automation::errc::Overflow);
        b = QByteArray(reinterpret_cast<const char*>(raw), 17);
        break;
    }
    default: break;
    }
    return b;
}

}  // namespace

QByteArray Jet4Table::State::encodeRow(const std::vector<Variant>& values)
{
    if (values.size() != columns.size())
        throw writerError(QStringLiteral("Table %1 has %2 columns; the row has %3 values")
                              .arg(name).arg(columns.size()).arg(values.size()));
    const int n = int(columns.size());
    QByteArray fixed(fixedAreaSize, '\0');
    std::vector<QByteArray> var(static_cast<size_t>(varCount));
    std::vector<bool> present(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        const Jet4Column& c = columns[size_t(i)];
        Variant v = values[size_t(i)];
        if (c.autoNumber) {
            if (v.isEmpty() || v.isNull()) {
                v = Variant::fromLong(automation::checkedLong(nextAutoNumber));
            }
            nextAutoNumber = std::max<int64_t>(nextAutoNumber, int64_t(v.toLong()) + 1);
        }
        if (c.type == Jet4Type::Boolean) {
            present[size_t(i)] = !v.isNull() && !v.isEmpty() && v.toBoolean();
            continue;
        }
        if (v.isNull() || v.isEmpty())
            continue;
        present[size_t(i)] = true;
        if (fixedOffset[size_t(i)] >= 0) {
            const QByteArray b = fixedValue(c, v);
            std::memcpy(fixed.data() + fixedOffset[size_t(i)], b.constData(), size_t(b.size()));
            continue;
        }
        QByteArray& out = var[size_t(varIndex[size_t(i)])];
        if (c.type == Jet4Type::Text) {
            const QString s = v.toString();
            if (s.size() > c.size)
                throw writerError(QStringLiteral("Value too long for %1.%2 (%3 characters, at most %4)")
                                      .arg(name, c.name).arg(s.size()).arg(c.size));
            out = encodeText(s);
        } else if (c.type == Jet4Type::Memo) {
            const QString s = v.toString();
            // Access compresses memo text only up to 1024 characters.
            QByteArray raw = s.size() <= 1024 ? encodeText(s) : QByteArray();
            if (raw.isEmpty() && !s.isEmpty())
                for (QChar ch : s)
                    append16(raw, ch.unicode());
            out = file->longValue(raw);
        } else {
            out = file->longValue(v.toBytes());
        }
    }

    QByteArray row;
    append16(row, uint16_t(n));
    row.append(fixed);
    if (varCount > 0) {
        std::vector<uint16_t> offsets(static_cast<size_t>(varCount));
        for (int k = 0; k < varCount; ++k) {
            offsets[size_t(k)] = uint16_t(row.size());
            row.append(var[size_t(k)]);
        }
        append16(row, uint16_t(row.size()));  // end of the variable data
        for (int k = varCount - 1; k >= 0; --k)
            append16(row, offsets[size_t(k)]);
        append16(row, uint16_t(varCount));
    }
    QByteArray mask((n + 7) / 8, '\0');
    for (int i = 0; i < n; ++i)
        if (present[size_t(i)])
            mask[i / 8] = char(uchar(mask[i / 8]) | (1 << (i % 8)));
    row.append(mask);
    if (row.size() > DataPage::maxRowSize())
        throw writerError(QStringLiteral("Row of %1 bytes does not fit a page in table %2").arg(row.size()).arg(name));
    return row;
}

void Jet4Table::State::flush()
{
    if (!current || current->empty())
        return;
    const uint32_t page = file->allocate();
    current->setPageNumber(page);
    file->write(page, current->data());
    dataPages.push_back(page);
    current = std::make_unique<DataPage>(tdefPage);
}

QByteArray Jet4Table::State::definition(uint32_t usageMapRow, uint32_t freeMapRow) const
{
    const int n = int(columns.size());
    QByteArray t(63, '\0');
    auto* h = reinterpret_cast<uint8_t*>(t.data());
    h[0] = 0x02;
    h[1] = 0x01;
    put32(h + 16, uint32_t(rows));
    put32(h + 20, uint32_t(nextAutoNumber));
    h[24] = 0x01;
    h[40] = system ? 0x53 : 0x4E;
    put16(h + 41, uint16_t(n));
    put16(h + 43, uint16_t(varCount));
    put16(h + 45, uint16_t(n));
    put32(h + 55, usageMapRow);
    put32(h + 59, freeMapRow);
    for (int i = 0; i < n; ++i) {
        const Jet4Column& c = columns[size_t(i)];
        uint8_t e[25] = {};
        e[0] = columnCode(c.type);
        put16(e + 5, uint16_t(i));
        put16(e + 7, uint16_t(varIndex[size_t(i)] >= 0 ? varIndex[size_t(i)] : 0));
        put16(e + 9, uint16_t(i));
        if (c.type == Jet4Type::Text || c.type == Jet4Type::Memo) {
            put16(e + 11, 0x0409);  // General sort order
            e[16] = 0x01;           // compressed Unicode allowed
        } else if (c.type == Jet4Type::Numeric) {
            e[11] = uint8_t(c.precision);
            e[12] = uint8_t(c.scale);
        }
        uint8_t flags = 0x02;  // may be Null
        if (fixedOffset[size_t(i)] >= 0)
            flags |= 0x01;
        if (c.autoNumber)
            flags |= 0x04;
        e[15] = flags;
        put16(e + 21, uint16_t(fixedOffset[size_t(i)] >= 0 ? fixedOffset[size_t(i)] : 0));
        int len = 0;
        if (c.type == Jet4Type::Text)
            len = 2 * c.size;
        else if (fixedOffset[size_t(i)] >= 0)
            len = fixedSize(c.type);
        put16(e + 23, uint16_t(len));
        t.append(reinterpret_cast<const char*>(e), 25);
    }
    for (const Jet4Column& c : columns) {
        append16(t, uint16_t(c.name.size() * 2));
        for (QChar ch : c.name)
            append16(t, ch.unicode());
    }
    put32(reinterpret_cast<uint8_t*>(t.data()) + 8, uint32_t(t.size()));
    return t;
}

// The usage map of the table's data pages (inline when they lie within 512
// pages, else through map pages) and an empty free-space map, as two rows of
// the table's own map page.
void Jet4Table::State::writeMaps()
{
    QByteArray usage;
    const uint32_t first = dataPages.empty() ? 0 : dataPages.front();
    const uint32_t last = dataPages.empty() ? 0 : dataPages.back();
    if (last - first < uint32_t(InlineMapBytes * 8)) {
        usage.append(char(0x00));
        append32(usage, first);
        QByteArray bits(InlineMapBytes, '\0');
        for (uint32_t p : dataPages)
            bits[(p - first) / 8] = char(uchar(bits[(p - first) / 8]) | (1 << ((p - first) % 8)));
        usage.append(bits);
    } else {
        usage.append(char(0x01));
        const uint32_t mapPages = last / uint32_t(MapBitsPerPage) + 1;
        std::vector<QByteArray> maps(mapPages);
        for (uint32_t p : dataPages) {
            QByteArray& m = maps[p / uint32_t(MapBitsPerPage)];
            if (m.isEmpty()) {
                m = QByteArray(PageSize, '\0');
                m[0] = 0x05;
                m[1] = 0x01;
            }
            const uint32_t bit = p % uint32_t(MapBitsPerPage);
            m[4 + int(bit / 8)] = char(uchar(m[4 + int(bit / 8)]) | (1 << (bit % 8)));
        }
        for (const QByteArray& m : maps) {
            if (m.isEmpty()) {
                append32(usage, 0);
                continue;
            }
            const uint32_t page = file->allocate();
            file->write(page, m.constData());
            append32(usage, page);
        }
    }
    QByteArray freeMap(1 + 4 + InlineMapBytes, '\0');
    DataPage maps(0);
    maps.add(usage);
    maps.add(freeMap);
    file->write(mapPage, maps.data());
}

Jet4Table::Jet4Table(std::unique_ptr<State> state) : d(std::move(state)) {}
Jet4Table::~Jet4Table() = default;

const QString& Jet4Table::name() const
{
    return d->name;
}

long Jet4Table::rowCount() const
{
    return d->rows;
}

void Jet4Table::addRow(const std::vector<Variant>& values)
{
    const QByteArray row = d->encodeRow(values);
    if (!d->current->fits(int(row.size())))
        d->flush();
    d->current->add(row);
    ++d->rows;
}

void Jet4Table::addDeletedRow(const std::vector<Variant>& values)
{
    const QByteArray row = d->encodeRow(values);
    if (!d->current->fits(int(row.size())))
        d->flush();
    // Jet sets both flags on a deleted row.
    d->current->add(row, RowDeleted | RowMoved);
}

void Jet4Table::addMovedRow(const std::vector<Variant>& values)
{
    const QByteArray row = d->encodeRow(values);
    if (row.size() + 4 + 2 > DataPage::maxRowSize())
        throw writerError(QStringLiteral("Row of %1 bytes is too long to be stored moved in table %2").arg(row.size()).arg(d->name));
    if (!d->current->fits(int(row.size()) + 4, 2))
        d->flush();
    d->current->addMoved(row);
    ++d->rows;
}

Jet4Writer::Jet4Writer() : m_file(std::make_unique<File>())
{
    m_file->allocate(4);  // header, spare, catalog definition, catalog maps
}

Jet4Writer::~Jet4Writer() = default;

uint32_t Jet4Writer::pageCount() const
{
    return m_file->nextPage;
}

namespace {

std::unique_ptr<Jet4Table::State> makeState(const QString& name, const std::vector<Jet4Column>& columns)
{
    if (name.trimmed().isEmpty())
        throw writerError(QStringLiteral("A table needs a name"));
    if (columns.empty() || columns.size() > 255)
        throw writerError(QStringLiteral("Table %1 needs 1 to 255 columns").arg(name));
    auto s = std::make_unique<Jet4Table::State>();
    s->name = name;
    s->columns = columns;
    QSet<QString> names;
    for (Jet4Column& c : s->columns) {
        if (c.name.isEmpty() || names.contains(c.name.toUpper()))
            throw writerError(QStringLiteral("Table %1: empty or repeated column name '%2'").arg(name, c.name));
        names.insert(c.name.toUpper());
        if (c.type == Jet4Type::Text) {
            if (c.size == 0)
                c.size = 255;
            if (c.size < 1 || c.size > 255)
                throw writerError(QStringLiteral("Column %1: Text size must be 1 to 255").arg(c.name));
        }
        if (c.autoNumber && c.type != Jet4Type::Long)
            throw writerError(QStringLiteral("Column %1: only a Long column can be an AutoNumber").arg(c.name));
        if (c.type == Jet4Type::Numeric && (c.precision < 1 || c.precision > 28 || c.scale < 0 || c.scale > c.precision))
            throw writerError(QStringLiteral("Column %1: bad precision or scale").arg(c.name));
    }
    for (const Jet4Column& c : s->columns) {
        const int size = fixedSize(c.type);
        if (size >= 0) {
            s->fixedOffset.push_back(s->fixedAreaSize);
            s->varIndex.push_back(-1);
            s->fixedAreaSize += size;
        } else {
            s->fixedOffset.push_back(-1);
            s->varIndex.push_back(s->varCount++);
        }
    }
    return s;
}

// Pages a definition of `bytes` bytes takes: the first page holds a whole
// page, each continuation page all but its 8-byte header.
uint32_t definitionPages(qsizetype bytes)
{
    if (bytes <= PageSize)
        return 1;
    return 1 + uint32_t((bytes - PageSize + (PageSize - 8) - 1) / (PageSize - 8));
}

void writeDefinition(Jet4Writer::File& file, uint32_t firstPage, uint32_t pageCount, const QByteArray& def)
{
    qsizetype at = 0;
    for (uint32_t i = 0; i < pageCount; ++i) {
        QByteArray page(PageSize, '\0');
        const int start = i == 0 ? 0 : 8;
        const qsizetype n = std::min<qsizetype>(PageSize - start, def.size() - at);
        std::memcpy(page.data() + start, def.constData() + at, size_t(n));
        at += n;
        auto* p = reinterpret_cast<uint8_t*>(page.data());
        p[0] = 0x02;
        p[1] = 0x01;
        put16(p + 2, uint16_t(std::max<qsizetype>(0, PageSize - 8 - (start + n))));
        put32(p + 4, i + 1 < pageCount ? firstPage + i + 1 : 0);
        file.write(firstPage + i, page.constData());
    }
}

}  // namespace

Jet4Table& Jet4Writer::addTable(const QString& name, const std::vector<Jet4Column>& columns)
{
    if (m_saved)
        throw writerError(QStringLiteral("The database has been saved already"));
    for (const auto& t : m_tables)
        if (t->name().compare(name, Qt::CaseInsensitive) == 0)
            throw writerError(QStringLiteral("Table %1 exists already").arg(name));
    auto state = makeState(name, columns);
    state->file = m_file.get();
    state->tdefPageCount = definitionPages(state->definition(0, 0).size());
    state->tdefPage = m_file->allocate(state->tdefPageCount);
    state->mapPage = m_file->allocate();
    state->current = std::make_unique<DataPage>(state->tdefPage);
    m_tables.push_back(std::unique_ptr<Jet4Table>(new Jet4Table(std::move(state))));
    return *m_tables.back();
}

void Jet4Writer::save(const QString& path)
{
    if (m_saved)
        throw writerError(QStringLiteral("The database has been saved already"));
    File& f = *m_file;

    // The catalog: one row per table, MSysObjects itself included.
    auto catalog = makeState(QStringLiteral("MSysObjects"),
                             {{"Id", Jet4Type::Long}, {"ParentId", Jet4Type::Long}, {"Name", Jet4Type::Text, 128},
                              {"Type", Jet4Type::Integer}, {"Flags", Jet4Type::Long}, {"LvProp", Jet4Type::Ole}});
    catalog->file = &f;
    catalog->system = true;
    catalog->tdefPage = 2;
    catalog->mapPage = 3;
    catalog->current = std::make_unique<DataPage>(2);
    auto addCatalogRow = [&](uint32_t id, const QString& name, bool system) {
        const QByteArray row = catalog->encodeRow(
            {Variant::fromLong(int32_t(id)), Variant::fromLong(0x0F000001), Variant::fromString(name),
             Variant::fromInteger(1), Variant::fromLong(system ? int32_t(0x80000002u) : 0), Variant::null()});
        if (!catalog->current->fits(int(row.size())))
            catalog->flush();
        catalog->current->add(row);
        ++catalog->rows;
    };
    addCatalogRow(2, QStringLiteral("MSysObjects"), true);
    for (const auto& t : m_tables)
        addCatalogRow(t->d->tdefPage, t->d->name, false);
    catalog->flush();
    catalog->writeMaps();
    writeDefinition(f, 2, 1, catalog->definition(3u << 8, (3u << 8) | 1));

    for (const auto& t : m_tables) {
        auto& s = *t->d;
        s.flush();
        s.writeMaps();
        writeDefinition(f, s.tdefPage, s.tdefPageCount, s.definition(s.mapPage << 8, (s.mapPage << 8) | 1));
    }

    DataPage spare(0);
    f.write(1, spare.data());
    f.write(0, headerPage().constData());
    // The finished pages are copied beside `path` and renamed over it, so an
    // earlier file is replaced only by a whole database.
    automation::AtomicFile out(path);
    if (::lseek(f.fd, 0, SEEK_SET) != 0)
        throw writerError(QStringLiteral("Cannot read %1: %2").arg(f.path, QString::fromLocal8Bit(std::strerror(errno))));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(f.fd, chunk.data(), size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw writerError(QStringLiteral("Cannot read %1: %2").arg(f.path, QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0)
            break;
        out.write(QByteArray::fromRawData(chunk.constData(), n));
    }
    out.commit();
    m_saved = true;
}

}  // namespace jet4
