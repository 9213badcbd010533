// The table loader against the project's PostgreSQL: the fixed lists and
// mapping, one table's load with its errors, and a list's load.
#include "support/installer_test_support.h"

#include "table_loader.h"
#include "table_map.h"

#include "adodb/recordset.h"
#include "support/scripted_message_boxes.h"
#include "win/msgbox.h"

#include <QCryptographicHash>
#include <QSet>
#include <set>

using namespace dunvale;
using automation::Variant;
using installertest::column;

namespace {

// The window as the loader sees it, recording what it writes.
class RecordingForm final : public TableLoadForm {
public:
    void setProgressVisible(bool v) override { progressVisible = v; }
    void setProgressMin(double v) override { min = v; }
    void setProgressMax(double v) override { max = v; }
    // Rejects any value above the maximum recorded so far with run-time error 380. A loader that
    // sets the progress value before raising the maximum to the row count therefore turns a good
    // load into a failed one.
    void setProgressValue(double v) override
    {
        if (v > max)
            throw automation::RuntimeError(380, QStringLiteral("Invalid property value"));
        value = v;
    }
    double progressValue() const override { return value; }
    void setStatusText(const QString& t) override { statusTexts.append(t); }
    void setStatusVisible(bool v) override { statusVisible = v; }
    void setBusyPointer(bool b) override { busy.append(b); }
    void refresh() override { ++refreshes; }

    bool progressVisible = false, statusVisible = false;
    // The maximum starts at 100 and the value at 0, so until the loader sets a maximum, values up
    // to 100 are accepted.
    double min = 0, max = 100, value = 0;
    // Keeps every status text in the order written, not just the last, so a test can check that
    // exactly one was set.
    QStringList statusTexts;
    // Holds one entry per busy-pointer call, so a test sees the whole on/off sequence, for example
    // {true, false}.
    QList<bool> busy;
    int refreshes = 0;
};

class RecordingList final : public TableListTarget {
public:
    // Sizes icons and statuses to the key count so the setters can index by position. It reads
    // this->keys because the parameter has already been moved from.
    explicit RecordingList(QStringList keys) : keys(std::move(keys)), icons(this->keys.size()), statuses(this->keys.size()) {}
    int itemCount() const override { return int(keys.size()); }
    QString itemKey(int i) const override { return keys.at(i); }
    void setItemIcon(int i, const QString& k) override
    {
        icons[i] = k;
        // Each change is also appended as "key:icon", for example "ZR01:RUN" then "ZR01:OK", so
        // the order of changes per item stays visible after later items overwrite nothing.
        iconTrail.append(keys.at(i) + QLatin1Char(':') + k);
    }
    void setItemStatus(int i, const QString& t) override { statuses[i] = t; }
    void ensureItemVisible(int i) override { shown.append(i); }
    void setStartButtonEnabled(bool e) override { buttonStates.append(e); }

