// The Access provider over files written by the project's Jet 4 writer:
// types and values, Nulls, AutoNumber, the statement forms the transfer
// sends, and the errors a user can meet.
#include "jet_test_support.h"

#include "adodb/jet/jet_provider.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace jettest;
using adodb::DataTypeEnum;
using automation::RuntimeError;
using jet4::Jet4Column;
using jet4::Jet4Type;

namespace {

// The error number expected for a missing table. The cast turns the unsigned hex literal into the
// negative int32_t that ErrorCase::number holds.
const int32_t NoSuchTable = static_cast<int32_t>(0x80040E37);

// QChar(0x20AC) is outside Latin-1, so any narrowing of characters would show. The ASCII tail
// checks that the end of the long text comes back intact.
const QString LongMemo = QString(40000, QChar(0x20AC)) + QStringLiteral("fine");  // spans several long-value pages
// Deterministic, so the test can rebuild the same 30000 bytes to compare. Every seventh byte is
// zero and the others cycle through 0..250, so i = 7 gives 0 and i = 8 gives 8.
QByteArray oleBytes()
{
    QByteArray b;
    for (int i = 0; i < 30000; ++i)
        b.append(char(i % 7 == 0 ? 0 : i % 251));
    return b;
}

// Writes one file for the whole suite in SetUpTestSuite and deletes it with its temporary folder
// in TearDownTestSuite. Each test opens its own connection and only reads the file.
class JetReadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir();
        s_path = s_dir->filePath(QStringLiteral("Toval.mdb"));
        jet4::Jet4Writer w;
        // The true flag makes BA19_ID an AutoNumber column, as AutoNumberColumnsAreFlagged checks.
        // The 50 is the text's defined size.
        auto& ba19 = w.addTable(QStringLiteral("BA19_TIPOVALUTAZIONI"),
                                {{"BA19_ID", Jet4Type::Long, true}, {"BA19_DESCR", Jet4Type::Text, 50}});
        // An empty Variant in the AutoNumber column lets the writer number the row, so the five
        // rows get IDs 1 to 5 in order.
        ba19.addRow({Variant(), "Standard"});
        ba19.addRow({Variant(), "Valutazione dell'impresa"});
        ba19.addRow({Variant(), QStringLiteral("Città più è")});
        // Row 4 holds Null and row 5 an empty text. NullFieldsReadAsNullAndEmptyTextsAsEmpty
        // requires the two to read back differently.
        ba19.addRow({Variant(), Variant::null()});
        ba19.addRow({Variant(), ""});

        auto& mc = w.addTable(QStringLiteral("ZR33_MC"), {{"ZR33_TIPO", Jet4Type::Text, 10},
                                                         {"ZR33_CODICE", Jet4Type::Text, 20},
                                                         {"ZR33_PARAMETRO", Jet4Type::Text, 20}});
        // Sorted on TIPO then CODICE without case, the Null comes first (p4). "A" and "a" tie and
        // order by CODICE as text, "02" < "1" < "10" (p3, p5, p2), and "B" comes last (p1).
        mc.addRow({"B", "02", "p1"});
        mc.addRow({"a", "10", "p2"});
        mc.addRow({"A", "02", "p3"});
        mc.addRow({Variant::null(), "01", "p4"});
        mc.addRow({"A", "1", "p5"});

