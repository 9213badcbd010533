// Writing rowsets: what is written reads back the same, byte for byte on a
// second write, and values that cannot be written are refused clearly.
#include "rowset_fixture.h"

#include <QFileInfo>

using namespace adodb;
using automation::RuntimeError;
using automation::Variant;

namespace {

// Builds a ColumnInfo; by default the column is nullable, with no defined size, precision or
// scale.
ColumnInfo column(const char* name, DataTypeEnum type, long size = 0, bool nullable = true, int precision = 0,
                  int scale = 0, bool autoIncrement = false)
{
    ColumnInfo c;
    c.name = QString::fromUtf8(name);
    c.type = type;
    c.definedSize = size;
    c.nullable = nullable;
    c.precision = precision;
    c.numericScale = scale;
    c.autoIncrement = autoIncrement;
    return c;
}

// One column per data type, plus names the writer must escape: a percent sign, a leading digit
// with a space, a name already shaped like an _xHHHH_ escape, and a non-ASCII letter.
std::vector<ColumnInfo> everyType()
{
    return {
        column("ID", adInteger, 4, false, 10, 0, true),
        column("Piccolo", adTinyInt),
        column("Byte", adUnsignedTinyInt),
        column("Intero", adSmallInt),
        column("Grande", adBigInt),
        column("Singolo", adSingle),
        column("Doppio", adDouble),
        column("Valuta", adCurrency),
        column("Importo", adNumeric, 19, true, 18, 2),
        column("Decimale", adDecimal, 19, true, 28, 6),
        column("Attivo", adBoolean, 2, false),
        column("Quando", adDBTimeStamp),
        column("Data OLE", adDate),
        column("Giorno", adDBDate),
        column("Ora", adDBTime),
        column("Codice", adVarWChar, 10, false),
        column("Ansi", adVarChar, 20),
        column("Fisso", adWChar, 3),
        column("Note", adLongVarWChar),
        column("NoteAnsi", adLongVarChar),
        column("Guid", adGUID),
        column("Bin", adVarBinary, 8),
        column("Blob", adLongVarBinary),
        column("Perc%", adDouble),
        column("1a colonna", adVarWChar, 5),
        column("_x0041_", adVarWChar, 5),
        column("Città", adVarWChar, 30),
    };
}

// UTC fields, so the dates are the same on every machine.
automation::Date when(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return automation::dateFromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC));
}

std::vector<Row> sampleRows()
{
    using V = Variant;
    // One value per everyType() column in the same order, many at the limit of their type.
    Row full = {
        V::fromLong(1),
        V::fromInteger(-128),
        V::fromByte(255),
        V::fromInteger(32767),
        V::fromDecimal("-9223372036854775808"),
        V::fromSingle(0.1f),
        V::fromDouble(1.0 / 3.0),
        V::fromCurrency({-9223372036854775807LL}),
        V::fromDecimal("1234567890123456.78"),
        V::fromDecimal("0.000001"),
        V::fromBoolean(true),
        V::fromDate(when(2020, 12, 31, 23, 59, 58, 125)),
        V::fromDate({-1.25}),
        V::fromDate(when(1900, 1, 1, 0, 0, 0)),
        V::fromDate(when(1899, 12, 30, 7, 8, 9)),
        V("A001"),
        V("Joe's <&> \"Garage\""),
        V("ab "),
        V("riga 1\r\nriga 2\n\tfine  "),
        V(""),
        V("{8AC68D3D-8A09-4403-8860-D0E494BBE894}"),
        V::fromBytes(QByteArray("\x00\x01\xfe\xff", 4)),
        V::fromBytes(QByteArray(300, '\x7f')),
        V::fromDouble(-1e300),
        V("sp ace"),
        V("esc"),
        V("Società àèìòù € \U0001F600"),
    };
    // All Null except ID, Attivo and Codice, the three columns declared not nullable.
    Row nulls(full.size(), V::null());
    nulls[0] = V::fromLong(2);
    nulls[10] = V::fromBoolean(false);
    nulls[15] = V("A002");
    // Values given as other types convert to the column's type.
    Row converted = nulls;
    converted[0] = V("3");
    converted[3] = V::fromDouble(2.5);     // rounds half to even: 2
    // 10.5 goes into Importo as a double and must read back as decimal 10.5. Below, text becomes a
    // timestamp and 42 becomes the text "42".
    converted[8] = V::fromDouble(10.5);
    converted[11] = V("2001-02-03 04:05:06");
    converted[15] = V::fromLong(42);
    return {full, nulls, converted};
}

