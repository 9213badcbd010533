// The recordset's Sort: sorted by PostgreSQL (the query run again with an
// ORDER BY) and by the recordset itself over a persisted-XML file, one table
// of cases on both; criteria checked against the fields; names that never
// become SQL; a sort the server refuses.
#include "numbered_rows.h"

#include "adodb/errors.h"
#include "support/qt_printers.h"
#include "support/raised.h"

using namespace recordsettest;
using adodb::Recordset;
using automation::Variant;
namespace errc = automation::errc;

namespace {

// id, name, amount; Nulls among the names and the amounts, ties among the amounts.
class Fruit {
public:
    // Builds the same six rows either as a PostgreSQL table or as a persisted-XML file. In the
    // tuple list, a nullptr name and an amount of -1 stand for Null.
    explicit Fruit(Source source) : m_source(source)
    {
        const std::vector<std::tuple<int, const char*, int>> rows = {
            {1, "pera", 5}, {2, "mela", -1}, {3, "banana", 2}, {4, nullptr, 5}, {5, "arancia", 1}, {6, "kiwi", 5}};
        if (source == Source::Postgres) {
            m_db = std::make_unique<pg::ScratchDatabase>(QStringLiteral("sorting"));
            // The SQL text repeats the tuple list by hand, with null written where the list has
            // nullptr or -1, so the two sources hold equal rows.
            m_db->exec(QStringLiteral("create table fruit (id integer primary key, name varchar(20), amount integer); "
                                      "insert into fruit values (1, 'pera', 5), (2, 'mela', null), (3, 'banana', 2), "
                                      "(4, null, 5), (5, 'arancia', 1), (6, 'kiwi', 5)"));
            m_conn.Open(pg::trustedConnectionString(pg::serverByInstance(), m_db->name()));
        } else {
            // The name column carries width 20, matching varchar(20) in the SQL table.
            std::vector<adodb::ColumnInfo> columns = {{QStringLiteral("id"), adodb::adInteger},
                                                      {QStringLiteral("name"), adodb::adVarWChar, false, true, 20},
                                                      {QStringLiteral("amount"), adodb::adInteger}};
            std::vector<adodb::Row> data;
            for (const auto& [id, name, amount] : rows)
                data.push_back({Variant::fromLong(id), name ? Variant(QString::fromLatin1(name)) : Variant::null(),
                                amount < 0 ? Variant::null() : Variant::fromLong(amount)});
            // Lives in the QTemporaryDir member, which removes the file when the Fruit is
            // destroyed.
            m_path = m_dir.filePath(QStringLiteral("fruit.xml"));
            adodb::persisted::writeFile(m_path, columns, data);
        }
    }

    // The cursor argument is used only by Postgres; the XML file is opened with the recordset's
    // own defaults.
    void open(Recordset& rs, adodb::CursorTypeEnum cursor = adodb::adOpenStatic)
    {
        if (m_source == Source::Postgres)
            rs.Open(QStringLiteral("select * from fruit order by id"), &m_conn, cursor, adodb::adLockOptimistic);
        else
            rs.Open(m_path);
    }

    // The ids from the current row to the end.
    static QString ids(Recordset& rs)
    {
        // Walks from the current row to EOF and leaves the cursor there. Callers either MoveFirst
        // first or rely on a sort having just stood the cursor on row 1.
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext())
            out.append(rs.Fields(0).Value().toString());
        return out.join(QLatin1Char(','));
    }

    adodb::Connection& connection() { return m_conn; }
    // Dereferences m_db, which only the Postgres source creates.
    pg::ScratchDatabase& database() { return *m_db; }

private:
    Source m_source;
    std::unique_ptr<pg::ScratchDatabase> m_db;
    adodb::Connection m_conn;
    QTemporaryDir m_dir;
    QString m_path;
};

// SetUp builds the rows and opens rs, so each test starts on the first of six rows.
class Sorting : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override
    {
        if (GetParam() == Source::Postgres) {
            ASSERT_FALSE(pg::instanceDir().isEmpty()) << "needs the pg fixture";
        }
        fruit = std::make_unique<Fruit>(GetParam());
        fruit->open(rs);
    }

    std::unique_ptr<Fruit> fruit;
    Recordset rs;
};

}  // namespace

