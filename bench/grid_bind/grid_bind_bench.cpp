// grid_bind_bench [SMALL] [BIG] [ROUNDS]: binds the grid to a table of SMALL
// rows (default 1,000) and of BIG rows (default 1,000,000) and shows the
// first screen: the recordset opened on "Select * from T" (static cursor),
// BoundRecordset set, PostBindCall, the first paint. Each bind runs in a
// process of its own (this program started again with --bind), so that its
// peak memory is its own; the two sizes alternate for ROUNDS rounds
// (default 3). Prints the time and the peak memory above the resident
// memory before the bind, per bind, and the medians.
//
// Runs against the project's PostgreSQL instance (PGSERVICEFILE names the
// service file with the service SQLEXPRESS; see run-grid-bind.sh) on the
// offscreen platform.
#include "support/process_stats.h"

#include "adodb/connection.h"
#include "adodb/recordset.h"
#include "widgets/grid/grid_control.h"
#include "win/system.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <algorithm>
#include <cstdio>

using benchsupport::resetPeak;

namespace {

const QString kDatabase = QStringLiteral("meridel_grid_bench");

QString connectionString(const QString& database)
{
    return QStringLiteral("Provider=SQLNCLI;Server=%1\\SQLEXPRESS;Database=%2; Trusted_Connection=yes;")
        .arg(win::computerName(), database);
}

// One bind in this process; prints "ms peakKB fetchedRows".
int bindOnce(const QString& table)
{
    adodb::Connection conn;
    conn.Open(connectionString(kDatabase));
    gridex::GridControl grid;
    grid.resize(900, 600);
    grid.show();
    QCoreApplication::processEvents();
    resetPeak();
    const long before = benchsupport::statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    auto rs = std::make_shared<adodb::Recordset>();
    rs->Open(QStringLiteral("Select * from ") + table, &conn, adodb::adOpenStatic, adodb::adLockReadOnly);
    grid.setBoundRecordset(rs);
    grid.PostBindCall();
    grid.view()->viewport()->repaint();
    QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const long peak = benchsupport::statusKb("VmHWM:");
    std::printf("%.1f %ld %d %d\n", ms, peak - before, grid.model()->rowCount(), grid.RowCount());
    return 0;
}

void makeTables(int small, int big)
{
    adodb::Connection master;
    master.Open(connectionString(QStringLiteral("master")));
    master.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + kDatabase + QStringLiteral(" WITH (FORCE)"));
    master.Execute(QStringLiteral("CREATE DATABASE ") + kDatabase);
    adodb::Connection conn;
    conn.Open(connectionString(kDatabase));
    for (const auto& [name, rows] : {std::pair{QStringLiteral("small_rows"), small}, std::pair{QStringLiteral("big_rows"), big}}) {
        conn.Execute(QStringLiteral("create table %1 as select g as id, 'C' || lpad(g::text, 8, '0') as code, "
                                    "'Riga numero ' || g as descr, (g % 1000) * 1.25::numeric(12,2) as amount, "
                                    "date '2020-01-01' + (g % 3000) as day from generate_series(1, %2) g")
                         .arg(name)
                         .arg(rows));
        conn.Execute(QStringLiteral("alter table %1 add primary key (id)").arg(name));
    }
    conn.Execute(QStringLiteral("analyze"));
}

struct Sample {
    double ms;
    long peakKb;
    int fetched;
    int rows;
};

Sample run(const QString& self, const QString& table)
{
    QProcess p;
    p.start(self, {QStringLiteral("--bind"), table});
    p.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (p.exitCode() != 0 || parts.size() != 4) {
        std::fprintf(stderr, "bind of %s failed: %s\n", qPrintable(table), p.readAllStandardError().constData());
        std::exit(1);
    }
    return {parts[0].toDouble(), parts[1].toLong(), parts[2].toInt(), parts[3].toInt()};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--bind"))
        return bindOnce(args[2]);

    const int small = args.size() > 1 ? args[1].toInt() : 1000;
    const int big = args.size() > 2 ? args[2].toInt() : 1000000;
    const int rounds = args.size() > 3 ? args[3].toInt() : 3;
    makeTables(small, big);

    std::vector<double> smallMs, bigMs, smallKb, bigKb;
    std::printf("%-10s %10s %12s %14s %10s\n", "table", "rows", "bind ms", "peak +KB", "fetched");
    for (int r = 0; r < rounds; ++r) {
        for (const auto& [table, ms, kb] : {std::tuple{QStringLiteral("small_rows"), &smallMs, &smallKb},
                                            std::tuple{QStringLiteral("big_rows"), &bigMs, &bigKb}}) {
            const Sample s = run(app.applicationFilePath(), table);
            ms->push_back(s.ms);
            kb->push_back(double(s.peakKb));
            std::printf("%-10s %10d %12.1f %14ld %10d\n", qPrintable(table), s.rows, s.ms, s.peakKb, s.fetched);
        }
    }
    std::printf("\nmedian bind: %d rows %.1f ms, %d rows %.1f ms; ratio %.2f (goal <= 2)\n", small, median(smallMs), big,
                median(bigMs), median(bigMs) / median(smallMs));
    std::printf("median peak above resident: %d rows %.0f KB, %d rows %.0f KB\n", small, median(smallKb), big,
                median(bigKb));
    return 0;
}
