// transfer_copy_bench [ROWS] [SMALL_ROWS] [ROUNDS]: writes an Access table
// of ROWS rows (default 200,000) with the Jet 4 writer and copies it into
// the project's PostgreSQL instance through Fennoch's TransferTable, in
// commit windows (rows sent pipelined, one commit for up to 200 rows) and row
// by row (each row committing on its own), and in the same run the same rows through (a) a bare libpq prepared INSERT per
// row on the same connection (values read from the Access file beforehand,
// as text) and (b) mdb-export piped into one COPY FROM STDIN. TransferTable
// and the INSERT alternate for ROUNDS rounds (default 2, each going first in
// every other round), the windowed copy runs in every round too, and the best
// round of each counts, so that drift of a
// shared machine falls on both. BENCH_ASYNC_COMMIT=1 turns synchronous_commit
// off on the connection (the work of client, protocol and server instead of
// the disk's flush). Prints rows/s and the ratios, and the peak resident
// memory of the windowed TransferTable on a table of SMALL_ROWS rows (default 20,000) and
// on the big one.
//
// Runs against the project's PostgreSQL instance: PGSERVICEFILE names the
// service file with the service SQLEXPRESS (see run-transfer.sh).
#include "support/process_stats.h"

#include "module1.h"
#include "table_copy.h"
#include "transfer_form.h"

#include "adodb/connection.h"
#include "adodb/recordset.h"
#include "adodb/sqlserver/pg_native.h"
#include "jet4_writer.h"
#include "win/system.h"

#include <QCoreApplication>
#include <array>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <libpq-fe.h>
#include <algorithm>
#include <memory>

using automation::Variant;

using benchsupport::resetPeak;

namespace {

const QString kDatabase = QStringLiteral("meridel_transfer_bench");

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

void check(PGconn* c, PGresult* r, const char* what)
{
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && s != PGRES_COPY_IN) {
        std::fprintf(stderr, "%s: %s%s\n", what, PQresultErrorMessage(r), PQerrorMessage(c));
        std::exit(1);
    }
}

void exec(PGconn* c, const char* sql)
{
    Result r(PQexec(c, sql));
    check(c, r.get(), sql);
}

class Progress final : public fennoch::ProgressTool {
public:
    int32_t min() const override { return m_min; }
    int32_t max() const override { return m_max; }
    int32_t value() const override { return m_value; }
    void setMin(int32_t v) override { m_min = v; }
    void setMax(int32_t v) override { m_max = v; }
    void setValue(int32_t v) override { m_value = v; }

private:
    int32_t m_min = 0, m_max = 0, m_value = 0;
};

class Form final : public fennoch::CopyForm {
public:
    fennoch::ProgressTool& barraTab() override { return tab; }
    fennoch::ProgressTool& barraTrasf() override { return total; }
    void refresh() override {}
    Progress tab, total;
};

void writeAccess(const QString& path, const QString& table, int rows)
{
    jet4::Jet4Writer w;
    auto& t = w.addTable(table, {{"ID", jet4::Jet4Type::Long},
                                 {"CODICE", jet4::Jet4Type::Text, 12},
                                 {"DESCRIZIONE", jet4::Jet4Type::Text, 80},
                                 jet4::Jet4Column::numeric(QStringLiteral("IMPORTO"), 12, 2),
                                 {"QUANTITA", jet4::Jet4Type::Long},
                                 {"DATA", jet4::Jet4Type::DateTime},
                                 {"ATTIVO", jet4::Jet4Type::Boolean}});
    const QDateTime base(QDate(2015, 1, 1), QTime(0, 0));
    for (int i = 1; i <= rows; ++i)
        t.addRow({Variant::fromLong(i), Variant::fromString(QStringLiteral("C%1").arg(i, 9, 10, QLatin1Char('0'))),
                  Variant::fromString(QStringLiteral("Voce d'esempio %1, gruppo %2").arg(i).arg(i % 97)),
                  Variant::fromDecimal(QStringLiteral("%1.%2").arg(i % 100000).arg(i % 100, 2, 10, QLatin1Char('0'))),
                  i % 11 == 0 ? Variant::null() : Variant::fromLong(i % 1000),
                  Variant::fromDateTime(base.addDays(i % 3000)), Variant::fromBoolean(i % 2 == 0)});
    w.save(path);
}

const char* kCreate = "CREATE TABLE %1 (id integer PRIMARY KEY, codice varchar(12), descrizione varchar(80), "
                      "importo numeric(12,2), quantita integer, data timestamp, attivo boolean)";

