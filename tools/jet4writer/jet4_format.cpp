/*
 * Encodes values and pages in the Jet 4 layout: little-endian integer stores, text, GUID and
 * Numeric values, the header page, and DataPage, which fills one data page. DataPage stores rows
 * downward from the page end while its row table grows up from RowCountOffset, and it updates the
 * free-space word at offset 2 after each add. A page holding moved rows needs setPageNumber before
 * its bytes are written out.
 */
#include "jet4_format.h"

#include <QRegularExpression>
#include <cstring>

namespace jet4::format {

void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void append16(QByteArray& b, uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void append32(QByteArray& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

QByteArray encodeText(const QString& text)
{
    // With the FF FE prefix, compression pays only past two characters: 3 characters take 5 bytes
    // instead of 6, while 2 take 4 bytes either way.
    bool compressible = text.size() > 2;
    for (QChar c : text) {
        // A single zero or wide character sends the whole text to UCS-2LE.
        if (c.unicode() == 0 || c.unicode() > 0xFF) {
            compressible = false;
            break;
        }
    }
    QByteArray out;
    if (compressible) {
        out.reserve(text.size() + 2);
        out.append(char(0xFF));
        out.append(char(0xFE));
        for (QChar c : text)
            out.append(char(c.unicode()));
        return out;
    }
    out.reserve(text.size() * 2);
    for (QChar c : text)
        append16(out, c.unicode());
    return out;
}

QByteArray encodeGuid(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\{?([0-9A-Fa-f]{8})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{12})\\}?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    QByteArray out;
    // The first three groups are stored little-endian, so 12345678 becomes 78 56 34 12; the last
    // two groups keep their written byte order.
    append32(out, m.captured(1).toUInt(nullptr, 16));
    append16(out, uint16_t(m.captured(2).toUInt(nullptr, 16)));
    append16(out, uint16_t(m.captured(3).toUInt(nullptr, 16)));
    out.append(QByteArray::fromHex(m.captured(4).toLatin1()));
    out.append(QByteArray::fromHex(m.captured(5).toLatin1()));
    return out;
}

bool encodeNumeric(const QString& decimalText, int precision, int scale, uint8_t out[17])
{
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const auto m = re.match(decimalText.trimmed());
    // The pattern alone would accept a bare sign or a lone dot, so these are rejected here.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    QString frac = m.captured(3);
    // Only zeros may be dropped past the scale: at scale 2, "1.500" keeps "50", while "1.505"
    // fails below.
    while (frac.size() > scale && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (frac.size() > scale)
        return false;
    // Padding to the scale gives the unscaled integer: "-1234.5678" at scale 4 is 12345678.
    const QString digits = m.captured(2) + frac + QString(scale - frac.size(), QLatin1Char('0'));
    unsigned __int128 value = 0;
    int significant = 0;
    for (QChar c : digits) {
        // Leading zeros are not counted but padding zeros are, so precision 18 with scale 4 allows
        // 14 integer digits.
        if (significant > 0 || c != QLatin1Char('0'))
            ++significant;
        // Allowing at most 28 digits keeps the value below 10^28, which is under 2^96, so the
        // first word written is always zero.
        if (significant > precision || significant > 28)
            return false;
        value = value * 10 + unsigned(c.unicode() - '0');
    }
    std::memset(out, 0, 17);
    out[0] = (m.captured(1) == QLatin1String("-") && value != 0) ? 0x80 : 0x00;
    // Four 32-bit words, most significant first, each little-endian.
    for (int w = 0; w < 4; ++w) {
        const uint32_t word = uint32_t(value >> (32 * (3 - w)));
        put32(out + 1 + 4 * w, word);
    }
    return true;
}

namespace {

void rc4(const uint8_t* key, int keyLen, uint8_t* data, int len)
{
    uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keyLen]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < len; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 0xFF];
    }
}

}  // namespace

QByteArray headerPage()
{
    QByteArray page(PageSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(page.data());
    p[0] = 0x00;
    p[1] = 0x01;
    std::memcpy(p + 4, "Standard Jet DB", 15);
    p[0x14] = 0x01;  // Jet 4
    // The block from 0x18 is stored RC4-encrypted; in clear it holds the
    // database key (0: pages are not encrypted), the code page and the sort
    // order, among others.
    uint8_t block[128] = {};
    put16(block + (0x3C - 0x18), 1252);
    put32(block + (0x6E - 0x18), 0x0409);
    static const uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    rc4(key, 4, block, sizeof block);
    std::memcpy(p + 0x18, block, sizeof block);
    return page;
}

DataPage::DataPage(uint32_t ownerPage, bool longValues)
{
    std::memset(m_buf, 0, sizeof m_buf);
    m_buf[0] = 0x01;
    m_buf[1] = 0x01;
    if (longValues)
        std::memcpy(m_buf + 4, "LVAL", 4);
    else
        put32(m_buf + 4, ownerPage);
    // An empty page's free space is everything after the row-count word: 4096 - 12 - 2 = 4082
    // bytes.
    put16(m_buf + 2, uint16_t(PageSize - RowCountOffset - 2));
}

bool DataPage::fits(int rowSize, int rows) const
{
    if (m_rows + rows > MaxRowsPerPage)
        return false;
    // This is the space check after the add: an empty page taking a 100-byte row needs its row
    // table end, 16, to be at or below 3996.
    const int headerEnd = RowCountOffset + 2 + 2 * (m_rows + rows);
    return m_top - rowSize >= headerEnd;
}

int DataPage::add(const QByteArray& row, uint16_t flags)
{
    // add does no space check of its own; callers call fits first.
    m_top -= int(row.size());
    std::memcpy(m_buf + m_top, row.constData(), size_t(row.size()));
    // Row offsets are at most 0x1000, so they stay clear of the flag bits 0x4000 and 0x8000.
    put16(m_buf + RowCountOffset + 2 + 2 * m_rows, uint16_t(m_top | flags));
    ++m_rows;
    put16(m_buf + RowCountOffset, uint16_t(m_rows));
    put16(m_buf + 2, uint16_t(m_top - (RowCountOffset + 2 + 2 * m_rows)));
    return m_rows - 1;
}

void DataPage::addMoved(const QByteArray& row)
{
    // The pointer row goes first so that the data row added next gets pointerRow + 1, the number
    // stored in the pointer's first byte.
    const int pointerRow = add(QByteArray(4, '\0'), RowMoved);
    m_buf[m_top] = uint8_t(pointerRow + 1);
    m_movedPointers.push_back(m_top);
    add(row, RowDeleted);
}

void DataPage::setPageNumber(uint32_t page)
{
    for (int at : m_movedPointers) {
        // Bytes 1 to 3 hold the low 24 bits of the page number, little-endian, after the row
        // number in byte 0.
        m_buf[at + 1] = uint8_t(page);
        m_buf[at + 2] = uint8_t(page >> 8);
        m_buf[at + 3] = uint8_t(page >> 16);
    }
}

}  // namespace jet4::format