        // One column of each Jet 4 type, ending with a NUMERIC of precision 28 and scale 6. Their
        // indexes run from 0 for ID to 13 for N.
        auto& t = w.addTable(QStringLiteral("TIPI"),
                             {{"ID", Jet4Type::Long, true}, {"SI", Jet4Type::Boolean}, {"B", Jet4Type::Byte},
                              {"I", Jet4Type::Integer}, {"L", Jet4Type::Long}, {"C", Jet4Type::Currency},
                              {"S", Jet4Type::Single}, {"D", Jet4Type::Double}, {"T", Jet4Type::DateTime},
                              {"TX", Jet4Type::Text, 255}, {"M", Jet4Type::Memo}, {"O", Jet4Type::Ole},
                              {"G", Jet4Type::ReplicationId}, Jet4Column::numeric(QStringLiteral("N"), 28, 6)});
        // Row 0 (ID 1) holds extremes: the smallest Integer and Currency, the largest Byte and
        // Long, and a tiny negative Single. It also has 0.1 + 0.2 with its binary rounding, a text
        // with quotes, ampersand and non-Latin-1 characters, the long memo, and a 22-digit
        // decimal.
        t.addRow({Variant(), Variant::fromBoolean(true), Variant::fromByte(255), Variant::fromInteger(-32768),
                  Variant::fromLong(2147483647), Variant::fromCurrency({INT64_MIN}), Variant::fromSingle(-1.25e-7f),
                  Variant::fromDouble(0.1 + 0.2), Variant::fromDate({-657434.0}),
                  QStringLiteral("l'€ & \"quote\" ") + QChar(0x0100), LongMemo, Variant::fromBytes(oleBytes()),
                  "{6F9619FF-8B86-D011-B42D-00C04FC964FF}",
                  Variant::fromDecimal(QStringLiteral("-1234567890123456789012.345678"))});
        // Row 1 (ID 2) is all Null except ID, which gets an empty Variant so it is numbered.
        std::vector<Variant> nulls(14, Variant::null());
        nulls[0] = Variant();
        t.addRow(nulls);
        // Row 2 (ID 3) holds the opposite extremes, a 255-character text that fills TX, and a
        // one-byte OLE value that is a zero byte.
        t.addRow({Variant(), Variant::fromBoolean(false), Variant::fromByte(0), Variant::fromInteger(32767),
                  Variant::fromLong(-2147483647 - 1), Variant::fromCurrency({INT64_MAX}), Variant::fromSingle(3.4e38f),
                  Variant::fromDouble(-1.7976931348623157e308), Variant::fromDate({2958465.9999884259}),
                  QString(255, QLatin1Char('x')), QStringLiteral("breve"), Variant::fromBytes(QByteArray("\0", 1)),
                  "{00000000-0000-0000-0000-000000000001}", Variant::fromDecimal(QStringLiteral("0.000001"))});
        // Row 3 (ID 4) holds zeros and empty text, memo and OLE values, so empties can be checked
        // not to read back as Null.
        t.addRow({Variant(), Variant::fromBoolean(true), Variant::fromByte(7), Variant::fromInteger(0),
                  Variant::fromLong(0), Variant::fromCurrency({0}), Variant::fromSingle(0), Variant::fromDouble(0),
                  Variant::fromDate({36526.75}), "", "", Variant::fromBytes(QByteArray()),
                  "{12345678-9ABC-DEF0-1234-56789ABCDEF0}", Variant::fromDecimal(QStringLiteral("42"))});
        w.save(s_path);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    static QTemporaryDir* s_dir;
    static QString s_path;
};

QTemporaryDir* JetReadTest::s_dir = nullptr;
QString JetReadTest::s_path;

// One expected cell: the column name, the zero-based row, the ADO type and the value, compared
// with Variant's ==.
struct ValueCase {
    const char* column;
    int row;
    DataTypeEnum type;
    Variant expected;
};

