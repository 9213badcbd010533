// The schema file's reader and the generator's refusals: each fault names
// the file line and what is wrong.
#include "data_generator.h"
#include "product_check.h"
#include "sql_scripts.h"

#include <gtest/gtest.h>

using namespace sampledb;

namespace {

// One refusal case: the schema text, and a fragment that must appear somewhere in the error
// message; fragments that start with "t.txt:N:" also pin the reported line.
struct BadSchema {
    const char* label;
    const char* text;
    const char* fragment;
};

// Notable cases: A and a clash, so column names compare without case; a table with no columns is
// reported at its own header line, not where the next table starts; numeric(5,7), whose scale
// exceeds its precision, is refused as an unknown type.
std::vector<BadSchema> badSchemas()
{
    return {
        {"unknown type", "table T rows=1\n  A money\n", "t.txt:2: unknown type \"money\""},
        {"unknown flag", "table T\n  A int pk primary\n", "t.txt:2: unknown column flag \"primary\""},
        {"column twice", "table T\n  A int\n  a int\n", "t.txt:3: the column a is described twice"},
        {"table twice", "table T\n  A int\ntable T\n  B int\n", "t.txt:3: the table T is described twice"},
        {"table option", "table T size=3\n  A int\n", "t.txt:1: unknown table option \"size=3\""},
        {"no columns", "table T\ntable U\n  A int\n", "t.txt:1: the table T has no columns"},
        {"column outside table", "  A int\n", "t.txt:1: unexpected line"},
        {"bad identifier", "table T-1\n  A int\n", "\"T-1\" is not a plain SQL identifier"},
        {"batch not closed", "batch\nCREATE VIEW V AS SELECT 1;\n", "a batch is not closed by \"end\""},
        {"identity type", "table T\n  A varchar(3) identity\n", "an identity column must be int"},
        {"null percent", "table T\n  A int null=150\n", "\"null=150\" is not a percentage"},
        {"numeric precision", "table T\n  A numeric(5,7)\n", "unknown type \"numeric(5,7)\""},
    };
}

class SchemaReader : public ::testing::TestWithParam<BadSchema> {};

TEST_P(SchemaReader, RefusesWithLineAndReason)
{
    const BadSchema& c = GetParam();
    // FAIL only records the failure and returns; an exception of a type other than SchemaError
    // escapes the catch and gtest reports it as an error.
    try {
        parseSchemaText(QString::fromUtf8(c.text), QStringLiteral("t.txt"));
        FAIL() << "accepted a bad schema";
    } catch (const SchemaError& e) {
        EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
}

// Parameter names may hold only letters, digits and underscores, so every other character becomes
// '_': "unknown type" gives "unknown_type". The cast keeps bytes above 127 out of isalnum's
// undefined negative range.
INSTANTIATE_TEST_SUITE_P(Faults, SchemaReader, ::testing::ValuesIn(badSchemas()), [](const auto& info) {
    std::string n = info.param.label;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

TEST(SchemaReader, ReadsColumnsKeysChecksAndBatches)
{
    // '#' lines are skipped; pick arguments split at '|' with '~' standing for a space, so A|B~C
    // gives A and "B C"; uk makes a column non-nullable; a check keeps the rest of its line as
    // expression; the lines between batch and end become one batch without its markers.
    const Schema s = parseSchemaText(QStringLiteral("# comment\n"
                                                    "table T rows=4\n"
                                                    "  ID   int          pk identity\n"
                                                    "  CODE varchar(5)   uk gen=pick:A|B~C\n"
                                                    "  AMT  numeric(9,2) null=20 gen=range:0..10\n"
                                                    "  check CK_T AMT >= 0\n"
                                                    "batch\n"
                                                    "CREATE VIEW V AS SELECT 1;\n"
                                                    "end\n"),
                                     QStringLiteral("t.txt"));
    ASSERT_EQ(s.tables.size(), 1u);
    const Table& t = s.tables[0];
    EXPECT_EQ(t.rows, 4);
    ASSERT_EQ(t.columns.size(), 3u);
    EXPECT_TRUE(t.columns[0].identity && t.columns[0].primaryKey);
    EXPECT_EQ(t.columns[0].sqlType(), "integer");
    EXPECT_EQ(t.columns[1].gen.kind, "pick");
    EXPECT_EQ(t.columns[1].gen.args, (QStringList{"A", "B C"}));
    EXPECT_FALSE(t.columns[1].nullable());
    EXPECT_EQ(t.columns[2].sqlType(), "numeric(9,2)");
    EXPECT_EQ(t.columns[2].nullPercent, 20);
    ASSERT_EQ(t.checks.size(), 1u);
    EXPECT_EQ(t.checks[0].expression, "AMT >= 0");
    ASSERT_EQ(s.batches.size(), 1u);
    EXPECT_EQ(s.batches[0], "CREATE VIEW V AS SELECT 1;");
}

// Same shape as BadSchema, for texts the reader accepts but the generator refuses when it makes
// rows.
struct BadData {
    const char* label;
    const char* text;
    const char* fragment;
};

std::vector<BadData> badData()
{
    // Worked cases: in "key too small" range 1..2 gives 2 values and pick X|Y gives 2, so the key
    // has 2 × 2 = 4 combinations for 5 rows; in "number too big" numeric(4,2) keeps 2 integer
    // digits, so 100..500 cannot fit.
    return {
        {"key too small", "table T rows=5\n  A smallint pk gen=range:1..2\n  B char(1) pk gen=pick:X|Y\n",
         "the key of T allows 4 distinct rows, 5 are asked for"},
        {"two sequences", "table T rows=2\n  A int pk\n  B int pk gen=seq\n", "more than one seq column"},
        {"ref to nothing", "table T rows=2\n  A int gen=ref:U.X\n", "refers to \"U.X\", which is not a column"},
        {"ref to table without data", "table U\n  X int\ntable T rows=2\n  A int gen=ref:U.X\n",
         "refers to U, which has no data"},
        {"circular refs", "table T rows=1\n  A int pk gen=ref:U.B\ntable U rows=1\n  B int pk gen=ref:T.A\n",
         "go round in a circle"},
        {"pick too long", "table T rows=1\n  A char(2) gen=pick:ABC\n", "\"ABC\" is longer than 2 characters"},
        {"number too big", "table T rows=3\n  A numeric(4,2) gen=range:100..500\n", "does not fit numeric(4,2)"},
        {"text generator on number", "table T rows=1\n  A int gen=company\n", "this generator makes texts"},
        {"unknown generator", "table T rows=1\n  A int gen=lottery\n", "unknown generator \"lottery\""},
        {"Null in NOT NULL", "table T rows=1\n  A int notnull null=5\n", "cannot have Null values"},
        {"key by description", "table T rows=1\n  A varchar(9) pk gen=descr\n", "a key column takes seq, ref, pick or range"},
    };
}

class Generator : public ::testing::TestWithParam<BadData> {};

TEST_P(Generator, RefusesImpossibleData)
{
    const BadData& c = GetParam();
    // Parsing stays outside the try: each text must be a valid schema, so a parse error fails the
    // case instead of passing as the expected refusal.
    const Schema s = parseSchemaText(QString::fromUtf8(c.text), QStringLiteral("t.txt"));
    DataGenerator g(s);
    try {
        for (const Table& t : s.tables)
            g.rows(t);
        FAIL() << "made impossible data";
    } catch (const SchemaError& e) {
        EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, Generator, ::testing::ValuesIn(badData()), [](const auto& info) {
    std::string n = info.param.label;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

TEST(Generator, KeysCountThroughTheirDomainsAndReferencesResolve)
{
    // seq:P:2 makes P followed by two digits, so P.C holds P01, P02 and P03.
    const Schema s = parseSchemaText(QStringLiteral("table P rows=3\n"
                                                    "  C varchar(4) pk gen=seq:P:2\n"
                                                    "table T rows=5\n"
                                                    "  P varchar(4) pk gen=ref:P.C\n"
                                                    "  N smallint   pk gen=seq\n"
                                                    "  V varchar(4) notnull gen=ref:P.C\n"),
                                     QStringLiteral("t.txt"));
    DataGenerator g(s);
    const auto& rows = g.rows(s.tables[1]);
    ASSERT_EQ(rows.size(), 5u);
    // Key columns count like an odometer with the last one fastest: 5 rows over the 3 values of P
    // need 2 values of N each, so N runs 1, 2 and restarts as P advances, and the fifth row
    // reaches P03 with N = 1.
    const char* expected[][2] = {{"P01", "1"}, {"P01", "2"}, {"P02", "1"}, {"P02", "2"}, {"P03", "1"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0].toString(), expected[i][0]) << i;
        // N is smallint, so the expected number is built as a 16-bit integer Variant; V is outside
        // the key and only has to be one of the referenced values.
        EXPECT_EQ(rows[i][1], automation::Variant::fromInteger(static_cast<int16_t>(QByteArray(expected[i][1]).toInt())));
        EXPECT_TRUE(QStringList({"P01", "P02", "P03"}).contains(rows[i][2].toString()));
    }
    // The same schema gives the same rows.
    DataGenerator again(s);
    EXPECT_EQ(again.rows(s.tables[1]), rows);
}

TEST(ProductCheck, ReportsMissingTablesMisplacedIdentitiesAndMissingMergeKeys)
{
    // Breaks the product's fixed lists: required tables are absent, ZR01_ID is an identity though
    // the loader writes every field, ZR26's first field is not an identity though the loader skips
    // it, and ZR26 lacks its merge column.
    const Schema s = parseSchemaText(QStringLiteral("table ZR01_SCHEMA rows=1\n"
                                                    "  ZR01_ID int pk identity\n"
                                                    "table ZR26_PDCPARM rows=1\n"
                                                    "  ZR26_CODICEPDC_ZR04 varchar(10) pk\n"
                                                    "table ZR99_EXTRA\n"
                                                    "  X int\n"),
                                     QStringLiteral("t.txt"));
    const QString all = productProblems(s).join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains("the table ZR02_DEFSCHEMA is missing")) << all.toStdString();
    EXPECT_TRUE(all.contains("the table ZR47_PREFERITIDEF is missing")) << all.toStdString();
    EXPECT_TRUE(all.contains("ZR99_EXTRA is neither loaded by the installer nor copied by the transfer"));
    EXPECT_TRUE(all.contains("the loader writes every field of ZR01_SCHEMA, so ZR01_ID cannot be an identity column"));
    EXPECT_TRUE(all.contains("the loader skips the first field of ZR26_PDCPARM: it must be an identity column"));
    EXPECT_TRUE(all.contains("the transfer merges ZR26_PDCPARM by ZR26_DACONTO, which the table lacks"));
}

TEST(Scripts, ObjectScriptNameFollowsTheInstallerVersion)
{
    // The three version parts become the year and two-digit minor and patch numbers: 2021.3.12
    // gives 20210312.
    EXPECT_EQ(objectScriptName("2020.0.0"), "TeskDATA2008_V20200000.SQL");
    EXPECT_EQ(objectScriptName("2021.3.12"), "TeskDATA2008_V20210312.SQL");
}

TEST(Scripts, ProblemsFindLinesThatWouldCutABatch)
{
    EXPECT_TRUE(scriptProblems("SELECT 1\nGO\n").isEmpty());
    const QStringList p = scriptProblems("SELECT ZR58_LUOGO\nGO\nSELECT 'perch\u00E9'\n");
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(p[0].contains("line 1 ends in \"GO\""));
    EXPECT_TRUE(p[1].contains("line 3 holds a character outside printable ASCII"));
}

}  // namespace
