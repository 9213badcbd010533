// The run: the table list, the count and copy passes, the merges, the
// failure path and the elapsed time, with a recording form; end to end
// with the sample Toval.mdb and a database installed by Dunvale's engine.
#include "product_database.h"
#include "recording_run_form.h"
#include "rule_check.h"

#include "merges.h"
#include "transfer_list.h"
#include "transfer_run.h"

#include "support/scripted_message_boxes.h"

using namespace transfertest;
using testsupport::ScriptedMessageBoxes;
namespace pg = testsupport::pg;

namespace {

// closeConnections runs after each test because the runs open Module1's connections through the
// form's connection tests.
class TransferRunTest : public ::testing::Test {
protected:
    void TearDown() override { closeConnections(); }
};

TEST_F(TransferRunTest, TableListHoldsTheSixtyOneTablesAndOneTag)
{
    RecordingRunForm form{QString(), QString()};
    fennoch::TransferRun run(form);
    // A leftover item shows that FillTableList clears the list before adding the 61 tables.
    form.list.addItem(QStringLiteral("OLD"), QStringLiteral("OLD"), QStringLiteral("OK"));
    run.FillTableList();
    ASSERT_EQ(form.list.count(), 61);
    EXPECT_EQ(form.list.key(0), QStringLiteral("ZR17_CATEGORIA"));
    EXPECT_EQ(form.list.key(60), QStringLiteral("FL09_CONDIZIONI"));
    // Each item's key and text come from transferTables in order, with icon TABELLA and three
    // empty sub-items. Only BA19_TIPOVALUTAZIONI gets a tag: a where filter with a leading blank.
    for (int i = 0; i < 61; ++i) {
        const auto& item = form.list.items[static_cast<size_t>(i)];
        EXPECT_EQ(item.key, fennoch::transferTables().at(i));
        EXPECT_EQ(item.text, item.key);
        EXPECT_EQ(item.icon, QStringLiteral("TABELLA"));
        EXPECT_EQ(item.sub, QStringList({QString(), QString(), QString()}));
        EXPECT_EQ(item.tag, item.key == QLatin1String("BA19_TIPOVALUTAZIONI") ? QStringLiteral(" where BA19_ID <> 1")
                                                                            : QString());
    }
}

TEST_F(TransferRunTest, ElapsedTimeTexts)
{
    // Worked example: 3725 s is 3600 + 120 + 5, which gives 1 hour, 2 minutes and 5 seconds. 36005
    // s is 10 hours and 5 seconds, and minutes are not zero-padded.
    EXPECT_EQ(fennoch::TransferRun::elapsedText(3725), QStringLiteral("Tempo trascorso : 1 ore, 2 min, 5 sec"));
    EXPECT_EQ(fennoch::TransferRun::elapsedText(36005), QStringLiteral("Tempo trascorso : 10 ore, 0 min, 5 sec"));
    EXPECT_EQ(fennoch::TransferRun::elapsedText(0), QStringLiteral("Tempo trascorso : 0 ore, 0 min, 0 sec"));

    RecordingRunForm form{QString(), QString()};
    fennoch::TransferRun run(form);
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(8, 0, 0));
    // The clock lambda captures now by reference, so moving now forward moves the run's clock.
    run.setClock([&] { return now; });
    // Start a run that stops at its connection tests, to set the start time.
    run.StartTransfer();
    now = now.addSecs(3725);
    // One tick, 3725 s after the start that StartTransfer recorded, writes the elapsed caption.
    run.timerTick();
    EXPECT_EQ(form.elapsed, QStringLiteral("Tempo trascorso : 1 ore, 2 min, 5 sec"));
}

TEST_F(TransferRunTest, OnlyTheStartToolStartsARun)
{
    RecordingRunForm form(QStringLiteral("   "), QString());
    fennoch::TransferRun run(form);
    form.total.setValue(7);
    // Tool keys must match exactly: "tbstart" and the progress bar's key start nothing, so no test
    // runs and the total keeps 7.
    run.toolClick(QStringLiteral("tbstart"));
    run.toolClick(QStringLiteral("BarraTab"));
    EXPECT_EQ(form.accessTests, 0);
    EXPECT_EQ(form.total.value(), 7);

    // The start tool: both tests always run; a failing one ends the run quietly.
    ScriptedMessageBoxes boxes;
    run.toolClick(QStringLiteral("tbStart"));
    // The total is reset to 0 before the tests. Afterwards the run is idle, with timer and
    // hourglass off and endProgram never called.
    EXPECT_EQ(form.total.value(), 0);
    EXPECT_EQ(form.accessTests, 1);
    EXPECT_EQ(form.sqlTests, 1);
    EXPECT_FALSE(run.busy());
    EXPECT_FALSE(form.timer);
    EXPECT_FALSE(form.hourglass);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(form.ended, 0);
}

