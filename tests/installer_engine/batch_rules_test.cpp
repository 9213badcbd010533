// The engine's database-free rules: reading scripts, cutting batches, batch
// kinds, placeholders, script names and connection templates.
#include "batch_cutter.h"
#include "batch_kinds.h"
#include "database_name.h"
#include "script_file.h"
#include "script_names.h"
#include "support/qt_printers.h"

#include "adodb/provider.h"
#include "automation/runtime_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dunvale::script;

namespace {

// Returns the UTF-8 text unchanged. The cases already spell out every "\r\n", so no line-end
// conversion happens here.
QString crlf(const char* text)
{
    return QString::fromUtf8(text);
}

}  // namespace

// One cutting case: a name printed on failure, the script text, and the batches expected.
struct CutCase {
    const char* name;
    const char* text;
    QStringList batches;
};

class BatchCutter : public ::testing::TestWithParam<CutCase> {};

// The cases show that a separator is exactly upper-case "GO" directly followed by CR LF, anywhere
// in the text. The separator is dropped, and the line end before it stays with the earlier batch.
// For example, "CREATE TABLE CARGO\r\nB\r\n" gives "CREATE TABLE CAR" and "B\r\n". A trailing
// separator leaves an empty last batch.
TEST_P(BatchCutter, CutsOnUpperCaseGoFollowedByCrLf)
{
    const CutCase& c = GetParam();
    const QStringList got = cutBatches(crlf(c.text));
    EXPECT_EQ(got, c.batches) << c.name;
}