TEST(WriteRowset, ReadsBackColumnsAndValues)
{
    rowset_test::Folder folder;
    const auto columns = everyType();
    const auto rows = sampleRows();
    const QString path = folder.path("all.xml");
    persisted::writeFile(path, columns, rows);

    const auto source = persisted::openFile(path);
    ASSERT_EQ(source.columns.size(), columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo& want = columns[i];
        const ColumnInfo& got = source.columns[i];
        SCOPED_TRACE(want.name.toStdString());
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.type, want.type);
        EXPECT_EQ(got.nullable, want.nullable);
        EXPECT_EQ(got.autoIncrement, want.autoIncrement);
        // The defined size is compared only where the column set one.
        if (want.definedSize) {
            EXPECT_EQ(got.definedSize, want.definedSize);
        }
        // Precision and scale are compared only for numeric and decimal columns.
        if (want.type == adNumeric || want.type == adDecimal) {
            EXPECT_EQ(got.precision, want.precision);
            EXPECT_EQ(got.numericScale, want.numericScale);
        }
    }

    const auto back = rowset_test::readAll(source);
    ASSERT_EQ(back.size(), rows.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        SCOPED_TRACE(columns[c].name.toStdString());
        // The full and Null rows must read back equal. The converted row is checked below, field
        // by field, against the converted values.
        EXPECT_EQ(back[0][c], rows[0][c]);
        EXPECT_EQ(back[1][c], rows[1][c]);
    }
    EXPECT_EQ(back[2][0], Variant::fromLong(3));
    EXPECT_EQ(back[2][3], Variant::fromInteger(2));
    EXPECT_EQ(back[2][8], Variant::fromDecimal("10.5"));
    EXPECT_EQ(back[2][11], Variant::fromDate(when(2001, 2, 3, 4, 5, 6)));
    EXPECT_EQ(back[2][15], Variant("42"));
}