TEST_F(TransferRunTest, CountFailingAtTheTenthTableCopiesNothing)
{
    pg::ScratchDatabase db(QStringLiteral("run"));
    AccessFiles files;
    const QString mdb = files.path(QStringLiteral("nine.mdb"));
    {
        jet4::Jet4Writer w;
        // Only the first nine listed tables exist in the file, table i holding i rows, so the
        // count pass counts nine and fails at the tenth.
        for (int i = 0; i < 9; ++i) {
            auto& t = w.addTable(fennoch::transferTables().at(i), {{"N", jet4::Jet4Type::Long}});
            for (int r = 0; r < i; ++r)
                t.addRow({Variant::fromLong(r)});
        }
        w.save(mdb);
    }
    RecordingRunForm form(mdb, db.name());
    fennoch::TransferRun run(form);
    run.FillTableList();
    ScriptedMessageBoxes boxes;
    run.toolClick(QStringLiteral("tbStart"));

    // The counted tables wait as PAUSE, showing their row count and "In pausa..."; tables from the
    // tenth on are untouched.
    for (int i = 0; i < 61; ++i) {
        const auto& item = form.list.items[static_cast<size_t>(i)];
        if (i < 9) {
            EXPECT_EQ(item.icon, QStringLiteral("PAUSE"));
            EXPECT_EQ(item.sub, QStringList({QString::number(i), QStringLiteral("In pausa..."), QString()}));
        } else {
            EXPECT_EQ(item.icon, QStringLiteral("TABELLA"));
            EXPECT_EQ(item.sub, QStringList({QString(), QString(), QString()}));
        }
    }
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Trasferimento dati Meridel"));
    EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::Critical);
    EXPECT_EQ(boxes.shown[0].buttons, win::vbOKOnly);
    // The one critical box names the table whose count could not be read.
    EXPECT_TRUE(boxes.shown[0].prompt.contains(QStringLiteral("ZR38_TIPOMODELLI"))) << boxes.shown[0].prompt.toStdString();
    EXPECT_TRUE(form.list.visible.empty());  // no copy began
    EXPECT_FALSE(run.busy());
    EXPECT_FALSE(run.unloadCancel());
    EXPECT_FALSE(form.timer);
    EXPECT_FALSE(form.hourglass);
    EXPECT_EQ(form.ended, 0);
}

TEST_F(TransferRunTest, LostConnectionEndsTheRunOnce)
{
    pg::ScratchDatabase db(QStringLiteral("lost"));
    AccessFiles files;
    const QString mdb = files.path(QStringLiteral("lost.mdb"));
    {
        jet4::Jet4Writer w;
        // Every listed table exists on both sides, with rows 0, 1 and 2 in N on the source side
        // and in n on the server.
        for (const QString& table : fennoch::transferTables()) {
            auto& t = w.addTable(table, {{"N", jet4::Jet4Type::Long}});
            for (int r = 0; r < 3; ++r)
                t.addRow({Variant::fromLong(r)});
            db.exec(QStringLiteral("CREATE TABLE %1 (n integer)").arg(table));
        }
        w.save(mdb);
    }
    // The server drops the session while the second table's second row is stored.
    db.exec(QStringLiteral(
        "CREATE FUNCTION drop_me() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.n = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END $$"));
    db.exec(QStringLiteral("CREATE TRIGGER t_drop BEFORE INSERT ON zr18_zona FOR EACH ROW EXECUTE FUNCTION drop_me()"));
    RecordingRunForm form(mdb, db.name());
    fennoch::TransferRun run(form);
    run.FillTableList();
    ScriptedMessageBoxes boxes;
    run.toolClick(QStringLiteral("tbStart"));

    ASSERT_EQ(boxes.shown.size(), 1) << boxes.prompts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::Critical);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Trasferimento dati Meridel"));
    // The first table finished, the second stays at RUN where the session died, and the third
    // never started. Only one critical box is shown and endProgram is not called.
    EXPECT_EQ(form.list.items[0].icon, QStringLiteral("OK"));
    EXPECT_EQ(form.list.items[1].icon, QStringLiteral("RUN"));
    EXPECT_EQ(form.list.items[2].icon, QStringLiteral("PAUSE"));
    EXPECT_FALSE(run.busy());
    EXPECT_FALSE(form.timer);
    EXPECT_EQ(form.ended, 0);
}

