// The rows of a file read at Open must be what a general XML reader reads:
// documents in the plain form that ADO writes, and many variants of them
// with bytes removed, replaced or inserted, are read both by openFile and by
// a bare QXmlStreamReader pass; values, Nulls and errors (with their place)
// must agree. Also files whose rows and values are longer than one read.
#include "rowset_fixture.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <optional>

using namespace adodb;
using automation::RuntimeError;
using automation::Variant;

namespace {

const QString kRowNs = QStringLiteral("#RowsetSchema");
const QString kRowsetNs = QStringLiteral("urn:schemas-microsoft-com:rowset");

// Text columns only, so that a value is its attribute's text.
const QStringList kColumns = {QStringLiteral("N"), QStringLiteral("Descrizione"), QStringLiteral("Citt\u00E0"),
                              QStringLiteral("Note_x0020_varie")};

QString schema()
{
    QString s;
    for (int i = 0; i < kColumns.size(); ++i)
        s += QStringLiteral("<s:AttributeType name=\"%1\" rs:number=\"%2\" rs:nullable=\"true\">"
                            "<s:datatype dt:type=\"string\" dt:maxLength=\"255\"/></s:AttributeType>\n")
                 .arg(kColumns[i])
                 .arg(i + 1);
    return s;
}

QByteArray plainDocument()
{
    return rowset_test::document(
        schema(),
        QStringLiteral("<z:row N=\"1\" Descrizione=\"Joe&apos;s &amp; &lt;Co&gt; &quot;q&quot; &#233;&#x20AC;&#x1F600; a&#13;&#10;b&#9;c\" "
                       "Citt\u00E0=\"Societ\u00E0 \u20AC \U0001F600\" Note_x0020_varie=\"x > y\"/>\n"
                       "<z:row N=\"2\"/>\n"
                       "<z:row Citt\u00E0='single \"q\"' N='3'/>\n"
                       "<z:row\tN = \"4\"\n  Descrizione=\"a\tb\nc\r\nd\re\" />\n"
                       "<z:row Note_x0020_varie=\"\" Descrizione=\"fuori ordine\" N=\"5\"/>"));
}

using ReadRows = std::vector<std::vector<std::optional<QString>>>;

struct XmlOutcome {
    QStringList columns;
    ReadRows rows;
    QString error;  // the reader's error text and place, empty when none
};

// The rows as a bare XML reader finds them: z:row elements inside rs:data,
// their unprefixed attributes by column name.
XmlOutcome readWithXmlReader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, {}, QStringLiteral("cannot open")};
    QXmlStreamReader xml(&file);
    XmlOutcome out;
    int depth = 0;
    int dataDepth = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.namespaceUri() == kRowsetNs && xml.name() == QLatin1String("data") && dataDepth < 0)
                dataDepth = depth;
            if (depth == dataDepth + 1 && dataDepth > 0 && xml.namespaceUri() == kRowNs && xml.name() == QLatin1String("row")) {
                std::vector<std::optional<QString>> row(static_cast<size_t>(kColumns.size()));
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.namespaceUri().isEmpty() && kColumns.contains(a.name().toString()))
                        row[static_cast<size_t>(kColumns.indexOf(a.name().toString()))] = a.value().toString();
                out.rows.push_back(row);
            }
        } else if (xml.isEndElement()) {
            if (depth == dataDepth)
                dataDepth = -2;  // one data section only
            --depth;
        }
    }
    if (xml.hasError())
        out.error = QStringLiteral("line %1, column %2: ").arg(xml.lineNumber()).arg(xml.columnNumber()) + xml.errorString();
    return out;
}

// The same file through openFile: rows, or the error text.
XmlOutcome readWithOpenFile(const QString& path)
{
    XmlOutcome out;
    try {
        const auto source = persisted::openFile(path);
        for (const ColumnInfo& c : source.columns)
            out.columns.push_back(c.name);
        for (const Row& r : rowset_test::readAll(source)) {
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

std::string printable(const QByteArray& doc)
{
    std::string s;
    for (const char c : doc) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 0x20 && u < 0x7F) || c == '\n')
            s += c;
        else
            s += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0')).toStdString();
    }
    return s;
}

// Line and column of a "line L, column C" in a text; nullopt when there is none.
std::optional<std::pair<int, int>> placeIn(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("line (\\d+), column (\\d+)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return std::make_pair(m.captured(1).toInt(), m.captured(2).toInt());
}

// `schemaAltered`: the schema may have lost what a rowset needs, which the
// XML reader does not mind.
void expectSameAsXmlReader(const QString& path, const QByteArray& doc, bool schemaAltered = false)
{
    const XmlOutcome want = readWithXmlReader(path);
    const XmlOutcome got = readWithOpenFile(path);
    if (!want.error.isEmpty()) {
        // The XML reader's error at its place, or a fault of the rowset found before it.
        const auto wantPlace = placeIn(want.error);
        const auto gotPlace = placeIn(got.error);
        const QString xmlError = want.error.section(QStringLiteral(": "), 1);
        const bool same = gotPlace == wantPlace && got.error.contains(xmlError);
        const bool earlier = schemaAltered && gotPlace && wantPlace && *gotPlace < *wantPlace;
        EXPECT_TRUE(same || earlier) << "expected " << want.error.toStdString() << "\ngot " << got.error.toStdString()
                                     << "\n" << printable(doc);
        return;
    }
    if (schemaAltered && !got.error.isEmpty()) {
        EXPECT_TRUE(got.error.startsWith(QStringLiteral("Recordset cannot be created.")))
            << got.error.toStdString() << "\n" << printable(doc);
        return;
    }
    EXPECT_TRUE(got.error.isEmpty()) << got.error.toStdString() << "\n" << printable(doc);
    if (got.columns == kColumns) {  // else the schema was altered: other fields, other values
        EXPECT_EQ(got.rows, want.rows) << printable(doc);
    }
}

}  // namespace