    QStringList keys;
    QStringList icons, statuses, iconTrail;
    QList<int> shown;
    QList<bool> buttonStates;
};

// Collects the keys of a list's entries, keeping the list's order.
QStringList keysOf(const std::vector<TableListEntry>& list)
{
    QStringList out;
    for (const auto& e : list)
        out.append(e.key);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// The fixed data.

TEST(TableMap, HundredAndFiveRowsFifteenSkipFirstField)
{
    const auto& rows = tableMappings();
    // The mapping is expected to hold exactly 105 rows, from ZR01_SCHEMA first to
    // BC09_DEFCAURETTDITTA last.
    ASSERT_EQ(rows.size(), 105u);
    EXPECT_EQ(rows.front().table, QStringLiteral("ZR01_SCHEMA"));
    EXPECT_EQ(rows.back().table, QStringLiteral("BC09_DEFCAURETTDITTA"));
    QSet<QString> keys, skipping;
    // For each row this checks that the key is unique, collects the keys that skip their first
    // field, and checks that the table name begins with the key. For example ZR01 gives
    // ZR01_SCHEMA, while BA01_SETTOREAREA2011 is its own key.
    for (const auto& r : rows) {
        EXPECT_FALSE(keys.contains(r.key)) << r.key.toStdString();
        keys.insert(r.key);
        if (r.skipFirstField)
            skipping.insert(r.key);
        EXPECT_TRUE(r.table.startsWith(r.key)) << r.table.toStdString();
    }
    // Exactly these 15 keys, and no others, may have skipFirstField set.
    const QSet<QString> expected = {"ZR26", "ZR33", "ZR60", "ZR62", "ZR63", "ZR64", "BA11", "BA13",
                                    "BA14", "BA16", "BA17", "BA18", "BA19", "BA20", "FL05"};
    EXPECT_EQ(skipping, expected);
}

TEST(TableMap, LookupIsExactAndCaseSensitive)
{
    struct Case {
        const char* key;
        const char* table;  // null: no row
        bool skip;
    };
    // Besides exact hits, the list holds near misses that must find no row: lower case, a trailing
    // space, a full table name used as a key, and empty text.
    const Case cases[] = {
        {"ZR01", "ZR01_SCHEMA", false},
        {"BA01", "BA01_SETTOREAREA", false},
        {"BA01_SETTOREAREA2011", "BA01_SETTOREAREA2011", false},
        {"BA01_SETTOREAREA2012", "BA01_SETTOREAREA2012", false},
        {"BA19", "BA19_TIPOVALUTAZIONI", true},
        {"FL05", "FL05_FONTIIMPIEGHI", true},
        {"ZR19", "ZR19_CORRELAZIONIPERIODO", false},
        {"zr01", nullptr, false},
        {"ZR01 ", nullptr, false},
        {"BA01_SETTOREAREA", nullptr, false},
        {"", nullptr, false},
    };
    for (const Case& c : cases) {
        const auto row = lookupTable(QString::fromLatin1(c.key));
        // A null table means the lookup must find nothing; continue skips the field checks, which
        // would dereference an empty optional.
        if (!c.table) {
            EXPECT_FALSE(row.has_value()) << c.key;
            continue;
        }
        ASSERT_TRUE(row.has_value()) << c.key;
        EXPECT_EQ(row->table, QString::fromLatin1(c.table)) << c.key;
        EXPECT_EQ(row->skipFirstField, c.skip) << c.key;
    }
}

TEST(TableLists, OrdersTextsAndCoverage)
{
    const QStringList standard = keysOf(standardTableList());
    const QStringList demo = keysOf(demoTableList());
    // The standard list holds 64 keys and the demo list 32.
    ASSERT_EQ(standard.size(), 64);
    ASSERT_EQ(demo.size(), 32);
    EXPECT_EQ(standard.mid(0, 7), QStringList({"ZR01", "ZR02", "ZR04", "ZR15", "ZR27", "ZR06", "ZR03"}));
    // BA01 at position 25 is followed directly by its two year variants, at 26 and 27.
    EXPECT_EQ(standard.mid(24, 5),
              QStringList({"ZR74", "BA01", "BA01_SETTOREAREA2011", "BA01_SETTOREAREA2012", "BA02"}));
    EXPECT_EQ(standard.last(), QStringLiteral("BC08"));
    EXPECT_EQ(demo.first(), QStringLiteral("ZR05"));
    EXPECT_EQ(demo.last(), QStringLiteral("FL07"));
    // Display text is not always the key: the year variants show "BA01 - 2011" and "BA01 - 2012",
    // while BA01 shows its key.
    EXPECT_EQ(standardTableList()[26].text, QStringLiteral("BA01 - 2011"));
    EXPECT_EQ(standardTableList()[27].text, QStringLiteral("BA01 - 2012"));
    EXPECT_EQ(standardTableList()[25].text, QStringLiteral("BA01"));

    std::set<QString> all;
    for (const QString& k : standard + demo) {
        // insert's second member is false for a repeat, so a key found twice in one list or in
        // both lists is reported.
        EXPECT_TRUE(all.insert(k).second) << "listed twice: " << k.toStdString();
        EXPECT_TRUE(lookupTable(k).has_value()) << "no table for " << k.toStdString();
    }
    // The nine rows no list uses.
    QStringList unused;
    // Gathers the mapping rows, in mapping order, whose key neither list uses: 105 rows minus 96
    // listed keys leaves 9.
    for (const auto& r : tableMappings())
        if (!all.count(r.key))
            unused.append(r.key);
    EXPECT_EQ(unused, QStringList({"ZR19", "ZR25", "ZR29", "ZR66", "BC01", "BC04", "BC06", "BC07", "BC09"}));
}

// ---------------------------------------------------------------------------
// Loading against the server.

class LoaderTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // One database per run, with a unique name, is shared by every test in the suite and
        // dropped in TearDownTestSuite.
        s_database = installertest::pg::uniqueDatabaseName("loader");
        auto admin = installertest::openTrusted();
        admin->Execute(QStringLiteral("CREATE DATABASE ") + installertest::quoted(s_database));
    }
    static void TearDownTestSuite() { installertest::dropDatabase(s_database); }

