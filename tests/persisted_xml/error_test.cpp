// Files that are not readable rowsets: each one raises a run-time error at
// Open that names the file, the place and the fault, and never crashes.
#include "rowset_fixture.h"

#include "adodb/recordset.h"

using namespace adodb;
using automation::RuntimeError;
using rowset_test::document;

namespace {

// N is a required int column; D is a dateTime column marked nullable.
const QString kSchema = QStringLiteral(
    "<s:AttributeType name=\"N\" rs:number=\"1\"><s:datatype dt:type=\"int\"/></s:AttributeType>\n"
    "<s:AttributeType name=\"D\" rs:number=\"2\" rs:nullable=\"true\"><s:datatype dt:type=\"dateTime\"/></s:AttributeType>");

QByteArray goodDocument()
{
    // The second row gives no D, so D is Null there.
    return document(kSchema, QStringLiteral("<z:row N=\"1\" D=\"2020-01-01T00:00:00\"/>\n<z:row N=\"2\"/>"));
}

struct BrokenCase {
    const char* label;
    QByteArray content;
    const char* fragment;  // part of the error text
    int line;              // 0: not checked
};

std::vector<BrokenCase> brokenCases()
{
    const QByteArray good = goodDocument();
    QByteArray missingRoot = good;
    // Cuts the closing "</xml>\n", so the root is never closed.
    missingRoot.chop(QByteArray("</xml>\n").size());
    QByteArray mismatched = good;
    mismatched.replace("</rs:data>", "</rs:dati>");
    QByteArray wrongRoot = good;
    wrongRoot.replace("<xml ", "<root ").replace("</xml>", "</root>");
    QByteArray afterData = good;
    // The extra element is left open after the data section.
    afterData.replace("</rs:data>", "</rs:data><junk>");
    QByteArray noEnd = good;
    noEnd.chop(QByteArray("</rs:data>\n</xml>\n").size());
    return {
        {"empty file", QByteArray(), "ends before the document does", 0},
        {"not xml", "This is not a rowset.\n", "line 1", 1},
        {"truncated in a row", good.left(good.indexOf("<z:row N=\"2\"") + 8), "ends before the document does", 13},
        {"truncated before the root ends", missingRoot, "ends before the document does", 0},
        {"data section not closed", noEnd, "ends before the document does", 0},
        {"mismatched tag", mismatched, "line 14", 14},
        {"junk after data", afterData, "line", 0},
        {"wrong root element", wrongRoot, "<root>, not <xml>", 0},
        {"no schema", "<xml xmlns:rs=\"urn:schemas-microsoft-com:rowset\"></xml>", "no rowset schema", 1},
        {"data before schema",
         "<xml xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\"><rs:data/></xml>",
         "data section comes before any schema", 1},
        {"no data section",
         QByteArray(good).replace(good.mid(good.indexOf("<rs:data>"), good.indexOf("</xml>") - good.indexOf("<rs:data>")), ""),
         "no data section", 0},
        {"unknown data type", document("<s:AttributeType name=\"M\"><s:datatype dt:type=\"money\"/></s:AttributeType>", ""),
         "unknown data type \"money\"", 0},
        {"column twice", document(kSchema + "<s:AttributeType name=\"N\"/>", ""), "\"N\" is described twice", 0},
        {"column without name", document("<s:AttributeType rs:number=\"1\"/>", ""), "has no name", 0},
        {"integer value", document(kSchema, "<z:row N=\"1\"/>\n<z:row N=\"12x\"/>"),
         "the value \"12x\" of the field \"N\" is not a 32-bit integer", 13},
        {"integer overflow", document(kSchema, "<z:row N=\"2147483648\"/>"), "is not a 32-bit integer", 0},
        {"date value", document(kSchema, "<z:row N=\"1\" D=\"31/12/2020\"/>"), "of the field \"D\" is not a date", 0},
        {"impossible date", document(kSchema, "<z:row N=\"1\" D=\"2021-02-29T00:00:00\"/>"), "is not a date", 0},
        {"undeclared entity", document(kSchema, "<z:row N=\"1\" D=\"&nbsp;\"/>"), "line 12", 12},
        {"decimal value",
         document("<s:AttributeType name=\"I\"><s:datatype dt:type=\"number\" rs:dbtype=\"numeric\"/></s:AttributeType>",
                  "<z:row I=\"1.2.3\"/>"),
         "the value \"1.2.3\" of the field \"I\" is not a decimal number", 0},
        {"decimal exponent out of range",
         document("<s:AttributeType name=\"I\"><s:datatype dt:type=\"number\" rs:dbtype=\"numeric\"/></s:AttributeType>",
                  "<z:row I=\"1\"/>\n<z:row I=\"1e5000\"/>"),
         "the value \"1e5000\" of the field \"I\" is out of the range", 12},
        {"currency overflow",
         document("<s:AttributeType name=\"C\"><s:datatype dt:type=\"number\" rs:dbtype=\"currency\"/></s:AttributeType>",
                  "<z:row C=\"1e30\"/>"),
         "out of the range of a currency value", 0},
        {"hex value", document("<s:AttributeType name=\"B\"><s:datatype dt:type=\"bin.hex\"/></s:AttributeType>",
                               "<z:row B=\"0g\"/>"),
         "is not hexadecimal text", 0},
        {"binary zero byte", QByteArray(good).replace("N=\"2\"", QByteArray("N=\"\0\"", 5)), "line", 0},
    };
}

class BrokenFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFile, FailsAtOpenWithPlaceAndReason)
{
    const BrokenCase& c = GetParam();
    rowset_test::Folder folder;
    const QString path = folder.write("broken.xml", c.content);
    try {
        persisted::openFile(path);
        FAIL() << "opened a broken file";
    } catch (const RuntimeError& e) {
        const std::string text = e.description().toStdString();
        // Every fault must share one error number and start with the same fixed text, then name
        // the file and the fault.
        EXPECT_EQ(e.number(), automation::errc::UnspecifiedError) << text;
        EXPECT_TRUE(e.description().startsWith("Recordset cannot be created. Source XML is incomplete or invalid."))
            << text;
        EXPECT_TRUE(e.description().contains(path)) << text;
        EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.fragment))) << text;
        if (c.line) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("line %1,").arg(c.line))) << text;
        }
    }
}

