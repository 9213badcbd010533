// static_recordset_bench [ROWS]: fills tables of ROWS/100, ROWS/10 and ROWS
// rows (default 1,000,000), then, each in a fresh process, opens
// Recordset.Open("Select * from T", conn, adOpenStatic, adLockOptimistic),
// moves to the last row and reads it, and prints the time, the rows fetched
// from the server, the rows the cache holds and the peak resident memory.
// As a reference, in a fresh process too, the whole table read as one
// result (Connection.Execute), as a recordset without a cursor would.
//
// Runs against the project's PostgreSQL instance: PGSERVICEFILE names the
// service file with the service SQLEXPRESS (see README.md).
#include "support/process_stats.h"
#include "adodb/connection.h"
#include "adodb/recordset.h"
#include "win/system.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("meridel_static_bench");

QString connectionString(const QString& database)
{
    return QStringLiteral("Provider=SQLNCLI;Server=%1\\SQLEXPRESS;Database=%2; Trusted_Connection=yes;")
        .arg(win::computerName(), database);
}

QString tableName(long rows)
{
    return QStringLiteral("rows_%1").arg(rows);
}

void fill(const std::vector<long>& sizes)
{
    {
        adodb::Connection admin;
        admin.Open(connectionString(QStringLiteral("master")));
        admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
        admin.Execute(QStringLiteral("CREATE DATABASE %1").arg(kDatabase));
    }
    adodb::Connection conn;
    conn.Open(connectionString(kDatabase));
    for (long rows : sizes) {
        conn.Execute(QStringLiteral("CREATE TABLE %1 (id integer PRIMARY KEY, code varchar(20), "
                                    "description varchar(100), price numeric(12,2), since date)")
                         .arg(tableName(rows)));
        conn.Execute(QStringLiteral("INSERT INTO %1 SELECT g, 'C' || g, 'Product number ' || g, g % 10000 / 100.0, "
                                    "date '2020-01-01' + g % 1000 FROM generate_series(1, %2) g")
                         .arg(tableName(rows))
                         .arg(rows));
        conn.Execute(QStringLiteral("VACUUM ANALYZE %1").arg(tableName(rows)));
    }
}

// One measure in this process; prints one line of figures.
int measure(const QString& what, long rows)
{
    const long rssBefore = benchsupport::statusKb("VmRSS:");
    adodb::Connection conn;
    conn.Open(connectionString(kDatabase));
    const QString sql = QStringLiteral("Select * from ") + tableName(rows);
    QElapsedTimer t;
    t.start();
    if (what == QLatin1String("static")) {
        adodb::Recordset rs;
        rs.Open(sql, &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
        const double openMs = t.nsecsElapsed() / 1e6;
        rs.MoveLast();
        const long position = rs.AbsolutePosition();
        const QString last = rs.Fields(QStringLiteral("code")).Value().toString();
        const double lastMs = t.nsecsElapsed() / 1e6;
        std::printf("%ld %.2f %.2f %ld %ld %ld %ld %s\n", position, openMs, lastMs, rs.rows()->rowsRead(),
                    rs.rows()->rowsHeld(), rssBefore, benchsupport::statusKb("VmHWM:"), qPrintable(last));
    } else {
        auto rs = conn.Execute(sql);
        long count = 0;
        while (!rs->Eof()) {
            ++count;
            rs->MoveNext();
        }
        std::printf("%ld 0 %.2f %ld %ld %ld %ld -\n", count, t.nsecsElapsed() / 1e6, count, count, rssBefore,
                    benchsupport::statusKb("VmHWM:"));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--measure"))
        return measure(args.at(2), args.at(3).toLong());
    if (qEnvironmentVariable("PGSERVICEFILE").isEmpty()) {
        std::fprintf(stderr, "PGSERVICEFILE is not set (see bench/README.md)\n");
        return 2;
    }
    const long rows = args.size() > 1 ? args.at(1).toLong() : 1'000'000;
    const std::vector<long> sizes = {rows / 100, rows / 10, rows};
    fill(sizes);

    std::printf("| table rows | reader | open ms | to last row ms | rows fetched | rows held | RSS before KB | "
                "peak RSS KB |\n|---:|---|---:|---:|---:|---:|---:|---:|\n");
    for (long size : sizes) {
        for (const char* what : {"static", "whole"}) {
            if (QLatin1String(what) == QLatin1String("whole") && size != rows)
                continue;
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--measure"), QString::fromLatin1(what), QString::number(size)});
            if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                std::fprintf(stderr, "%s", child.readAllStandardError().constData());
                return 1;
            }
            const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
            if (f.size() < 7) {
                std::fprintf(stderr, "unexpected output\n");
                return 1;
            }
            std::printf("| %ld | %s | %s | %s | %s | %s | %s | %s |\n", size,
                        QLatin1String(what) == QLatin1String("static") ? "static recordset, MoveLast"
                                                                        : "whole result (Execute)",
                        f[1].constData(), f[2].constData(), f[3].constData(), f[4].constData(), f[5].constData(),
                        f[6].constData());
        }
    }
    return 0;
}
