// transfer_copy_bench [ROUNDS [ROWS...]]: Fennoch's table copy against the
// best ways a careful engineer would store the same rows, in one run on the
// project's PostgreSQL instance (PGSERVICEFILE, service SQLEXPRESS), with
// durable commits (synchronous_commit on), for Access tables of each ROWS
// (default 20,000 and 200,000):
//   - copy: TransferTable as the transfer runs it (commit windows of 200 rows);
//   - pipelined-insert: a prepared INSERT per row, the rows read from the
//     Access file beforehand as text, pipelined in batches of 200 rows that
//     each commit (the copy's windows), each batch sent before the results of
//     the one before are read;
//   - copy-from-file: COPY FROM STDIN fed with a file holding the same rows
//     in COPY's text format (one commit);
//   - copy-windows: the same rows, one COPY per 200 rows each committing on
//     its own (the copy's windows at the least cost they can have).
// Each contender starts on an emptied table; the four run ROUNDS rounds
// (default 3) in an order that turns each round. Each round's ratio is the
// copy's time over the baseline's; the result is the median over the rounds.
// Memory: the copy of each table runs again in a fresh process (the program
// starts itself with --copy-peak), its peak resident memory above the
// resident size before the copy.
//
// Ends with "ratio copy/BASELINE/ROWS-rows: R" and "peak copy-ROWS-rows: M"
// lines (M: the peak over the Access file's size).
#include "support/bench_rounds.h"
#include "support/pg_baselines.h"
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
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>

using automation::Variant;

using benchsupport::median;

namespace {

const QString kDatabase = QStringLiteral("meridel_transfer_bench");
constexpr int kColumns = 7;
const char* kCreate = "CREATE TABLE %1 (id integer PRIMARY KEY, codice varchar(12), descrizione varchar(80), "
                      "importo numeric(12,2), quantita integer, data timestamp, attivo boolean)";

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

[[noreturn]] void die(PGconn* c, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, PQerrorMessage(c));
    std::exit(1);
}

