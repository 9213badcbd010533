// grid_bind_bench [SMALL] [BIG] [ROUNDS]: on a table of SMALL rows (default
// 1,000) and one of BIG rows (default 1,000,000), measures
//   bind:  the recordset opened on "Select * from T" (static cursor),
//          BoundRecordset set, PostBindCall, the first paint;
//   sort:  on a grid bound and painted so, a header sort by a text column
//          (SortKeysClear + SortKeysAdd, as the grid manager's header click
//          does) and the first screen painted again;
//   reference: the same first screen of the sorted rows the way a careful
//          engineer would get it with libpq alone: one cursor declared on
//          the query with its ORDER BY (texts without case, as the grid
//          orders them), the rows of one screen fetched and turned into texts.
// Each measurement runs in a process of its own (this program started again
// with --bind, --sort or --reference), so that its peak memory is its own;
// the kinds and sizes alternate for ROUNDS rounds (default 3). Prints the
// time and the peak memory above the resident memory before the measured
// part, per run, and the medians.
//
// Runs against the project's PostgreSQL instance (PGSERVICEFILE names the
// service file with the service SQLEXPRESS; see run-grid-bind.sh) on the
// offscreen platform.
#include "support/process_stats.h"

#include "adodb/connection.h"
#include "adodb/recordset.h"
#include "adodb/sqlserver/pg_native.h"
#include "widgets/grid/grid_control.h"
#include "win/system.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <map>

using benchsupport::resetPeak;

namespace {

const QString kDatabase = QStringLiteral("meridel_grid_bench");
const QString kSortColumn = QStringLiteral("descr");  // 'Riga numero N': text order is not the ids'

QString connectionString(const QString& database)
{
    return QStringLiteral("Provider=SQLNCLI;Server=%1\\SQLEXPRESS;Database=%2; Trusted_Connection=yes;")
        .arg(win::computerName(), database);
}

struct Measure {
    QElapsedTimer timer;
    long before = 0;
    double ms = 0;
    long peakKb = 0;
    void start()
    {
        resetPeak();
        before = benchsupport::statusKb("VmRSS:");
        timer.start();
    }
    void stop()
    {
        ms = double(timer.nsecsElapsed()) / 1e6;
        peakKb = benchsupport::statusKb("VmHWM:") - before;
    }
    // Prints "ms peakKB fetchedRows rows" (the rows counted after the measure).
    int print(int fetched, int rows) const
    {
        std::printf("%.1f %ld %d %d\n", ms, peakKb, fetched, rows);
        return 0;
    }
};

void paint(gridex::GridControl& grid)
{
    grid.view()->viewport()->repaint();
    QCoreApplication::processEvents();
}

// One bind, or one header sort of a grid bound beforehand, in this process.
int gridRun(const QString& table, bool sort)
{
    adodb::Connection conn;
    conn.Open(connectionString(kDatabase));
    gridex::GridControl grid;
    grid.resize(900, 600);
    grid.show();
    QCoreApplication::processEvents();
    Measure m;
    const auto bind = [&] {
        auto rs = std::make_shared<adodb::Recordset>();
        rs->Open(QStringLiteral("Select * from ") + table, &conn, adodb::adOpenStatic, adodb::adLockReadOnly);
        grid.setBoundRecordset(rs);
        grid.PostBindCall();
        paint(grid);
    };
    if (!sort) {
        m.start();
        bind();
        m.stop();
        return m.print(grid.model()->rowCount(), grid.RowCount());
    }
    bind();
    m.start();
    grid.SortKeysClear();
    grid.SortKeysAdd(grid.Column(kSortColumn).ColumnIndex(), gridex::SortOrder::Ascending, 0);
    paint(grid);
    m.stop();
    return m.print(grid.model()->rowCount(), grid.RowCount());
}

// The first screen of the sorted rows with libpq alone, on the same kind of connection.
int referenceRun(const QString& table)
{
    adodb::Connection conn;
    conn.Open(connectionString(kDatabase));
    PGconn* c = adodb::sqlserver::nativeConnection(conn);
    Measure m;
    m.start();
    PQclear(PQexec(c, "BEGIN"));
    // Without case, as the grid sorts texts: the lower case in code-point
    // order, ASCII-only texts lowered by the cheaper C rules.
    const QByteArray text = kSortColumn.toUtf8();
    const QByteArray declare = "DECLARE screen SCROLL CURSOR FOR SELECT * FROM " + table.toUtf8()
                               + " ORDER BY (CASE WHEN octet_length(" + text + ") = char_length(" + text
                               + ") THEN lower(" + text + " COLLATE \"C\") ELSE lower(" + text
                               + ") END) COLLATE \"C\" ASC NULLS FIRST, id";
    PQclear(PQexec(c, declare.constData()));
    PGresult* r = PQexec(c, "FETCH FORWARD 256 FROM screen");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "reference failed: %s\n", PQerrorMessage(c));
        return 1;
    }
    QStringList cells;
    for (int row = 0; row < PQntuples(r); ++row)
        for (int col = 0; col < PQnfields(r); ++col)
            cells.append(QString::fromUtf8(PQgetvalue(r, row, col)));
    const int fetched = PQntuples(r);
    m.stop();
    PQclear(r);
    PQclear(PQexec(c, "COMMIT"));
    return m.print(fetched, -1);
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