namespace {

TEST(AgreesWithXmlReader, PlainDocumentsReadAsTheXmlReaderReadsThem)
{
    rowset_test::Folder folder;
    const QByteArray plain = plainDocument();
    QByteArray withDeclaration = plain;
    withDeclaration.prepend("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    QByteArray otherPrefixes = plain;
    otherPrefixes.replace("xmlns:z=", "xmlns:riga=").replace("<z:row", "<riga:row");
    QByteArray crlf = plain;
    crlf.replace("\n", "\r\n");
    for (const QByteArray& doc : {plain, withDeclaration, otherPrefixes, crlf}) {
        const QString path = folder.write("plain.xml", doc);
        expectSameAsXmlReader(path, doc);
        EXPECT_EQ(readWithOpenFile(path).rows.size(), 5u);
    }
}

TEST(AgreesWithXmlReader, AlteredDocumentsReadOrFailAsTheXmlReaderDoes)
{
    rowset_test::Folder folder;
    const QByteArray plain = plainDocument();
    const qsizetype dataFrom = plain.indexOf("<rs:data>") + 9;
    const qsizetype dataTo = plain.indexOf("</rs:data>");
    const QList<QByteArray> inserts = {
        "&", "&amp;", "&#0;", "&#x41;", "&#65", "&lt", "&nbsp;", "<", ">", "\"", "'", " ", "\t", "\r\n", "\r", "\n",
        QByteArray("\0", 1), "\x80", "\xC3\xA9", "\xC3", "\xEF\xBF\xBF", "\xEF\xBB\xBF", "&#xFEFF;", "\xF0\x9F\x98\x80",
        "\xED\xA0\x80", "\x7F", "\x01", "&#xD800;", "&#x10FFFF;", "&#1114112;", "<!--c-->", "<?pi x?>", "<![CDATA[x]]>",
        " xmlns:z=\"x\"", " xmlns=\"q\"", " N=\"9\"", " Altro=\"1\"", " rs:forcenull=\"\"", "/", "=", ":", "<z:row/>",
        "</z:row>", "<z:row N='7'/>", "<z:row><z:row N='8'/></z:row>", "<rs:data>", "</rs:data>"};
    QRandomGenerator random(20240601);
    for (int i = 0; i < 1500; ++i) {
        QByteArray doc = plain;
        // Mostly inside the data section, where the rows are read.
        const bool inData = i % 4 != 0;
        const int edits = 1 + static_cast<int>(random.bounded(2));
        for (int e = 0; e < edits; ++e) {
            const qsizetype from = inData ? dataFrom : 0;
            const qsizetype to = inData ? dataTo : doc.size();
            const qsizetype at = from + static_cast<qsizetype>(random.bounded(static_cast<int>(to - from)));
            switch (random.bounded(3)) {
            case 0: doc.remove(at, 1 + random.bounded(3)); break;
            case 1: doc.insert(at, inserts[random.bounded(static_cast<int>(inserts.size()))]); break;
            default: doc[at] = inserts[random.bounded(static_cast<int>(inserts.size()))].front(); break;
            }
        }
        const QString path = folder.write("altered.xml", doc);
        expectSameAsXmlReader(path, doc, !inData);
        if (HasFailure())
            return;  // one document shows the fault
    }
    for (qsizetype cut = 0; cut < plain.size(); cut += 7) {
        const QByteArray doc = plain.left(cut);
        expectSameAsXmlReader(folder.write("cut.xml", doc), doc, true);
        if (HasFailure())
            return;
    }
}

TEST(AgreesWithXmlReader, RowsAndValuesLongerThanOneReadArriveWhole)
{
    rowset_test::Folder folder;
    ColumnInfo n;
    n.name = QStringLiteral("N");
    n.type = adInteger;
    ColumnInfo t;
    t.name = QStringLiteral("T");
    t.type = adLongVarWChar;
    std::vector<Row> rows;
    for (int i = 0; i < 4000; ++i) {
        // Now and then a value of several hundred kilobytes, with characters
        // of one to four bytes and escaped ones.
        const int length = i % 1000 == 7 ? 300000 + i : i % 50;
        QString text;
        text.reserve(length + 2);
        const QString pieces[] = {QStringLiteral("a"), QStringLiteral("\u00E8"), QStringLiteral("\u20AC"),
                                  QStringLiteral("\U0001F600"), QStringLiteral("&<>\"'")};
        for (int k = 0; text.size() < length; ++k)
            text += pieces[(k + i) % 5];
        rows.push_back({Variant::fromLong(i), i % 9 == 0 ? Variant::null() : Variant(text)});
    }
    const QString path = folder.path("long.xml");
    persisted::writeFile(path, {n, t}, rows);

    const auto source = persisted::openFile(path);
    const auto all = rowset_test::readAll(source);
    ASSERT_EQ(all.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(all[i][0], rows[i][0]) << i;
        ASSERT_EQ(all[i][1].isNull(), rows[i][1].isNull()) << i;
        if (!rows[i][1].isNull()) {
            ASSERT_EQ(all[i][1].toString(), rows[i][1].toString()) << i;
        }
    }
}

}  // namespace