TEST(WriteRowset, SameInputGivesIdenticalBytesAndAdoLayout)
{
    rowset_test::Folder folder;
    // Two separate writes of the same input must give identical bytes, so nothing that varies
    // between runs may go into the file.
    persisted::writeFile(folder.path("a.xml"), everyType(), sampleRows());
    persisted::writeFile(folder.path("b.xml"), everyType(), sampleRows());
    QFile a(folder.path("a.xml"));
    QFile b(folder.path("b.xml"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    EXPECT_EQ(bytes, b.readAll());
    EXPECT_TRUE(bytes.startsWith("<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\" "
                                 "xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\" "
                                 "xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\">"));
    // A name with a space, a leading digit or an _xHHHH_-shaped start is escaped in name, and the
    // real name goes in rs:name.
    EXPECT_TRUE(bytes.contains("<s:AttributeType name=\"Data_x0020_OLE\" rs:name=\"Data OLE\""));
    EXPECT_TRUE(bytes.contains("name=\"_x0031_a_x0020_colonna\""));
    EXPECT_TRUE(bytes.contains("name=\"_x005F_x0041_\""));
    // Null fields are left out of a row's tag, so the Null row keeps only its three set fields, in
    // column order.
    EXPECT_TRUE(bytes.contains("<z:row ID=\"2\" Attivo=\"0\" Codice=\"A002\"/>"));
}

TEST(WriteRowset, ManyRowsStreamWithoutLoss)
{
    rowset_test::Folder folder;
    const std::vector<ColumnInfo> columns = {column("N", adInteger), column("T", adVarWChar, 20)};
    std::vector<Row> rows;
    // Every seventh T is Null, starting with row 0.
    for (int i = 0; i < 5000; ++i)
        rows.push_back({Variant::fromLong(i), i % 7 ? Variant(QStringLiteral("riga %1").arg(i)) : Variant::null()});
    persisted::writeFile(folder.path("many.xml"), columns, rows);
    const auto source = persisted::openFile(folder.path("many.xml"));
    auto stream = source.rows();
    // count() reports all 5000 rows before the first next().
    EXPECT_EQ(stream->count(), 5000);
    Row row;
    int i = 0;
    for (; stream->next(row); ++i) {
        ASSERT_EQ(row[0].toLong(), i);
        ASSERT_EQ(row[1].isNull(), i % 7 == 0);
    }
    EXPECT_EQ(i, 5000);
    // rewind starts the stream again at row 0.
    stream->rewind();
    ASSERT_TRUE(stream->next(row));
    EXPECT_EQ(row[0].toLong(), 0);
}

// A write that must be refused; fragment must appear in the error description.
struct BadWrite {
    const char* label;
    std::vector<ColumnInfo> columns;
    std::vector<Row> rows;
    const char* fragment;
};

std::vector<BadWrite> badWrites()
{
    // Messages number rows from 1. "A" and "a" clash, so field names are compared without regard
    // to case.
    return {
        {"text into integer", {column("N", adInteger)}, {{Variant::fromLong(1)}, {Variant("abc")}},
         "row 2, field \"N\": Type mismatch"},
        {"overflow", {column("P", adSmallInt)}, {{Variant::fromLong(70000)}}, "field \"P\": Overflow"},
        {"fraction into bigint", {column("G", adBigInt)}, {{Variant::fromDecimal("1.5")}}, "field \"G\""},
        {"control character", {column("T", adVarWChar)}, {{Variant(QStringLiteral("a\x01z"))}},
         "holds the character U+0001"},
        {"row too short", {column("A", adInteger), column("B", adInteger)}, {{Variant::fromLong(1)}},
         "row 1 has 1 values for 2 fields"},
        {"duplicate names", {column("A", adInteger), column("a", adInteger)}, {}, "two fields are named \"a\""},
        {"nameless field", {column("", adInteger)}, {}, "a field has no name"},
    };
}

class RefusedWrite : public ::testing::TestWithParam<BadWrite> {};

// The message must name the path, and no file may be left there, even when the fault is found only
// at a later row.
TEST_P(RefusedWrite, RaisesAndLeavesNoFile)
{
    const BadWrite& c = GetParam();
    rowset_test::Folder folder;
    const QString path = folder.path("out.xml");
    try {
        persisted::writeFile(path, c.columns, c.rows);
        FAIL() << "wrote a bad rowset";
    } catch (const RuntimeError& e) {
        EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.fragment))) << e.what();
        EXPECT_TRUE(e.description().contains(path)) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Values, RefusedWrite, ::testing::ValuesIn(badWrites()), [](const auto& info) {
    std::string n = info.param.label;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

TEST(WriteRowset, UnwritablePlaceIsARuntimeError)
{
    rowset_test::Folder folder;
    // The parent folder does not exist, so the file cannot be created.
    const QString path = folder.path("missing-folder/out.xml");
    try {
        persisted::writeFile(path, {column("N", adInteger)}, {});
        FAIL() << "wrote into a missing folder";
    } catch (const RuntimeError& e) {
        // The error carries UnspecifiedError and a fixed opening sentence, followed by the path.
        EXPECT_EQ(e.number(), automation::errc::UnspecifiedError);
        EXPECT_TRUE(e.description().startsWith("File could not be written.")) << e.what();
        EXPECT_TRUE(e.description().contains(path)) << e.what();
    }
}

}  // namespace
