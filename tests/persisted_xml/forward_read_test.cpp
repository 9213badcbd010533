// A file opened to be read forward (openFileForward, a forward-only
// recordset on a path) must give what the file read whole at Open gives:
// the same count, the same rows, and an error wherever Open fails, never
// fewer rows in silence; over plain documents, documents with insert,
// update and delete sections, comments and other prefixes, and many
// altered variants of them.
#include "rowset_fixture.h"

#include "adodb/recordset.h"

#include <QRandomGenerator>

using namespace adodb;
using automation::RuntimeError;
using automation::Variant;

namespace {

QString schema()
{
    return QStringLiteral(
        "<s:AttributeType name=\"N\" rs:number=\"1\"><s:datatype dt:type=\"int\"/></s:AttributeType>\n"
        "<s:AttributeType name=\"T\" rs:number=\"2\" rs:nullable=\"true\">"
        "<s:datatype dt:type=\"string\" dt:maxLength=\"255\"/></s:AttributeType>\n");
}

QByteArray sectionsDocument()
{
    return rowset_test::document(
        schema(),
        QStringLiteral("<z:row N=\"1\" T=\"a &lt;z:row N='9'/&gt; b\"/>\n"
                       "<!-- <z:row N=\"90\"/> -->\n"
                       "<rs:insert><z:row N=\"2\" T='x>y'/><z:row N=\"3\"/></rs:insert>\n"
                       "<rs:update><rs:original><z:row N=\"91\"/></rs:original><z:row N=\"4\"/></rs:update>\n"
                       "<rs:delete><z:row N=\"92\"/></rs:delete>\n"
                       "<?pi <z:row N=\"93\"/> ?><![CDATA[<z:row N=\"94\"/>]]>\n"
                       "<z:row N=\"5\"><z:row N=\"95\"/></z:row>\n"
                       "<z:row N=\"6\" T=\"&#9;\"></z:row>"));
}

struct Read {
    std::optional<long> count;
    std::vector<Row> rows;
    QString error;
};

Read readWhole(const QString& path)
{
    Read r;
    try {
        const OpenedSource source = persisted::openFile(path);
        r.rows = rowset_test::readAll(source);
        r.count = static_cast<long>(r.rows.size());
    } catch (const RuntimeError& e) {
        r.error = e.description();
    }
    return r;
}

Read readForward(const QString& path)
{
    Read r;
    try {
        Recordset rs;
        rs.Open(path, nullptr, adOpenForwardOnly);
        r.count = rs.RecordCount();
        while (!rs.Eof()) {
            Row row;
            for (int i = 0; i < rs.Fields().Count(); ++i)
                row.push_back(rs.Fields(i).Value());
            r.rows.push_back(row);
            rs.MoveNext();
        }
    } catch (const RuntimeError& e) {
        r.error = e.description();
    }
    return r;
}

// Where the whole read succeeds, the forward one gives the same count and
// rows; where it fails, the forward one fails too, with the same text.
void expectAgreement(const QString& path, const QByteArray& doc)
{
    const Read whole = readWhole(path);
    const Read forward = readForward(path);
    if (!whole.error.isEmpty()) {
        EXPECT_EQ(forward.error, whole.error) << doc.toStdString();
        return;
    }
    EXPECT_TRUE(forward.error.isEmpty()) << forward.error.toStdString() << "\n" << doc.toStdString();
    EXPECT_EQ(forward.count, whole.count) << doc.toStdString();
    EXPECT_EQ(forward.rows, whole.rows) << doc.toStdString();
}

}  // namespace

TEST(ForwardRead, CountsAndReadsTheRowsTheWholeReadFinds)
{
    rowset_test::Folder folder;
    const QByteArray plain = sectionsDocument();
    QByteArray otherPrefixes = plain;
    otherPrefixes.replace("xmlns:z=", "xmlns:riga=").replace("<z:row", "<riga:row").replace("</z:row", "</riga:row");
    QByteArray declared = plain;
    declared.prepend("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    QByteArray otherEncoding = plain;  // counted by the reader, not by the quick pass
    otherEncoding.prepend("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
    QByteArray nestedDeclaration = plain;
    nestedDeclaration.replace("<rs:insert>", "<rs:insert xmlns:q=\"#RowsetSchema\"><q:row N=\"20\"/>");
    for (const QByteArray& doc : {plain, otherPrefixes, declared, otherEncoding, nestedDeclaration}) {
        const QString path = folder.write("sections.xml", doc);
        const Read whole = readWhole(path);
        ASSERT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
        expectAgreement(path, doc);
    }
    const Read read = readForward(folder.write("sections.xml", plain));
    ASSERT_EQ(read.rows.size(), 6u);
    EXPECT_EQ(read.rows[0][1], Variant("a <z:row N='9'/> b"));
    EXPECT_EQ(read.rows[5][1], Variant("\t"));
}

TEST(ForwardRead, AlteredDocumentsReadOrFailAsTheWholeReadDoes)
{
    rowset_test::Folder folder;
    const QByteArray plain = sectionsDocument();
    const QList<QByteArray> inserts = {"<", ">", "\"", "'", "/", "<z:row N='7'/>", "</z:row>", "<rs:data>",
                                       "</rs:data>", "<!--", "-->", "<rs:insert>", "</rs:delete>", "&amp;", "N=\"x\""};
    QRandomGenerator random(20261213);
    for (int i = 0; i < 600; ++i) {
        QByteArray doc = plain;
        const qsizetype at = static_cast<qsizetype>(random.bounded(static_cast<int>(doc.size())));
        if (random.bounded(2) == 0)
            doc.remove(at, 1 + random.bounded(3));
        else
            doc.insert(at, inserts[random.bounded(static_cast<int>(inserts.size()))]);
        expectAgreement(folder.write("altered.xml", doc), doc);
        if (HasFailure())
            return;  // one document shows the fault
    }
    for (qsizetype cut = 0; cut < plain.size(); cut += 11) {
        const QByteArray doc = plain.left(cut);
        expectAgreement(folder.write("cut.xml", doc), doc);
        if (HasFailure())
            return;
    }
}

// Rows are read as they are fetched: the file may not be read whole before.
TEST(ForwardRead, ABrokenTailFailsWhenTheReadingReachesIt)
{
    rowset_test::Folder folder;
    QByteArray doc = sectionsDocument();
    doc.chop(7);  // the end of the document, after the rows
    const QString path = folder.write("tail.xml", doc);
    Recordset rs;
    rs.Open(path, nullptr, adOpenForwardOnly);
    int rows = 0;
    try {
        while (!rs.Eof()) {
            ++rows;
            rs.MoveNext();
        }
        ADD_FAILURE() << "a broken tail was read as an end";
    } catch (const RuntimeError& e) {
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Recordset cannot be created."))) << e.what();
    }
    EXPECT_EQ(rows, 6);
}