// Non-alphanumeric characters become '_' so that each label forms a valid test name: "empty file"
// becomes "empty_file".
INSTANTIATE_TEST_SUITE_P(Malformed, BrokenFile, ::testing::ValuesIn(brokenCases()), [](const auto& info) {
    std::string n = info.param.label;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

TEST(OpenFile, MissingFileOrFolderIsARuntimeError)
{
    rowset_test::Folder folder;
    // A missing folder, a missing file and an empty path; for the empty path the text must say "no
    // file name" instead of naming a path.
    for (const QString& path : {folder.path("TABSTD/ZR01.XML"), folder.path("none.xml"), QString()}) {
        try {
            // A new Recordset for each path, so that no Open sees the state of an earlier one.
            Recordset rs;
            rs.Open(path);
            FAIL() << "opened " << path.toStdString();
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), automation::errc::UnspecifiedError);
            EXPECT_TRUE(e.description().startsWith("File could not be opened.")) << e.what();
            EXPECT_TRUE(e.description().contains(path.isEmpty() ? QStringLiteral("no file name") : path)) << e.what();
        }
    }
}

TEST(OpenFile, RowsReadAtOpenOutliveTheFile)
{
    rowset_test::Folder folder;
    const QString path = folder.write("changing.xml", goodDocument());
    Recordset rs;
    rs.Open(path);
    EXPECT_EQ(rs.RecordCount(), 2);
    // The file is first overwritten with an invalid row and then removed, so any read after Open
    // would fail; two passes still giving 1 and 2 show that the rows live in memory and that
    // MoveFirst rewinds without reading the file again.
    folder.write("changing.xml", document(kSchema, "<z:row N=\"oops\"/>"));
    ASSERT_TRUE(QFile::remove(path));
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<long> seen;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            seen.push_back(rs.Fields("N").Value().toLong());
        EXPECT_EQ(seen, (std::vector<long>{1, 2}));
    }
}

}  // namespace