// Worked orders: by name, Null sorts first, so id 4 leads, then arancia 5, banana 3, kiwi 6, mela
// 2, pera 1. By amount, the Null of id 2 leads, then 1, then 2, then the tie of 5 in source order
// 1,4,6. Sort() returns the criteria text exactly as set, spaces and brackets kept. An empty text
// gives the source order.
TEST_P(Sorting, OrdersTheRowsAndStandsOnTheFirst)
{
    struct Case {
        const char* criteria;
        const char* ids;
    };
    for (const Case& c : {Case{"name", "4,5,3,6,2,1"}, Case{"name DESC", "1,2,6,3,5,4"},
                          Case{"amount", "2,5,3,1,4,6"},  // ties in the source's order
                          Case{"amount DESC, name", "4,6,1,3,5,2"}, Case{" AMOUNT desc , [Name] asc", "4,6,1,3,5,2"},
                          Case{"", "1,2,3,4,5,6"}}) {
        // MoveLast first, so position 1 afterwards shows the sort itself moved the cursor to the
        // first row.
        rs.MoveLast();
        rs.setSort(QString::fromLatin1(c.criteria));
        EXPECT_EQ(rs.Sort(), QString::fromLatin1(c.criteria));
        EXPECT_EQ(rs.AbsolutePosition(), 1) << c.criteria;
        EXPECT_EQ(rs.RecordCount(), 6);
        EXPECT_EQ(Fruit::ids(rs), QString::fromLatin1(c.ids)) << c.criteria;
    }
}

// Order by amount DESC, name is 4,6,1,…, so position 3 is id 1. Requery must keep both the sort
// and that position.
TEST_P(Sorting, RequeryKeepsTheOrder)
{
    rs.setSort(QStringLiteral("amount DESC, name"));
    rs.setAbsolutePosition(3);
    rs.Requery();
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    EXPECT_EQ(rs.Fields(0).Value().toLong(), 1);
    EXPECT_EQ(rs.Sort(), QStringLiteral("amount DESC, name"));
    rs.MoveFirst();
    EXPECT_EQ(Fruit::ids(rs), QStringLiteral("4,6,1,3,5,2"));
}

// An unknown name raises ItemNotFound. An empty item between commas raises InvalidArgument. Field
// index 7 is past the three fields. Each refusal leaves the sort in force.
TEST_P(Sorting, CriteriaAreCheckedAgainstTheFields)
{
    rs.setSort(QStringLiteral("name"));
    EXPECT_EQ(testsupport::raised([&] { rs.setSort(QStringLiteral("nome")); }).number(), errc::ItemNotFound);
    EXPECT_EQ(testsupport::raised([&] { rs.setSort(QStringLiteral("name, , id")); }).number(),
              adodb::adoerr::InvalidArgument);
    EXPECT_EQ(testsupport::raised([&] { rs.sortBy({{7, false}}); }).number(), errc::ItemNotFound);
    // The order in force stays.
    EXPECT_EQ(rs.Sort(), QStringLiteral("name"));
    rs.MoveFirst();
    EXPECT_EQ(Fruit::ids(rs), QStringLiteral("4,5,3,6,2,1"));
}

// A sort set while closed is applied by Open. A sort naming no field makes Open itself fail and
// leaves the recordset closed.
TEST_P(Sorting, ASortSetBeforeOpenAppliesAtOpen)
{
    Recordset sorted;
    sorted.setSort(QStringLiteral("name DESC"));
    fruit->open(sorted);
    EXPECT_EQ(Fruit::ids(sorted), QStringLiteral("1,2,6,3,5,4"));
    sorted.Close();
    sorted.setSort(QStringLiteral("nome"));
    EXPECT_EQ(testsupport::raised([&] { fruit->open(sorted); }).number(), errc::ItemNotFound);
    EXPECT_EQ(sorted.State(), adodb::adStateClosed);
}

INSTANTIATE_TEST_SUITE_P(Recordset, Sorting, ::testing::Values(Source::Postgres, Source::Xml),
                         ::testing::PrintToStringParamName());

