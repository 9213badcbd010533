// Values longer than the reader hands to the XML reader whole: they must read
// exactly as a general XML reader reads them, and a fault inside or after
// one must be reported at its place in the file.
#include "rowset_fixture.h"

#include "adodb/persisted/large_value_device.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <optional>

using namespace adodb;
using automation::RuntimeError;
using automation::Variant;
using rowset_test::document;

namespace {

// readBare picks rows by this namespace URI and the local name "row", not by the z prefix.
const QString kRowNs = QStringLiteral("#RowsetSchema");

// Longer than the part of a value the reader lets the XML reader see.
constexpr qsizetype kLongBytes = 3 << 19;  // well over the set-aside size, and over many reads

// Three columns, N, T and U, numbered 1 to 3. readRowset gives values in this order and readBare
// looks attributes up as "NTU", so both fill Outcome rows alike. Only T is marked long, and T and
// U may be Null.
const QString kSchema = QStringLiteral(
    "<s:AttributeType name=\"N\" rs:number=\"1\"><s:datatype dt:type=\"int\"/></s:AttributeType>\n"
    "<s:AttributeType name=\"T\" rs:number=\"2\" rs:nullable=\"true\"><s:datatype dt:type=\"string\" rs:long=\"true\"/></s:AttributeType>\n"
    "<s:AttributeType name=\"U\" rs:number=\"3\" rs:nullable=\"true\"><s:datatype dt:type=\"string\"/></s:AttributeType>");

// `unit` repeated to more than kLongBytes bytes.
QByteArray longText(const QByteArray& unit)
{
    // Dividing and then adding one repeat always makes the result longer than kLongBytes. With
    // kLongBytes = 3 << 19 = 1572864, a one-byte unit gives 1572865 bytes and a three-byte unit
    // gives 524289 repeats, or 1572867 bytes. The unit must not be empty.
    return unit.repeated(kLongBytes / unit.size() + 1);
}

// The rows are swapped in as bytes after the document is built, so bytes that are not UTF-8 reach
// the file unchanged. The prolog goes in front of everything, where a byte-order mark or XML
// declaration has to stand.
QByteArray withRows(const QByteArray& rows, const QByteArray& prolog = {})
{
    QByteArray doc = document(kSchema, QStringLiteral("@ROWS@"));
    doc.replace("@ROWS@", rows);
    return prolog + doc;
}

// The shape both readers are reduced to, so that a bare XML read and a rowset read compare with
// ==. Each row holds three cells in N, T, U order, with std::nullopt for an absent attribute or a
// Null value.
struct Outcome {
    std::vector<std::vector<std::optional<QString>>> rows;  // N, T, U as text
    // Empty when the read succeeded; otherwise readBare's "line L, column C: message" or the
    // rowset's error description. The tests compare it only through placeIn.
    QString error;
};

// What a bare XML reader finds: the z:row elements' attributes N, T and U,
// or its error with its place.
Outcome readBare(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&file);
    Outcome out;
    // atEnd also turns true once the reader hits an error, so the loop stops there with the rows
    // before the fault already collected.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.namespaceUri() == kRowNs && xml.name() == QLatin1String("row")) {
            // All three cells start as nullopt, so an attribute missing from the row leaves its
            // cell empty, matching the Null that readRowset records.
            std::vector<std::optional<QString>> row(3);
            const QXmlStreamAttributes attrs = xml.attributes();
            for (int i = 0; i < 3; ++i) {
                // "NTU"[i] is the one-letter attribute name of column i, in kSchema's rs:number
                // order.
                const QString name = QString(QLatin1Char("NTU"[i]));
                if (attrs.hasAttribute(name))
                    row[static_cast<size_t>(i)] = attrs.value(name).toString();
            }
            out.rows.push_back(row);
        }
    }
    // The place is written in the same "line %1, column %2" form the rowset uses, so placeIn pulls
    // comparable text from both.
    if (xml.hasError())
        out.error = QStringLiteral("line %1, column %2: ").arg(xml.lineNumber()).arg(xml.columnNumber()) + xml.errorString();
    return out;
}

