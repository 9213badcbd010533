// Reading persisted rowsets: every data type, Null fields, the schema's
// column properties, entities and non-ASCII text, and the recordset that
// opens a file path.
#include "rowset_fixture.h"

#include "adodb/recordset.h"

using namespace adodb;
using automation::Variant;
using rowset_test::document;

namespace {

// One ReadType case: a column's s:datatype element, the first row's text for it, and the ADO type
// and Variant the reader must give.
struct TypeCase {
    const char* label;
    const char* datatype;  // the s:datatype element
    const char* text;      // the attribute value in the first row
    DataTypeEnum type;
    Variant expected;
    // -1 leaves the defined size unchecked.
    long definedSize = -1;  // checked when not -1
};

// Built from UTC fields, so expected values do not shift with the machine's time zone.
automation::Date dateOf(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0, int ms = 0)
{
    return automation::dateFromDateTime(QDateTime(QDate(y, m, d), QTime(hh, mm, ss, ms), Qt::UTC));
}

std::vector<TypeCase> typeCases()
{
    using V = Variant;
    // Worked cases: " -7 " reads with its spaces trimmed, and i8 reads as a decimal. Currency
    // 1234.5678 is held scaled by 10000, as 12345678. 1899-12-30T06:00:00 is day zero plus a
    // quarter day, 0.25, and 12:00:00 is 0.5. 23:59:59.9996 rounds to 60 seconds, carrying into
    // 2021-01-01. Mixed-case bin.hex gives the same three bytes as the base64 case.
    return {
        {"i1", R"(<s:datatype dt:type="i1" dt:maxLength="1"/>)", "-5", adTinyInt, V::fromInteger(-5)},
        {"ui1", R"(<s:datatype dt:type="ui1" dt:maxLength="1"/>)", "200", adUnsignedTinyInt, V::fromByte(200)},
        {"i2", R"(<s:datatype dt:type="i2" dt:maxLength="2"/>)", "-32768", adSmallInt, V::fromInteger(-32768)},
        {"int", R"(<s:datatype dt:type="int" dt:maxLength="4" rs:precision="10" rs:fixedlength="true"/>)",
         "2147483647", adInteger, V::fromLong(2147483647)},
        {"i4", R"(<s:datatype dt:type="i4"/>)", " -7 ", adInteger, V::fromLong(-7)},
        {"i8", R"(<s:datatype dt:type="i8" dt:maxLength="8"/>)", "9223372036854775807", adBigInt,
         V::fromDecimal("9223372036854775807")},
        {"r4", R"(<s:datatype dt:type="r4" dt:maxLength="4"/>)", "1.5", adSingle, V::fromSingle(1.5f)},
        {"float", R"(<s:datatype dt:type="float" dt:maxLength="8"/>)", "3.1415926535897931", adDouble,
         V::fromDouble(3.1415926535897931)},
        {"r8 exponent", R"(<s:datatype dt:type="r8"/>)", "-2.5E-3", adDouble, V::fromDouble(-0.0025)},
        {"currency", R"(<s:datatype dt:type="number" rs:dbtype="currency" dt:maxLength="8"/>)", "1234.5678",
         adCurrency, V::fromCurrency({12345678})},
        {"numeric", R"(<s:datatype dt:type="number" rs:dbtype="numeric" rs:precision="28" rs:scale="3"/>)",
         "12345678901234567890.123", adNumeric, V::fromDecimal("12345678901234567890.123")},
        {"numeric exponent", R"(<s:datatype dt:type="number" rs:dbtype="numeric"/>)", "+1.5E3", adNumeric,
         V::fromDecimal("1500")},
        {"decimal", R"(<s:datatype dt:type="number" rs:dbtype="decimal"/>)", "-0.50", adDecimal,
         V::fromDecimal("-0.5")},
        {"boolean 1", R"(<s:datatype dt:type="boolean" dt:maxLength="2"/>)", "1", adBoolean, V::fromBoolean(true)},
        {"boolean False", R"(<s:datatype dt:type="boolean"/>)", "False", adBoolean, V::fromBoolean(false)},
        {"dateTime timestamp", R"(<s:datatype dt:type="dateTime" rs:dbtype="timestamp"/>)", "2020-02-29T13:45:10",
         adDBTimeStamp, V::fromDate(dateOf(2020, 2, 29, 13, 45, 10))},
        {"dateTime variantdate", R"(<s:datatype dt:type="dateTime" rs:dbtype="variantdate"/>)", "1899-12-30T06:00:00",
         adDate, V::fromDate({0.25})},
        {"dateTime fraction and zone", R"(<s:datatype dt:type="dateTime"/>)", "2008-01-25T13:04:00.250Z",
         adDBTimeStamp, V::fromDate(dateOf(2008, 1, 25, 13, 4, 0, 250))},
        {"dateTime fraction carries", R"(<s:datatype dt:type="dateTime"/>)", "2020-12-31T23:59:59.9996",
         adDBTimeStamp, V::fromDate(dateOf(2021, 1, 1))},
        {"date", R"(<s:datatype dt:type="date"/>)", "1999-12-31", adDBDate, V::fromDate(dateOf(1999, 12, 31))},
        {"time", R"(<s:datatype dt:type="time"/>)", "12:00:00", adDBTime, V::fromDate({0.5})},
        {"string", R"(<s:datatype dt:type="string" dt:maxLength="10"/>)", "abc", adVarWChar, V("abc"), 10},
        {"string str", R"(<s:datatype dt:type="string" rs:dbtype="str" dt:maxLength="5"/>)", "x y", adVarChar,
         V("x y"), 5},
        {"string fixed", R"(<s:datatype dt:type="string" dt:maxLength="3" rs:fixedlength="true"/>)", "ab ", adWChar,
         V("ab "), 3},
        {"memo", R"(<s:datatype dt:type="string" dt:maxLength="1073741823" rs:long="true"/>)", "long text",
         adLongVarWChar, V("long text")},
        {"memo str", R"(<s:datatype dt:type="string" rs:dbtype="str" rs:long="true"/>)", "", adLongVarChar, V("")},
        {"uuid", R"(<s:datatype dt:type="uuid" dt:maxLength="16"/>)", "{8AC68D3D-8A09-4403-8860-D0E494BBE894}",
         adGUID, V("{8AC68D3D-8A09-4403-8860-D0E494BBE894}")},
        {"bin.hex", R"(<s:datatype dt:type="bin.hex" dt:maxLength="3"/>)", "00fF10", adVarBinary,
         V::fromBytes(QByteArray("\x00\xff\x10", 3))},
        {"bin.base64", R"(<s:datatype dt:type="bin.base64"/>)", "AP8Q", adVarBinary,
         V::fromBytes(QByteArray("\x00\xff\x10", 3))},
        {"long binary", R"(<s:datatype dt:type="bin.hex" rs:long="true"/>)", "41", adLongVarBinary,
         V::fromBytes("A")},
    };
}

class ReadType : public ::testing::TestWithParam<TypeCase> {};

// One nullable column V. The second row omits the attribute, so whatever the type, that row must
// read as Null.
TEST_P(ReadType, GivesAdoTypeValueAndNullForAbsentAttribute)
{
    const TypeCase& c = GetParam();
    rowset_test::Folder folder;
    const QString schema = QStringLiteral("<s:AttributeType name=\"V\" rs:number=\"1\" rs:nullable=\"true\">%1"
                                          "</s:AttributeType>")
                               .arg(QString::fromUtf8(c.datatype));
    const QString rows = QStringLiteral("<z:row V=\"%1\"/>\n<z:row/>").arg(QString::fromUtf8(c.text));
    const auto source = persisted::openFile(folder.write("t.xml", document(schema, rows)));

    ASSERT_EQ(source.columns.size(), 1u);
    EXPECT_EQ(source.columns[0].type, c.type);
    if (c.definedSize != -1) {
        EXPECT_EQ(source.columns[0].definedSize, c.definedSize);
    }
    // The row count is known before any row is read.
    EXPECT_EQ(source.rows()->count(), 2);
    const auto all = rowset_test::readAll(source);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0][0], c.expected);
    EXPECT_TRUE(all[1][0].isNull());
}