TEST_F(JetReadTest, EveryTypeReadsWithItsAdoTypeAndExactValue)
{
    // Columns are found by name, so the cases do not depend on the field order. Each case checks
    // both the field's ADO type and the exact value.
    const std::vector<ValueCase> cases = {
        {"ID", 0, adodb::adInteger, Variant::fromLong(1)},
        {"ID", 3, adodb::adInteger, Variant::fromLong(4)},
        {"SI", 0, adodb::adBoolean, Variant::fromBoolean(true)},
        {"SI", 1, adodb::adBoolean, Variant::fromBoolean(false)},
        {"B", 0, adodb::adUnsignedTinyInt, Variant::fromByte(255)},
        {"I", 0, adodb::adSmallInt, Variant::fromInteger(-32768)},
        {"I", 2, adodb::adSmallInt, Variant::fromInteger(32767)},
        {"L", 0, adodb::adInteger, Variant::fromLong(2147483647)},
        {"L", 2, adodb::adInteger, Variant::fromLong(-2147483647 - 1)},
        {"C", 0, adodb::adCurrency, Variant::fromCurrency({INT64_MIN})},
        {"C", 2, adodb::adCurrency, Variant::fromCurrency({INT64_MAX})},
        {"S", 0, adodb::adSingle, Variant::fromSingle(-1.25e-7f)},
        {"S", 2, adodb::adSingle, Variant::fromSingle(3.4e38f)},
        {"D", 0, adodb::adDouble, Variant::fromDouble(0.1 + 0.2)},
        {"D", 2, adodb::adDouble, Variant::fromDouble(-1.7976931348623157e308)},
        {"T", 0, adodb::adDate, Variant::fromDate({-657434.0})},
        {"T", 2, adodb::adDate, Variant::fromDate({2958465.9999884259})},
        {"T", 3, adodb::adDate, Variant::fromDate({36526.75})},
        {"TX", 0, adodb::adVarWChar, Variant::fromString(QStringLiteral("l'€ & \"quote\" ") + QChar(0x0100))},
        {"TX", 2, adodb::adVarWChar, Variant::fromString(QString(255, QLatin1Char('x')))},
        {"TX", 3, adodb::adVarWChar, Variant::fromString(QString())},
        {"M", 0, adodb::adLongVarWChar, Variant::fromString(LongMemo)},
        {"M", 2, adodb::adLongVarWChar, Variant::fromString(QStringLiteral("breve"))},
        {"M", 3, adodb::adLongVarWChar, Variant::fromString(QString())},
        {"O", 0, adodb::adLongVarBinary, Variant::fromBytes(oleBytes())},
        {"O", 2, adodb::adLongVarBinary, Variant::fromBytes(QByteArray("\0", 1))},
        {"G", 0, adodb::adGUID, Variant::fromString(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"))},
        {"G", 2, adodb::adGUID, Variant::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}"))},
        {"N", 0, adodb::adNumeric, Variant::fromDecimal(QStringLiteral("-1234567890123456789012.345678"))},
        {"N", 2, adodb::adNumeric, Variant::fromDecimal(QStringLiteral("0.000001"))},
        {"N", 3, adodb::adNumeric, Variant::fromDecimal(QStringLiteral("42"))},
    };
    auto cn = openAccess(s_path);
    auto rs = cn->Execute(QStringLiteral("select * from TIPI"));
    std::vector<std::vector<Variant>> rows;
    std::vector<DataTypeEnum> types;
    std::vector<QString> names;
    for (int i = 0; i < rs->Fields().Count(); ++i) {
        types.push_back(rs->Fields(i).Type());
        names.push_back(rs->Fields(i).Name());
    }
    rows = readAll(*rs);
    ASSERT_EQ(rows.size(), 4u);
    for (const ValueCase& c : cases) {
        const auto it = std::find(names.begin(), names.end(), QString::fromLatin1(c.column));
        // ASSERT stops this test when a name is missing, before the iterator is used as an index.
        ASSERT_NE(it, names.end()) << c.column;
        const size_t col = size_t(it - names.begin());
        EXPECT_EQ(types[col], c.type) << c.column;
        const Variant& got = rows[size_t(c.row)][col];
        // The message shows the type name and at most 80 characters, which keeps the
        // 40000-character memo out of the log.
        EXPECT_TRUE(got == c.expected) << c.column << " row " << c.row << ": got " << got.typeName().toStdString()
                                        << " " << (got.isNull() ? "Null" : got.toString().left(80).toStdString());
    }
}

TEST_F(JetReadTest, NullFieldsReadAsNullAndEmptyTextsAsEmpty)
{
    auto cn = openAccess(s_path);
    auto rs = cn->Execute(QStringLiteral("select * from TIPI"));
    const auto rows = readAll(*rs);
    ASSERT_EQ(rows.size(), 4u);
    for (size_t c = 2; c < rows[1].size(); ++c)  // after ID and the Yes/No column
        EXPECT_TRUE(rows[1][c].isNull()) << "column " << c;
    // The Yes/No column of the all-Null row is expected to read as False rather than Null.
    EXPECT_EQ(rows[1][1], Variant::fromBoolean(false));

    auto ba19 = cn->Execute(QStringLiteral("select * from BA19_TIPOVALUTAZIONI"));
    const auto b = readAll(*ba19);
    ASSERT_EQ(b.size(), 5u);
    EXPECT_TRUE(b[3][1].isNull());
    EXPECT_EQ(b[4][1], Variant::fromString(QString()));
    // The empty text must equal an empty string and still not be Null.
    EXPECT_FALSE(b[4][1].isNull());
}

TEST_F(JetReadTest, AutoNumberColumnsAreFlagged)
{
    auto cn = openAccess(s_path);
    auto rs = cn->Execute(QStringLiteral("select * from BA19_TIPOVALUTAZIONI"));
    // The AutoNumber flag surfaces as the field's ISAUTOINCREMENT property, true only for the
    // column declared with it.
    EXPECT_EQ(rs->Fields(QStringLiteral("BA19_ID")).Properties(QStringLiteral("ISAUTOINCREMENT")).Value(),
              Variant::fromBoolean(true));
    EXPECT_EQ(rs->Fields(QStringLiteral("BA19_DESCR")).Properties(QStringLiteral("ISAUTOINCREMENT")).Value(),
              Variant::fromBoolean(false));
    EXPECT_EQ(rs->Fields(QStringLiteral("BA19_DESCR")).DefinedSize(), 50);
}

TEST_F(JetReadTest, RowsComeInFileOrderWithTheirTexts)
{
    auto cn = openAccess(s_path);
    // The trailing space checks that whitespace after the table name is accepted.
    auto rs = cn->Execute(QStringLiteral("select * from BA19_TIPOVALUTAZIONI "));
    const auto rows = readAll(*rs);
    ASSERT_EQ(rows.size(), 5u);
    // Rows come back in insertion order, so index i holds ID i + 1.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][0], Variant::fromLong(int32_t(i + 1)));
    EXPECT_EQ(rows[1][1].toString(), QStringLiteral("Valutazione dell'impresa"));
    EXPECT_EQ(rows[2][1].toString(), QStringLiteral("Città più è"));
}

struct StatementCase {
    const char* statement;
    std::vector<int> ids;  // BA19_ID of the rows, in order
};

TEST_F(JetReadTest, WhereAndOrderByAnswerAsJet)
{
    // The doubled quote is an escaped apostrophe, and text equality ignores case, so the third
    // case finds ID 2. Null fails both = and <>, so <> '' keeps only 1 to 3. '3' and 2.5 compare
    // as numbers. AND binds tighter than OR, so the ninth case keeps only 1. Ordering by DESCR
    // puts Null (4) first, then the empty text (5), Città (3), Standard (1) and Valutazione (2).
    const std::vector<StatementCase> cases = {
        {"select * from BA19_TIPOVALUTAZIONI where BA19_ID <> 1", {2, 3, 4, 5}},
        {"SELECT * FROM ba19_tipovalutazioni WHERE ba19_id >= 2 AND ba19_id < 4", {2, 3}},
        {"select * from [BA19_TIPOVALUTAZIONI] where [BA19_DESCR] = 'VALUTAZIONE DELL''IMPRESA'", {2}},
        {"select * from BA19_TIPOVALUTAZIONI where BA19_DESCR is null", {4}},
        {"select * from BA19_TIPOVALUTAZIONI where BA19_DESCR Is Not Null and (BA19_ID = 1 or BA19_ID = 5)", {1, 5}},
        {"select * from BA19_TIPOVALUTAZIONI where BA19_ID > 2.5", {3, 4, 5}},
        {"select * from BA19_TIPOVALUTAZIONI where BA19_ID = '3'", {3}},
        {"select * from BA19_TIPOVALUTAZIONI where BA19_DESCR <> ''", {1, 2, 3}},
        {"select * from BA19_TIPOVALUTAZIONI where BA19_ID = 1 or BA19_ID = 2 and BA19_ID = 3", {1}},
        {"select * from BA19_TIPOVALUTAZIONI order by BA19_ID desc", {5, 4, 3, 2, 1}},
        {"Select * From BA19_TIPOVALUTAZIONI Order By BA19_DESCR, BA19_ID;", {4, 5, 3, 1, 2}},
    };
    // One connection serves every case, so each statement also checks that the previous recordset
    // left it usable.
    auto cn = openAccess(s_path);
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.statement);
        auto rs = cn->Execute(QString::fromUtf8(c.statement));
        std::vector<int> ids;
        for (const auto& row : readAll(*rs))
            ids.push_back(row[0].toLong());
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(JetReadTest, OrderByTwoColumnsSortsTextsWithoutCaseAndNullsFirst)
{
    auto cn = openAccess(s_path);
    // The third field, ZR33_PARAMETRO, names each row so the order can be compared.
    auto rs = cn->Execute(QStringLiteral("select * from ZR33_MC ORDER BY ZR33_TIPO, ZR33_CODICE"));
    QStringList order;
    for (const auto& row : readAll(*rs))
        order << row[2].toString();
    EXPECT_EQ(order, QStringList({"p4", "p3", "p5", "p2", "p1"}));
}

TEST_F(JetReadTest, CountGivesOneLongFieldNamedByTheAlias)
{
    auto cn = openAccess(s_path);
    // count(*) gives exactly one row with one adInteger field named by the alias, here holding 5
    // for the five rows.
    auto rs = cn->Execute(QStringLiteral("Select count(*) as Tot from BA19_TIPOVALUTAZIONI"));
    ASSERT_FALSE(rs->Eof());
    ASSERT_EQ(rs->Fields().Count(), 1);
    EXPECT_EQ(rs->Fields(QStringLiteral("Tot")).Type(), adodb::adInteger);
    EXPECT_EQ(rs->Fields(QStringLiteral("Tot")).Value(), Variant::fromLong(5));
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());

    // Without an alias the field is named Expr1000, and the WHERE drops ID 1, leaving 4.
    auto filtered = cn->Execute(QStringLiteral("select COUNT(*) from BA19_TIPOVALUTAZIONI where BA19_ID <> 1"));
    EXPECT_EQ(filtered->Fields(0).Name(), QStringLiteral("Expr1000"));
    EXPECT_EQ(filtered->Fields(0).Value(), Variant::fromLong(4));
}

TEST_F(JetReadTest, StaticRecordsetOnTheAccessConnectionMovesBothWays)
{
    auto cn = openAccess(s_path);
    adodb::Recordset rs;
    // ID > 3 selects rows 4 and 5. The static cursor must allow moving backwards after the rows
    // have been read forward.
    rs.Open(QStringLiteral("select * from BA19_TIPOVALUTAZIONI where BA19_ID > 3"), cn.get(), adodb::adOpenStatic,
            adodb::adLockOptimistic);
    EXPECT_EQ(rs.Fields().Count(), 2);
    const auto rows = readAll(rs);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], Variant::fromLong(4));
    // The rows streamed from the reader stay in the row cache.
    rs.MovePrevious();
    // From EOF, MovePrevious lands on the last row, ID 5, at the 1-based position 2.
    EXPECT_EQ(rs.Fields(0).Value(), rows[1][0]);
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields(0).Value(), Variant::fromLong(4));
    EXPECT_EQ(rs.RecordCount(), 2);
    // Requery runs the statement again, and the same two rows come back.
    rs.Requery();
    EXPECT_EQ(readAll(rs).size(), 2u);
}