// Reads through the rowset library and flattens each Variant to text, with Null as nullopt.
// readAll finishes before the loop starts, so when opening or reading throws, out.rows stays empty
// and only the error is set.
Outcome readRowset(const QString& path)
{
    Outcome out;
    try {
        for (const Row& r : rowset_test::readAll(persisted::openFile(path))) {
            std::vector<std::optional<QString>> row;
            for (const Variant& v : r)
                row.push_back(v.isNull() ? std::nullopt : std::optional<QString>(v.toString()));
            out.rows.push_back(row);
        }
    } catch (const RuntimeError& e) {
        out.error = e.description();
    }
    return out;
}

// Returns the first "line N, column M" in a message, or an empty string when there is none; two
// messages without a place therefore compare equal.
QString placeIn(const QString& text)
{
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression re(QStringLiteral("line \\d+, column \\d+"));
    return re.match(text).captured(0);
}

// One LongValue parameter: label names the test, rows is raw z:row markup, and prolog goes before
// the whole document.
struct ValueCase {
    const char* label;
    QByteArray rows;
    QByteArray prolog;
};

// A row of many short values that are long together: `count` ignored
// attributes of `size` bytes, then T and U.
QByteArray manyShortValues(int count, int size)
{
    QByteArray row = "<z:row N=\"1\"";
    // The schema has no A<i> columns, so every one of these attributes is ignored. With 300 of
    // them at 1000 bytes the tag is roughly 302 KB, though no single value in it is long.
    for (int i = 0; i < count; ++i)
        row += " A" + QByteArray::number(i) + "=\"" + QByteArray(size, 'y') + "\"";
    // T holds 200 copies of a nine-byte unit: 1800 bytes in the file, 1000 once &amp; is resolved.
    // A short second row shows that reading goes on after the wide tag.
    return row + "\n T=\"" + QByteArray("t&amp;\xC3\xA8 ").repeated(200) + "\" U='u'/>\n<z:row N=\"2\" T=\"x\"/>";
}