// Non-alphanumeric characters in labels become '_', since test names allow only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(AllTypes, ReadType, ::testing::ValuesIn(typeCases()),
                         [](const auto& info) {
                             std::string n = info.param.label;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(ReadRowset, SchemaPropertiesRealNamesAndFieldOrder)
{
    rowset_test::Folder folder;
    // Columns listed out of order; rs:number decides their positions.
    const QString schema = QStringLiteral(
        "<s:AttributeType name=\"Ragione_x0020_sociale\" rs:name=\"Ragione sociale\" rs:number=\"2\" "
        "rs:nullable=\"true\" rs:write=\"true\">"
        "<s:datatype dt:type=\"string\" dt:maxLength=\"60\"/></s:AttributeType>\n"
        "<s:AttributeType name=\"ID\" rs:number=\"1\" rs:autoincrement=\"true\" rs:keycolumn=\"true\">"
        "<s:datatype dt:type=\"int\" dt:maxLength=\"4\" rs:precision=\"10\" rs:fixedlength=\"true\" "
        "rs:maybenull=\"false\"/></s:AttributeType>\n"
        "<s:AttributeType name=\"Importo\" rs:number=\"3\" rs:nullable=\"true\">"
        "<s:datatype dt:type=\"number\" rs:dbtype=\"numeric\" dt:maxLength=\"19\" rs:precision=\"18\" "
        "rs:scale=\"2\"/></s:AttributeType>\n"
        "<s:AttributeType name=\"Note\" rs:number=\"4\" dt:type=\"string\"/>");
    // Attributes come in another order than the columns, plus an unknown attribute and
    // rs:forcenull. Both are ignored, and Note, absent here, reads as Null.
    const QString rows = QStringLiteral(
        "<z:row Importo=\"10.25\" ID=\"1\" Ragione_x0020_sociale=\"Alfa\" Sconosciuto=\"ignored\" rs:forcenull=\"\"/>\n"
        "<z:row ID=\"2\"/>");
    const auto source = persisted::openFile(folder.write("schema.xml", document(schema, rows)));

    // Columns come back in rs:number order. A column with rs:name takes that as its name instead
    // of the escaped name attribute.
    ASSERT_EQ(source.columns.size(), 4u);
    const auto& c = source.columns;
    EXPECT_EQ(c[0].name, "ID");
    EXPECT_TRUE(c[0].autoIncrement);
    // ID has no rs:nullable and has rs:maybenull="false", so it is not nullable.
    EXPECT_FALSE(c[0].nullable);
    EXPECT_EQ(c[0].precision, 10);
    EXPECT_EQ(c[1].name, "Ragione sociale");
    EXPECT_TRUE(c[1].nullable);
    EXPECT_FALSE(c[1].autoIncrement);
    EXPECT_EQ(c[1].definedSize, 60);
    EXPECT_EQ(c[2].type, adNumeric);
    EXPECT_EQ(c[2].precision, 18);
    EXPECT_EQ(c[2].numericScale, 2);
    EXPECT_EQ(c[3].type, adVarWChar);  // a column with no type is text

    const auto all = rowset_test::readAll(source);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0][0], Variant::fromLong(1));
    EXPECT_EQ(all[0][1], Variant("Alfa"));
    EXPECT_EQ(all[0][2], Variant::fromDecimal("10.25"));
    EXPECT_TRUE(all[0][3].isNull());
    EXPECT_EQ(all[1][0], Variant::fromLong(2));
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(all[1][static_cast<size_t>(i)].isNull()) << i;
}

