// Reading an Access table through the provider against mdb-export.
//
// Writes tables of ROWS/4 and ROWS rows with the Jet 4 writer, reads every
// row through Connection.Execute("select * from T") + Fields + MoveNext and
// turns every value into text, one comma-separated line a row written to
// /dev/null, as mdb-export does; and runs `mdb-export` on the same table to
// /dev/null in the same run, five rounds alternating which goes first. A
// round's ratio is the provider's time over mdb-export's (wall clock, and CPU
// of each side with its reader process); the result is the median over the
// rounds. Also the peak memory of this process after each size, and of the
// reader process and of mdb-export reading the table on their own (flat in
// the number of rows when rows stream). Ends with "ratio NAME: R" lines.
//
//   jet_read_bench [ROWS]      (default 200000)
#include "support/bench_rounds.h"

#include "adodb/connection.h"
#include "adodb/jet/reader_process.h"
#include "jet4_writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using automation::Variant;
using jet4::Jet4Type;

using benchsupport::median;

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

double cpuOf(const rusage& u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// This process's CPU and that of its children waited for (the reader).
double cpuSelfAndChildren()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return cpuOf(self) + cpuOf(children);
}

// Reads every row, every value turned into text, a line a row to /dev/null;
// returns the rows read.
long readThroughProvider(const QString& path, double& seconds, double& cpu)
{
    const double cpuBefore = cpuSelfAndChildren();
    const auto start = Clock::now();
    FILE* out = std::fopen("/dev/null", "w");
    adodb::Connection cn;
    cn.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(path));
    long rows = 0;
    {
        auto rs = cn.Execute(QStringLiteral("select * from T"));
        const int fields = rs->Fields().Count();
        QString line;
        while (!rs->Eof()) {
            line.clear();
            for (int i = 0; i < fields; ++i) {
                const Variant v = rs->Fields(i).Value();
                if (i)
                    line += QLatin1Char(',');
                if (v.type() == automation::VarType::String)
                    line += QLatin1Char('"') + v.toString() + QLatin1Char('"');
                else if (!v.isNull())
                    line += v.toString();
            }
            line += QLatin1Char('\n');
            const QByteArray utf8 = line.toUtf8();
            std::fwrite(utf8.constData(), 1, size_t(utf8.size()), out);
            ++rows;
            rs->MoveNext();
        }
    }
    cn.Close();
    std::fclose(out);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    cpu = cpuSelfAndChildren() - cpuBefore;
    return rows;
}

// Runs mdb-export on the table to /dev/null; wall time, and its CPU in `cpu`.
double mdbExport(const QString& path, double& cpu)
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
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&fa);
    cpu = cpuOf(usage);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long big = argc > 1 ? std::atol(argv[1]) : 200000;
    QTemporaryDir dir;
    std::printf("%-10s %14s %14s %8s %8s %16s %16s %16s\n", "rows", "provider r/s", "mdb-export r/s", "wall",
                "cpu", "self peak KB", "mdbreader KB", "mdb-export KB");
    struct Ratio {
        long rows;
        double wall, cpu;
    };
    std::vector<Ratio> ratios;
    for (long rows : {big / 4, big}) {
        const QString path = dir.filePath(QStringLiteral("bench-%1.mdb").arg(rows));
        writeTable(path, rows);
        std::vector<double> wall, cpu;
        double providerRate = 0, exportRate = 0;
        for (int round = 0; round < 5; ++round) {
            double providerSeconds = 0, providerCpu = 0, exportSeconds = 0, exportCpu = 0;
            for (int k = 0; k < 2; ++k) {
                if ((k == 0) == (round % 2 == 0)) {
                    const long read = readThroughProvider(path, providerSeconds, providerCpu);
                    if (read != rows) {
                        std::fprintf(stderr, "read %ld rows of %ld\n", read, rows);
                        return 1;
                    }
                } else {
                    exportSeconds = mdbExport(path, exportCpu);
                }
            }
            wall.push_back(providerSeconds / exportSeconds);
            cpu.push_back(providerCpu / exportCpu);
            providerRate = std::max(providerRate, rows / providerSeconds);
            exportRate = std::max(exportRate, rows / exportSeconds);
        }
        const QString scratch = dir.filePath(QStringLiteral("peak.txt"));
        const long readerPeak = peakKbOf({adodb::jet::readerExecutable(), QStringLiteral("rows"), path, QStringLiteral("T")}, scratch);
        const long exportPeak = peakKbOf({QStringLiteral("mdb-export"), path, QStringLiteral("T")}, scratch);
        std::printf("%-10ld %14.0f %14.0f %8.3f %8.3f %16ld %16ld %16ld\n", rows, providerRate, exportRate, median(wall),
                    median(cpu), selfPeakKb(), readerPeak, exportPeak);
        ratios.push_back({rows, median(wall), median(cpu)});
    }
    std::printf("\n");
    for (const auto& r : ratios) {
        std::printf("ratio read/mdb-export/%ld-rows: %.3f\n", r.rows, r.wall);
        std::printf("ratio read-cpu/mdb-export-cpu/%ld-rows: %.3f\n", r.rows, r.cpu);
    }
    return 0;
}
