/*
 * Turns the reader process's messages into row streams. ReaderRowStream reads a header of column
 * descriptions, then one length-framed message per row, and finally an end message with the
 * reader's count; each tagged value becomes a Variant. checkDatabase and countRows run the reader
 * in their own modes for a single reply. VectorRowStream, FilteredRowStream and sorted build the
 * in-memory, filtered and ordered streams that the Jet session combines. A reply that does not fit
 * the protocol becomes a RuntimeError from the engine source.
 */
#include "jet_row_stream.h"

#include "adodb/read_ahead.h"

#include "reader_protocol.h"

#include "automation/runtime_error.h"

#include <algorithm>
#include <cstring>

namespace adodb::jet {

using automation::RuntimeError;
using namespace protocol;

namespace {

constexpr int32_t NoSuchTable = static_cast<int32_t>(0x80040E37);
const QString EngineSource = QStringLiteral("Microsoft JET Database Engine");

// An error message holds a code byte, a 32-bit length and that many bytes of UTF-8 text. The
// process is finished before the throw. Only the no-table code maps to NoSuchTable; every other
// code becomes an unspecified error.
[[noreturn]] void raiseReaderError(ReaderProcess& proc)
{
    const uint8_t code = proc.u8();
    const uint32_t len = proc.u32();
    const QString text = QString::fromUtf8(proc.take(len), qsizetype(len));
    proc.finish();
    const int32_t number = code == ErrNoTable ? NoSuchTable : automation::errc::UnspecifiedError;
    throw RuntimeError(number, text, EngineSource);
}

[[noreturn]] void unexpected(ReaderProcess& proc, uint8_t kind)
{
    // A well-formed reader never sends this: treat it as damage.
    (void)proc;
    throw RuntimeError(automation::errc::UnspecifiedError,
                       QStringLiteral("The Access reader sent an unexpected message (%1): file damaged.").arg(int(kind)),
                       EngineSource);
}

// The table is added only when it is not null. A default QString leaves it out, while an empty but
// non-null name would still be passed.
QStringList readerArgs(const char* mode, const QString& path, const QString& table = {})
{
    QStringList a{QLatin1String(mode), path};
    if (!table.isNull())
        a << table;
    return a;
}

// Any Jet type not listed is exposed as variable binary.
DataTypeEnum adoType(uint8_t jet)
{
    switch (jet) {
    case JetBool: return adBoolean;
    case JetByte: return adUnsignedTinyInt;
    case JetInt: return adSmallInt;
    case JetLong: return adInteger;
    case JetMoney: return adCurrency;
    case JetFloat: return adSingle;
    case JetDouble: return adDouble;
    case JetDateTime: return adDate;
    case JetText: return adVarWChar;
    case JetMemo: return adLongVarWChar;
    case JetOle: return adLongVarBinary;
    case JetRepId: return adGUID;
    case JetNumeric: return adNumeric;
    default: return adVarBinary;
    }
}

// The first three groups (4, 2 and 2 bytes) are read little-endian, and the last 8 bytes are read
// in order, with a dash after the second of them. So bytes 01 02 03 04 begin the text as 04030201.
// The text is upper-cased, braces included.
QString guidText(const unsigned char* b)
{
    auto le32 = [&](int at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
    auto le16 = [&](int at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; };
    QString s = QStringLiteral("{%1-%2-%3-").arg(le32(0), 8, 16, QLatin1Char('0')).arg(le16(4), 4, 16, QLatin1Char('0')).arg(le16(6), 4, 16, QLatin1Char('0'));
    for (int i = 8; i < 16; ++i) {
        if (i == 10)
            s += QLatin1Char('-');
        s += QStringLiteral("%1").arg(uint32_t(b[i]), 2, 16, QLatin1Char('0'));
    }
    s += QLatin1Char('}');
    return s.toUpper();
}

// Reads 17 bytes: the top bit of the first byte is the sign, and the next 16 form four
// little-endian 32-bit words, most significant word first. Together they make the 128-bit
// magnitude.
QString numericText(const unsigned char* b, int scale)
{
    unsigned __int128 v = 0;
    for (int w = 0; w < 4; ++w) {
        const unsigned char* p = b + 1 + 4 * w;
        const uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        v = (v << 32) | word;
    }
    QString digits;
    if (v == 0)
        digits = QStringLiteral("0");
    while (v > 0) {
        digits.prepend(QChar(char16_t(u'0' + int(v % 10))));
        v /= 10;
    }
    // Zeros are padded until there are more digits than the scale. So magnitude 5 at scale 3
    // becomes "0005", then "0.005".
    if (scale > 0) {
        while (digits.size() <= scale)
            digits.prepend(QLatin1Char('0'));
        digits.insert(digits.size() - scale, QLatin1Char('.'));
    }
    if (b[0] & 0x80)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

// Copies the bytes instead of casting, so a value at any offset in a message is read with no
// alignment requirement. The bytes are taken in the machine's own order.
template <typename T>
T load(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

class ReaderRowStream : public RowStream {
public:
    // The reader starts and its header is read here, so a missing table or a damaged file raises
    // from the constructor. A memoryMb below 1 counts as 1, so the row cap is never zero.
    ReaderRowStream(const QString& path, const QString& table, const ReaderLimits& limits)
        : m_proc(readerArgs("rows", path, table), limits, path),
          // A row is built whole in the reader's memory, so none is larger.
          m_maxRowBytes(uint64_t(std::max(1L, limits.memoryMb)) * 1024 * 1024)
    {
        const uint8_t kind = m_proc.u8();
        if (kind == MsgError)
            raiseReaderError(m_proc);
        if (kind != MsgHeader)
            unexpected(m_proc, kind);
        // Each column is described by: Jet type, flags, size, precision, scale, then a 16-bit name
        // length and the UTF-8 name.
        const uint16_t n = m_proc.u16();
        for (uint16_t i = 0; i < n; ++i) {
            ColumnInfo c;
            const uint8_t jet = m_proc.u8();
            const uint8_t flags = m_proc.u8();
            const uint16_t size = m_proc.u16();
            const uint8_t precision = m_proc.u8();
            const uint8_t scale = m_proc.u8();
            const uint16_t nameLen = m_proc.u16();
            c.name = QString::fromUtf8(m_proc.take(nameLen), nameLen);
            c.type = adoType(jet);
            c.autoIncrement = (flags & FlagAutoNumber) != 0;
            // Boolean columns are reported as not nullable; every other column as nullable.
            c.nullable = jet != JetBool;
            switch (jet) {
            // Text sizes are halved: a size of 100 gives a defined size of 50.
            case JetText: c.definedSize = size / 2; break;
            case JetMemo: c.definedSize = 536870910; break;
            case JetOle: c.definedSize = 1073741823; break;
            case JetBool: c.definedSize = 2; break;
            default: c.definedSize = size; break;
            }
            // Only numeric columns get precision and scale; other columns keep ColumnInfo's
            // defaults.
            if (jet == JetNumeric) {
                c.precision = precision;
                c.numericScale = scale;
            }
            m_columns.push_back(c);
            // A scale is kept for every column so that readValue can index by column position;
            // only numeric values use it.
            m_scales.push_back(scale);
        }
    }

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }

    bool next(Row& row) override
    {
        // Once the end message has been read, next returns false without touching the finished
        // process.
        if (m_done)
            return false;
        const uint8_t kind = m_proc.u8();
        if (kind == MsgEnd) {
            const uint64_t sent = m_proc.u64();
            m_proc.finish();
            m_done = true;
            // The end message carries the reader's own row count. A mismatch means damage even
            // though every row message was well formed.
            if (sent != m_received)
                throw RuntimeError(automation::errc::UnspecifiedError,
                                   QStringLiteral("The Access reader counted %1 rows, but %2 arrived: file damaged.")
                                       .arg(sent).arg(m_received),
                                   EngineSource);
            return false;
        }
        if (kind == MsgError)
            raiseReaderError(m_proc);
        if (kind != MsgRow)
            unexpected(m_proc, kind);
        const uint32_t length = m_proc.u32();
        // The length is checked before take, so a bogus length cannot ask for more than the reader
        // could have built.
        if (uint64_t(length) > m_maxRowBytes)
            malformedRow();
        Frame frame{m_proc.take(length), length};
        // Values are read in column order, one tag each, from this row's frame only.
        row.resize(m_columns.size());
        for (size_t i = 0; i < m_columns.size(); ++i)
            row[i] = readValue(frame, i);
        // Each row must use its frame exactly; bytes left over also mark the row as malformed.
        if (frame.left != 0)
            malformedRow();
        ++m_received;
        return true;
    }

private:
    // The bytes of one row message; reading past them is a malformed row.
    struct Frame {
        const char* p;
        size_t left;
        // Every read goes through this bound check, so a value can never run past its row message.
        const char* take(size_t n)
        {
            if (n > left)
                malformedRow();
            const char* at = p;
            p += n;
            left -= n;
            return at;
        }
        uint8_t u8() { return static_cast<uint8_t>(*take(1)); }
        uint32_t u32() { return load<uint32_t>(take(4)); }
    };

    [[noreturn]] static void malformedRow()
    {
        throw RuntimeError(automation::errc::UnspecifiedError,
                           QStringLiteral("The Access reader sent a malformed row: file damaged."), EngineSource);
    }

    Variant readValue(Frame& f, size_t column)
    {
        const uint8_t tag = f.u8();
        switch (tag) {
        case TagNull: return Variant::null();
        case TagFalse: return Variant::fromBoolean(false);
        case TagTrue: return Variant::fromBoolean(true);
        case TagByte: return Variant::fromByte(f.u8());
        case TagInt16: return Variant::fromInteger(load<int16_t>(f.take(2)));
        case TagInt32: return Variant::fromLong(load<int32_t>(f.take(4)));
        case TagSingle: return Variant::fromSingle(load<float>(f.take(4)));
        case TagDouble: return Variant::fromDouble(load<double>(f.take(8)));
        case TagCurrency: return Variant::fromCurrency({load<int64_t>(f.take(8))});
        case TagDate: return Variant::fromDate({load<double>(f.take(8))});
        case TagText: {
            const uint32_t units = f.u32();
            // Comparing with half the bytes left means units * 2 is never computed for a count
            // that cannot fit.
            if (units > f.left / 2)
                malformedRow();
            const char* p = f.take(size_t(units) * 2);
            // Text arrives as UTF-16 code units in the machine's byte order.
            return Variant::fromString(QString(reinterpret_cast<const QChar*>(p), qsizetype(units)));
        }
        case TagBinary: {
            const uint32_t len = f.u32();
            return Variant::fromBytes(QByteArray(f.take(len), qsizetype(len)));
        }
        case TagGuid:
            return Variant::fromString(guidText(reinterpret_cast<const unsigned char*>(f.take(16))));
        case TagNumeric:
            return Variant::fromDecimal(
                numericText(reinterpret_cast<const unsigned char*>(f.take(17)), m_scales[column]));
        default:
            // An unknown tag ends the row as malformed, because the size of the value that follows
            // cannot be known.
            malformedRow();
        }
    }

    ReaderProcess m_proc;
    std::vector<ColumnInfo> m_columns;
    std::vector<int> m_scales;
    uint64_t m_maxRowBytes;
    uint64_t m_received = 0;
    bool m_done = false;
};

class VectorRowStream : public RowStream {
public:
    VectorRowStream(std::vector<ColumnInfo> columns, std::vector<Row> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows))
    {
    }
    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool next(Row& row) override
    {
        if (m_next >= m_rows.size())
            return false;
        row = m_rows[m_next++];
        return true;
    }
    // The count is known without reading, and rewinding only resets the position.
    std::optional<long> count() override { return long(m_rows.size()); }
    bool canRewind() const override { return true; }
    void rewind() override { m_next = 0; }

private:
    std::vector<ColumnInfo> m_columns;
    std::vector<Row> m_rows;
    size_t m_next = 0;
};

class FilteredRowStream : public RowStream {
public:
    FilteredRowStream(std::unique_ptr<RowStream> source, std::unique_ptr<Condition> where)
        : m_source(std::move(source)), m_where(std::move(where))
    {
    }
    const std::vector<ColumnInfo>& columns() const override { return m_source->columns(); }
    bool next(Row& row) override
    {
        // Rows that fail the condition are read and dropped, so one call may consume many source
        // rows.
        while (m_source->next(row))
            if (matches(*m_where, row))
                return true;
        return false;
    }

private:
    std::unique_ptr<RowStream> m_source;
    std::unique_ptr<Condition> m_where;
};

}  // namespace

void checkDatabase(const QString& path, const ReaderLimits& limits)
{
    // The check mode must answer with exactly one Ok message; an error message or any other kind
    // raises.
    ReaderProcess proc(readerArgs("check", path), limits, path);
    const uint8_t kind = proc.u8();
    if (kind == MsgError)
        raiseReaderError(proc);
    if (kind != MsgOk)
        unexpected(proc, kind);
    proc.finish();
}

std::unique_ptr<RowStream> openTable(const QString& path, const QString& table, const ReaderLimits& limits)
{
    // Rows are decoded ahead while the caller works (or waits for a server).
    return readAhead(std::make_unique<ReaderRowStream>(path, table, limits));
}

long countRows(const QString& path, const QString& table, const ReaderLimits& limits)
{
    // Count mode answers with one Count message holding a 64-bit total.
    ReaderProcess proc(readerArgs("count", path, table), limits, path);
    const uint8_t kind = proc.u8();
    if (kind == MsgError)
        raiseReaderError(proc);
    if (kind != MsgCount)
        unexpected(proc, kind);
    const uint64_t n = proc.u64();
    proc.finish();
    return long(n);
}

std::unique_ptr<RowStream> countStream(const QString& alias, long count)
{
    ColumnInfo c;
    c.name = alias;
    c.type = adInteger;
    c.nullable = false;
    c.definedSize = 4;
    // The count becomes a one-row, one-column Long result named by the alias.
    std::vector<Row> rows{Row{Variant::fromLong(automation::checkedLong(count))}};
    return std::make_unique<VectorRowStream>(std::vector<ColumnInfo>{c}, std::move(rows));
}

std::unique_ptr<RowStream> filtered(std::unique_ptr<RowStream> source, std::unique_ptr<Condition> where)
{
    // With no condition the source is returned as it is, with no wrapping stream.
    if (!where)
        return source;
    return std::make_unique<FilteredRowStream>(std::move(source), std::move(where));
}

std::unique_ptr<RowStream> sorted(std::unique_ptr<RowStream> source, const std::vector<OrderKey>& keys)
{
    std::vector<Row> rows;
    Row row;
    // Sorting reads the whole source into memory before the first row can be returned.
    while (source->next(row))
        rows.push_back(std::move(row));
    // stable_sort keeps the source order among rows whose keys are all equal. Keys are compared in
    // order, and a descending key negates its comparison.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        for (const OrderKey& k : keys) {
            int r = compareValues(a[size_t(k.columnIndex)], b[size_t(k.columnIndex)]);
            if (k.descending)
                r = -r;
            if (r != 0)
                return r < 0;
        }
        return false;
    });
    // The columns are taken from the drained source, which stays alive until this call returns.
    return std::make_unique<VectorRowStream>(source->columns(), std::move(rows));
}

}  // namespace adodb::jet