TEST(ReadRowset, EmptyRowsetHasColumnsAndNoRows)
{
    rowset_test::Folder folder;
    const QString schema = QStringLiteral(
        "<s:AttributeType name=\"A\"><s:datatype dt:type=\"int\"/></s:AttributeType>"
        "<s:AttributeType name=\"B\"><s:datatype dt:type=\"string\"/></s:AttributeType>");
    const QString path = folder.write("empty.xml", document(schema, QString()));

    Recordset rs;
    rs.Open(path);
    EXPECT_EQ(rs.RecordCount(), 0);
    // With no rows the recordset is at BOF and EOF at once.
    EXPECT_TRUE(rs.Eof());
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(rs.Fields().Count(), 2);
    EXPECT_EQ(rs.Fields(1).Name(), "B");
    // Reading a value when there is no current record raises.
    EXPECT_THROW(rs.Fields(0).Value(), automation::RuntimeError);
}

TEST(ReadRowset, EntitiesAndNonAsciiTextDecode)
{
    rowset_test::Folder folder;
    const QString schema = QStringLiteral(
        "<s:AttributeType name=\"T\"><s:datatype dt:type=\"string\" dt:maxLength=\"200\"/></s:AttributeType>"
        "<s:AttributeType name=\"Citt\u00E0\"><s:datatype dt:type=\"string\"/></s:AttributeType>");
    // &#13;&#10; and &#9; are character references, so the CR, LF and tab come through as written
    // instead of being normalised as literal white space in an attribute would be.
    const QString rows = QStringLiteral(
        "<z:row T=\"Joe&apos;s &amp; &lt;Co&gt; &quot;q&quot; &#233;&#x20AC; a&#13;&#10;b&#9;c\" "
        "Citt\u00E0=\"Societ\u00E0 \u00E0\u00E8\u00EC\u00F2\u00F9 \u20AC \U0001F600\"/>\n"
        "<z:row T='single &apos;quoted&apos; \"value\"'/>");
    const auto source = persisted::openFile(folder.write("entities.xml", document(schema, rows)));

    EXPECT_EQ(source.columns[1].name, QStringLiteral("Citt\u00E0"));
    const auto all = rowset_test::readAll(source);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0][0].toString(), QStringLiteral("Joe's & <Co> \"q\" \u00E9\u20AC a\r\nb\tc"));
    EXPECT_EQ(all[0][1].toString(), QStringLiteral("Societ\u00E0 \u00E0\u00E8\u00EC\u00F2\u00F9 \u20AC \U0001F600"));
    EXPECT_EQ(all[1][0].toString(), QStringLiteral("single 'quoted' \"value\""));
}