namespace {

class SortingOnTheServer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(pg::instanceDir().isEmpty()) << "needs the pg fixture"; }
    adodb::Connection& conn() { return rows.connection(); }

    // 5000 rows, enough that reading them all would show up in rowsRead.
    NumberedRows rows{Source::Postgres, 5000};
};

}  // namespace

// Under id DESC, position 4000 holds 5001 − 4000 = 1001. Only two pages' worth of rows are read
// and RecordCount is still 5000, so the rows were ordered by the server, not sorted after reading
// the table.
TEST_F(SortingOnTheServer, TheServerSortsAndOnlyTheRowsAskedForAreRead)
{
    Recordset rs;
    rows.open(rs);
    rs.setSort(QStringLiteral("id DESC"));
    EXPECT_EQ(rs.Fields(0).Value().toLong(), 5000);
    rs.setAbsolutePosition(4000);
    EXPECT_EQ(rs.Fields(0).Value().toLong(), 1001);
    EXPECT_EQ(rs.rows()->rowsRead(), 2 * adodb::RowCache::kPageRows);
    EXPECT_EQ(rs.RecordCount(), 5000);
}

TEST_F(SortingOnTheServer, FieldNamesNeverBecomeSyntax)
{
    // A field name holding a double quote, a semicolon and a comment marker.
    const QString odd = QStringLiteral("x\") desc; drop table numbered; --");
    // Doubling each double quote inside a quoted identifier keeps the whole name one identifier in
    // the CREATE TABLE.
    rows.database().exec(QStringLiteral("create table odd (id integer primary key, \"%1\" integer, \"first name\" text); "
                                        "insert into odd select g, -g, 'n' || (g % 3) from generate_series(1, 10) g")
                             .arg(QString(odd).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
    Recordset rs;
    rs.Open(QStringLiteral("select * from odd order by id"), &conn(), adodb::adOpenStatic, adodb::adLockReadOnly);
    rs.setSort(QStringLiteral("[%1]").arg(odd));
    // The odd column holds -id, so sorting it ascending puts id 10 first.
    EXPECT_EQ(rs.Fields(0).Value().toLong(), 10);
    rs.setSort(QStringLiteral("[first name] DESC, id"));
    // first name is 'n' plus id mod 3. DESC gives n2 (2,5,8), then n1 (1,4,7,10), then n0 (3,6,9),
    // ties broken by id. rowsAtSource staying 5000 shows the numbered table is untouched.
    EXPECT_EQ(Fruit::ids(rs), QStringLiteral("2,5,8,1,4,7,10,3,6,9"));
    EXPECT_EQ(rows.rowsAtSource(), 5000);
}

// PostgreSQL's json type has no ordering operator, so ordering by doc fails at the server. The
// failure surfaces as StatementError, and the earlier id DESC order stays in force.
TEST_F(SortingOnTheServer, ASortTheServerRefusesLeavesTheOrderAsItWas)
{
    rows.database().exec(QStringLiteral("create table docs (id integer primary key, doc json); "
                                        "insert into docs values (1, '{}'), (2, '[]')"));
    Recordset rs;
    rs.Open(QStringLiteral("select * from docs order by id"), &conn(), adodb::adOpenStatic, adodb::adLockReadOnly);
    rs.setSort(QStringLiteral("id DESC"));
    const auto e = testsupport::raised([&] { rs.setSort(QStringLiteral("doc")); });
    EXPECT_EQ(e.number(), errc::StatementError) << e.what();
    EXPECT_EQ(rs.Sort(), QStringLiteral("id DESC"));
    EXPECT_EQ(Fruit::ids(rs), QStringLiteral("2,1"));
}

TEST_F(SortingOnTheServer, AForwardOnlyRecordsetCannotBeSorted)
{
    Recordset rs;
    rows.open(rs, adodb::adOpenForwardOnly);
    // Sorting needs the query run again or the rows held, which a forward-only cursor cannot do,
    // so it raises NotSupported.
    EXPECT_EQ(testsupport::raised([&] { rs.setSort(QStringLiteral("id DESC")); }).number(), errc::NotSupported);
}