    void SetUp() override
    {
        // Every test drops and recreates the three tables, so rows left by an earlier test never
        // carry over. ZR26_PDCPARM's id is an identity column, so the server can fill it in.
        conn = installertest::openTrusted(s_database);
        for (const char* sql : {
                 "DROP TABLE IF EXISTS t_plain, ZR01_SCHEMA, ZR26_PDCPARM",
                 "CREATE TABLE t_plain (id integer primary key, name varchar(40), amount numeric(12,2))",
                 "CREATE TABLE ZR01_SCHEMA (code varchar(10) primary key, descr varchar(60))",
                 "CREATE TABLE ZR26_PDCPARM (id integer generated by default as identity primary key, "
                 "code varchar(10) unique, descr varchar(60))",
             })
            conn->Execute(QString::fromLatin1(sql));
    }

    // Data files live under TABSTD in the test's program directory, and load passes this full path
    // to the loader.
    QString dataFile(const QString& name) const { return dir.filePath(QStringLiteral("TABSTD/") + name); }

    void writePlain(const QString& name, const std::vector<adodb::Row>& rows) const
    {
        // The file's columns follow t_plain's column order, because the loader copies fields by
        // position.
        installertest::writeDataFile(dataFile(name),
                                {column("id", adodb::adInteger), column("name", adodb::adVarWChar, 40),
                                 column("amount", adodb::adNumeric)},
                                rows);
    }

    static adodb::Row plainRow(int id, const char* name, const char* amount)
    {
        // The amount is built from a decimal string, so "1.50" or "-2.25" keeps its exact digits
        // instead of passing through a double.
        return {Variant::fromLong(id), Variant(name), Variant::fromDecimal(QString::fromLatin1(amount))};
    }

    // Runs a query and renders each row as its fields joined by '|', with NULL written for null
    // values, for example "3|NULL|NULL".
    QStringList tableRows(const QString& sql) const
    {
        QStringList out;
        auto rs = conn->Execute(sql);
        while (!rs->Eof()) {
            QStringList fields;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                fields.append(rs->Fields(i).Value().isNull() ? QStringLiteral("NULL") : rs->Fields(i).Value().toString());
            out.append(fields.join(QLatin1Char('|')));
            rs->MoveNext();
        }
        return out;
    }

    // Calls LoadTableFromXml with the fixture's form and open connection; skip defaults to false.
    bool load(const QString& file, bool deleteExisting, const QString& table, bool skip = false)
    {
        return LoadTableFromXml(form, conn.get(), dataFile(file), deleteExisting, table, skip);
    }

    // Static inline, so the name chosen in SetUpTestSuite is visible to every test instance and to
    // the suite teardown.
    static inline QString s_database;
    installertest::ProgramDirectory dir;
    testsupport::ScriptedMessageBoxes boxes;
    RecordingForm form;
    // Declared last, so the connection is destroyed before the form, the boxes and the program
    // directory.
    std::unique_ptr<adodb::Connection> conn;
};