TEST_F(TransferRunTest, FailedTablesAndAnAbortedMergeLetTheRunGoOnToItsEnd)
{
    pg::ScratchDatabase db(QStringLiteral("failed"));
    AccessFiles files;
    const QString mdb = files.path(QStringLiteral("failed.mdb"));
    using jet4::Jet4Type;
    const Variant null = Variant::null();
    const auto textOf = [](const char* s) { return Variant::fromString(QString::fromLatin1(s)); };
    {
        jet4::Jet4Writer w;
        const QStringList tables = fennoch::transferTables();
        // Every listed table gets the same three server columns, so each copy has a destination.
        for (const QString& table : tables)
            db.exec(QStringLiteral("CREATE TABLE %1 (n integer, s varchar(3), v numeric(10,2))").arg(table));
        // The first table: its second row is too long for the server; Abort.
        auto& first = w.addTable(tables.at(0), {{"N", Jet4Type::Long}, {"S", Jet4Type::Text, 10}});
        first.addRow({Variant::fromLong(1), textOf("ok")});
        first.addRow({Variant::fromLong(2), textOf("too long")});
        first.addRow({Variant::fromLong(3), textOf("ok")});
        // The second: a Null number the numeric column refuses; Ignore.
        auto& second = w.addTable(tables.at(1), {{"N", Jet4Type::Long}, jet4::Jet4Column::numeric("V", 10, 2)});
        second.addRow({Variant::fromLong(1), Variant::fromDecimal(QStringLiteral("1.5"))});
        second.addRow({Variant::fromLong(2), null});
        second.addRow({Variant::fromLong(3), Variant::fromDecimal(QStringLiteral("3"))});
        for (int i = 2; i < tables.size(); ++i) {
            // Tables from the third on hold one row with N = i and BA19_ID = 2, which passes
            // BA19's BA19_ID <> 1 filter; the server side gains ba19_id to receive it.
            auto& t = w.addTable(tables.at(i), {{"N", Jet4Type::Long}, {"BA19_ID", Jet4Type::Long}});
            t.addRow({Variant::fromLong(i), Variant::fromLong(2)});
            db.exec(QStringLiteral("ALTER TABLE %1 ADD ba19_id integer").arg(tables.at(i)));
        }
        // The first merge: a row merged, one dropped by the server's check
        // without a word, one refused at its assignment (Abort), one left.
        db.exec(QStringLiteral("CREATE TABLE zr26_pdcparm (zr26_codicepdc_zr04 varchar(10), zr26_daconto varchar(10), "
                               "zr26_aconto varchar(10), num integer CHECK (num >= 0), v numeric(10,2))"));
        auto& parm = w.addTable(QStringLiteral("ZR26_PDCPARM"),
                                {{"ZR26_CODICEPDC_ZR04", Jet4Type::Text, 10}, {"ZR26_DACONTO", Jet4Type::Text, 10},
                                 {"ZR26_ACONTO", Jet4Type::Text, 10}, {"NUM", Jet4Type::Long},
                                 jet4::Jet4Column::numeric("V", 10, 2)});
        const Variant one = Variant::fromDecimal(QStringLiteral("1"));
        // Merge rows in order: P2's -1 breaks the num >= 0 check, P3's Null V is refused at
        // assignment, and P4 comes after that Abort.
        parm.addRow({textOf("P1"), textOf("1"), textOf("1"), Variant::fromLong(1), one});
        parm.addRow({textOf("P2"), textOf("1"), textOf("1"), Variant::fromLong(-1), one});
        parm.addRow({textOf("P3"), textOf("1"), textOf("1"), Variant::fromLong(3), null});
        parm.addRow({textOf("P4"), textOf("1"), textOf("1"), Variant::fromLong(4), one});
        // The second merge runs all the same.
        db.exec(QStringLiteral("CREATE TABLE zr33_mc (zr33_tipo varchar(5), zr33_codice varchar(5), "
                               "zr33_parametro varchar(5), val varchar(10))"));
        auto& mc = w.addTable(QStringLiteral("ZR33_MC"),
                              {{"ZR33_TIPO", Jet4Type::Text, 5}, {"ZR33_CODICE", Jet4Type::Text, 5},
                               {"ZR33_PARAMETRO", Jet4Type::Text, 5}, {"VAL", Jet4Type::Text, 10}});
        mc.addRow({textOf("T"), textOf("C2"), textOf("P"), textOf("y")});
        mc.addRow({textOf("T"), textOf("C1"), textOf("P"), textOf("x")});
        w.save(mdb);
    }
    RecordingRunForm form(mdb, db.name());
    fennoch::TransferRun run(form);
    run.FillTableList();
    ScriptedMessageBoxes boxes;
    // Answers go, in order, to the boxes that ask: Abort for the first table's long text, Ignore
    // for the second table's Null, and Abort for the merge. The final end box needs none.
    boxes.answer(win::vbAbort);
    boxes.answer(win::vbIgnore);
    boxes.answer(win::vbAbort);
    run.toolClick(QStringLiteral("tbStart"));

    ASSERT_EQ(boxes.shown.size(), 4) << boxes.prompts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Trasferimento tabella ZR17_CATEGORIA"));
    EXPECT_EQ(boxes.shown[1].title, QStringLiteral("Trasferimento tabella ZR18_ZONA"));
    EXPECT_EQ(boxes.shown[2].title, QStringLiteral("Trasferimento tabella ZR26_PDCPARM"));
    // Three error boxes come first, then the end message; endProgram runs once because the run
    // reached its end.
    EXPECT_EQ(boxes.shown[3].prompt, QStringLiteral("Trasferimento dati terminato"));
    EXPECT_EQ(form.ended, 1);

    for (size_t i = 0; i < form.list.items.size(); ++i) {
        const auto& item = form.list.items[i];
        // Only the first two tables show errors; every other table, BA19 included, is OK.
        const bool failed = i < 2;
        EXPECT_EQ(item.icon, failed ? QStringLiteral("ERRORE") : QStringLiteral("OK")) << item.key.toStdString();
        EXPECT_EQ(item.sub.at(1), failed ? QStringLiteral("Errori") : QStringLiteral("Trasferito"));
    }
    // Abort at row 2 stopped the first table, so only row 1 is stored even though its count shows
    // 3. Ignore let the second table go on, and its Null row is stored as Null.
    EXPECT_EQ(form.list.items[0].sub.at(0), QStringLiteral("3"));  // the count, not the rows stored
    EXPECT_EQ(db.query(QStringLiteral("SELECT n FROM zr17_categoria")), QStringList({QStringLiteral("1")}));
    EXPECT_EQ(db.query(QStringLiteral("SELECT concat_ws('|', n, coalesce(v::text, '<null>')) FROM zr18_zona ORDER BY n")),
              QStringList({QStringLiteral("1|1.50"), QStringLiteral("2|<null>"), QStringLiteral("3|3.00")}));
    // fl09_condizioni is the last table, index 60, so its one row holds 60.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT n FROM fl09_condizioni")), QStringLiteral("60"));
    // Only P1 is stored: P2 was dropped by the check, and the Abort at P3 ended the merge before
    // P4.
    EXPECT_EQ(db.query(QStringLiteral("SELECT zr26_codicepdc_zr04 FROM zr26_pdcparm")), QStringList({QStringLiteral("P1")}));
    // The second merge ran after the first was aborted and stored both of its rows.
    EXPECT_EQ(db.query(QStringLiteral("SELECT concat_ws('|', zr33_codice, val) FROM zr33_mc ORDER BY zr33_codice")),
              QStringList({QStringLiteral("C1|x"), QStringLiteral("C2|y")}));
}

