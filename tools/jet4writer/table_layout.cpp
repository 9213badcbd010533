// Table layout: the columns checked and placed (fixed area, variable
// columns), the table definition pages, and the usage maps of its data pages.
#include "writer_parts.h"

#include <QSet>

#include <cstring>

namespace jet4 {

using namespace format;

namespace {

// Maps each writer type to the type code stored in its column entry of the table definition; a
// value outside the listed cases gets 0.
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

}  // namespace

// Bytes each column takes in the fixed area of a row. Boolean gives 0, so it still counts as a
// fixed column and gets an offset, but it adds nothing to the area's size.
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

std::unique_ptr<Jet4Table::State> makeState(const QString& name, const std::vector<Jet4Column>& columns)
{
    // Only whitespace counts as no name.
    if (name.trimmed().isEmpty())
        throw writerError(QStringLiteral("A table needs a name"));
    // The limit of 255 is checked before any per-column work, so an empty list never reaches the
    // layout loops.
    if (columns.empty() || columns.size() > 255)
        throw writerError(QStringLiteral("Table %1 needs 1 to 255 columns").arg(name));
    auto s = std::make_unique<Jet4Table::State>();
    s->name = name;
    s->columns = columns;
    QSet<QString> names;
    for (Jet4Column& c : s->columns) {
        // Names are compared in upper case, so "Id" and "ID" count as a repeat.
        if (c.name.isEmpty() || names.contains(c.name.toUpper()))
            throw writerError(QStringLiteral("Table %1: empty or repeated column name '%2'").arg(name, c.name));
        names.insert(c.name.toUpper());
        if (c.type == Jet4Type::Text) {
            // A Text size of 0 means the largest size, 255.
            if (c.size == 0)
                c.size = 255;
            if (c.size < 1 || c.size > 255)
                throw writerError(QStringLiteral("Column %1: Text size must be 1 to 255").arg(c.name));
        }
        if (c.autoNumber && c.type != Jet4Type::Long)
            throw writerError(QStringLiteral("Column %1: only a Long column can be an AutoNumber").arg(c.name));
        // Precision must be 1 to 28, and scale 0 up to the precision; numeric(5,5) passes,
        // numeric(5,6) fails.
        if (c.type == Jet4Type::Numeric && (c.precision < 1 || c.precision > 28 || c.scale < 0 || c.scale > c.precision))
            throw writerError(QStringLiteral("Column %1: bad precision or scale").arg(c.name));
    }
    // Fixed columns get consecutive offsets and variable columns consecutive indexes, both in
    // column order. For Long, Text, Double: offsets 0, -1, 4; indexes -1, 0, -1; area size 12;
    // varCount 1.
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

uint32_t definitionPages(qsizetype bytes)
{
    if (bytes <= PageSize)
        return 1;
    // A rounded-up division over the bytes past the first page. With bytes = PageSize + (PageSize
    // - 8) + 1, the rest is PageSize - 7, which needs 2 continuation pages, so 3 pages in all.
    return 1 + uint32_t((bytes - PageSize + (PageSize - 8) - 1) / (PageSize - 8));
}

void writeDefinition(Jet4Writer::File& file, uint32_t firstPage, uint32_t pageCount, const QByteArray& def)
{
    qsizetype at = 0;
    for (uint32_t i = 0; i < pageCount; ++i) {
        QByteArray page(PageSize, '\0');
        // The first page takes the definition from byte 0. The definition's own first 8 bytes
        // become that page's header, and the header writes below overwrite bytes 2 to 7.
        // Continuation pages start their data after an 8-byte header.
        const int start = i == 0 ? 0 : 8;
        const qsizetype n = std::min<qsizetype>(PageSize - start, def.size() - at);
        std::memcpy(page.data() + start, def.constData() + at, size_t(n));
        at += n;
        auto* p = reinterpret_cast<uint8_t*>(page.data());
        p[0] = 0x02;
        p[1] = 0x01;
        // Free bytes left on the page after its data, clamped at 0. A full first page (n =
        // PageSize) therefore reports 0.
        put16(p + 2, uint16_t(std::max<qsizetype>(0, PageSize - 8 - (start + n))));
        // Each page links to the next one; the last page links to 0.
        put32(p + 4, i + 1 < pageCount ? firstPage + i + 1 : 0);
        file.write(firstPage + i, page.constData());
    }
}

QByteArray Jet4Table::State::definition(uint32_t usageMapRow, uint32_t freeMapRow) const
{
    const int n = int(columns.size());
    // The header is 63 bytes; the column entries and the names follow it, in that order.
    QByteArray t(63, '\0');
    auto* h = reinterpret_cast<uint8_t*>(t.data());
    h[0] = 0x02;
    h[1] = 0x01;
    put32(h + 16, uint32_t(rows));
    put32(h + 20, uint32_t(nextAutoNumber));
    h[24] = 0x01;
    h[40] = system ? 0x53 : 0x4E;
    // The column count is stored twice, at 41 and at 45.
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
        // Text length is in bytes, two per character (size 255 gives 510). Fixed columns use their
        // fixed size, Boolean included (0). Memo and Ole store 0.
        if (c.type == Jet4Type::Text)
            len = 2 * c.size;
        else if (fixedOffset[size_t(i)] >= 0)
            len = fixedSize(c.type);
        put16(e + 23, uint16_t(len));
        t.append(reinterpret_cast<const char*>(e), 25);
    }
    for (const Jet4Column& c : columns) {
        // The name length is in bytes. QString::size counts UTF-16 units, so each one takes 2
        // bytes.
        append16(t, uint16_t(c.name.size() * 2));
        for (QChar ch : c.name)
            append16(t, ch.unicode());
    }
    // The total length at offset 8 can only be filled in once every entry and name has been
    // appended.
    put32(reinterpret_cast<uint8_t*>(t.data()) + 8, uint32_t(t.size()));
    return t;
}

// The usage map of the table's data pages (inline when they lie within 512
// pages, else through map pages) and an empty free-space map, as two rows of
// the table's own map page.
void Jet4Table::State::writeMaps()
{
    QByteArray usage;
    // With no data pages, first and last are both 0, so the map is written inline with all bits
    // clear.
    const uint32_t first = dataPages.empty() ? 0 : dataPages.front();
    const uint32_t last = dataPages.empty() ? 0 : dataPages.back();
    // Inline when the span is under InlineMapBytes * 8 pages. Bit (p - first) is set, so pages 10
    // and 12 give first = 10 and bits 0 and 2 of byte 0.
    if (last - first < uint32_t(InlineMapBytes * 8)) {
        usage.append(char(0x00));
        append32(usage, first);
        QByteArray bits(InlineMapBytes, '\0');
        for (uint32_t p : dataPages)
            bits[(p - first) / 8] = char(uchar(bits[(p - first) / 8]) | (1 << ((p - first) % 8)));
        usage.append(bits);
    } else {
        usage.append(char(0x01));
        // Map pages cover the file from page 0 up to the last data page. Map page k holds the bits
        // for pages k*MapBitsPerPage onward, after its 4-byte header.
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
            // A map page with no data pages in its range is never allocated; its slot in the row
            // is 0.
            if (m.isEmpty()) {
                append32(usage, 0);
                continue;
            }
            const uint32_t page = file->allocate();
            file->write(page, m.constData());
            append32(usage, page);
        }
    }
    // The free-space map has the same shape as an inline usage map (type, start page, bits), but
    // everything in it is zero.
    QByteArray freeMap(1 + 4 + InlineMapBytes, '\0');
    DataPage maps(0);
    // The usage map goes in as the first row of the map page and the free-space map as the second.
    maps.add(usage);
    maps.add(freeMap);
    file->write(mapPage, maps.data());
}

}  // namespace jet4