TEST_F(LoaderTest, CopiesEveryRowByPositionAndLogs)
{
    writePlain(QStringLiteral("T1.XML"), {plainRow(1, "uno", "1.50"), plainRow(2, "due", "-2.25"),
                                         {Variant::fromLong(3), Variant::null(), Variant::null()}});
    // Row 9 must disappear because deleteExisting is true.
    conn->Execute(QStringLiteral("insert into t_plain values (9, 'old', 0)"));

    ASSERT_TRUE(load(QStringLiteral("T1.XML"), true, QStringLiteral("t_plain")));
    // The numeric 1.50 is expected back as "1.5" through the recordset's text conversion.
    EXPECT_EQ(tableRows(QStringLiteral("select * from t_plain order by id")),
              QStringList({"1|uno|1.5", "2|due|-2.25", "3|NULL|NULL"}));
    EXPECT_EQ(dir.logLines(), QStringList({"\tInstallazione tabella t_plain", "\tRecord da elaborare : 3",
                                         "\tTabella t_plain installata correttamente"}));
    // The status text holds only the first four characters of the table name.
    EXPECT_EQ(form.statusTexts, QStringList({"Installazione tabella t_pl in corso ..."}));
    // The maximum equals the three rows, and the value ends there after one step per row.
    EXPECT_DOUBLE_EQ(form.max, 3);
    EXPECT_DOUBLE_EQ(form.value, 3);
    EXPECT_GE(form.refreshes, 1);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(LoaderTest, SkipFirstFieldLeavesTheFirstColumnToTheServer)
{
    installertest::writeDataFile(dataFile(QStringLiteral("ZR26.XML")),
                            {column("id", adodb::adInteger), column("code", adodb::adVarWChar, 10),
                             column("descr", adodb::adVarWChar, 60)},
                            {{Variant::fromLong(500), Variant("A"), Variant("alfa")},
                             {Variant::fromLong(700), Variant("B"), Variant("beta")}});
    // With skip set, the file's ids 500 and 700 are not written, and the identity column gives 1
    // and 2 in load order.
    ASSERT_TRUE(load(QStringLiteral("ZR26.XML"), true, QStringLiteral("ZR26_PDCPARM"), true));
    EXPECT_EQ(tableRows(QStringLiteral("select id, code, descr from ZR26_PDCPARM order by code")),
              QStringList({"1|A|alfa", "2|B|beta"}));
}

TEST_F(LoaderTest, EmptyDataFileCountsAsInstalledAndDeletesNothing)
{
    // With no rows, the existing row 9 is kept, and only the opening log line is written, with no
    // record count or success line.
    writePlain(QStringLiteral("EMPTY.XML"), {});
    conn->Execute(QStringLiteral("insert into t_plain values (9, 'old', 0)"));
    ASSERT_TRUE(load(QStringLiteral("EMPTY.XML"), true, QStringLiteral("t_plain")));
    EXPECT_EQ(installertest::count(*conn, QStringLiteral("t_plain")), 1);
    EXPECT_EQ(dir.logLines(), QStringList({"\tInstallazione tabella t_plain"}));
}

// Values too long to pass through the XML reader whole reach the server
// byte for byte: text of every kind of character, and binary data.
TEST_F(LoaderTest, LongValuesReachTheServerExactly)
{
    conn->Execute(QStringLiteral("DROP TABLE IF EXISTS t_long"));
    conn->Execute(QStringLiteral("CREATE TABLE t_long (id integer primary key, body text, data bytea)"));
    QString text;
    // Appends pieces until the text reaches (3 << 20) / 2 = 1,572,864 UTF-16 units. Each piece
    // holds XML special characters, an accented letter, a non-Latin-1 sign, a character outside
    // the BMP, and CR, LF and tab.
    while (text.size() < (3 << 20) / 2)
        text += QStringLiteral("riga <%1> & \"citt\u00E0\" \u20AC \U0001F600\r\n\t").arg(text.size());
    QByteArray bytes;
    // Because 7 and 256 share no factor, i * 7 % 256 runs through all 256 byte values before
    // repeating, up to 1,572,864 bytes.
    for (int i = 0; bytes.size() < (3 << 20) / 2; ++i)
        bytes.append(static_cast<char>(i * 7 % 256));
    installertest::writeDataFile(dataFile(QStringLiteral("LONG.XML")),
                                 {column("id", adodb::adInteger), column("body", adodb::adLongVarWChar),
                                  column("data", adodb::adLongVarBinary)},
                                 {{Variant::fromLong(1), Variant(text), Variant::fromBytes(bytes)},
                                  {Variant::fromLong(2), Variant("corta"), Variant::null()}});

    ASSERT_TRUE(load(QStringLiteral("LONG.XML"), true, QStringLiteral("t_long")));
    // The test compares hashes rather than pulling megabytes back through the recordset.
    const auto md5 = [](const QByteArray& b) {
        return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex());
    };
    // The server's length counts code points, which toUcs4().size() matches; QString::size would
    // count each non-BMP character twice. The short row checks the ordinary case: length 5, with
    // null data staying NULL.
    EXPECT_EQ(tableRows(QStringLiteral("select id, md5(body), md5(data), length(body) from t_long order by id")),
              QStringList({QStringLiteral("1|%1|%2|%3").arg(md5(text.toUtf8()), md5(bytes)).arg(text.toUcs4().size()),
                           QStringLiteral("2|%1|NULL|5").arg(md5("corta"))}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Each failure: a message box naming the table and the error, three log
// lines, and the table holding exactly the rows it held before the load.
struct FailureCase {
    // Used as the test's parameter name by the instantiation's name generator.
    const char* name;
    // Runs after the two seed rows are inserted, so it can write the data file or add clashing
    // rows.
    std::function<void(LoaderTest&)> prepare;
    const char* file;
    bool deleteExisting;
    const char* table;
    // Matched case-insensitively against the box text after its "Tabella <table>" header line;
    // empty text matches any description.
    const char* errorContains;
    // Whether the description itself holds a newline, which the log line must not.
    bool errorHasLineBreak = false;
};

// An error text as its log entry holds it: one line, control characters blanks.
QString asLogLine(QString text)
{
    // Other_Control covers LF, CR and tab, so "a\nb" becomes "a b", matching one log line.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

class LoaderFailureTest : public LoaderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoaderFailureTest, ReportsAndLeavesTheTableAsItWas)
{
    const FailureCase& c = GetParam();
    const QString table = QString::fromLatin1(c.table);
    // Seeding ids 7 and 8 before the failing load means any deletion or partial insert shows up in
    // the comparison with before.
    conn->Execute(QStringLiteral("insert into t_plain values (7, 'seven', 7), (8, 'eight', 8.5)"));
    c.prepare(*this);
    // Only t_plain's rows are captured; for any other table, before stays empty.
    const bool tableExists = table == QStringLiteral("t_plain");
    const QStringList before = tableExists ? tableRows(QStringLiteral("select * from t_plain order by id")) : QStringList();

    EXPECT_FALSE(load(QString::fromLatin1(c.file), c.deleteExisting, table));
    ASSERT_EQ(boxes.shown.size(), 1);
    const win::MessageBoxRequest& box = boxes.shown.front();
    EXPECT_EQ(box.icon, win::MsgIcon::None);
    EXPECT_EQ(box.buttons, int(win::vbOKOnly));
    EXPECT_EQ(box.title, QStringLiteral("Dunvale"));
    // The prompt must start with "Tabella ", the table name and a newline. The rest is the error
    // description.
    const QString named = QStringLiteral("Tabella ") + table + QLatin1Char('\n');
    ASSERT_TRUE(box.prompt.startsWith(named)) << box.prompt.toStdString();
    const QString description = box.prompt.mid(named.size());
    EXPECT_TRUE(description.contains(QString::fromLatin1(c.errorContains), Qt::CaseInsensitive))
        << description.toStdString();

    const QStringList log = dir.logLines();
    // There must be at least four lines: the opening line and the three failure lines at the end.
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.first(), QStringLiteral("\tInstallazione tabella ") + table);
    // Each entry is one line, whatever the error text holds.
    EXPECT_EQ(description.contains(QLatin1Char('\n')), c.errorHasLineBreak) << description.toStdString();
    // The third-to-last line holds the description with its control characters blanked, hence the
    // comparison through asLogLine.
    EXPECT_EQ(log.at(log.size() - 3), QStringLiteral("\t*** Errore :  ") + asLogLine(description));
    EXPECT_EQ(log.at(log.size() - 2), QStringLiteral("\t*** N° Errori occorsi : 1"));
    EXPECT_EQ(log.last(), QStringLiteral("\t*** Tabella ") + table + QStringLiteral(" installata con anomalie. "));
    if (tableExists) {
        EXPECT_EQ(tableRows(QStringLiteral("select * from t_plain order by id")), before);
    }
    // The connection is usable for the next table.
    EXPECT_EQ(installertest::count(*conn, QStringLiteral("t_plain")), tableExists ? before.size() : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, LoaderFailureTest,
    ::testing::Values(
        FailureCase{"MissingFile", [](LoaderTest&) {}, "NONE.XML", true, "t_plain", "NONE.XML"},
        FailureCase{"MalformedFile",
                    [](LoaderTest& t) {
                        // Writes a valid two-row file, and then cutting its last 40 bytes leaves
                        // the document unterminated. Any description is accepted.
                        t.writePlain(QStringLiteral("BAD.XML"), {LoaderTest::plainRow(1, "a", "1"),
                                                                 LoaderTest::plainRow(2, "b", "2")});
                        QFile f(t.dataFile(QStringLiteral("BAD.XML")));
                        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                        f.resize(f.size() - 40);
                    },
                    "BAD.XML", true, "t_plain", ""},
        FailureCase{"RefusedRowAfterOthers",
                    [](LoaderTest& t) {
                        // The third row repeats id 1 after two good rows. The table must still
                        // hold only 7 and 8, so the rows written before the refusal must not
                        // remain.
                        t.writePlain(QStringLiteral("DUP.XML"), {LoaderTest::plainRow(1, "a", "1"),
                                                                 LoaderTest::plainRow(2, "b", "2"),
                                                                 LoaderTest::plainRow(1, "again", "3"),
                                                                 LoaderTest::plainRow(4, "d", "4")});
                    },
                    "DUP.XML", true, "t_plain", "duplicate"},
        FailureCase{"ValueTooLongForItsColumn",
                    [](LoaderTest& t) {
                        // Forty-one characters exceed name's varchar(40) by one.
                        t.writePlain(QStringLiteral("LONG.XML"),
                                     {LoaderTest::plainRow(1, "a", "1"), LoaderTest::plainRow(2, "b", "2"),
                                      {Variant::fromLong(3), Variant(QString(41, QLatin1Char('x'))),
                                       Variant::fromDecimal(QStringLiteral("3"))}});
                    },
                    "LONG.XML", true, "t_plain", "too long"},
        FailureCase{"RowsAlreadyThereWithoutDelete",
                    [](LoaderTest& t) {
                        t.writePlain(QStringLiteral("T.XML"), {LoaderTest::plainRow(1, "a", "1")});
                        // With deleteExisting false, this row clashes with the file's id 1.
                        t.conn->Execute(QStringLiteral("insert into t_plain values (1, 'old', 0)"));
                    },
                    "T.XML", false, "t_plain", "duplicate"},
        FailureCase{"MoreFieldsThanTable",
                    [](LoaderTest& t) {
                        // The fourth field has no matching column in t_plain.
                        installertest::writeDataFile(
                            t.dataFile(QStringLiteral("WIDE.XML")),
                            {column("id", adodb::adInteger), column("name", adodb::adVarWChar, 40),
                             column("amount", adodb::adNumeric), column("extra", adodb::adVarWChar, 5)},
                            {{Variant::fromLong(1), Variant("a"), Variant::fromDecimal(QStringLiteral("1")),
                              Variant("x")}});
                    },
                    "WIDE.XML", true, "t_plain", "Item cannot be found"},
        FailureCase{"ErrorTextWithALineBreak",
                    [](LoaderTest& t) {
                        // The server quotes the duplicate key, a value holding "&#10;".
                        installertest::writeDataFile(
                            t.dataFile(QStringLiteral("NL.XML")),
                            {column("code", adodb::adVarWChar, 10), column("descr", adodb::adVarWChar, 60)},
                            {{Variant(QStringLiteral("a\nb")), Variant("uno")},
                             {Variant(QStringLiteral("a\nb")), Variant("due")}});
                    },
                    "NL.XML", true, "ZR01_SCHEMA", "already exists", true},
        FailureCase{"TableMissingFromDatabase",
                    [](LoaderTest& t) { t.writePlain(QStringLiteral("T.XML"), {LoaderTest::plainRow(1, "a", "1")}); },
                    "T.XML", false, "t_missing", "t_missing"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, ReopensAClosedConnectionAndFailsWithoutOne)
{
    writePlain(QStringLiteral("T.XML"), {plainRow(1, "a", "1")});
    // Closing first shows that the load reopens the connection itself, leaving it open afterwards.
    conn->Close();
    ASSERT_TRUE(load(QStringLiteral("T.XML"), true, QStringLiteral("t_plain")));
    EXPECT_EQ(conn->State(), adodb::adStateOpen);
    EXPECT_EQ(installertest::count(*conn, QStringLiteral("t_plain")), 1);

    // With no connection at all, the load returns false and raises exactly one message box.
    EXPECT_FALSE(LoadTableFromXml(form, nullptr, dataFile(QStringLiteral("T.XML")), true, QStringLiteral("t_plain"),
                                  false));
    ASSERT_EQ(boxes.shown.size(), 1);
}

TEST_F(LoaderTest, ListLoadsEveryItemMarksEachAndClosesTheConnection)
{
    installertest::writeDataFile(dataFile(QStringLiteral("ZR01.XML")),
                            {column("code", adodb::adVarWChar, 10), column("descr", adodb::adVarWChar, 60)},
                            {{Variant("S1"), Variant("uno")}, {Variant("S2"), Variant("due")}});
    installertest::writeDataFile(dataFile(QStringLiteral("ZR26.XML")),
                            {column("id", adodb::adInteger), column("code", adodb::adVarWChar, 10),
                             column("descr", adodb::adVarWChar, 60)},
                            {{Variant::fromLong(1), Variant("P"), Variant("parm")}});
    // ZR02's file is missing and "XX99" has no table: both fail, the others load.
    RecordingList list({"ZR01", "ZR02", "XX99", "ZR26"});

    // The result is false because at least one item failed.
    EXPECT_FALSE(InstallTableList(form, list, conn.get(), true));
    EXPECT_EQ(list.icons, QStringList({"OK", "NO", "NO", "OK"}));
    EXPECT_EQ(list.statuses,
              QStringList({TableStatus::Done, TableStatus::Failed, TableStatus::Failed, TableStatus::Done}));
    // Each item is marked RUN before its result, in list order.
    EXPECT_EQ(list.iconTrail, QStringList({"ZR01:RUN", "ZR01:OK", "ZR02:RUN", "ZR02:NO", "XX99:RUN", "XX99:NO",
                                           "ZR26:RUN", "ZR26:OK"}));
    // Each row is scrolled into view once, in order.
    EXPECT_EQ(list.shown, QList<int>({0, 1, 2, 3}));
    // The start button is disabled once and not re-enabled by this call.
    EXPECT_EQ(list.buttonStates, QList<bool>({false}));
    EXPECT_EQ(conn->State(), adodb::adStateClosed);
    EXPECT_FALSE(form.progressVisible);
    EXPECT_FALSE(form.statusVisible);
    // The busy pointer is switched on once and off once; the progress value is back at 0
    // afterwards.
    EXPECT_EQ(form.busy, QList<bool>({true, false}));
    EXPECT_DOUBLE_EQ(form.value, 0);
    // Only ZR02 raises a box; XX99, having no mapped table, fails without one.
    EXPECT_EQ(boxes.shown.size(), 1);  // ZR02's missing file

    // A separate connection is needed because the list load closed conn.
    auto check = installertest::openTrusted(s_database);
    EXPECT_EQ(installertest::count(*check, QStringLiteral("ZR01_SCHEMA")), 2);
    EXPECT_EQ(installertest::count(*check, QStringLiteral("ZR26_PDCPARM")), 1);
    const QStringList log = dir.logLines();
    EXPECT_TRUE(log.contains(QStringLiteral("\tInstallazione tabella ZR01_SCHEMA")));
    // ZR02's failure is logged under its mapped table name even though its file is missing.
    EXPECT_TRUE(log.contains(QStringLiteral("\t*** Tabella ZR02_DEFSCHEMA installata con anomalie. ")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tTabella ZR26_PDCPARM installata correttamente")));

    // Every table succeeding gives True.
    RecordingList good({"ZR01", "ZR26"});
    // conn was closed by the first call, so this call starts from a closed connection.
    EXPECT_TRUE(InstallTableList(form, good, conn.get(), true));
    EXPECT_EQ(good.icons, QStringList({"OK", "OK"}));
    // ZR01_SCHEMA holds the same two rows as before, so the second load replaced them rather than
    // adding to them.
    EXPECT_EQ(installertest::count(*check, QStringLiteral("ZR01_SCHEMA")), 2);
}
