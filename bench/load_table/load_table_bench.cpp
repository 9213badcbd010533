// load_table_bench [ROWS [ROUNDS [PEAK_ROWS]]]: the installer's table loader
// against the best ways a careful engineer would load the same rows, in one
// run on the project's PostgreSQL instance (PGSERVICEFILE, service
// SQLEXPRESS):
//   - load: LoadTableFromXml on a data file of ROWS rows (default 100,000):
//     in one transaction the delete and every row;
// (each starts on an emptied table, so the deletes find nothing);
//   - pipelined-insert: the delete and a prepared INSERT per row in one
//     transaction, the rows (already parsed, as text) sent in pipelined
//     batches of 200, each batch sent before the results of the one before
//     are read;
//   - copy-from-file: the delete and COPY FROM STDIN fed with a file holding
//     the same rows in COPY's text format, in one transaction.
// The three run ROUNDS rounds (default 5) in an order that turns each round.
// Each round's ratio is the loader's time over the baseline's; the result is
// the median over the rounds.
//
// Peak memory: each load runs again in a fresh process (the program starts
// itself with --load-peak), the peak resident memory above the resident size
// before the load, for files of 10,000 rows, of PEAK_ROWS rows (default
// 1,000,000) and of 2,000 rows with values of 2 KiB, 30 KB and 60 KiB.
//
// Ends with "ratio NAME: R" and "peak NAME: M" lines (M: the peak over the
// data file's size).
#include "support/bench_rounds.h"
#include "support/pg_baselines.h"
#include "support/process_stats.h"
#include "install_log.h"
#include "module_state.h"
#include "table_loader.h"

#include "adodb/connection.h"
#include "adodb/persisted/persisted_xml.h"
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
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <unistd.h>

using automation::Variant;

using benchsupport::median;

namespace {

class LastBox final : public win::MessageBoxService {
public:
    int show(const win::MessageBoxRequest& request) override
    {
        prompt = request.prompt;
        return win::vbOK;
    }
    QString prompt;
};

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

struct PgConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct PgResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgConn = std::unique_ptr<PGconn, PgConnDeleter>;
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

[[noreturn]] void die(PGconn* conn, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, PQerrorMessage(conn));
    std::exit(1);
}

void exec(PGconn* conn, const char* sql)
{
    PgResult r(PQexec(conn, sql));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        die(conn, sql);
}

QString connectionString(const QString& database)
{
    return QStringLiteral("Provider=SQLNCLI11;Server=") + win::computerName() + QStringLiteral("\\SQLEXPRESS;Database=")
           + database + QStringLiteral("; Trusted_Connection=yes;");
}

// A table's rows: its columns, each row as values (for the data file) and
// as text (for INSERT and COPY).
struct Shape {
    const char* create;
    const char* insert;
    int columns;
    std::vector<adodb::ColumnInfo> info;
    std::function<void(long, adodb::Row&, QByteArrayList&)> make;
};

