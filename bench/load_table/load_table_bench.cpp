// load_table_bench [ROWS [ROUNDS]]: writes a data file of ROWS rows (default
// 100,000) and loads it into a table three ways in the same run, against the
// project's PostgreSQL instance (PGSERVICEFILE, service SQLEXPRESS):
//   - LoadTableFromXml, the installer's loader (its delete and AddNew/Update
//     per row in one transaction);
//   - a bare libpq prepared INSERT per row inside one transaction, values
//     already as text;
//   - COPY FROM STDIN of the same rows.
// The loader and the INSERT run in pairs, ROUNDS pairs (default 5), each
// going first in every other pair; every pair's ratio is printed and the
// median of the pairs' ratios is the result. It also prints this process's
// CPU time per row and the loader's peak memory against the data file's size,
// for this file and for files of one huge value, each load measured in a
// fresh process of its own (the program started again with --load-peak).
#include "support/process_stats.h"
#include "install_log.h"
#include "module_state.h"
#include "table_loader.h"

#include "adodb/connection.h"
#include "adodb/persisted/persisted_xml.h"
#include "adodb/recordset.h"
#include "win/msgbox.h"
#include "win/system.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using automation::Variant;

using benchsupport::resetPeak;

namespace {

// Keeps the text of the last box the loader shows, to say why a load failed.
class LastBox final : public win::MessageBoxService {
public:
    int show(const win::MessageBoxRequest& request) override
    {
        prompt = request.prompt;
        return win::vbOK;
    }
    QString prompt;
};

// The window as the loader sees it, doing nothing.
class HeadlessForm final : public dunvale::TableLoadForm {
public:
    void setProgressVisible(bool) override {}
    void setProgressMin(double) override {}
    void setProgressMax(double) override {}
    void setProgressValue(double v) override { m_value = v; }
    double progressValue() const override { return m_value; }
    void setStatusText(const QString&) override {}
    void setStatusVisible(bool) override {}
    void setBusyPointer(bool) override {}
    void refresh() override {}

private:
    double m_value = 0;
};

struct Measure {
    double rate = 0;        // rows per second, wall clock
    double cpuPerRow = 0;   // this process's CPU microseconds per row
};

struct PgConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct PgResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgConn = std::unique_ptr<PGconn, PgConnDeleter>;
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

void check(PGconn* conn, PGresult* r, ExecStatusType expected, const char* what)
{
    if (PQresultStatus(r) != expected) {
        std::fprintf(stderr, "%s: %s\n", what, PQerrorMessage(conn));
        std::exit(1);
    }
}

void exec(PGconn* conn, const char* sql)
{
    PgResult r(PQexec(conn, sql));
    check(conn, r.get(), PGRES_COMMAND_OK, sql);
}

// Characters of the huge value (about 64 MB of file).
constexpr int kHugeChars = 64 * 1024 * 1024;

const char* const kCreate = "CREATE TABLE bench_rows (id integer primary key, code varchar(20), descr varchar(100), "
                            "amount numeric(18,2), qty integer, dt timestamp, flag boolean)";

// The bench database's server, the project's instance, as the installer names it.
QString connectionString(const QString& database)
{
    return QStringLiteral("Provider=SQLNCLI11;Server=") + win::computerName() + QStringLiteral("\\SQLEXPRESS;Database=")
           + database + QStringLiteral("; Trusted_Connection=yes;");
}

// A load measured in a process of its own (--load-peak DATABASE FILE TABLE):
// a heap that earlier work grew would hide part of its peak. Prints the peak
// in KB above the resident size before the load.
int loadPeakChild(const QString& database, const QString& path, const QString& table)
{
    QTemporaryDir tmp;
    dunvale::Global::setProgramDirectory(tmp.path());
    adodb::Connection conn;
    conn.Open(connectionString(database));
    HeadlessForm form;
    LastBox box;
    win::setMessageBoxService(&box);
    const long before = benchsupport::statusKb("VmRSS:");
    resetPeak();
    const bool loaded = dunvale::LoadTableFromXml(form, &conn, path, true, table, false);
    const long peak = benchsupport::statusKb("VmHWM:") - before;
    win::setMessageBoxService(nullptr);
    if (!loaded) {
        std::fprintf(stderr, "the loader failed on %s: %s\n", qPrintable(path), qPrintable(box.prompt));
        return 1;
    }
    std::printf("%ld\n", peak);
    return 0;
}

// Runs the load of `path` into `table` in a child process; its peak in KB.
long loadPeak(const QString& database, const QString& path, const QString& table)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load-peak"), database, path, table});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the measuring process failed\n");
        std::exit(1);
    }
    return child.readAllStandardOutput().trimmed().toLong();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--load-peak") == 0)
        return loadPeakChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                             QString::fromLocal8Bit(argv[4]));
    const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
    const int fastRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (qEnvironmentVariableIsEmpty("PGSERVICEFILE")) {
        std::fprintf(stderr, "PGSERVICEFILE is not set: start the instance (scripts/pg-instance.sh) first\n");
        return 2;
    }
    QTemporaryDir tmp;
    dunvale::Global::setProgramDirectory(tmp.path());  // the loader's log goes here

    const QString database = QStringLiteral("bench_load_%1").arg(getpid());
    {
        adodb::Connection admin;
        admin.Open(connectionString(QStringLiteral("master")));
        admin.Execute(QStringLiteral("CREATE DATABASE ") + database);
    }

    // The data: mixed types, a few Nulls.
    std::vector<adodb::ColumnInfo> columns(7);
    const char* names[] = {"id", "code", "descr", "amount", "qty", "dt", "flag"};
    const adodb::DataTypeEnum types[] = {adodb::adInteger, adodb::adVarWChar, adodb::adVarWChar, adodb::adNumeric,
                                         adodb::adInteger, adodb::adDBTimeStamp, adodb::adBoolean};
    for (size_t i = 0; i < columns.size(); ++i) {
        columns[i].name = QString::fromLatin1(names[i]);
        columns[i].type = types[i];
    }
    columns[1].definedSize = 20;
    columns[2].definedSize = 100;
    columns[3].precision = 18;
    columns[3].numericScale = 2;
    std::vector<QByteArrayList> text;  // the same rows as text, for INSERT and COPY
    const QString path = tmp.filePath(QStringLiteral("BENCH.XML"));
    {
        std::vector<adodb::Row> data;
        data.reserve(size_t(rows));
        text.reserve(size_t(rows));
        const QDateTime base(QDate(2020, 1, 1), QTime(8, 0));
        for (long i = 0; i < rows; ++i) {
            const QString code = QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0'));
            const QString descr = QStringLiteral("Voce di bilancio numero %1 - descrizione").arg(i);
            const QString amount = QStringLiteral("%1.%2").arg(i * 7 % 1000000).arg(i % 100, 2, 10, QLatin1Char('0'));
            const QDateTime dt = base.addSecs(i * 60);
            const bool nullQty = i % 10 == 0;
            data.push_back({Variant::fromLong(int32_t(i)), Variant(code), Variant(descr), Variant::fromDecimal(amount),
                            nullQty ? Variant::null() : Variant::fromLong(int32_t(i % 500)),
                            Variant::fromDateTime(dt), Variant::fromBoolean(i % 2 == 0)});
            text.push_back({QByteArray::number(qlonglong(i)), code.toUtf8(), descr.toUtf8(), amount.toUtf8(),
                            nullQty ? QByteArray() : QByteArray::number(qlonglong(i % 500)),
                            dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8(),
                            i % 2 == 0 ? QByteArray("true") : QByteArray("false")});
        }
        adodb::persisted::writeFile(path, columns, data);
    }
    const qint64 fileBytes = QFileInfo(path).size();

    adodb::Connection conn;
    conn.Open(connectionString(database));
    conn.Execute(QString::fromLatin1(kCreate));
    const QByteArray conninfo = QByteArray("service=SQLEXPRESS dbname=") + database.toUtf8();
    PgConn pg(PQconnectdb(conninfo.constData()));
    if (PQstatus(pg.get()) != CONNECTION_OK) {
        std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(pg.get()));
        return 1;
    }
    PgResult prep(PQprepare(pg.get(), "ins",
                            "INSERT INTO bench_rows (id, code, descr, amount, qty, dt, flag) "
                            "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                            7, nullptr));
    check(pg.get(), prep.get(), PGRES_COMMAND_OK, "prepare");

    auto countRows = [&] {
        PgResult count(PQexec(pg.get(), "select count(*) from bench_rows"));
        check(pg.get(), count.get(), PGRES_TUPLES_OK, "count");
        return std::atol(PQgetvalue(count.get(), 0, 0));
    };

    auto runLoader = [&] {
        HeadlessForm form;  // the loader deletes the table's rows first
        const double cpu = benchsupport::cpuSeconds();
        QElapsedTimer t;
        t.start();
        const bool ok = dunvale::LoadTableFromXml(form, &conn, path, true, QStringLiteral("bench_rows"), false);
        const double secs = t.nsecsElapsed() / 1e9;
        const double used = benchsupport::cpuSeconds() - cpu;
        if (!ok || countRows() != rows) {
            std::fprintf(stderr, "the loader failed (see %s)\n", qPrintable(dunvale::Global::logFilePath()));
            std::exit(1);
        }
        return Measure{rows / secs, used / rows * 1e6};
    };
    auto runInsert = [&] {
        exec(pg.get(), "TRUNCATE bench_rows");
        const double cpu = benchsupport::cpuSeconds();
        QElapsedTimer t;
        t.start();
        exec(pg.get(), "BEGIN");
        const char* values[7];
        for (const QByteArrayList& r : text) {
            for (int i = 0; i < 7; ++i)
                values[i] = r[i].isNull() ? nullptr : r[i].constData();
            PgResult res(PQexecPrepared(pg.get(), "ins", 7, values, nullptr, nullptr, 0));
            check(pg.get(), res.get(), PGRES_COMMAND_OK, "insert");
        }
        exec(pg.get(), "COMMIT");
        const double secs = t.nsecsElapsed() / 1e9;
        return Measure{rows / secs, (benchsupport::cpuSeconds() - cpu) / rows * 1e6};
    };

    // The data file read alone (open, every field of every row): the loader's
    // share that no INSERT has.
    double readCpuPerRow = 0;
    {
        const double cpu = benchsupport::cpuSeconds();
        adodb::Recordset source;
        source.Open(path);
        long n = 0;
        while (!source.Eof()) {
            for (int i = 0; i < source.Fields().Count(); ++i)
                (void)source.Fields(i).Value();
            source.MoveNext();
            ++n;
        }
        readCpuPerRow = (benchsupport::cpuSeconds() - cpu) / n * 1e6;
    }

    std::vector<double> ratios;
    Measure bestLoader, bestInsert;
    for (int round = 0; round < fastRounds; ++round) {
        Measure l, i;
        if (round % 2 == 0) {
            l = runLoader();
            i = runInsert();
        } else {
            i = runInsert();
            l = runLoader();
        }
        ratios.push_back(l.rate / i.rate);
        std::printf("pair %d: loader %.0f rows/s (%.1f us CPU/row), INSERT in one transaction %.0f rows/s "
                    "(%.1f us CPU/row), ratio %.3f\n",
                    round + 1, l.rate, l.cpuPerRow, i.rate, i.cpuPerRow, ratios.back());
        std::fflush(stdout);
        if (l.rate > bestLoader.rate)
            bestLoader = l;
        if (i.rate > bestInsert.rate)
            bestInsert = i;
    }
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.size() % 2 ? sorted[sorted.size() / 2]
                                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;

    exec(pg.get(), "TRUNCATE bench_rows");
    double copyRate = 0;
    {
        QElapsedTimer t;
        t.start();
        PgResult start(PQexec(pg.get(), "COPY bench_rows FROM STDIN"));
        check(pg.get(), start.get(), PGRES_COPY_IN, "copy");
        QByteArray line;
        for (const QByteArrayList& r : text) {
            line.clear();
            for (int i = 0; i < 7; ++i) {
                if (i)
                    line += '\t';
                line += r[i].isNull() ? QByteArray("\\N") : r[i];
            }
            line += '\n';
            if (PQputCopyData(pg.get(), line.constData(), int(line.size())) != 1) {
                std::fprintf(stderr, "copy: %s\n", PQerrorMessage(pg.get()));
                return 1;
            }
        }
        PQputCopyEnd(pg.get(), nullptr);
        PgResult end(PQgetResult(pg.get()));
        check(pg.get(), end.get(), PGRES_COMMAND_OK, "copy end");
        copyRate = rows / (t.nsecsElapsed() / 1e9);
    }
    prep.reset();
    pg.reset();

    // The loader's peak memory, in a process of its own.
    const long peakKb = loadPeak(database, path, QStringLiteral("bench_rows"));

    // Files whose size is one huge value: every copy of it the load makes
    // shows in the peak (the text as read, as a Variant, as sent). Plain
    // text, text of two-byte characters, and binary data written as hex.
    struct HugeKind {
        const char* label;
        adodb::DataTypeEnum type;
        const char* column;
        Variant (*value)();  // made only while its file is written
    };
    const std::vector<HugeKind> hugeKinds = {
        {"ASCII text", adodb::adLongVarWChar, "text", [] { return Variant(QString(kHugeChars, QLatin1Char('x'))); }},
        {"two-byte characters", adodb::adLongVarWChar, "text",
         [] { return Variant(QString(kHugeChars / 2, QChar(0xE8))); }},
        {"binary, hex", adodb::adLongVarBinary, "bytea",
         [] { return Variant::fromBytes(QByteArray(kHugeChars / 2, '\x5A')); }},
    };
    struct HugePeak {
        qint64 fileBytes;
        long peakKb;
    };
    std::vector<HugePeak> hugePeaks;
    for (const HugeKind& kind : hugeKinds) {
        const QString hugePath = tmp.filePath(QStringLiteral("HUGE.XML"));
        std::vector<adodb::ColumnInfo> hugeColumns(2);
        hugeColumns[0].name = QStringLiteral("id");
        hugeColumns[0].type = adodb::adInteger;
        hugeColumns[1].name = QStringLiteral("body");
        hugeColumns[1].type = kind.type;
        {
            const std::vector<adodb::Row> data{{Variant::fromLong(1), Variant::null()}, {Variant::fromLong(2), kind.value()}};
            adodb::persisted::writeFile(hugePath, hugeColumns, data);
        }
        conn.Execute(QStringLiteral("DROP TABLE IF EXISTS bench_huge"));
        conn.Execute(QStringLiteral("CREATE TABLE bench_huge (id integer primary key, body %1)")
                         .arg(QLatin1String(kind.column)));
        const long peak = loadPeak(database, hugePath, QStringLiteral("bench_huge"));
        hugePeaks.push_back({QFileInfo(hugePath).size(), peak});
    }
    conn.Close();

    {
        adodb::Connection admin;
        admin.Open(connectionString(QStringLiteral("master")));
        admin.Execute(QStringLiteral("DROP DATABASE ") + database);
    }

    std::printf("rows: %ld, data file: %lld KB\n", rows, fileBytes / 1024);
    std::printf("  LoadTableFromXml (best):                %8.0f rows/s  %5.1f us CPU/row\n", bestLoader.rate,
                bestLoader.cpuPerRow);
    std::printf("  prepared INSERT in one transaction:     %8.0f rows/s  %5.1f us CPU/row\n", bestInsert.rate,
                bestInsert.cpuPerRow);
    std::printf("  loader / INSERT, median of %zu pairs: %.3f (range %.3f-%.3f; goal >= 0.8)\n", ratios.size(), median,
                sorted.front(), sorted.back());
    std::printf("COPY FROM STDIN: %.0f rows/s; loader / COPY: %.3f\n", copyRate, bestLoader.rate / copyRate);
    std::printf("reading the data file alone: %.1f us CPU/row\n", readCpuPerRow);
    std::printf("loader peak memory: %ld KB above the resident size before it, %.2f x the data file (goal < 3)\n",
                peakKb, double(peakKb) * 1024 / double(fileBytes));
    for (size_t i = 0; i < hugeKinds.size(); ++i)
        std::printf("one huge value, %s: data file %lld KB, peak %ld KB above the resident size before it, %.2f x the "
                    "data file (goal < 3)\n",
                    hugeKinds[i].label, hugePeaks[i].fileBytes / 1024, hugePeaks[i].peakKb,
                    double(hugePeaks[i].peakKb) * 1024 / double(hugePeaks[i].fileBytes));
    return 0;
}