// The expected error number and a fragment that the description must contain, matched without
// case.
struct ErrorCase {
    const char* statement;
    int32_t number;
    const char* textPart;
};

TEST_F(JetReadTest, StatementsOutsideTheSubsetRaiseNamingTheStatement)
{
    // A column list, DELETE, LIKE, GROUP BY, ORDER BY with count(*), an unknown column, text
    // compared with a number and an unclosed literal each raise StatementError whose text names
    // the offending part. An unknown table raises NoSuchTable, with or without count.
    const std::vector<ErrorCase> cases = {
        {"select BA19_ID from BA19_TIPOVALUTAZIONI", automation::errc::StatementError, "select BA19_ID from"},
        {"delete from BA19_TIPOVALUTAZIONI", automation::errc::StatementError, "delete from"},
        {"select * from BA19_TIPOVALUTAZIONI where BA19_DESCR like 'a%'", automation::errc::StatementError, "like"},
        {"select * from BA19_TIPOVALUTAZIONI group by BA19_ID", automation::errc::StatementError, "group by"},
        {"select count(*) from BA19_TIPOVALUTAZIONI order by BA19_ID", automation::errc::StatementError, "order by"},
        {"select * from BA19_TIPOVALUTAZIONI where NOPE = 1", automation::errc::StatementError, "NOPE"},
        {"select * from BA19_TIPOVALUTAZIONI where BA19_DESCR = 1", automation::errc::StatementError, "mismatch"},
        {"select * from BA19_TIPOVALUTAZIONI where BA19_DESCR = 'x", automation::errc::StatementError, "Unclosed"},
        {"select * from NOPE_TABLE", NoSuchTable, "NOPE_TABLE"},
        {"Select count(*) as Tot from NOPE_TABLE", NoSuchTable, "NOPE_TABLE"},
    };
    auto cn = openAccess(s_path);
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.statement);
        // readAll sits inside the lambda, so errors raised while fetching rows are caught as well
        // as those raised by Execute.
        const RuntimeError e = expectRuntimeError([&] { readAll(*cn->Execute(QString::fromUtf8(c.statement))); });
        EXPECT_EQ(e.number(), c.number) << e.what();
        EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.textPart), Qt::CaseInsensitive)) << e.what();
    }
    // The connection goes on after the errors.
    EXPECT_EQ(readAll(*cn->Execute(QStringLiteral("select * from BA19_TIPOVALUTAZIONI"))).size(), 5u);
}