TEST_F(TransferRunTest, SampleRunsEndToEndAndASecondRunMergesAgain)
{
    ProductDatabase product(QStringLiteral("TeskE2E"));
    ASSERT_TRUE(product.installed());
    // A merge key that exists before the run: overwritten by the first run.
    pg::exec(QStringLiteral("INSERT INTO zr26_pdcparm (zr26_codicepdc_zr04, zr26_daconto, zr26_aconto, "
                            "zr26_parametro, zr26_segno) VALUES ('PDC01', '00000001', '00000040', 'x', 1)"),
             product.name());

    // The committed sample file is the source; no answers are queued because a clean run shows
    // only the end box.
    RecordingRunForm form(sampleAccessPath(), product.name());
    fennoch::TransferRun run(form);
    run.FillTableList();
    ScriptedMessageBoxes boxes;
    run.toolClick(QStringLiteral("tbStart"));

    ASSERT_EQ(boxes.shown.size(), 1) << boxes.prompts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(boxes.shown[0].prompt, QStringLiteral("Trasferimento dati terminato"));
    EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::Information);
    EXPECT_EQ(form.ended, 1);
    EXPECT_FALSE(run.busy());

    adodb::Connection access;
    access.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + sampleAccessPath());
    adodb::Connection sql;
    sql.Open(pg::trustedConnectionString(pg::serverByInstance(), product.name()));

    long total = 0;
    // For each table, the count shown must equal the source count and the third sub-item must be
    // filled. ruleDifferences, given the trimmed tag as filter, must find nothing.
    for (const auto& item : form.list.items) {
        const long count = rowCount(access, item.key);
        total += count;
        EXPECT_EQ(item.icon, QStringLiteral("OK")) << item.key.toStdString();
        EXPECT_EQ(item.sub.at(0), QString::number(count)) << item.key.toStdString();
        EXPECT_EQ(item.sub.at(1), QStringLiteral("Trasferito"));
        EXPECT_FALSE(item.sub.at(2).isEmpty());
        for (const QString& d : ruleDifferences(access, sql, item.key, item.tag.trimmed()))
            ADD_FAILURE() << d.toStdString();
    }
    // BarraTrasf's maximum is the count of all rows; its value, the rows
    // handled, which leave out BA19's one filtered row.
    EXPECT_EQ(form.total.max(), total);
    EXPECT_EQ(form.total.value(), total - 1);
    // totRecord agrees with the bar's value, both leaving out the filtered row.
    EXPECT_EQ(run.totRecord(), total - 1);
    // BA19's count includes the rows its copy leaves out.
    const auto& ba19 = *std::find_if(form.list.items.begin(), form.list.items.end(),
                                     [](const auto& i) { return i.key == QLatin1String("BA19_TIPOVALUTAZIONI"); });
    EXPECT_EQ(ba19.sub.at(0).toLong(), rowCount(access, QStringLiteral("BA19_TIPOVALUTAZIONI")));
    // The server holds one row fewer than the count shown: the row that BA19's filter excludes.
    EXPECT_EQ(rowCount(sql, QStringLiteral("BA19_TIPOVALUTAZIONI")), ba19.sub.at(0).toLong() - 1);

    // The merges: the key there before was overwritten; every source key once.
    EXPECT_EQ(pg::scalar(QStringLiteral("SELECT zr26_parametro FROM zr26_pdcparm WHERE zr26_codicepdc_zr04 = 'PDC01' "
                                        "AND zr26_daconto = '00000001' AND zr26_aconto = '00000040'"),
                         product.name()),
              QStringLiteral("Riscritta dall`ultima riga"));
    // Comparing the number of distinct merge keys with the total row count shows that no key is
    // stored twice.
    const QString distinctKeys26 = pg::scalar(
        QStringLiteral("SELECT count(DISTINCT (zr26_codicepdc_zr04, zr26_daconto, zr26_aconto)) FROM zr26_pdcparm"),
        product.name());
    EXPECT_EQ(QString::number(rowCount(sql, QStringLiteral("ZR26_PDCPARM"))), distinctKeys26);
    EXPECT_EQ(pg::scalar(QStringLiteral("SELECT count(*) FROM zr33_mc WHERE zr33_tipo = 'P`'"), product.name()),
              QStringLiteral("1"));
    EXPECT_EQ(pg::scalar(QStringLiteral("SELECT count(*) FROM zr33_mc WHERE zr33_codice = ''"), product.name()),
              QStringLiteral("1"));
    // The merge counts are kept so they can be compared after the second run.
    const long merged26 = rowCount(sql, QStringLiteral("ZR26_PDCPARM"));
    const long merged33 = rowCount(sql, QStringLiteral("ZR33_MC"));
    // Module1's connections are closed so the second run opens its own; the local sql connection
    // stays open for the checks below.
    closeConnections();

    // A second run appends the listed tables again but merges in place.
    RecordingRunForm again(sampleAccessPath(), product.name());
    fennoch::TransferRun second(again);
    second.FillTableList();
    // The same boxes object records the second run's end box, so two boxes are shown in all.
    second.toolClick(QStringLiteral("tbStart"));
    EXPECT_EQ(again.ended, 1);
    // The merged tables keep their row counts: the second merge overwrites matching keys instead
    // of adding rows.
    EXPECT_EQ(rowCount(sql, QStringLiteral("ZR26_PDCPARM")), merged26);
    EXPECT_EQ(rowCount(sql, QStringLiteral("ZR33_MC")), merged33);
    EXPECT_EQ(boxes.shown.size(), 2) << boxes.prompts().join(QStringLiteral(" / ")).toStdString();
}

}  // namespace
