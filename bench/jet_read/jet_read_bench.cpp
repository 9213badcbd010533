// Reading an Access table through the provider against mdb-export.
//
// Writes tables of 50,000 and 200,000 rows with the Jet 4 writer, reads every
// row and field through Connection.Execute("select * from T") + Fields +
// MoveNext, and runs `mdb-export` on the same table to /dev/null in the same
// run (best of three each, interleaved). Prints rows per second of both, the
// ratio (provider / mdb-export), the peak memory of this process after each
// size, and the peak memory of the reader process and of mdb-export reading
// the table on their own (flat in the number of rows when rows stream).
//
//   jet_read_bench [ROWS]      (default 200000)
#include "adodb/connection.h"
#include "adodb/jet/reader_process.h"
#include "jet4_writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using automation::Variant;
using jet4::Jet4Type;

namespace {

using Clock = std::chrono::steady_clock;

long selfPeakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// Peak resident memory of a command run on its own, measured by
// /usr/bin/time (-1 when it is not installed). Descriptor 3, where the
// reader writes its rows, and stdout go to /dev/null.
long peakKbOf(const QStringList& command, const QString& scratch)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/time")))
        return -1;
    std::vector<QByteArray> args = {"/usr/bin/time", "-f", "%M", "-o", QFile::encodeName(scratch)};
    for (const QString& a : command)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 3, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    QFile f(scratch);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().trimmed().split('\n').last().toLong();
}

void writeTable(const QString& path, long rows)
{
    jet4::Jet4Writer w;
    auto& t = w.addTable(QStringLiteral("T"),
                         {{"ID", Jet4Type::Long, true}, {"CODICE", Jet4Type::Text, 20}, {"DESCRIZIONE", Jet4Type::Text, 80},
                          {"IMPORTO", Jet4Type::Currency}, {"VALORE", Jet4Type::Double}, {"DATA", Jet4Type::DateTime},
                          {"ATTIVO", Jet4Type::Boolean}, {"LIVELLO", Jet4Type::Integer}});
    for (long i = 0; i < rows; ++i)
        t.addRow({Variant(), QStringLiteral("C%1").arg(i % 9973), QStringLiteral("Voce di bilancio numero %1 dell'esercizio").arg(i),
                  Variant::fromCurrency({i * 1234567LL}), Variant::fromDouble(double(i) / 7.0),
                  Variant::fromDate({40000.0 + double(i % 5000) + 0.25}), Variant::fromBoolean(i % 3 == 0),
                  i % 10 == 0 ? Variant::null() : Variant::fromInteger(int16_t(i % 1000))});
    w.save(path);
}

// Reads every row and every field; returns the rows read.
long readThroughProvider(const QString& path, double& seconds)
{
    const auto start = Clock::now();
    adodb::Connection cn;
    cn.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(path));
    auto rs = cn.Execute(QStringLiteral("select * from T"));
    long rows = 0;
    size_t checksum = 0;
    const int fields = rs->Fields().Count();
    while (!rs->Eof()) {
        for (int i = 0; i < fields; ++i) {
            const Variant v = rs->Fields(i).Value();
            checksum += size_t(v.type());
        }
        ++rows;
        rs->MoveNext();
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (checksum == 0)
        std::fprintf(stderr, "no fields read\n");
    return rows;
}

// Runs mdb-export on the table to /dev/null; wall time.
double mdbExport(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    char* argv[] = {const_cast<char*>("mdb-export"), const_cast<char*>(file.constData()), const_cast<char*>("T"), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, "mdb-export", &fa, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot run mdb-export\n");
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&fa);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long big = argc > 1 ? std::atol(argv[1]) : 200000;
    QTemporaryDir dir;
    std::printf("%-10s %14s %14s %8s %16s %16s %16s\n", "rows", "provider r/s", "mdb-export r/s", "ratio",
                "self peak KB", "mdbreader KB", "mdb-export KB");
    for (long rows : {big / 4, big}) {
        const QString path = dir.filePath(QStringLiteral("bench-%1.mdb").arg(rows));
        writeTable(path, rows);
        double providerSeconds = 0;
        // Best of three for each side, interleaved.
        double bestProvider = 1e9, bestExport = 1e9;
        for (int round = 0; round < 3; ++round) {
            const long read = readThroughProvider(path, providerSeconds);
            if (read != rows) {
                std::fprintf(stderr, "read %ld rows of %ld\n", read, rows);
                return 1;
            }
            bestProvider = std::min(bestProvider, providerSeconds);
            bestExport = std::min(bestExport, mdbExport(path));
        }
        const QString scratch = dir.filePath(QStringLiteral("peak.txt"));
        const long readerPeak = peakKbOf({adodb::jet::readerExecutable(), QStringLiteral("rows"), path, QStringLiteral("T")}, scratch);
        const long exportPeak = peakKbOf({QStringLiteral("mdb-export"), path, QStringLiteral("T")}, scratch);
        std::printf("%-10ld %14.0f %14.0f %8.2f %16ld %16ld %16ld\n", rows, rows / bestProvider, rows / bestExport,
                    bestExport / bestProvider, selfPeakKb(), readerPeak, exportPeak);
    }
    return 0;
}
