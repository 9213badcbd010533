// Reading a persisted-XML recordset the way the installer's table loader
// does (Recordset.Open on the path, RecordCount, every field of every row,
// MoveNext), against a bare QXmlStreamReader pass over the same file that
// only visits the attributes (best of three each, interleaved).
//
// The file is written by a child process so that this process's peak memory
// shows the reading alone. Prints rows per second of both, their ratio, the
// file size and the growth of this process's peak resident memory while
// reading, as a share of the file size (rows stream, so it stays small).
//
//   persisted_xml_bench [ROWS]      (default 100000)
#include "support/process_stats.h"
#include "adodb/persisted/persisted_xml.h"
#include "adodb/recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <chrono>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using automation::Variant;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<adodb::ColumnInfo> columns()
{
    auto col = [](const char* name, adodb::DataTypeEnum type, long size = 0) {
        adodb::ColumnInfo c;
        c.name = QString::fromLatin1(name);
        c.type = type;
        c.definedSize = size;
        return c;
    };
    auto amount = col("IMPORTO", adodb::adNumeric, 19);
    amount.precision = 18;
    amount.numericScale = 2;
    return {col("ID", adodb::adInteger), col("CODICE", adodb::adVarWChar, 10),
            col("DESCRIZIONE", adodb::adVarWChar, 100), amount,
            col("VALORE", adodb::adDouble), col("DATA", adodb::adDBTimeStamp),
            col("ATTIVO", adodb::adBoolean), col("NOTE", adodb::adLongVarWChar)};
}

void writeFileInChild(const QString& path, long rows)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<adodb::Row> data;
        data.reserve(static_cast<size_t>(rows));
        for (long i = 0; i < rows; ++i)
            data.push_back({Variant::fromLong(static_cast<int32_t>(i + 1)), Variant(QStringLiteral("C%1").arg(i % 9999)),
                            Variant(QStringLiteral("Crediti verso clienti n\u00B0 %1 - l'esercizio").arg(i)),
                            Variant::fromDecimal(QStringLiteral("%1.%2").arg(i * 7).arg(i % 100, 2, 10, QLatin1Char('0'))),
                            Variant::fromDouble(i / 3.0), Variant::fromDate({43000.0 + static_cast<double>(i % 2000)}),
                            Variant::fromBoolean(i % 2), i % 5 ? Variant::null() : Variant(QStringLiteral("Nota & <altro>"))});
        adodb::persisted::writeFile(path, columns(), data);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "writing the file failed\n");
        std::exit(1);
    }
}

double secondsOf(const std::function<long()>& work, long expected)
{
    const auto t0 = Clock::now();
    const long n = work();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (n != expected) {
        std::fprintf(stderr, "read %ld rows, expected %ld\n", n, expected);
        std::exit(1);
    }
    return s;
}

long readWithRecordset(const QString& path)
{
    adodb::Recordset rs;
    rs.Open(path);
    const long count = rs.RecordCount();
    long seen = 0;
    long fields = 0;
    while (!rs.Eof()) {
        for (int i = 0; i < rs.Fields().Count(); ++i)
            fields += rs.Fields(i).Value().isNull() ? 0 : 1;
        rs.MoveNext();
        ++seen;
    }
    rs.Close();
    return seen == count && fields > 0 ? seen : -1;
}

long readBareXml(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QXmlStreamReader xml(&f);
    long rows = 0;
    long values = 0;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("row")) {
            ++rows;
            values += xml.attributes().size();
        }
    return xml.hasError() || values == 0 ? -1 : rows;
}

}  // namespace

int main(int argc, char* argv[])
{
    const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xml"));
    writeFileInChild(path, rows);
    const double fileKb = static_cast<double>(QFileInfo(path).size()) / 1024.0;

    const long baseline = benchsupport::statusKb("VmRSS:");
    double provider = 1e9;
    double bare = 1e9;
    for (int round = 0; round < 3; ++round) {
        provider = std::min(provider, secondsOf([&] { return readWithRecordset(path); }, rows));
        bare = std::min(bare, secondsOf([&] { return readBareXml(path); }, rows));
    }
    const long peak = benchsupport::statusKb("VmHWM:");

    std::printf("rows                      %ld\n", rows);
    std::printf("file size KB              %.0f\n", fileKb);
    std::printf("recordset rows/s          %.0f\n", static_cast<double>(rows) / provider);
    std::printf("bare XML pass rows/s      %.0f\n", static_cast<double>(rows) / bare);
    std::printf("ratio (bare / recordset)  %.2f\n", provider / bare);
    std::printf("peak growth KB            %ld (%.2f of the file size)\n", peak - baseline,
                static_cast<double>(peak - baseline) / fileKb);
    return 0;
}