// Parameter names are built from the case index because the case names contain blanks, which
// GoogleTest does not accept in parameter names.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchCutter,
    ::testing::Values(
        CutCase{"two batches", "A\r\nGO\r\nB\r\n", {"A\r\n", "B\r\n"}},
        CutCase{"script ending in a GO line leaves an empty last batch", "A\r\nGO\r\n", {"A\r\n", ""}},
        CutCase{"identifier ending in GO at a line end cuts", "CREATE TABLE CARGO\r\nB\r\n",
                {"CREATE TABLE CAR", "B\r\n"}},
        CutCase{"lower and mixed case do not cut", "A\r\ngo\r\nGo\r\ngO\r\nB\r\n", {"A\r\ngo\r\nGo\r\ngO\r\nB\r\n"}},
        CutCase{"GO followed by a count or a blank does not cut", "A\r\nGO 2\r\nGO \r\nB\r\n",
                {"A\r\nGO 2\r\nGO \r\nB\r\n"}},
        CutCase{"GO before a bare LF or CR does not cut", "A GO\nB GO\rC\r\n", {"A GO\nB GO\rC\r\n"}},
        CutCase{"GO inside a literal spanning lines cuts", "SELECT 'GO\r\n'\r\n", {"SELECT '", "'\r\n"}},
        CutCase{"blank-line batch kept with its line ends", "A\r\nGO\r\n\r\n\r\nGO\r\nB\r\n",
                {"A\r\n", "\r\n\r\n", "B\r\n"}},
        CutCase{"GOGO cuts after the first GO", "GOGO\r\n", {"GO", ""}},
        CutCase{"two GO lines in a row give an empty batch between", "A\r\nGO\r\nGO\r\nB\r\n",
                {"A\r\n", "", "B\r\n"}},
        CutCase{"empty script is one empty batch", "", {""}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

struct RunnableCase {
    const char* batch;
    bool runnable;
    const char* trimmed;
};

class Runnable : public ::testing::TestWithParam<RunnableCase> {};

// The cases show that only a batch that is empty or holds nothing but spaces is not runnable. A
// tab or a line end counts as content, and vbTrim strips only spaces, so " \r\n " trims to "\r\n".
TEST_P(Runnable, OnlyBlanksAreTrimmed)
{
    const RunnableCase& c = GetParam();
    EXPECT_EQ(isRunnable(crlf(c.batch)), c.runnable) << c.batch;
    EXPECT_EQ(automation::vbTrim(crlf(c.batch)), crlf(c.trimmed));
}

INSTANTIATE_TEST_SUITE_P(Cases, Runnable,
                         ::testing::Values(RunnableCase{"", false, ""}, RunnableCase{"    ", false, ""},
                                           RunnableCase{"\r\n\r\n", true, "\r\n\r\n"},
                                           RunnableCase{"\t", true, "\t"},
                                           RunnableCase{"  SELECT 1 \r\n  ", true, "SELECT 1 \r\n"},
                                           RunnableCase{" \r\n ", true, "\r\n"}));

// The expected log lines, counters and createsDatabase flag for one batch, in the order the
// matching rules are returned.
struct KindCase {
    const char* batch;
    QStringList logLines;
    std::vector<dunvale::ObjectCounter> counters;
    bool createsDatabase;
};

class BatchKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(BatchKinds, MatchesEveryKeywordCaseSensitivelyInTableOrder)
{
    const KindCase& c = GetParam();
    QStringList lines;
    std::vector<dunvale::ObjectCounter> counters;
    bool createsDatabase = false;
    // Gathers each matching rule's log line, adds its counter when it has one, and ORs its
    // createsDatabase flag. The database rule has no counter, so "CREATE DATABASE x" adds a line
    // and sets the flag but adds no counter.
    for (const BatchKindRule* rule : matchingKinds(crlf(c.batch))) {
        lines.append(QString::fromUtf16(rule->logLine));
        if (rule->counter)
            counters.push_back(*rule->counter);
        createsDatabase = createsDatabase || rule->createsDatabase;
    }
    EXPECT_EQ(lines, c.logLines) << c.batch;
    EXPECT_EQ(counters, c.counters) << c.batch;
    EXPECT_EQ(createsDatabase, c.createsDatabase) << c.batch;
}

// Matching is case-sensitive ("create table" matches nothing), a double blank in "CREATE  TABLE"
// defeats the match, and a keyword inside a comment still counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchKinds,
    ::testing::Values(
        KindCase{"CREATE DATABASE [x]\r\n", {"SCRIPT DI CREAZIONE DATABASE"}, {}, true},
        KindCase{"CREATE TABLE t (a int)\r\nALTER TABLE t ADD  CONSTRAINT pk PRIMARY KEY (a)\r\n",
                 {"SCRIPT DI CREAZIONE TABELLA", "SCRIPT DI CREAZIONE VINCOLO"},
                 {dunvale::ObjectCounter::Tables, dunvale::ObjectCounter::Constraints},
                 false},
        KindCase{"ALTER TABLE t ADD CONSTRAINT pk PRIMARY KEY (a)\r\n", {}, {}, false},
        KindCase{"create table t (a int)\r\ncreate view v as select 1\r\n", {}, {}, false},
        KindCase{"CREATE VIEW v AS SELECT 1\r\n", {"SCRIPT DI CREAZIONE VISTA"}, {dunvale::ObjectCounter::Views}, false},
        KindCase{"/* CREATE VIEW */ CREATE PROCEDURE p AS SELECT 1\r\n",
                 {"SCRIPT DI CREAZIONE VISTA", "SCRIPT DI CREAZIONE STORED PROCEDURE"},
                 {dunvale::ObjectCounter::Views, dunvale::ObjectCounter::StoredProcedures},
                 false},
        KindCase{"CREATE LOGIN TeskUSER WITH PASSWORD = '@PWD@'\r\n",
                 {"SCRIPT DI CREAZIONE UTENTE"},
                 {dunvale::ObjectCounter::Users},
                 false},
        KindCase{"CREATE DATABASE x\r\nCREATE TABLE y\r\nCREATE LOGIN z\r\n",
                 {"SCRIPT DI CREAZIONE DATABASE", "SCRIPT DI CREAZIONE TABELLA", "SCRIPT DI CREAZIONE UTENTE"},
                 {dunvale::ObjectCounter::Tables, dunvale::ObjectCounter::Users},
                 true},
        KindCase{"CREATE  TABLE t\r\n", {}, {}, false}, KindCase{"", {}, {}, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Only the upper-case "@DB@" is replaced, in every place it occurs. "@db@" and an unclosed "@DB"
// are left as they are.
TEST(Placeholders, DatabaseReplacedEverywhereCaseSensitively)
{
    EXPECT_EQ(replaceDatabase(QStringLiteral("CREATE DATABASE @DB@\r\nGO\r\nUSE [@DB@]\r\n-- @db@ @DB\r\n"),
                              QStringLiteral("TeskDATA")),
              QStringLiteral("CREATE DATABASE TeskDATA\r\nGO\r\nUSE [TeskDATA]\r\n-- @db@ @DB\r\n"));
}

TEST(Placeholders, DatabaseReplacedBeforeCuttingCanFormASeparator)
{
    // The name is put in first, so a name ending in "GO" at a line end cuts.
    EXPECT_EQ(cutBatches(replaceDatabase(QStringLiteral("USE @DB@\r\nB\r\n"), QStringLiteral("DBGO"))),
              (QStringList{"USE DB", "B\r\n"}));
}

TEST(Placeholders, PasswordInsertedAndMasked)
{
    const QString batch = QStringLiteral("CREATE LOGIN TeskUSER WITH PASSWORD = '@PWD@', CHECK_POLICY = OFF\r\n@pwd@");
    // Only a login statement holding '@PWD@' awaits a password. The same placeholder in a plain
    // SELECT does not.
    EXPECT_TRUE(awaitsLoginPassword(batch));
    const QString withPassword = insertLoginPassword(batch, QStringLiteral("58140736"));
    EXPECT_FALSE(awaitsLoginPassword(withPassword));
    EXPECT_FALSE(awaitsLoginPassword(QStringLiteral("SELECT '@PWD@'")));
    EXPECT_EQ(withPassword,
              QStringLiteral("CREATE LOGIN TeskUSER WITH PASSWORD = '58140736', CHECK_POLICY = OFF\r\n@pwd@"));
    EXPECT_EQ(maskPassword(withPassword),
              QStringLiteral("CREATE LOGIN TeskUSER WITH PASSWORD = '********', CHECK_POLICY = OFF\r\n@pwd@"));
    // Masking does not depend on a login statement: both copies of the number are replaced, each
    // by eight asterisks.
    EXPECT_EQ(maskPassword(QStringLiteral("a 58140736 b 58140736")), QStringLiteral("a ******** b ********"));
    // A quoted SCRAM-SHA-256 verifier is replaced as a whole by eight asterisks, whatever its
    // length, while the bare method name in ordinary text is left alone.
    EXPECT_EQ(maskPassword(QStringLiteral("CREATE ROLE u PASSWORD 'SCRAM-SHA-256$4096:q8+/AA==$Xy9+z/=:Ab+c/9=' x")),
              QStringLiteral("CREATE ROLE u PASSWORD '********' x"));
    EXPECT_EQ(maskPassword(QStringLiteral("SCRAM-SHA-256 is the method")), QStringLiteral("SCRAM-SHA-256 is the method"));
}

struct HeadCase {
    const char* batch;
    const char* head;
};

class LogHead : public ::testing::TestWithParam<HeadCase> {};

// Masks the password first and then keeps the first 50 characters. In the table case, "CREATE
// TABLE T (\r\n" is 18 characters and each column line adds 10, so 48 characters are used by "  C
// int,\r\n" and the cut falls after two more blanks.
TEST_P(LogHead, FirstFiftyCharactersWithPasswordMasked)
{
    EXPECT_EQ(logHead(crlf(GetParam().batch)), crlf(GetParam().head));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogHead,
    ::testing::Values(
        HeadCase{"SELECT 1\r\n", "SELECT 1\r\n"},
        HeadCase{"CREATE TABLE T (\r\n  A int,\r\n  B int,\r\n  C int,\r\n  D int\r\n)\r\n",
                 "CREATE TABLE T (\r\n  A int,\r\n  B int,\r\n  C int,\r\n  "},
        HeadCase{"CREATE LOGIN [TeskUSER] WITH PASSWORD=N'58140736', DEFAULT_DATABASE=[x]\r\n",
                 "CREATE LOGIN [TeskUSER] WITH PASSWORD=N'********',"},
        // The password straddling the 50th character is masked before the cut.
        HeadCase{"CREATE LOGIN [TeskUSER] WITH PASSWORD = N'58140736'\r\n",
                 "CREATE LOGIN [TeskUSER] WITH PASSWORD = N'********"},
        HeadCase{"", ""}));

struct CounterCase {
    const char* caption;
    // Null marks a case that must raise the error in errorNumber instead of returning a value.
    const char* next;     // null when the increment raises
    int32_t errorNumber;  // the error raised
};

class CounterIncrement : public ::testing::TestWithParam<CounterCase> {};

// The cases show that the caption is read as a signed 16-bit integer, so "32767" cannot be
// incremented and raises Overflow, while an empty or non-numeric caption raises TypeMismatch. "-1"
// becomes "0".
TEST_P(CounterIncrement, ReadsCaptionAsSixteenBitInteger)
{
    const CounterCase& c = GetParam();
    if (c.next) {
        EXPECT_EQ(incrementedCounter(QString::fromUtf8(c.caption)), QString::fromUtf8(c.next));
        return;
    }
    try {
        incrementedCounter(QString::fromUtf8(c.caption));
        FAIL() << "no error for " << c.caption;
    } catch (const automation::RuntimeError& e) {
        EXPECT_EQ(e.number(), c.errorNumber) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CounterIncrement,
                         ::testing::Values(CounterCase{"0", "1", 0}, CounterCase{"41", "42", 0},
                                           CounterCase{"-1", "0", 0}, CounterCase{"32766", "32767", 0},
                                           CounterCase{"32767", nullptr, automation::errc::Overflow},
                                           CounterCase{"", nullptr, automation::errc::TypeMismatch},
                                           CounterCase{"tre", nullptr, automation::errc::TypeMismatch}));

struct NameCase {
    int16_t serverMajor;
    int major, minor, revision;
    const char* name;
};

class ObjectScriptName : public ::testing::TestWithParam<NameCase> {};

// The prefix year follows the server major: 10 and above gives 2008, 9 gives 2005, and 8 or below,
// including 0, gives 2000. Minor and revision are padded to two digits, but major is not, so 7, 3,
// 5 gives "V70305" and 2020, 1, 12 gives "V20200112".
TEST_P(ObjectScriptName, PrefixByServerVersionThenInstallerVersion)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(objectScriptFileName(c.serverMajor, c.major, c.minor, c.revision), QString::fromUtf8(c.name));
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectScriptName,
                         ::testing::Values(NameCase{10, 2020, 0, 0, "TeskDATA2008_V20200000.SQL"},
                                           NameCase{11, 2020, 0, 0, "TeskDATA2008_V20200000.SQL"},
                                           NameCase{12, 2020, 0, 0, "TeskDATA2008_V20200000.SQL"},
                                           NameCase{15, 2020, 0, 0, "TeskDATA2008_V20200000.SQL"},
                                           NameCase{9, 2020, 0, 0, "TeskDATA2005_V20200000.SQL"},
                                           NameCase{8, 2020, 0, 0, "TeskDATA2000_V20200000.SQL"},
                                           NameCase{0, 2020, 0, 0, "TeskDATA2000_V20200000.SQL"},
                                           NameCase{10, 2020, 1, 12, "TeskDATA2008_V20200112.SQL"},
                                           NameCase{9, 7, 3, 5, "TeskDATA2005_V70305.SQL"}));

TEST(ConnectionTemplate, PlainValuesFilledAsTheyAre)
{
    const QString tpl = QStringLiteral(
        "Provider=SQLNCLI;Server=@SERVER@;Database=@DATABASE@;Uid=@USER@; Pwd=@PWD@;MARS Connection=True;");
    // Upper-case placeholders are replaced, and values needing no quoting go in verbatim,
    // including a backslash or an inner blank.
    EXPECT_EQ(fillConnectionTemplate(tpl, QStringLiteral("HOST\\SQLEXPRESS"), QStringLiteral("Tesk DATA"),
                                     QStringLiteral("sa"), QStringLiteral("pw")),
              QStringLiteral("Provider=SQLNCLI;Server=HOST\\SQLEXPRESS;Database=Tesk DATA;Uid=sa; Pwd=pw;MARS "
                             "Connection=True;"));
    // No default for an empty database; placeholders match case-sensitively.
    EXPECT_EQ(fillConnectionTemplate(QStringLiteral("Server=@SERVER@;Database=@DATABASE@;X=@server@"),
                                     QStringLiteral("h"), QString(), QString(), QString()),
              QStringLiteral("Server=h;Database=;X=@server@"));
}

struct TemplateCase {
    const char* name;
    const char16_t* value;
    const char16_t* filled;  // what stands after "Pwd="
};

class ConnectionTemplateQuoting : public ::testing::TestWithParam<TemplateCase> {};

// Whatever a value holds, the parser reads back exactly that value for its
// key, and no other key appears or changes.
TEST_P(ConnectionTemplateQuoting, ParserReadsBackTheValueAndNothingElse)
{
    const QString value = QString::fromUtf16(GetParam().value);
    const QString tpl = QStringLiteral("Provider=SQLNCLI;Server=@SERVER@;Database=@DATABASE@;Uid=@USER@; Pwd=@PWD@;");
    // The same value fills all four placeholders, so each quoting rule is checked against the
    // parser for every key at once.
    const QString filled = fillConnectionTemplate(tpl, value, value, value, value);
    EXPECT_TRUE(filled.contains(QStringLiteral(" Pwd=") + QString::fromUtf16(GetParam().filled) + QLatin1Char(';')))
        << filled.toStdString();
    const adodb::ConnectionProperties props = adodb::parseConnectionString(filled);
    // Exactly five keys means no part of the value was read as an extra key, which is what the
    // semicolon case checks.
    EXPECT_EQ(props.size(), 5u) << filled.toStdString();
    for (const char* key : {"server", "database", "uid", "pwd"})
        EXPECT_EQ(props.at(QString::fromLatin1(key)), value) << key;
    EXPECT_EQ(props.at(QStringLiteral("provider")), QStringLiteral("SQLNCLI"));
}

// From the cases: a value holding ';', edge blanks or a single quote is wrapped in double quotes,
// with inner double quotes doubled, so a'b";c becomes "a'b"";c". A double quote without a single
// quote is wrapped in single quotes instead. Plain, inner-blank, non-ASCII and placeholder-like
// values are left unchanged.
INSTANTIATE_TEST_SUITE_P(
    Values, ConnectionTemplateQuoting,
    ::testing::Values(TemplateCase{"plain", u"TeskDATA", u"TeskDATA"},
                      TemplateCase{"semicolon", u"a;b", u"\"a;b\""},
                      TemplateCase{"keyInjection", u"nobody;Trusted_Connection=yes", u"\"nobody;Trusted_Connection=yes\""},
                      TemplateCase{"doubleQuote", u"x\" --", u"'x\" --'"},
                      TemplateCase{"singleQuote", u"o'k", u"\"o'k\""},
                      TemplateCase{"bothQuotes", u"a'b\";c", u"\"a'b\"\";c\""},
                      TemplateCase{"edgeBlanks", u" pw ", u"\" pw \""},
                      TemplateCase{"innerBlank", u"a b", u"a b"},
                      TemplateCase{"placeholderText", u"@PWD@", u"@PWD@"},
                      TemplateCase{"nonAscii", u"città", u"città"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FileCase {
    const char* name;
    QByteArray bytes;
    const char* text;
    int lines;
};

class ScriptFileReading : public ::testing::TestWithParam<FileCase> {};

// readScriptFile calls the callback once per line. It treats CR LF, LF and a lone CR each as a
// line end, ends every line with CR LF (including a last line without an end), and drops a UTF-8
// byte order mark. For example, "A\r\nB\nC\rD" gives four lines.
TEST_P(ScriptFileReading, EveryLineGetsCrLf)
{
    const FileCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("S.SQL"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    int lines = 0;
    EXPECT_EQ(readScriptFile(path, [&] { ++lines; }), QString::fromUtf8(c.text)) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptFileReading,
    ::testing::Values(FileCase{"crlf", "A\r\nGO\r\nB\r\n", "A\r\nGO\r\nB\r\n", 3},
                      FileCase{"lf, last line without end", "A\nGO", "A\r\nGO\r\n", 2},
                      FileCase{"cr only", "A\rB\r", "A\r\nB\r\n", 2},
                      FileCase{"mixed", "A\r\nB\nC\rD", "A\r\nB\r\nC\r\nD\r\n", 4},
                      FileCase{"blank lines", "\n\n", "\r\n\r\n", 2}, FileCase{"empty", "", "", 0},
                      FileCase{"bom and utf-8", "\xEF\xBB\xBFSELECT 'caff\xC3\xA8'\n", "SELECT 'caffè'\r\n", 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ScriptFileReading, LastGoWithoutLineEndStillSeparates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("S.SQL"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("CREATE TABLE A (X int)\nGO");
    f.close();
    // Because the reader adds CR LF after the final "GO", that line becomes a separator and leaves
    // an empty last batch.
    EXPECT_EQ(cutBatches(readScriptFile(path)), (QStringList{"CREATE TABLE A (X int)\r\n", ""}));
}

TEST(ScriptFileReading, MissingFileRaises53WithPath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CREATEDB.SQL"));
    try {
        readScriptFile(path);
        FAIL() << "no error";
    } catch (const automation::RuntimeError& e) {
        EXPECT_EQ(e.number(), automation::errc::FileNotFound);
        // The description is the fixed text followed by the full path that was asked for.
        EXPECT_EQ(e.description(), QStringLiteral("File not found: ") + path);
    }
}

TEST(ScriptFileReading, UnreadablePathRaises75WithPath)
{
    QTemporaryDir dir;
    try {
        // A directory path exists but cannot be read as a script, so it raises PathFileAccessError
        // instead of FileNotFound.
        readScriptFile(dir.path());
        FAIL() << "no error";
    } catch (const automation::RuntimeError& e) {
        EXPECT_EQ(e.number(), automation::errc::PathFileAccessError);
        EXPECT_EQ(e.description(), QStringLiteral("Path/File access error: ") + dir.path());
    }
}

struct NameCase2 {
    const char* name;
    QString database;
    bool accepted;
};

class DatabaseName : public ::testing::TestWithParam<NameCase2> {};

TEST_P(DatabaseName, AcceptedOnlyWhenTheServerHoldsItAsWritten)
{
    // The limit is counted in UTF-8 bytes. 63 ASCII letters pass and 64 fail; U+00E0 takes two
    // bytes, so 31 of them (62 bytes) pass and 32 (64 bytes) fail. Quotes, brackets, tabs, line
    // ends and a lone surrogate are rejected, while a blank or a semicolon is kept.
    EXPECT_EQ(serverCanHoldName(GetParam().database), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DatabaseName,
    ::testing::Values(NameCase2{"plain", QStringLiteral("TeskDATA"), true},
                      NameCase2{"blank", QStringLiteral("a b"), true},
                      NameCase2{"semicolon", QStringLiteral("a;b"), true},
                      NameCase2{"sixtyThreeBytes", QString(63, QLatin1Char('x')), true},
                      NameCase2{"sixtyFourBytes", QString(64, QLatin1Char('x')), false},
                      NameCase2{"thirtyOneTwoByteLetters", QString(31, QChar(0xE0)), true},
                      NameCase2{"thirtyTwoTwoByteLetters", QString(32, QChar(0xE0)), false},
                      NameCase2{"doubleQuote", QStringLiteral("stolen\" TEMPLATE \"secretdb"), false},
                      NameCase2{"bracket", QStringLiteral("a]b"), false},
                      NameCase2{"openBracket", QStringLiteral("a[b"), false},
                      NameCase2{"apostrophe", QStringLiteral("o'k"), false},
                      NameCase2{"lineEnd", QStringLiteral("a\nb"), false},
                      NameCase2{"tab", QStringLiteral("a\tb"), false},
                      NameCase2{"loneSurrogate", QString(QChar(0xD800)), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SwitchOfDatabase, OnlyAUseStatementSwitches)
{
    // USE switches only as the first word after leading blanks and line ends, in any case. A table
    // named "used" does not switch, and neither does USE inside a leading comment line.
    EXPECT_TRUE(switchesDatabase(QStringLiteral("USE [TeskDATA]\r\n")));
    EXPECT_TRUE(switchesDatabase(QStringLiteral("\r\n  use x")));
    EXPECT_FALSE(switchesDatabase(QStringLiteral("CREATE TABLE used (a int)")));
    EXPECT_FALSE(switchesDatabase(QStringLiteral("-- USE x\r\nSELECT 1")));
}
