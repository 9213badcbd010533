// The committed installer content: the 96 data files read back as the
// schema describes their tables, with unique keys and values that fit their
// columns, and scripts whose batches the installer's runner counts as meant.
#include "script_batches.h"

#include "data_generator.h"
#include "product_check.h"
#include "product_tables.h"
#include "sql_scripts.h"

#include "adodb/persisted/persisted_xml.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

using namespace sampledb;
using automation::Variant;

namespace {

// Folder of the committed installer content, with its Script and TABSTD subfolders, fixed at build
// time.
const QString kShipped = QStringLiteral(MERIDEL_SHIPPED_DIR);

// Parsed once on first use and shared by every test; a parse error throws out of the first test
// that asks.
const Schema& schema()
{
    static const Schema s = parseSchema(QStringLiteral(SAMPLEDB_SCHEMA));
    return s;
}

// Joins the chosen columns' texts with '|', writing Null as <null>: values 7 and "AB" give "7|AB",
// so a composite key becomes one comparable string.
QString keyText(const adodb::Row& row, const std::vector<size_t>& columns)
{
    QStringList parts;
    for (size_t c : columns)
        parts << (row[c].isNull() ? QStringLiteral("<null>") : row[c].toString());
    return parts.join(QLatin1Char('|'));
}

TEST(ShippedContent, SchemaFitsTheProductLists)
{
    EXPECT_EQ(productProblems(schema()), QStringList());
    EXPECT_EQ(schema().tables.size(), 109u);
}

TEST(ShippedContent, DataFolderHoldsExactlyTheListedFiles)
{
    QStringList expected;
    for (const QString& key : standardKeys() + demoKeys())
        expected << key + QStringLiteral(".XML");
    expected.sort();
    // Both lists are sorted by name, so any extra, missing or misnamed file breaks the equality.
    const QStringList present = QDir(kShipped + QStringLiteral("/TABSTD")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(present, expected);
    EXPECT_EQ(present.size(), 96);
}

class DataFile : public ::testing::TestWithParam<QString> {};

TEST_P(DataFile, MatchesItsTableWithUniqueKeysAndFittingValues)
{
    const QString key = GetParam();
    const Table* table = tableForKey(schema(), key);
    ASSERT_NE(table, nullptr);
    const auto source = adodb::persisted::openFile(kShipped + QStringLiteral("/TABSTD/") + key + QStringLiteral(".XML"));

    // Fields in the table's column order, as the loader copies by position.
    const auto infos = DataGenerator::columnInfos(*table);
    // Names and types must match column by column, since the loader ignores names and copies by
    // position.
    ASSERT_EQ(source.columns.size(), table->columns.size());
    for (size_t i = 0; i < infos.size(); ++i) {
        EXPECT_EQ(source.columns[i].name, infos[i].name);
        EXPECT_EQ(source.columns[i].type, infos[i].type) << infos[i].name.toStdString();
    }
    // The first field is marked auto-increment exactly for the files whose first field the loader
    // skips.
    EXPECT_EQ(source.columns.front().autoIncrement, skipFirstFieldKeys().contains(key));

    // Primary-key columns form one composite key; every uk or natural-key column outside the
    // primary key joins a second composite key, checked the same way.
    std::vector<size_t> primary;
    std::vector<size_t> alternate;
    for (size_t i = 0; i < table->columns.size(); ++i) {
        if (table->columns[i].primaryKey)
            primary.push_back(i);
        else if (table->columns[i].uniqueKey || table->columns[i].naturalKey)
            alternate.push_back(i);
    }
    QSet<QString> primaryKeys;
    QSet<QString> alternateKeys;
    long rows = 0;
    auto stream = source.rows();
    adodb::Row row;
    while (stream->next(row)) {
        ++rows;
        // Indexing the table's columns by row position relies on the column count asserted above.
        for (size_t i = 0; i < row.size(); ++i) {
            const Column& c = table->columns[i];
            const Variant& v = row[i];
            if (v.isNull()) {
                EXPECT_TRUE(c.nullable()) << c.name.toStdString() << " row " << rows;
                continue;
            }
            if (c.type == SqlType::Char || c.type == SqlType::Varchar) {
                // Text length in characters must not exceed the declared char or varchar length.
                EXPECT_LE(v.toString().size(), c.length) << c.name.toStdString() << " row " << rows;
            }
        }
        if (!primary.empty()) {
            // A key seen in an earlier row is a duplicate; inserting after the check records this
            // row's key for the rows that follow.
            EXPECT_FALSE(primaryKeys.contains(keyText(row, primary))) << "duplicate key " << keyText(row, primary).toStdString();
            primaryKeys.insert(keyText(row, primary));
        }
        if (!alternate.empty()) {
            EXPECT_FALSE(alternateKeys.contains(keyText(row, alternate))) << keyText(row, alternate).toStdString();
            alternateKeys.insert(keyText(row, alternate));
        }
        // The checks of the account-range tables hold.
        for (const CheckConstraint& ck : table->checks) {
            // Only checks written as "X <= Y" are understood; any other form stops the test. Both
            // sides are compared as text.
            const QStringList sides = ck.expression.split(QStringLiteral(" <= "));
            ASSERT_EQ(sides.size(), 2) << ck.expression.toStdString();
            // column returns a pointer into columns, so subtracting the array start gives the
            // column's index.
            const size_t a = static_cast<size_t>(table->column(sides[0]) - table->columns.data());
            const size_t b = static_cast<size_t>(table->column(sides[1]) - table->columns.data());
            EXPECT_LE(row[a].toString(), row[b].toString()) << ck.name.toStdString();
        }
    }
    EXPECT_EQ(rows, table->rows);
    // Both the rows read and the stream's own count must equal the row count the schema asks for.
    EXPECT_EQ(stream->count(), table->rows);
}

// ValuesIn needs a container, so the two key lists are copied into a vector.
std::vector<QString> allKeys()
{
    std::vector<QString> keys;
    for (const QString& k : standardKeys() + demoKeys())
        keys.push_back(k);
    return keys;
}

INSTANTIATE_TEST_SUITE_P(Shipped, DataFile, ::testing::ValuesIn(allKeys()),
                         [](const auto& info) { return info.param.toStdString(); });

TEST(ShippedContent, DataHoldNullsApostrophesAccentsAndMarkup)
{
    // Scans the string values of every file to show the shipped data holds the hard cases for
    // writing and loading: Nulls, apostrophes, grave-accented vowels, the characters XML must
    // escape, and line breaks.
    bool null = false, apostrophe = false, accent = false, markup = false, newline = false;
    for (const QString& key : standardKeys() + demoKeys()) {
        const auto source = adodb::persisted::openFile(kShipped + QStringLiteral("/TABSTD/") + key + QStringLiteral(".XML"));
        auto stream = source.rows();
        adodb::Row row;
        while (stream->next(row))
            for (const Variant& v : row) {
                if (v.isNull()) {
                    null = true;
                    continue;
                }
                if (v.type() != automation::VarType::String)
                    continue;
                const QString t = v.toString();
                apostrophe |= t.contains(QLatin1Char('\''));
                accent |= t.contains(QChar(0x00E0)) || t.contains(QChar(0x00E8)) || t.contains(QChar(0x00EC)) ||
                          t.contains(QChar(0x00F2)) || t.contains(QChar(0x00F9));
                markup |= t.contains(QLatin1Char('&')) || t.contains(QLatin1Char('<')) || t.contains(QLatin1Char('"'));
                newline |= t.contains(QLatin1Char('\n'));
            }
    }
    EXPECT_TRUE(null);
    EXPECT_TRUE(apostrophe);
    EXPECT_TRUE(accent);
    EXPECT_TRUE(markup);
    EXPECT_TRUE(newline);
}

// Counts batches that contain the keyword, not occurrences, so two matches in one batch count
// once.
int countBatches(const QStringList& batches, const char* keyword)
{
    int n = 0;
    for (const QString& b : batches)
        n += b.contains(QLatin1String(keyword)) ? 1 : 0;
    return n;
}

TEST(ShippedScripts, ObjectScriptBatchesCountAsTheRunnerCountsThem)
{
    // No database name is passed, so @DB@ stays as written.
    const QStringList batches = sampledb_test::scriptBatches(kShipped + QStringLiteral("/Script/") + objectScriptName(QStringLiteral(MERIDEL_VERSION)));
    ASSERT_GT(batches.size(), 110);
    EXPECT_EQ(batches.front(), "USE [@DB@]\r\n");
    EXPECT_EQ(countBatches(batches, "CREATE TABLE"), 109);
    EXPECT_EQ(countBatches(batches, "CREATE VIEW"), 3);
    EXPECT_EQ(countBatches(batches, "CREATE PROCEDURE"), 2);
    // The keyword has two spaces, as the script writes constraint additions: 109 primary keys, one
    // unique key and two checks.
    EXPECT_EQ(countBatches(batches, "ADD  CONSTRAINT"), 109 + 1 + 2);  // keys, the unique key, the checks
    EXPECT_EQ(countBatches(batches, "CREATE DATABASE"), 0);
    EXPECT_EQ(countBatches(batches, "CREATE LOGIN"), 0);
    // The text ends in GO plus CR LF, so splitting leaves an empty string last.
    EXPECT_EQ(batches.back(), QString());  // the script ends with a GO line
}

TEST(ShippedScripts, DatabaseScriptCreatesTheDatabaseInABatchOfItsOwn)
{
    const QStringList batches = sampledb_test::scriptBatches(kShipped + QStringLiteral("/Script/CREATEDB.SQL"), "TeskDATA");
    ASSERT_FALSE(batches.isEmpty());
    // The database name is substituted and quoted, and CREATE DATABASE opens the script in a batch
    // of its own.
    EXPECT_EQ(batches.front(), "CREATE DATABASE \"TeskDATA\"\r\n");
    EXPECT_EQ(countBatches(batches, "CREATE DATABASE"), 1);
}

TEST(ShippedScripts, LoginScriptHasOneLoginBatchHoldingThePassword)
{
    const QStringList batches = sampledb_test::scriptBatches(kShipped + QStringLiteral("/Script/LOGIN.SQL"), "TeskDATA");
    EXPECT_EQ(countBatches(batches, "CREATE LOGIN"), 1);
    for (const QString& b : batches) {
        EXPECT_FALSE(b.contains("@DB@"));
        // The password placeholder appears in the login batch and nowhere else, since the runner
        // replaces it only in batches holding CREATE LOGIN.
        EXPECT_EQ(b.contains("@PWD@"), b.contains("CREATE LOGIN")) << b.toStdString();
        if (b.contains("CREATE LOGIN")) {
            EXPECT_TRUE(b.contains("\"BghoWJLX\"")) << b.toStdString();
        }
    }
    // Exactly one batch refers to the database by its substituted, quoted name.
    EXPECT_EQ(countBatches(batches, "ON DATABASE \"TeskDATA\""), 1);
}

}  // namespace