Shape productRows()
{
    Shape s;
    s.create = "CREATE TABLE bench_rows (id integer primary key, code varchar(20), descr varchar(100), "
               "amount numeric(18,2), qty integer, dt timestamp, flag boolean)";
    s.insert = "INSERT INTO bench_rows (id, code, descr, amount, qty, dt, flag) VALUES ($1, $2, $3, $4, $5, $6, $7)";
    s.columns = 7;
    const char* names[] = {"id", "code", "descr", "amount", "qty", "dt", "flag"};
    const adodb::DataTypeEnum types[] = {adodb::adInteger, adodb::adVarWChar, adodb::adVarWChar, adodb::adNumeric,
                                         adodb::adInteger, adodb::adDBTimeStamp, adodb::adBoolean};
    s.info.resize(7);
    for (size_t i = 0; i < 7; ++i) {
        s.info[i].name = QString::fromLatin1(names[i]);
        s.info[i].type = types[i];
    }
    s.info[1].definedSize = 20;
    s.info[2].definedSize = 100;
    s.info[3].precision = 18;
    s.info[3].numericScale = 2;
    s.make = [](long i, adodb::Row& row, QByteArrayList& text) {
        static const QDateTime base(QDate(2020, 1, 1), QTime(8, 0));
        const QString code = QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0'));
        const QString descr = QStringLiteral("Voce di bilancio numero %1 - descrizione").arg(i);
        const QString amount = QStringLiteral("%1.%2").arg(i * 7 % 1000000).arg(i % 100, 2, 10, QLatin1Char('0'));
        const QDateTime dt = base.addSecs(i * 60);
        const bool nullQty = i % 10 == 0;
        row = {Variant::fromLong(int32_t(i)), Variant(code), Variant(descr), Variant::fromDecimal(amount),
               nullQty ? Variant::null() : Variant::fromLong(int32_t(i % 500)), Variant::fromDateTime(dt),
               Variant::fromBoolean(i % 2 == 0)};
        text = {QByteArray::number(qlonglong(i)), code.toUtf8(), descr.toUtf8(), amount.toUtf8(),
                nullQty ? QByteArray() : QByteArray::number(qlonglong(i % 500)),
                dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8(), i % 2 == 0 ? "t" : "f"};
    };
    return s;
}

Shape wideRows(int valueBytes)
{
    Shape s;
    s.create = "CREATE TABLE bench_rows (id integer primary key, body text)";
    s.insert = "INSERT INTO bench_rows (id, body) VALUES ($1, $2)";
    s.columns = 2;
    s.info.resize(2);
    s.info[0].name = QStringLiteral("id");
    s.info[0].type = adodb::adInteger;
    s.info[1].name = QStringLiteral("body");
    s.info[1].type = adodb::adLongVarWChar;
    s.make = [valueBytes](long i, adodb::Row& row, QByteArrayList& text) {
        QByteArray body(valueBytes, 'a' + char(i % 26));
        row = {Variant::fromLong(int32_t(i)), Variant(QString::fromLatin1(body))};
        text = {QByteArray::number(qlonglong(i)), body};
    };
    return s;
}

// Writes the data file a block of rows at a time (memory stays that of a
// block), and the same rows as COPY text; keeps the text rows when asked.
qint64 writeFiles(const Shape& shape, long rows, const QString& xmlPath, const QString& copyPath,
                  std::vector<QByteArrayList>* keep)
{
    constexpr long kBlock = 10000;
    QFile xml(xmlPath);
    QFile copy(copyPath);
    if (!xml.open(QIODevice::WriteOnly) || !copy.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(xmlPath));
        std::exit(1);
    }
    const QString blockPath = xmlPath + QStringLiteral(".block");
    QByteArray tail;
    for (long first = 0; first < rows || first == 0; first += kBlock) {
        std::vector<adodb::Row> block;
        QByteArray copyText;
        for (long i = first; i < std::min(rows, first + kBlock); ++i) {
            adodb::Row row;
            QByteArrayList text;
            shape.make(i, row, text);
            block.push_back(std::move(row));
            for (int c = 0; c < shape.columns; ++c) {
                copyText += c ? "\t" : "";
                copyText += text[c].isNull() ? QByteArray("\\N") : text[c];
            }
            copyText += '\n';
            if (keep)
                keep->push_back(std::move(text));
        }
        adodb::persisted::writeFile(blockPath, shape.info, block);
        QFile part(blockPath);
        part.open(QIODevice::ReadOnly);
        const QByteArray all = part.readAll();
        const qsizetype dataStart = all.indexOf("<rs:data>") + 9;
        const qsizetype dataEnd = all.lastIndexOf("\n </rs:data>");
        xml.write(first == 0 ? all.left(dataEnd) : all.mid(dataStart, dataEnd - dataStart));
        tail = all.mid(dataEnd);
        copy.write(copyText);
        if (rows == 0)
            break;
    }
    xml.write(tail);
    QFile::remove(blockPath);
    return xml.size();
}