std::vector<ValueCase> valueCases()
{
    const QByteArray ascii = longText("x");
    // These cases put long values where a scanner could lose its place: references, line breaks,
    // double quotes inside single quotes, and two long values against schema order. Others put
    // long values in ignored, namespaced or xmlns attributes, or after a comment holding quotes,
    // or in marked or 8-bit documents.
    return {
        {"plain", "<z:row N=\"1\" T=\"" + ascii + "\" U=\"after\"/>\n<z:row N=\"2\" U=\"next\"/>", {}},
        {"references", "<z:row N=\"1\" T=\"" + longText("a&amp;b&lt;&gt;&quot;&apos;&#233;&#x1F600;&#xd;") + "\"/>", {}},
        {"white space", "<z:row N=\"1\"\n T=\"" + longText("a\tb\nc\r\nd\re  ") + "\" U=\"u\"/>\n<z:row N=\"2\"/>", {}},
        {"non-ASCII", "<z:row N=\"1\" T=\"" + longText("\xC3\xA0\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80") + "\"/>", {}},
        {"single quotes", "<z:row N='1' T='" + longText("say \"hi\" > ") + "'/>", {}},
        {"two in a row, out of order", "<z:row U=\"" + longText("u") + "\" N=\"1\" T=\"" + longText("t") + "\"/>", {}},
        {"ignored and namespaced attributes",
         "<z:row N=\"1\" Altro=\"" + ascii + "\" rs:forcenull=\"" + ascii + "\" U=\"kept\"/>", {}},
        {"long namespace declaration", "<z:row xmlns:q=\"" + ascii + "\" N=\"1\" T=\"t\"/>", {}},
        {"after a comment and a section", "<!-- \"T='' -->\n<z:row N=\"1\" T=\"" + ascii + "\"/>", {}},
        {"declared UTF-8", "<z:row N=\"1\" T=\"" + ascii + "\"/>", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"},
        {"a tag of many short values", manyShortValues(300, 1000), {}},
        {"declared Latin-1", "<z:row N=\"1\" T=\"" + longText("caf\xE9 ") + "\"/>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"},
    };
}

class LongValue : public ::testing::TestWithParam<ValueCase> {};

// The bare XML reader's result is the expectation: it must accept the document, and the rowset
// must then give the same rows, cell by cell, absent cells included.
TEST_P(LongValue, ReadsAsTheXmlReaderReadsIt)
{
    rowset_test::Folder folder;
    const QString path = folder.write("long.xml", withRows(GetParam().rows, GetParam().prolog));
    const Outcome want = readBare(path);
    // Checking the expectation first means a failure below points at the rowset, not at a document
    // that was never valid XML.
    ASSERT_TRUE(want.error.isEmpty()) << want.error.toStdString();
    const Outcome got = readRowset(path);
    ASSERT_TRUE(got.error.isEmpty()) << got.error.toStdString();
    ASSERT_EQ(got.rows.size(), want.rows.size());
    for (size_t r = 0; r < want.rows.size(); ++r)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_TRUE(got.rows[r][c] == want.rows[r][c]) << "row " << r << " column " << c;
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_',
// e.g. "two in a row, out of order" becomes "two_in_a_row__out_of_order". Labels must stay
// distinct after this mapping.
INSTANTIATE_TEST_SUITE_P(Values, LongValue, ::testing::ValuesIn(valueCases()), [](const auto& info) {
    std::string n = info.param.label;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

// Reading the same row twice must give T's text from one stored buffer: the two toUtf8() results
// are compared by address, not only by content.
TEST(LongValue, IsSharedByTheRowsInsteadOfCopied)
{
    rowset_test::Folder folder;
    const QByteArray text = longText("\xC3\xA8x");
    // A long value, and a short one in a tag whose values are long together.
    const QByteArray shortText = QByteArray("t&\xC3\xA8 ").repeated(200);
    // Each pair is a document's rows and the UTF-8 bytes T must read as. The second pair expects
    // manyShortValues's T with &amp; resolved.
    const std::vector<std::pair<QByteArray, QByteArray>> files = {
        {"<z:row N=\"1\" T=\"" + text + "\"/>", text}, {manyShortValues(300, 1000), shortText}};
    for (const auto& [rows, expected] : files) {
        const QString path = folder.write("long.xml", withRows(rows));
        const OpenedSource source = persisted::openFile(path);
        const auto pages = source.pages();
        std::vector<Row> first;
        std::vector<Row> again;
        pages->read(0, 1, first);
        pages->read(0, 1, again);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0][1].type(), automation::VarType::String);
        EXPECT_EQ(first[0][1].toUtf8(), expected);
        EXPECT_EQ(first[0][1].toString(), QString::fromUtf8(expected));
        // Equal data pointers mean both reads hand out the same stored text rather than separate
        // copies.
        EXPECT_EQ(first[0][1].toUtf8().constData(), again[0][1].toUtf8().constData());
    }
}

// Faults after a long value, the value spreading over lines or not: the
// place given is the XML reader's place in the file itself.
TEST(LongValue, FaultsAfterItArePlacedAsInTheFile)
{
    // spread breaks lines with CRLF, LF and a lone CR, which XML counts as line ends. flat holds a
    // four-byte UTF-8 sequence taking two UTF-16 units, so byte, character and column counts
    // differ.
    const QByteArray spread = longText("a\r\nb\nc\rd");
    const QByteArray flat = longText("\xF0\x9F\x98\x80z");
    struct Case {
        const char* label;
        QByteArray rows;
    };
    const std::vector<Case> cases = {
        {"tag not closed on its line", "<z:row N=\"1\" T=\"" + flat + "\" U=\"1\" <z:row/>"},
        {"attribute twice", "<z:row N=\"1\" T=\"" + flat + "\" U=\"1\" U=\"2\"/>"},
        {"value over lines, then a bad tag", "<z:row N=\"1\" T=\"" + spread + "\"/>\n\n  <z:row N=\"2\"></z:rowx>"},
        {"two values, then an undeclared entity", "<z:row T=\"" + spread + "\" U=\"" + flat + "\" N=\"&nbsp;\"/>"},
        {"file ends inside the value", "<z:row N=\"1\" T=\"" + spread},
    };
    rowset_test::Folder folder;
    for (const Case& c : cases) {
        QByteArray doc = withRows(c.rows);
        // This case cuts the document right after the first copy of spread, so the file ends
        // inside T's value with no closing quote.
        if (QByteArray(c.label).startsWith("file ends"))
            doc = doc.left(doc.indexOf(spread) + spread.size());
        const QString path = folder.write("fault.xml", doc);
        const Outcome want = readBare(path);
        // Each case must be a fault to the bare reader. Only places are compared, since the two
        // messages are worded differently.
        ASSERT_FALSE(want.error.isEmpty()) << c.label;
        const Outcome got = readRowset(path);
        EXPECT_EQ(placeIn(got.error), placeIn(want.error)) << c.label << "\n" << got.error.toStdString() << "\n"
                                                           << want.error.toStdString();
    }
}

TEST(LongValue, AValueNotOfItsTypeIsPlacedAsInTheFile)
{
    rowset_test::Folder folder;
    // The second row's N is over a million nines, far beyond a 32-bit integer, and follows a long
    // T spread over lines. Its place is therefore right only if every line break of that T is
    // counted.
    const QByteArray doc = withRows("<z:row N=\"1\" T=\"" + longText("a\nb") + "\"/>\n<z:row N=\"" + longText("9") + "\"/>");
    const QString path = folder.write("type.xml", doc);
    // The reader's place once the second row's start tag is read.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&file);
    int rows = 0;
    // The bool adds as 0 or 1, so the loop stops just after the second row's start element, with
    // the reader positioned at the end of that tag.
    while (rows < 2 && !xml.atEnd())
        rows += xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("row");
    const QString place = QStringLiteral("line %1, column %2").arg(xml.lineNumber()).arg(xml.columnNumber());
    const Outcome got = readRowset(path);
    EXPECT_EQ(placeIn(got.error), place) << got.error.toStdString();
    EXPECT_TRUE(got.error.contains(QStringLiteral("the value \"999999999")));
    EXPECT_TRUE(got.error.contains(QStringLiteral("of the field \"N\" is not a 32-bit integer")));
}

// Faults inside a long value, which the XML reader never sees: each is
// reported at the place of the faulty character.
TEST(LongValue, FaultsInsideItArePlacedAtTheFaultyCharacter)
{
    struct Case {
        const char* label;
        QByteArray fault;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"undeclared entity", "&nbsp;", "the entity \"&nbsp;\" is not declared"},
        {"less-than sign", "<", "holds '<'"},
        {"not UTF-8", "\xFF", "not UTF-8"},
        {"surrogate as UTF-8", "\xED\xA0\x80", "not UTF-8"},
        {"reference to NUL", "&#0;", "names a character XML cannot carry"},
        {"reference too large", "&#x110000;", "names a character XML cannot carry"},
        {"control character", "\x01", "U+0001, which XML cannot carry"},
        {"reference without end", "&amp", "is not a complete reference"},
        {"bad reference", "&#xZ;", "is not a character reference"},
    };
    rowset_test::Folder folder;
    // Every unit of the text before each fault has a line feed and a two-byte UTF-8 character, so
    // the expected line is large and the column counts UTF-16 units, not bytes.
    const QByteArray before = longText("ab\n\xC3\xA9");
    for (const Case& c : cases) {
        const QByteArray doc = withRows("<z:row N=\"1\" T=\"" + before + c.fault + "tail\"/>");
        // The faulty character's place: its line, and its column in UTF-16 units.
        const QByteArray upTo = doc.left(doc.indexOf(before) + before.size());
        const qsizetype lineStart = upTo.lastIndexOf('\n') + 1;
        const QString expected = QStringLiteral("line %1, column %2")
                                     .arg(upTo.count('\n') + 1)
                                     .arg(QString::fromUtf8(upTo.mid(lineStart)).size());
        const QString path = folder.write("inside.xml", doc);
        const Outcome got = readRowset(path);
        EXPECT_EQ(placeIn(got.error), expected) << c.label << ": " << got.error.toStdString();
        EXPECT_TRUE(got.error.contains(QString::fromUtf8(c.says))) << c.label << ": " << got.error.toStdString();
        // Each fault must also make the bare reader refuse the document, so no case is one that
        // XML itself accepts.
        EXPECT_TRUE(readBare(path).error.size() > 0) << c.label << " is no fault to an XML reader";
    }
}

// Documents with long values, altered in and around them: whatever an XML
// reader reads, the rowset reads alike; whatever it refuses, the rowset
// refuses too.
TEST(LongValue, AlteredDocumentsReadOrFailAsTheXmlReaderDoes)
{
    // The unit mixes references, tab, CR, LF and a four-byte UTF-8 sequence, so alterations can
    // land inside any of them.
    const QByteArray unit = "ab&amp;\xC3\xA8\t\r\n&#x1F600;\xF0\x9F\x98\x80";
    // Two repeats more than fit in kSetAsideBytes make each value longer than the set-aside part
    // by at least one unit.
    const QByteArray value = unit.repeated(persisted::LargeValueDevice::kSetAsideBytes / unit.size() + 2);
    const QByteArray plain = withRows("<z:row N=\"1\" T=\"" + value + "\" U=\"u\"/>\n<z:row N='2' T='" + value + "'/>");
    // Fragments that break or change the markup or the text: partial and undeclared references,
    // raw markup characters, quotes, a NUL, odd or invalid UTF-8 bytes, a comment, an extra
    // attribute and tags.
    const QList<QByteArray> inserts = {"&", "&amp;", "&#0;", "&#65", "&lt", "&nbsp;", "<", ">", "\"", "'", "\r\n",
                                       QByteArray("\0", 1), "\x80", "\xC3", "\xEF\xBF\xBF", "\xED\xA0\x80", "\x01",
                                       "&#xD800;", "<!--c-->", " U=\"9\"", "/>", "=", "</z:row>", "<rs:data>"};
    // Places worth altering: the edges of each long value, its middle, and
    // the markup between them.
    std::vector<qsizetype> places;
    // Finds each copy of value in turn; moving from past the copy keeps the next search from
    // starting inside it.
    for (qsizetype from = plain.indexOf(value); from >= 0; from = plain.indexOf(value, from + 1)) {
        // Three bytes and one byte before the copy, its first and second bytes, the middle, the
        // last byte of the set-aside part, the last byte, the byte after it and two bytes further
        // on.
        for (const qsizetype at : {from - 3, from - 1, from, from + 1, from + value.size() / 2,
                                   from + persisted::LargeValueDevice::kSetAsideBytes - 1, from + value.size() - 1,
                                   from + value.size(), from + value.size() + 2})
            places.push_back(at);
        from += value.size();
    }
    // A fixed seed makes every run try the same 150 altered documents.
    QRandomGenerator random(20261212);
    rowset_test::Folder folder;
    for (int i = 0; i < 150; ++i) {
        QByteArray doc = plain;
        const qsizetype at = places[random.bounded(static_cast<quint32>(places.size()))];
        // Deletes one to three bytes, inserts a whole fragment, or overwrites one byte with a
        // fragment's first byte.
        switch (random.bounded(3)) {
        case 0: doc.remove(at, 1 + random.bounded(3)); break;
        case 1: doc.insert(at, inserts[random.bounded(static_cast<quint32>(inserts.size()))]); break;
        default: doc[at] = inserts[random.bounded(static_cast<quint32>(inserts.size()))].front(); break;
        }
        const QString path = folder.write("altered.xml", doc);
        const Outcome want = readBare(path);
        const Outcome got = readRowset(path);
        // Here only success or failure must agree; places are checked by the tests above.
        ASSERT_EQ(got.error.isEmpty(), want.error.isEmpty())
            << "at " << at << "\nrowset: " << got.error.toStdString() << "\nXML reader: " << want.error.toStdString();
        if (want.error.isEmpty()) {
            ASSERT_EQ(got.rows.size(), want.rows.size()) << at;
            for (size_t r = 0; r < want.rows.size(); ++r)
                for (size_t c = 0; c < 3; ++c)
                    ASSERT_TRUE(got.rows[r][c] == want.rows[r][c]) << "at " << at << " row " << r << " column " << c;
        }
    }
}

}  // namespace
