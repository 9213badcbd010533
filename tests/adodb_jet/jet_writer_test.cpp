// The writer's files as mdbtools' own command-line tools read them, and a
// table large enough for the indirect page map, through the provider.
#include "jet_test_support.h"

#include <QProcess>

using namespace jettest;
using jet4::Jet4Column;
using jet4::Jet4Type;

namespace {

// Runs a tool and returns its standard output. A start failure, no end within 60 seconds, a crash
// or a nonzero exit code each add a test failure and return an empty string, so the comparisons
// that follow fail instead of the test stopping there.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Dates and times are printed in one fixed format and binary values as hex, so the expected CSV
// lines below can be written out literally.
QString exportTable(const QString& path, const QString& table)
{
    return run(QStringLiteral("mdb-export"), {QStringLiteral("-D"), QStringLiteral("%Y-%m-%d %H:%M:%S"),
                                              QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"),
                                              QStringLiteral("-b"), QStringLiteral("hex"), path, table});
}

// Four rows put every column type at its edges: the lowest Currency, non-ASCII text, a memo of
// more than 3000 characters, binary data that contains a zero byte, a negative decimal, and a row
// where every column but ID and ATTIVA is null.
TEST(Jet4WriterTest, MdbExportReadsEveryValueTheWriterStored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.mdb"));
    jet4::Jet4Writer w;
    auto& t = w.addTable(QStringLiteral("ZR05_DITTA"),
                         {{"ID", Jet4Type::Long, true}, {"NOME", Jet4Type::Text, 60}, {"ATTIVA", Jet4Type::Boolean},
                          {"CAPITALE", Jet4Type::Currency}, {"DATA", Jet4Type::DateTime}, {"NOTE", Jet4Type::Memo},
                          {"QUOTA", Jet4Type::Double}, {"N", Jet4Type::Integer}, {"BIN", Jet4Type::Ole},
                          Jet4Column::numeric(QStringLiteral("DEC"), 18, 4)});
    // An empty Variant in the ID column lets the writer number the row. The first two rows get 1
    // and 2, the third sets 10 itself, and the fourth, again empty, goes on from there as 11, as
    // the expected lines show.
    t.addRow({Variant(), "L'Aquila S.p.A.", Variant::fromBoolean(true), Variant::fromCurrency({-9223372036854775807LL - 1}),
              Variant::fromDate({36526.5}), QStringLiteral("perché € ") + QString(3000, QLatin1Char('z')),
              Variant::fromDouble(0.5), Variant::fromInteger(-7), Variant::fromBytes(QByteArray("\x00\x01\xff", 3)),
              Variant::fromDecimal(QStringLiteral("-1234.5678"))});
    // ATTIVA gets false here while every other column is null. The expected line shows each null
    // as an empty field and the boolean as 0.
    t.addRow({Variant(), Variant::null(), Variant::fromBoolean(false), Variant::null(), Variant::null(),
              Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null()});
    t.addRow({Variant::fromLong(10), QStringLiteral("Città"), Variant::fromBoolean(false),
              Variant::fromCurrency({123456789}), Variant::fromDate({2.25}), "x", Variant::fromDouble(1e-3),
              Variant::fromInteger(32767), Variant::fromBytes(QByteArray("A")), Variant::fromDecimal(QStringLiteral("7"))});
    t.addRow({Variant(), "dopo", Variant::fromBoolean(true), Variant::null(), Variant::null(), Variant::null(),
              Variant::null(), Variant::null(), Variant::null(), Variant::null()});
    // The file has to be saved before any of the mdbtools commands can read it.
    w.save(path);

    // The version, the table list with one name per line, and the row count come from separate
    // tools, so each part of the file is checked by its own reader.
    EXPECT_EQ(run(QStringLiteral("mdb-ver"), {path}).trimmed(), QStringLiteral("JET4"));
    EXPECT_EQ(run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path}).trimmed(), QStringLiteral("ZR05_DITTA"));
    EXPECT_EQ(run(QStringLiteral("mdb-count"), {path, QStringLiteral("ZR05_DITTA")}).trimmed(), QStringLiteral("4"));
    // SkipEmptyParts drops the empty piece after the final newline, so there is one entry per CSV
    // line.
    const QStringList lines = exportTable(path, QStringLiteral("ZR05_DITTA")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Currency keeps four decimal places, so -9223372036854775808 prints as -922337203685477.5808
    // and 123456789 as 12345.6789. The DEC column has scale 4, so the decimal "7" comes back as
    // 7.0000.
    const QStringList expected = {
        QStringLiteral("ID,NOME,ATTIVA,CAPITALE,DATA,NOTE,QUOTA,N,BIN,DEC"),
        QStringLiteral("1,\"L'Aquila S.p.A.\",1,-922337203685477.5808,\"2000-01-01 12:00:00\",\"perché € ")
            + QString(3000, QLatin1Char('z')) + QStringLiteral("\",0.5,-7,\"0001FF\",-1234.5678"),
        QStringLiteral("2,,0,,,,,,,"),
        QStringLiteral("10,\"Città\",0,12345.6789,\"1900-01-01 06:00:00\",\"x\",0.001,32767,\"41\",7.0000"),
        QStringLiteral("11,\"dopo\",1,,,,,,,"),
    };
    // The size is asserted first so that lines[i] in the loop below stays in range.
    ASSERT_EQ(lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
}

TEST(Jet4WriterTest, LargeTablesUseTheIndirectPageMapAndReadBackWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.mdb"));
    // 60000 rows is enough to push the page count past the check after save.
    const int rows = 60000;
    jet4::Jet4Writer w;
    auto& small = w.addTable(QStringLiteral("PICCOLA"), {{"K", Jet4Type::Long}});
    auto& big = w.addTable(QStringLiteral("GRANDE"), {{"ID", Jet4Type::Long, true}, {"TESTO", Jet4Type::Text, 40},
                                                     {"V", Jet4Type::Double}});
    for (int i = 0; i < rows; ++i) {
        big.addRow({Variant(), QStringLiteral("riga numero %1 con testo").arg(i), Variant::fromDouble(i / 4.0)});
        // The small table gets a row at i = 0, 1000, …, 59000, which is 60 rows in all, matching
        // the 60 + 1 lines expected from mdb-export below.
        if (i % 1000 == 0)  // pages of the two tables interleave
            small.addRow({Variant::fromLong(i)});
    }
    w.save(path);
    // This is an ASSERT, so if the file turned out smaller the rest of the test, which would then
    // prove nothing about the indirect map, does not run.
    ASSERT_GT(w.pageCount(), 600u);  // more than an inline page map covers

    EXPECT_EQ(run(QStringLiteral("mdb-count"), {path, QStringLiteral("GRANDE")}).trimmed(), QString::number(rows));
    // mdb-export prints a header line plus one line per row, hence rows + 1.
    EXPECT_EQ(exportTable(path, QStringLiteral("GRANDE")).count(QLatin1Char('\n')), rows + 1);
    EXPECT_EQ(exportTable(path, QStringLiteral("PICCOLA")).count(QLatin1Char('\n')), 60 + 1);

    auto cn = openAccess(path);
    auto count = cn->Execute(QStringLiteral("Select count(*) as Tot from GRANDE"));
    EXPECT_EQ(count->Fields(QStringLiteral("Tot")).Value(), Variant::fromLong(rows));
    auto rs = cn->Execute(QStringLiteral("select * from GRANDE"));
    int n = 0;
    bool inOrder = true;
    while (!rs->Eof()) {
        // Rows must come back in insertion order, with writer-assigned IDs running 1..rows and
        // each text matching its own index.
        inOrder = inOrder && rs->Fields(0).Value() == Variant::fromLong(n + 1)
                  && rs->Fields(1).Value().toString() == QStringLiteral("riga numero %1 con testo").arg(n);
        ++n;
        rs->MoveNext();
    }
    EXPECT_EQ(n, rows);
    EXPECT_TRUE(inOrder);
}

// Rows as Jet leaves them after deletes and updates: deleted rows stay on
// their pages (one page holds nothing else), moved rows point to their data
// elsewhere on the page. The provider and mdb-export read the live rows only,
// and the count that the definition stores is theirs.
TEST(Jet4WriterTest, DeletedRowsAreLeftOutAndMovedRowsReadInTheirPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deleted.mdb"));
    jet4::Jet4Writer w;
    auto& t = w.addTable(QStringLiteral("MOVIMENTI"), {{"ID", Jet4Type::Long, true}, {"DESCR", Jet4Type::Text, 200},
                                                      {"NOTA", Jet4Type::Memo}});
    std::vector<int> live;
    // The pattern is: rows 100..229 are all deleted; outside that range, i % 5 == 1 is deleted, i
    // % 5 == 3 is moved, and the rest are plain. That leaves 80 live rows among 0..99 and 136
    // among 230..399, 216 in all.
    for (int i = 0; i < 400; ++i) {
        const QString text = QStringLiteral("movimento %1 ").arg(i) + QString(i % 50, QLatin1Char('x'));
        // Every seventh row gets a memo of 2000 + i copies of a non-ASCII character; the rest get
        // null.
        const Variant memo = i % 7 == 0 ? Variant(QString(2000 + i, QChar(0x00E8))) : Variant::null();
        const bool wholePageDeleted = i >= 100 && i < 230;
        if (wholePageDeleted || i % 5 == 1) {
            t.addDeletedRow({Variant(), text, memo});
        } else if (i % 5 == 3) {
            t.addMovedRow({Variant(), text, memo});
            live.push_back(i);
        } else {
            t.addRow({Variant(), text, memo});
            live.push_back(i);
        }
    }
    w.save(path);
    // rowCount counts only the rows that were added live or moved, 216 here, not the deleted ones.
    ASSERT_EQ(t.rowCount(), long(live.size()));

    EXPECT_EQ(run(QStringLiteral("mdb-count"), {path, QStringLiteral("MOVIMENTI")}).trimmed(), QString::number(live.size()));
    const QStringList lines = exportTable(path, QStringLiteral("MOVIMENTI")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header line plus one line for each live row.
    ASSERT_EQ(lines.size(), qsizetype(live.size()) + 1);

    auto cn = openAccess(path);
    auto rs = cn->Execute(QStringLiteral("select * from MOVIMENTI"));
    const auto rows = readAll(*rs);
    ASSERT_EQ(rows.size(), live.size());
    for (size_t k = 0; k < live.size(); ++k) {
        const int i = live[k];
        // Live row i has ID i + 1, so deleted rows also use up an autonumber value.
        EXPECT_EQ(rows[k][0], Variant::fromLong(i + 1)) << k;
        EXPECT_EQ(rows[k][1].toString(), QStringLiteral("movimento %1 ").arg(i) + QString(i % 50, QLatin1Char('x'))) << k;
        // The memo is null exactly when i % 7 != 0, matching how it was written.
        EXPECT_EQ(rows[k][2].isNull(), i % 7 != 0) << k;
        // mdb-export lists the live rows in the same order as the provider does.
        EXPECT_TRUE(lines[qsizetype(k) + 1].startsWith(QString::number(i + 1) + QLatin1Char(','))) << k;
    }
    auto count = cn->Execute(QStringLiteral("Select count(*) as Tot from MOVIMENTI"));
    EXPECT_EQ(count->Fields(QStringLiteral("Tot")).Value(), Variant::fromLong(long(live.size())));
}

TEST(Jet4WriterTest, ValuesThatDoNotFitTheirColumnAreRefused)
{
    jet4::Jet4Writer w;
    auto& t = w.addTable(QStringLiteral("T"), {{"S", Jet4Type::Text, 3}, {"B", Jet4Type::Byte},
                                               {"G", Jet4Type::ReplicationId}});
    // "abcd" has four characters, one more than the Text size of 3.
    EXPECT_THROW(t.addRow({"abcd", Variant::null(), Variant::null()}), automation::RuntimeError);
    // 256 is one past the largest value a Byte column holds.
    EXPECT_THROW(t.addRow({"a", Variant::fromLong(256), Variant::null()}), automation::RuntimeError);
    // A ReplicationId column takes only a GUID.
    EXPECT_THROW(t.addRow({"a", Variant::null(), "not a guid"}), automation::RuntimeError);
    // A row with fewer values than the table has columns is refused.
    EXPECT_THROW(t.addRow({"a"}), automation::RuntimeError);
    // "t" differs from the existing "T" only in case, and is refused.
    EXPECT_THROW(w.addTable(QStringLiteral("t"), {{"X", Jet4Type::Long}}), automation::RuntimeError);
    // A Text column given true as its third value, as the Long ID columns are above, is refused.
    EXPECT_THROW(w.addTable(QStringLiteral("U"), {{"X", Jet4Type::Text, true}}), automation::RuntimeError);
    // None of the refused rows was added to the table.
    EXPECT_EQ(t.rowCount(), 0);
}

}  // namespace