// A load measured in a process of its own (--load-peak DATABASE FILE):
// prints the peak in KB above the resident size before the load.
int loadPeakChild(const QString& database, const QString& path)
{
    QTemporaryDir tmp;
    dunvale::Global::setProgramDirectory(tmp.path());
    adodb::Connection conn;
    conn.Open(connectionString(database));
    HeadlessForm form;
    LastBox box;
    win::setMessageBoxService(&box);
    const long before = benchsupport::statusKb("VmRSS:");
    benchsupport::resetPeak();
    const bool loaded = dunvale::LoadTableFromXml(form, &conn, path, true, QStringLiteral("bench_rows"), false);
    const long peak = benchsupport::statusKb("VmHWM:") - before;
    win::setMessageBoxService(nullptr);
    if (!loaded) {
        std::fprintf(stderr, "the loader failed on %s: %s\n", qPrintable(path), qPrintable(box.prompt));
        return 1;
    }
    std::printf("%ld\n", peak);
    return 0;
}

long loadPeak(const QString& database, const QString& path)
{
    return benchsupport::peakInFreshProcess({QStringLiteral("--load-peak"), database, path});
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 4 && qstrcmp(argv[1], "--load-peak") == 0)
        return loadPeakChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const long peakRows = argc > 3 ? std::atol(argv[3]) : 1000000;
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
    const QByteArray conninfo = QByteArray("service=SQLEXPRESS dbname=") + database.toUtf8();
    PgConn pg(PQconnectdb(conninfo.constData()));
    if (PQstatus(pg.get()) != CONNECTION_OK)
        die(pg.get(), "libpq");
    PGconn* c = pg.get();

    const Shape shape = productRows();
    exec(c, shape.create);
    const QString xmlPath = tmp.filePath(QStringLiteral("BENCH.XML"));
    const QString copyPath = tmp.filePath(QStringLiteral("bench.copy"));
    std::vector<QByteArrayList> text;
    const qint64 fileBytes = writeFiles(shape, rows, xmlPath, copyPath, &text);
    PgResult prep(PQprepare(c, "ins", shape.insert, shape.columns, nullptr));
    if (PQresultStatus(prep.get()) != PGRES_COMMAND_OK)
        die(c, "prepare");

    adodb::Connection conn;
    conn.Open(connectionString(database));
    const auto countRows = [&] {
        PgResult count(PQexec(c, "select count(*) from bench_rows"));
        return std::atol(PQgetvalue(count.get(), 0, 0));
    };

    double loaderCpu = 0;
    const auto runLoader = [&] {
        HeadlessForm form;
        LastBox box;
        win::setMessageBoxService(&box);
        const double cpu = benchsupport::cpuSeconds();
        QElapsedTimer t;
        t.start();
        const bool ok = dunvale::LoadTableFromXml(form, &conn, xmlPath, true, QStringLiteral("bench_rows"), false);
        const double secs = t.nsecsElapsed() / 1e9;
        loaderCpu = (benchsupport::cpuSeconds() - cpu) / double(rows) * 1e6;
        win::setMessageBoxService(nullptr);
        if (!ok || countRows() != rows) {
            std::fprintf(stderr, "the loader failed: %s\n", qPrintable(box.prompt));
            std::exit(1);
        }
        return secs;
    };
    // One transaction: the delete, then batches of 200 rows, each sent while
    // the results of the one before are still on their way.
    const auto runInsert = [&] {
        QElapsedTimer t;
        t.start();
        exec(c, "BEGIN");
        exec(c, "DELETE FROM bench_rows");
        const char* failed = nullptr;
        if (!benchsupport::pipelinedInserts(c, "ins", shape.columns, text, 200, failed))
            die(c, failed);
        exec(c, "COMMIT");
        return t.nsecsElapsed() / 1e9;
    };
    const auto runCopy = [&] {
        QElapsedTimer t;
        t.start();
        exec(c, "BEGIN");
        exec(c, "DELETE FROM bench_rows");
        const char* failed = nullptr;
        if (!benchsupport::copyFileToServer(c, "COPY bench_rows FROM STDIN", copyPath, failed))
            die(c, failed);
        exec(c, "COMMIT");
        return t.nsecsElapsed() / 1e9;
    };

    std::printf("rows: %ld, data file: %lld KB, %d rounds\n", rows, fileBytes / 1024, rounds);
    std::vector<double> toCopy, toInsert;
    for (int round = 0; round < rounds; ++round) {
        double load = 0, insert = 0, copy = 0;
        for (int k = 0; k < 3; ++k) {
            exec(c, "TRUNCATE bench_rows");  // each starts on an empty table, its delete finds nothing
            switch ((round + k) % 3) {
            case 0: load = runLoader(); break;
            case 1: insert = runInsert(); break;
            default: copy = runCopy(); break;
            }
        }
        toCopy.push_back(load / copy);
        toInsert.push_back(load / insert);
        std::printf("round %d: load %.0f rows/s (%.1f us CPU/row), pipelined INSERT %.0f rows/s, COPY from the file "
                    "%.0f rows/s\n",
                    round + 1, rows / load, loaderCpu, rows / insert, rows / copy);
    }
    prep.reset();
    pg.reset();
    conn.Close();

    // Peaks, each load in a fresh process.
    struct Peak {
        QString name;
        qint64 fileBytes;
        long kb;
    };
    std::vector<Peak> peaks;
    const auto measure = [&](const QString& name, const Shape& s, long n) {
        {
            adodb::Connection admin;
            admin.Open(connectionString(database));
            admin.Execute(QStringLiteral("DROP TABLE IF EXISTS bench_rows"));
            admin.Execute(QString::fromLatin1(s.create));
        }
        const QString path = tmp.filePath(QStringLiteral("PEAK.XML"));
        const qint64 bytes = writeFiles(s, n, path, tmp.filePath(QStringLiteral("peak.copy")), nullptr);
        QFile::remove(tmp.filePath(QStringLiteral("peak.copy")));
        peaks.push_back({name, bytes, loadPeak(database, path)});
        QFile::remove(path);
        std::printf("%s: data file %lld KB, peak %ld KB above the resident size before the load\n", qPrintable(name),
                    bytes / 1024, peaks.back().kb);
    };
    measure(QStringLiteral("load-10000-rows"), productRows(), 10000);
    if (peakRows != 10000)
        measure(QStringLiteral("load-%1-rows").arg(peakRows), productRows(), peakRows);
    measure(QStringLiteral("load-2KiB-values"), wideRows(2048), 2000);
    measure(QStringLiteral("load-30KB-values"), wideRows(30000), 2000);
    measure(QStringLiteral("load-60KiB-values"), wideRows(60 * 1024), 2000);

    {
        adodb::Connection admin;
        admin.Open(connectionString(QStringLiteral("master")));
        admin.Execute(QStringLiteral("DROP DATABASE ") + database);
    }

    long lowest = peaks.front().kb, highest = peaks.front().kb;
    for (const Peak& p : peaks) {
        lowest = std::min(lowest, p.kb);
        highest = std::max(highest, p.kb);
    }
    std::printf("peaks from %ld KB to %ld KB: spread %ld KB (goal within 10 MB)\n\n", lowest, highest, highest - lowest);
    std::printf("ratio load/copy-from-file: %.3f\n", median(toCopy));
    std::printf("ratio load/pipelined-insert: %.3f\n", median(toInsert));
    for (const Peak& p : peaks)
        std::printf("peak %s: %.3f\n", qPrintable(p.name), double(p.kb) * 1024 / double(p.fileBytes));
    return 0;
}