TEST(ReadRowset, DeclaredEightBitEncodingDecodes)
{
    rowset_test::Folder folder;
    QByteArray doc = document(QStringLiteral("<s:AttributeType name=\"T\" dt:type=\"string\"/>"),
                              QStringLiteral("<z:row T=\"PLACEHOLDER\"/>"));
    // The declaration goes in front of everything, and the 8-bit bytes replace the placeholder
    // afterwards. They therefore reach the file as single bytes that only the declaration
    // explains.
    doc.prepend("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
    doc.replace("PLACEHOLDER", QByteArray("Perch\xe9 pi\xf9", 10));
    const auto all = rowset_test::readAll(persisted::openFile(folder.write("latin1.xml", doc)));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0][0].toString(), QStringLiteral("Perch\u00E9 pi\u00F9"));
}

TEST(ReadRowset, PendingChangesKeepInsertedAndCurrentRowsOnly)
{
    rowset_test::Folder folder;
    const QString schema = QStringLiteral("<s:AttributeType name=\"N\" dt:type=\"int\"/>");
    // The update's original row and the deleted row are dropped. The update's current row and both
    // inserted rows are kept in order, giving 1, 2, 3, 4.
    const QString rows = QStringLiteral(
        "<z:row N=\"1\"/>\n"
        "<rs:update><rs:original><z:row N=\"20\"/></rs:original><z:row N=\"2\"/></rs:update>\n"
        "<rs:delete><z:row N=\"30\"/></rs:delete>\n"
        "<rs:insert><z:row N=\"3\"/><z:row N=\"4\"/></rs:insert>");
    const auto source = persisted::openFile(folder.write("pending.xml", document(schema, rows)));
    const auto all = rowset_test::readAll(source);
    std::vector<int> values;
    for (const auto& r : all)
        values.push_back(r[0].toLong());
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(source.rows()->count(), 4);
}

TEST(ReadRowset, RecordsetOpenedOnPathCountsMovesAndStartsOver)
{
    rowset_test::Folder folder;
    const QString schema = QStringLiteral(
        "<s:AttributeType name=\"Codice\" dt:type=\"string\"/><s:AttributeType name=\"N\" dt:type=\"int\"/>");
    QString rows;
    for (int i = 1; i <= 5; ++i)
        rows += QStringLiteral("<z:row Codice=\"C%1\" N=\"%1\"/>\n").arg(i);
    Recordset rs;
    rs.Open(folder.write("five.xml", document(schema, rows)));

    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(rs.Fields().Count(), 2);
    int seen = 0;
    while (!rs.Eof()) {
        ++seen;
        // Field lookup by name ignores case: "codice" finds Codice.
        EXPECT_EQ(rs.Fields("codice").Value().toString(), QStringLiteral("C%1").arg(seen));
        EXPECT_EQ(rs.Fields(1).Value().toLong(), seen);
        // AbsolutePosition counts from 1.
        EXPECT_EQ(rs.AbsolutePosition(), seen);
        rs.MoveNext();
    }
    EXPECT_EQ(seen, 5);
    // MoveFirst after reaching EOF starts over at the first row.
    rs.MoveFirst();
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields("N").Value().toLong(), 1);
    rs.MoveNext();
    EXPECT_EQ(rs.Fields("N").Value().toLong(), 2);
    EXPECT_EQ(rs.RecordCount(), 5);
    // A file opened without a connection is read-only.
    EXPECT_THROW(rs.AddNew(), automation::RuntimeError);
    rs.Close();
}

}  // namespace
