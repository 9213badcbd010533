#pragma once
// Byte-level pieces of the Jet 4 file format that the writer assembles:
// value encodings, the header page and data-page layout.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace jet4::format {

constexpr int PageSize = 4096;
constexpr int RowCountOffset = 12;      // data pages: row count, then row offsets
constexpr int MaxRowsPerPage = 255;     // row numbers are one byte in page pointers
constexpr int MemoHeaderSize = 12;
constexpr uint16_t RowDeleted = 0x8000;  // row-table flags
constexpr uint16_t RowMoved = 0x4000;
constexpr int MapBitsPerPage = (PageSize - 4) * 8;  // pages covered by one usage-map page
constexpr int InlineMapBytes = 64;                  // bitmap bytes of an inline usage map

// Column type codes stored in a table definition.
enum ColumnCode : uint8_t {
    CodeBool = 0x01, CodeByte = 0x02, CodeInt = 0x03, CodeLong = 0x04, CodeMoney = 0x05,
    CodeFloat = 0x06, CodeDouble = 0x07, CodeDateTime = 0x08, CodeText = 0x0A, CodeOle = 0x0B,
    CodeMemo = 0x0C, CodeRepId = 0x0F, CodeNumeric = 0x10,
};

void put16(uint8_t* p, uint16_t v);
void put32(uint8_t* p, uint32_t v);
void append16(QByteArray& b, uint16_t v);
void append32(QByteArray& b, uint32_t v);

// Jet 4 text: "compressed" (FF FE and one byte a character) when every
// character fits a byte other than 0 and that is shorter, else UCS-2LE.
QByteArray encodeText(const QString& text);
// GUID text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional) in
// Windows byte order; empty when the text is not a GUID.
QByteArray encodeGuid(const QString& text);
// A decimal text as Jet's 17-byte Numeric at the given scale; false when it
// has more fraction digits than the scale or more than `precision` digits.
bool encodeNumeric(const QString& decimalText, int precision, int scale, uint8_t out[17]);

// The header page (page 0) of an empty Jet 4 database.
QByteArray headerPage();

// A data page being filled: rows from the end of the page towards its start.
class DataPage {
public:
    explicit DataPage(uint32_t ownerPage, bool longValues = false);
    bool empty() const { return m_rows == 0; }
    int rows() const { return m_rows; }
    bool fits(int rowSize, int rows = 1) const;
    // Adds a row and returns its number on the page. `flags` go into the
    // row's place in the row table (RowDeleted, RowMoved).
    int add(const QByteArray& row, uint16_t flags = 0);
    // Adds a row as Jet leaves one that grew after it was written: a pointer
    // row in its place, and its data flagged deleted so that a scan passes
    // it; the pointer gets its page number from setPageNumber.
    void addMoved(const QByteArray& row);
    void setPageNumber(uint32_t page);
    const uint8_t* data() const { return m_buf; }
    static int maxRowSize() { return PageSize - RowCountOffset - 2 - 2; }

private:
    uint8_t m_buf[PageSize];
    std::vector<int> m_movedPointers;  // offsets of pointer rows awaiting the page number
    int m_rows = 0;
    int m_top = PageSize;  // start of the lowest row
};

}  // namespace jet4::format