// Opening never-valid files is checked on a fresh Connection per case, outside the shared fixture.
TEST(JetOpenTest, FilesThatAreNotDatabasesRaiseClearErrors)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
    const QString text = dir.filePath(QStringLiteral("note.mdb"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A plain file with the .mdb extension, several kilobytes long, holding no database
        // header.
        f.write(QByteArray(20000, 'a'));
    }
    const QString jet3 = dir.filePath(QStringLiteral("jet3.mdb"));
    {
        jet4::Jet4Writer w;
        // A valid one-table file that is then altered in one byte, so only the version check can
        // reject it.
        w.addTable(QStringLiteral("T"), {{"X", Jet4Type::Long}}).addRow({Variant::fromLong(1)});
        w.save(jet3);
        QFile f(jet3);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(0x14);
        f.write(QByteArray(1, '\0'));  // marks the file as Jet 3
    }
    const QString sub = dir.filePath(QStringLiteral("folder.mdb"));
    // A folder with a database name checks that the open rejects anything that is not a regular
    // file.
    QDir().mkdir(sub);
    struct Case {
        QString path;
        const char* textPart;
    };
    const std::vector<Case> cases = {
        {missing, "Could not find file"},
        {text, "is not an Access database"},
        {jet3, "is not an Access 2000-2003 (Jet 4) database"},
        {sub, "is not a file"},
        {QString(), "Could not find file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        adodb::Connection cn;
        const RuntimeError e = expectRuntimeError([&] { cn.Open(connectionString(c.path)); });
        // Every case gives UnspecifiedError, a description containing the path, and a connection
        // left closed.
        EXPECT_EQ(e.number(), automation::errc::UnspecifiedError) << e.what();
        EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.textPart))) << e.what();
        EXPECT_TRUE(e.description().contains(c.path)) << e.what();
        EXPECT_EQ(cn.State(), adodb::adStateClosed);
    }
}

}  // namespace