Sample run(const QString& self, const QString& mode, const QString& table)
{
    QProcess p;
    p.start(self, {mode, table});
    p.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (p.exitCode() != 0 || parts.size() != 4) {
        std::fprintf(stderr, "%s of %s failed: %s\n", qPrintable(mode), qPrintable(table),
                     p.readAllStandardError().constData());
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
        return gridRun(args[2], false);
    if (args.size() == 3 && args[1] == QStringLiteral("--sort"))
        return gridRun(args[2], true);
    if (args.size() == 3 && args[1] == QStringLiteral("--reference"))
        return referenceRun(args[2]);

    const int small = args.size() > 1 ? args[1].toInt() : 1000;
    const int big = args.size() > 2 ? args[2].toInt() : 1000000;
    const int rounds = args.size() > 3 ? args[3].toInt() : 3;
    makeTables(small, big);

    const QStringList modes = {QStringLiteral("--bind"), QStringLiteral("--sort"), QStringLiteral("--reference")};
    const QStringList tables = {QStringLiteral("small_rows"), QStringLiteral("big_rows")};
    std::map<QString, std::vector<double>> ms, kb;
    std::printf("%-12s %-10s %10s %12s %14s %10s\n", "run", "table", "rows", "ms", "peak +KB", "fetched");
    for (int r = 0; r < rounds; ++r) {
        for (const QString& mode : modes) {
            for (const QString& table : tables) {
                const Sample s = run(app.applicationFilePath(), mode, table);
                const QString key = mode.mid(2) + QLatin1Char(' ') + table;
                ms[key].push_back(s.ms);
                kb[key].push_back(double(s.peakKb));
                std::printf("%-12s %-10s %10d %12.1f %14ld %10d\n", qPrintable(mode.mid(2)), qPrintable(table), s.rows,
                            s.ms, s.peakKb, s.fetched);
            }
        }
    }
    std::printf("\nmedians (ms, peak above resident KB):\n");
    for (const QString& mode : modes)
        for (const QString& table : tables) {
            const QString key = mode.mid(2) + QLatin1Char(' ') + table;
            std::printf("  %-22s %10.1f %10.0f\n", qPrintable(key), median(ms[key]), median(kb[key]));
        }
    const auto m = [&](const char* key) { return median(ms[QString::fromLatin1(key)]); };
    std::printf("\n%d-row sort %.1f ms (goal <= 2000 ms)\n", big, m("sort big_rows"));
    std::printf("ratio bind_big_over_small: %.2f (goal <= 2)\n", m("bind big_rows") / m("bind small_rows"));
    std::printf("ratio sort_big_over_small: %.2f\n", m("sort big_rows") / m("sort small_rows"));
    std::printf("ratio sort_over_reference_big: %.2f\n", m("sort big_rows") / m("reference big_rows"));
    std::printf("ratio sort_over_reference_small: %.2f\n", m("sort small_rows") / m("reference small_rows"));
    return 0;
}