void exec(PGconn* c, const QString& sql)
{
    Result r(PQexec(c, sql.toUtf8().constData()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        die(c, qPrintable(sql));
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

QString server()
{
    return win::computerName() + QStringLiteral("\\SQLEXPRESS");
}

bool openConnections(const QString& mdb)
{
    QString message;
    QString sql = fennoch::Module1::kSqlTrustedTemplate;
    QString access = fennoch::Module1::kAccessTemplate;
    if (!fennoch::Module1::OpenSqlConnection(sql, server(), kDatabase, false, message, QString(), QString())
        || !fennoch::Module1::OpenAccessConnection(access, mdb, false, message)) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return false;
    }
    return true;
}

// TransferTable of `table` into the table of the same name; its seconds.
double transferTable(const QString& table, int rows)
{
    Form form;
    int32_t tot = 0;
    form.total.setMax(rows);
    QElapsedTimer t;
    t.start();
    if (!fennoch::TransferTable(form, tot, table, rows, QString()) || tot != rows) {
        std::fprintf(stderr, "TransferTable of %s failed (%d rows)\n", qPrintable(table), tot);
        std::exit(1);
    }
    return t.nsecsElapsed() / 1e9;
}

// The copy in a process of its own (--copy-peak MDB TABLE ROWS): prints its
// peak in KB above the resident size before it.
int copyPeakChild(const QString& mdb, const QString& table, int rows)
{
    if (!openConnections(mdb))
        return 1;
    const long before = benchsupport::statusKb("VmRSS:");
    benchsupport::resetPeak();
    transferTable(table, rows);
    std::printf("%ld\n", benchsupport::statusKb("VmHWM:") - before);
    return 0;
}

long copyPeak(const QString& mdb, const QString& table, int rows)
{
    return benchsupport::peakInFreshProcess({QStringLiteral("--copy-peak"), mdb, table, QString::number(rows)});
}

struct SizeResult {
    int rows;
    double toCopy, toInsert, toWindows;
    long peakKb;
    qint64 mdbBytes;
};

SizeResult measureSize(PGconn* c, const QTemporaryDir& dir, int rows, int rounds)
{
    const QString table = QStringLiteral("T_%1").arg(rows);
    const QString mdb = dir.filePath(QStringLiteral("bench-%1.mdb").arg(rows));
    writeAccess(mdb, table, rows);
    const QString dest = table.toLower();
    exec(c, QString::fromLatin1(kCreate).arg(dest));
    exec(c, QString::fromLatin1(kCreate).arg(dest + QStringLiteral("_base")));

    // The rows as text, read from the Access file beforehand, and as a COPY file.
    std::vector<std::array<QByteArray, kColumns>> texts;
    texts.reserve(static_cast<size_t>(rows));
    std::vector<QByteArray> lines;
    lines.reserve(static_cast<size_t>(rows));
    const QString copyPath = dir.filePath(QStringLiteral("rows-%1.copy").arg(rows));
    {
        QString access = fennoch::Module1::kAccessTemplate;
        QString message;
        fennoch::Module1::OpenAccessConnection(access, mdb, false, message);
        const auto rs = fennoch::Module1::cnAccess->Execute(QStringLiteral("select * from ") + table);
        QFile copyFile(copyPath);
        copyFile.open(QIODevice::WriteOnly);
        QByteArray line;
        while (!rs->Eof()) {
            std::array<QByteArray, kColumns> row;
            line.clear();
            for (int i = 0; i < kColumns; ++i) {
                const Variant v = rs->Fields(i).Value();
                auto& text = row[static_cast<size_t>(i)];
                text = v.isNull() ? QByteArray()
                       : i == 5   ? automation::dateTimeFromDate(v.toDate()).toString(Qt::ISODate).toUtf8()
                       : i == 6   ? QByteArray(v.toBoolean() ? "t" : "f")
                                  : v.toString().toUtf8();
                line += (i ? "\t" : "") + (text.isNull() ? QByteArray("\\N") : text);
            }
            copyFile.write(line + '\n');
            lines.push_back(line + '\n');
            texts.push_back(std::move(row));
            rs->MoveNext();
        }
    }
    const QByteArray insert = QStringLiteral("INSERT INTO %1_base (id, codice, descrizione, importo, quantita, data, "
                                             "attivo) VALUES ($1, $2, $3, $4, $5, $6, $7)")
                                  .arg(dest)
                                  .toUtf8();
    Result prep(PQprepare(c, qPrintable(dest), insert.constData(), kColumns, nullptr));
    if (PQresultStatus(prep.get()) != PGRES_COMMAND_OK)
        die(c, "prepare");

    const auto runCopy = [&] {
        exec(c, QStringLiteral("TRUNCATE ") + dest);
        return transferTable(table, rows);
    };
    // A baseline's seconds storing the rows into the emptied base table.
    const auto timedOnBase = [&](const auto& store) {
        exec(c, QStringLiteral("TRUNCATE %1_base").arg(dest));
        QElapsedTimer t;
        t.start();
        const char* failed = nullptr;
        if (!store(failed))
            die(c, failed);
        return t.nsecsElapsed() / 1e9;
    };
    const QByteArray copyStatement = QStringLiteral("COPY %1_base FROM STDIN").arg(dest).toUtf8();
    // Batches of 200 rows, each its own transaction (the pipeline's sync
    // ends one), one batch on its way while the next is sent.
    const auto runInsert = [&] {
        return timedOnBase([&](const char*& failed) {
            return benchsupport::pipelinedInserts(c, qPrintable(dest), kColumns, texts, 200, failed);
        });
    };
    const auto runCopyFromFile = [&] {
        return timedOnBase(
            [&](const char*& failed) { return benchsupport::copyFileToServer(c, copyStatement, copyPath, failed); });
    };
    const auto runCopyWindows = [&] {
        return timedOnBase(
            [&](const char*& failed) { return benchsupport::copyBatchesToServer(c, copyStatement, lines, 200, failed); });
    };

    QString access = fennoch::Module1::kAccessTemplate;
    QString message;
    fennoch::Module1::OpenAccessConnection(access, mdb, false, message);
    SizeResult result{rows, 0, 0, 0, 0, QFileInfo(mdb).size()};
    std::vector<double> toCopy, toInsert, toWindows;
    for (int round = 0; round < rounds; ++round) {
        double copy = 0, insert = 0, file = 0, windows = 0;
        for (int k = 0; k < 4; ++k) {
            switch ((round + k) % 4) {
            case 0: copy = runCopy(); break;
            case 1: insert = runInsert(); break;
            case 2: windows = runCopyWindows(); break;
            default: file = runCopyFromFile(); break;
            }
        }
        toCopy.push_back(copy / file);
        toInsert.push_back(copy / insert);
        toWindows.push_back(copy / windows);
        std::printf("%d rows, round %d: copy %.0f rows/s, pipelined INSERT %.0f rows/s, COPY from the file %.0f "
                    "rows/s, COPY per window %.0f rows/s\n",
                    rows, round + 1, rows / copy, rows / insert, rows / file, rows / windows);
    }
    result.toCopy = median(toCopy);
    result.toInsert = median(toInsert);
    result.toWindows = median(toWindows);
    prep.reset();
    exec(c, QStringLiteral("DEALLOCATE \"%1\"").arg(dest));
    exec(c, QStringLiteral("TRUNCATE ") + dest);
    result.peakKb = copyPeak(mdb, table, rows);
    std::printf("%d rows: Access file %lld KB, copy peak %ld KB above the resident size before it\n", rows,
                result.mdbBytes / 1024, result.peakKb);
    exec(c, QStringLiteral("DROP TABLE %1, %1_base").arg(dest));
    QFile::remove(copyPath);
    QFile::remove(mdb);
    return result;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 5 && qstrcmp(argv[1], "--copy-peak") == 0)
        return copyPeakChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {20000, 200000};
    if (qEnvironmentVariableIsEmpty("PGSERVICEFILE")) {
        std::fprintf(stderr, "PGSERVICEFILE is not set: start the instance (scripts/pg-instance.sh) first\n");
        return 2;
    }
    QTemporaryDir dir;
    {
        adodb::Connection master;
        master.Open(QStringLiteral("Provider=SQLNCLI;Server=%1;Database=master; Trusted_Connection=yes;").arg(server()));
        master.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kDatabase));
        master.Execute(QStringLiteral("CREATE DATABASE %1").arg(kDatabase));
    }
    QString sql = fennoch::Module1::kSqlTrustedTemplate;
    QString message;
    if (!fennoch::Module1::OpenSqlConnection(sql, server(), kDatabase, false, message, QString(), QString())) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    PGconn* c = adodb::sqlserver::nativeConnection(*fennoch::Module1::cnSql);
    Result sync(PQexec(c, "SHOW synchronous_commit"));
    std::printf("synchronous_commit %s, %d rounds\n", PQgetvalue(sync.get(), 0, 0), rounds);

    std::vector<SizeResult> results;
    for (const int rows : sizes)
        results.push_back(measureSize(c, dir, rows, rounds));

    fennoch::Module1::cnSql.reset();
    fennoch::Module1::cnAccess.reset();
    {
        adodb::Connection master;
        master.Open(QStringLiteral("Provider=SQLNCLI;Server=%1;Database=master; Trusted_Connection=yes;").arg(server()));
        master.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
    }
    std::printf("\n");
    for (const SizeResult& r : results) {
        std::printf("ratio copy/copy-from-file/%d-rows: %.3f\n", r.rows, r.toCopy);
        std::printf("ratio copy/pipelined-insert/%d-rows: %.3f\n", r.rows, r.toInsert);
        std::printf("ratio copy/copy-windows/%d-rows: %.3f\n", r.rows, r.toWindows);
    }
    for (const SizeResult& r : results)
        std::printf("peak copy-%d-rows: %.3f\n", r.rows, double(r.peakKb) * 1024 / double(r.mdbBytes));
    return 0;
}