struct Timing {
    double seconds;
    long peakKb;    // the process's peak resident memory during the copy
    long growthKb;  // that peak less the memory before the copy
};

Timing transferTable(const QString& table, int rows, fennoch::CopyStores stores)
{
    fennoch::setCopyStores(stores);
    Form form;
    int32_t tot = 0;
    form.total.setMax(rows);
    resetPeak();
    const long before = benchsupport::statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    if (!fennoch::TransferTable(form, tot, table, rows, QString()) || tot != rows) {
        std::fprintf(stderr, "TransferTable of %s failed (%d rows)\n", qPrintable(table), tot);
        std::exit(1);
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    const long peak = benchsupport::statusKb("VmHWM:");
    return {seconds, peak, peak - before};
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int smallRows = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 2;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    const QString mdb = dir.filePath(QStringLiteral("bench.mdb"));
    std::printf("writing the Access file (%d and %d rows)...\n", rows, smallRows);
    writeAccess(mdb, QStringLiteral("T_BIG"), rows);
    const QString smallMdb = dir.filePath(QStringLiteral("small.mdb"));
    writeAccess(smallMdb, QStringLiteral("T_SMALL"), smallRows);

    const QString server = win::computerName() + QStringLiteral("\\SQLEXPRESS");
    {
        adodb::Connection master;
        master.Open(QStringLiteral("Provider=SQLNCLI;Server=%1;Database=master; Trusted_Connection=yes;").arg(server));
        master.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kDatabase));
        master.Execute(QStringLiteral("CREATE DATABASE %1").arg(kDatabase));
    }
    QString tmpl = fennoch::Module1::kSqlTrustedTemplate;
    QString message;
    if (!fennoch::Module1::OpenSqlConnection(tmpl, server, kDatabase, false, message, QString(), QString())) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    PGconn* c = adodb::sqlserver::nativeConnection(*fennoch::Module1::cnSql);
    for (const char* t : {"t_big", "t_small", "t_bare", "t_copy"})
        exec(c, QString::fromLatin1(kCreate).arg(QLatin1String(t)).toUtf8().constData());
    const bool async = qEnvironmentVariableIntValue("BENCH_ASYNC_COMMIT") == 1;
    if (async)
        exec(c, "SET synchronous_commit = off");
    std::printf("synchronous_commit %s, %d rounds\n", async ? "off" : "on", rounds);

    // Memory: the small table first, then the big one.
    QString access = fennoch::Module1::kAccessTemplate;
    fennoch::Module1::OpenAccessConnection(access, smallMdb, false, message);
    const Timing small = transferTable(QStringLiteral("T_SMALL"), smallRows, fennoch::CopyStores::Windowed);
    access = fennoch::Module1::kAccessTemplate;
    fennoch::Module1::OpenAccessConnection(access, mdb, false, message);

    // The bare per-row INSERT: values read beforehand, as text.
    std::vector<std::array<QByteArray, 7>> texts;
    texts.reserve(static_cast<size_t>(rows));
    {
        const auto rs = fennoch::Module1::cnAccess->Execute(QStringLiteral("select * from T_BIG"));
        while (!rs->Eof()) {
            std::array<QByteArray, 7> row;
            for (int i = 0; i < 7; ++i) {
                const Variant v = rs->Fields(i).Value();
                row[static_cast<size_t>(i)] =
                    v.isNull() ? QByteArray()
                    : i == 5   ? automation::dateTimeFromDate(v.toDate()).toString(Qt::ISODate).toUtf8()
                    : i == 6   ? QByteArray(v.toBoolean() ? "t" : "f")
                               : v.toString().toUtf8();
            }
            texts.push_back(std::move(row));
            rs->MoveNext();
        }
    }
    Result prep(PQprepare(c, "bare_insert",
                          "INSERT INTO t_bare (id, codice, descrizione, importo, quantita, data, attivo) "
                          "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                          7, nullptr));
    check(c, prep.get(), "prepare");
    const auto bareInsert = [&] {
        exec(c, "TRUNCATE t_bare");
        QElapsedTimer timer;
        timer.start();
        for (const auto& row : texts) {
            const char* values[7];
            for (int i = 0; i < 7; ++i)
                values[i] = row[static_cast<size_t>(i)].isNull() ? nullptr : row[static_cast<size_t>(i)].constData();
            Result r(PQexecPrepared(c, "bare_insert", 7, values, nullptr, nullptr, 0));
            check(c, r.get(), "bare insert");
        }
        return timer.nsecsElapsed() / 1e9;
    };

    Timing big{1e300, 0, 0};
    Timing windowed{1e300, 0, 0};
    double bare = 1e300;
    for (int round = 0; round < rounds; ++round) {
        exec(c, "TRUNCATE t_big");
        const Timing w = transferTable(QStringLiteral("T_BIG"), rows, fennoch::CopyStores::Windowed);
        std::printf("round %d: TransferTable in windows %.1f s\n", round + 1, w.seconds);
        windowed.seconds = std::min(windowed.seconds, w.seconds);
        windowed.peakKb = std::max(windowed.peakKb, w.peakKb);
        windowed.growthKb = std::max(windowed.growthKb, w.growthKb);
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == (round % 2 == 0)) {
                exec(c, "TRUNCATE t_big");
                const Timing t = transferTable(QStringLiteral("T_BIG"), rows, fennoch::CopyStores::RowByRow);
                std::printf("round %d: TransferTable %.1f s\n", round + 1, t.seconds);
                if (t.seconds < big.seconds)
                    big.seconds = t.seconds;
                big.peakKb = std::max(big.peakKb, t.peakKb);
                big.growthKb = std::max(big.growthKb, t.growthKb);
            } else {
                const double b = bareInsert();
                std::printf("round %d: bare INSERT %.1f s\n", round + 1, b);
                bare = std::min(bare, b);
            }
        }
    }

    // mdb-export piped into COPY.
    QElapsedTimer copyTimer;
    copyTimer.start();
    QProcess exporter;
    exporter.start(QStringLiteral("mdb-export"),
                   {QStringLiteral("-H"), QStringLiteral("-D"), QStringLiteral("%Y-%m-%d %H:%M:%S"), mdb,
                    QStringLiteral("T_BIG")});
    exec(c, "COPY t_copy FROM STDIN (FORMAT csv)");
    while (exporter.waitForReadyRead(-1) || exporter.bytesAvailable() > 0) {
        const QByteArray chunk = exporter.readAll();
        if (chunk.isEmpty() && exporter.state() == QProcess::NotRunning)
            break;
        PQputCopyData(c, chunk.constData(), static_cast<int>(chunk.size()));
    }
    exporter.waitForFinished(-1);
    PQputCopyEnd(c, nullptr);
    Result copyResult(PQgetResult(c));
    check(c, copyResult.get(), "copy");
    const double copy = copyTimer.nsecsElapsed() / 1e9;
    Result counted(PQexec(c, "SELECT (SELECT count(*) FROM t_big), (SELECT count(*) FROM t_bare), "
                             "(SELECT count(*) FROM t_copy)"));
    std::printf("rows stored: TransferTable %s, bare INSERT %s, COPY %s\n", PQgetvalue(counted.get(), 0, 0),
                PQgetvalue(counted.get(), 0, 1), PQgetvalue(counted.get(), 0, 2));

    std::printf("\n| writer (%d rows, best round) | rows/s | time |\n|---|---:|---:|\n", rows);
    std::printf("| TransferTable in commit windows | %.0f | %.1f s |\n", rows / windowed.seconds, windowed.seconds);
    std::printf("| TransferTable row by row (a commit a row) | %.0f | %.1f s |\n", rows / big.seconds, big.seconds);
    std::printf("| bare prepared INSERT, same connection | %.0f | %.1f s |\n", rows / bare, bare);
    std::printf("| mdb-export | COPY FROM STDIN | %.0f | %.1f s |\n", rows / copy, copy);
    std::printf("\nratio windowed / row by row: %.2f (goal >= 5)\n", big.seconds / windowed.seconds);
    std::printf("ratio row by row / prepared INSERT: %.3f (goal >= 0.85)\n", bare / big.seconds);
    std::printf("ratio windowed / mdb-export+COPY: %.3f\n", copy / windowed.seconds);
    std::printf("\nmemory of the windowed TransferTable (peak RSS, and its growth over the RSS before the copy):\n"
                "  %d rows: %ld KB (+%ld KB)\n  %d rows: %ld KB (+%ld KB; the process also holds the INSERT's rows)\n",
                smallRows, small.peakKb, small.growthKb, rows, windowed.peakKb, windowed.growthKb);

    fennoch::Module1::cnSql.reset();
    fennoch::Module1::cnAccess.reset();
    adodb::Connection master;
    master.Open(QStringLiteral("Provider=SQLNCLI;Server=%1;Database=master; Trusted_Connection=yes;").arg(server));
    master.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
    return 0;
}
