// Rows: a table's values encoded as Jet 4 stores a row (null mask, fixed
// area, variable area with its offsets), and the data pages they fill.
#include "writer_parts.h"

#include <cstring>

namespace jet4 {

using namespace format;

namespace {

QByteArray fixedValue(const Jet4Column& c, const Variant& v)
{
    QByteArray b;
    // Each fixed type is written little-endian at its own width. Types not listed give an empty
    // array; Yes/No values never reach this function because they are kept in the null mask.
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
        // Currency is stored as its scaled 64-bit integer, low word first.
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
    // Every column needs a value, and Null or Empty count as values.
    if (values.size() != columns.size())
        throw writerError(QStringLiteral("Table %1 has %2 columns; the row has %3 values")
                              .arg(name).arg(columns.size()).arg(values.size()));
    const int n = int(columns.size());
    // The fixed area starts zeroed, so a Null fixed column leaves zero bytes in its slot.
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
            // The counter moves past any value stored. With the counter at 3, an explicit 10 sets
            // it to 11, while an explicit 2 leaves it at 3.
            nextAutoNumber = std::max<int64_t>(nextAutoNumber, int64_t(v.toLong()) + 1);
        }
        if (c.type == Jet4Type::Boolean) {
            // A Yes/No value lives only in its null-mask bit: True sets the bit, while False, Null
            // and Empty leave it clear.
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
            // The limit counts UTF-16 code units before encoding, not the bytes that are stored.
            if (s.size() > c.size)
                throw writerError(QStringLiteral("Value too long for %1.%2 (%3 characters, at most %4)")
                                      .arg(name, c.name).arg(s.size()).arg(c.size));
            out = encodeText(s);
        } else if (c.type == Jet4Type::Memo) {
            const QString s = v.toString();
            // Access compresses memo text only up to 1024 characters.
            QByteArray raw = s.size() <= 1024 ? encodeText(s) : QByteArray();
            // raw is empty here only for an empty memo or for one over 1024 characters; the long
            // one is then stored as UCS-2LE.
            if (raw.isEmpty() && !s.isEmpty())
                for (QChar ch : s)
                    append16(raw, ch.unicode());
            // longValue returns the 12-byte memo header, holding the data inline for up to 256
            // bytes or a pointer to long-value pages otherwise.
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
            // Offsets are counted from the row start, so they include the 2-byte column count. A
            // Null variable column gets the same offset as the next one, which gives it zero
            // length.
            offsets[size_t(k)] = uint16_t(row.size());
            row.append(var[size_t(k)]);
        }
        append16(row, uint16_t(row.size()));  // end of the variable data
        // The offsets are written last to first, then the variable-column count, and the null mask
        // ends the row; for example, 9 columns take 2 mask bytes.
        for (int k = varCount - 1; k >= 0; --k)
            append16(row, offsets[size_t(k)]);
        append16(row, uint16_t(varCount));
    }
    QByteArray mask((n + 7) / 8, '\0');
    for (int i = 0; i < n; ++i)
        if (present[size_t(i)])
            mask[i / 8] = char(uchar(mask[i / 8]) | (1 << (i % 8)));
    row.append(mask);
    // Keeping every row within maxRowSize guarantees that it fits an empty page.
    if (row.size() > DataPage::maxRowSize())
        throw writerError(QStringLiteral("Row of %1 bytes does not fit a page in table %2").arg(row.size()).arg(name));
    return row;
}

void Jet4Table::State::flush()
{
    // An empty page is never written, so a table without rows gets no data page from this call.
    if (!current || current->empty())
        return;
    // Page numbers are assigned only here, so a data page comes after any long-value pages
    // allocated while its rows were encoded.
    const uint32_t page = file->allocate();
    // Moved-row pointers receive the page number before the page bytes are written.
    current->setPageNumber(page);
    file->write(page, current->data());
    dataPages.push_back(page);
    current = std::make_unique<DataPage>(tdefPage);
}

}  // namespace jet4
