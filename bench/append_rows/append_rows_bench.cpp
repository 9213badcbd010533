// append_rows_bench [ROWS] [BIG_ROWS]: appends ROWS (default 100,000) product
// rows through a Recordset (AddNew, field assignments, Update), and in the
// same run the same rows through a bare libpq prepared INSERT per row on the
// same connection and through COPY FROM STDIN; prints rows/s of each and the
// ratios. Then opens a recordset to append on a table of BIG_ROWS rows
// (default 1,000,000) and on an empty one, and prints the time to open and
// append and the resident memory before and after.
//
// Runs against the project's PostgreSQL instance: PGSERVICEFILE names the
// service file with the service SQLEXPRESS (see run-append.sh).
#include "support/process_stats.h"
#include "adodb/connection.h"
#include "adodb/recordset.h"
#include "adodb/sqlserver/pg_native.h"
#include "win/system.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <libpq-fe.h>
#include <memory>

using automation::Variant;

using benchsupport::resetPeak;

namespace {

// Name of the database that main drops and recreates at the start and drops again at the end, so
// each run begins with no tables from an earlier run.
const QString kDatabase = QStringLiteral("meridel_append_bench");

// Lets std::unique_ptr close a libpq connection with PQfinish when the admin connection leaves its
// block.
struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
// Frees a libpq result with PQclear, so every result this file checks is released when its Result
// goes out of scope.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Counts command, tuples and copy-in statuses as success. Any other status prints the label with
// the result's and the connection's error text and ends the whole process with code 1, so callers
// never see a failure return.
void check(PGconn* c, PGresult* r, const char* what)
{
    const ExecStatusType s = PQresultStatus(r);
    // PGRES_COPY_IN must pass because the COPY ... FROM STDIN issued through exec answers with it
    // before any data is sent.
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && s != PGRES_COPY_IN) {
        std::fprintf(stderr, "%s: %s%s\n", what, PQresultErrorMessage(r), PQerrorMessage(c));
        std::exit(1);
    }
}

// Runs one SQL text and checks it, using the SQL itself as the label in any error message.
void exec(PGconn* c, const char* sql)
{
    Result r(PQexec(c, sql));
    check(c, r.get(), sql);
}

// One product as a program would hold it before writing it.
struct Product {
    QString code;
    QString description;
    QString price;  // exact decimal text
    QDate validFrom;
    bool active;
};

// Builds count rows numbered from offset to offset+count-1. For i = 7, code is "P00000007", price
// is "7.07", validFrom is 2000-01-08, and active is false only when i is a multiple of 3.
std::vector<Product> makeProducts(int count, int offset)
{
    std::vector<Product> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = offset; i < offset + count; ++i) {
        rows.push_back(Product{QStringLiteral("P%1").arg(i, 8, 10, QLatin1Char('0')),
                               QStringLiteral("Prodotto %1, categoria %2, confezione da %3 pezzi")
                                   .arg(i)
                                   .arg(i % 37)
                                   .arg(1 + i % 24),
                               QStringLiteral("%1.%2").arg(i % 100000).arg(i % 100, 2, 10, QLatin1Char('0')),
                               QDate(2000, 1, 1).addDays(i % 9000), i % 3 != 0});
    }
    return rows;
}

// Column list appended after a table name. Since the server generates id, every writer supplies
// only the other five columns.
const char* kSchema =
    "(id integer generated always as identity primary key, code varchar(20) not null, "
    "description varchar(100) not null, price numeric(12,2) not null, valid_from date not null, "
    "active boolean not null)";

// Sends the drop and the create as two statements in one PQexec, so the table starts empty with
// the same schema on every run.
void createTable(PGconn* c, const char* name)
{
    exec(c, (QByteArray("DROP TABLE IF EXISTS ") + name + "; CREATE TABLE " + name + " " + kSchema).constData());
}

// Through the ADO stand-in: what the installer and the transfer do per row.
double appendWithRecordset(adodb::Connection& conn, const std::vector<Product>& rows, size_t from, size_t to)
{
    // The timer starts before Open, so each round's time includes opening the recordset on
    // everything already written to products_ado, not only the row writes.
    adodb::Recordset rs;
    QElapsedTimer t;
    t.start();
    rs.Open(QStringLiteral("Select * from products_ado"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    for (size_t i = from; i < to; ++i) {
        const Product& p = rows[i];
        rs.AddNew();
        rs.Fields(QStringLiteral("code")).setValue(Variant::fromString(p.code));
        rs.Fields(QStringLiteral("description")).setValue(Variant::fromString(p.description));
        rs.Fields(QStringLiteral("price")).setValue(Variant::fromDecimal(p.price));
        // The date becomes a datetime at midnight UTC.
        rs.Fields(QStringLiteral("valid_from")).setValue(Variant::fromDateTime(QDateTime(p.validFrom, QTime(0, 0), Qt::UTC)));
        rs.Fields(QStringLiteral("active")).setValue(Variant::fromBoolean(p.active));
        rs.Update();
    }
    rs.Close();
    return t.nsecsElapsed() / 1e9;
}

// The reference: one prepared INSERT per row, values formatted as text.
double appendBare(PGconn* c, const std::vector<Product>& rows, size_t from, size_t to)
{
    // Times only the row loop. main prepares the statement bare_insert once, before any round.
    QElapsedTimer t;
    t.start();
    for (size_t i = from; i < to; ++i) {
        const Product& p = rows[i];
        const QByteArray code = p.code.toUtf8();
        const QByteArray description = p.description.toUtf8();
        const QByteArray price = p.price.toLatin1();
        const QByteArray date = p.validFrom.toString(Qt::ISODate).toLatin1();
        // Five parameters. Null length and format arrays make libpq send all of them as text, with
        // booleans as t or f.
        const char* values[] = {code.constData(), description.constData(), price.constData(), date.constData(),
                                p.active ? "t" : "f"};
        // Each call waits for its own result. Outside a transaction each INSERT commits on its
        // own, which matches the "autocommit per row" heading printed later.
        Result r(PQexecPrepared(c, "bare_insert", 5, values, nullptr, nullptr, 0));
        check(c, r.get(), "bare insert");
    }
    return t.nsecsElapsed() / 1e9;
}

// Writes all rows in a single COPY in PostgreSQL's text format: fields separated by tabs, one line
// per row.
double appendCopy(PGconn* c, const std::vector<Product>& rows)
{
    QElapsedTimer t;
    t.start();
    // exec accepts PGRES_COPY_IN, so the connection stays in copy mode for the PQputCopyData calls
    // that follow.
    exec(c, "COPY products_copy (code, description, price, valid_from, active) FROM STDIN");
    QByteArray buffer;
    for (const Product& p : rows) {
        buffer += p.code.toUtf8() + '\t' + p.description.toUtf8() + '\t' + p.price.toLatin1() + '\t'
                  + p.validFrom.toString(Qt::ISODate).toLatin1() + '\t' + (p.active ? "t" : "f") + '\n';
        // Sends the buffer once it passes 65,536 bytes, so client memory stays near that size
        // whatever the row count.
        if (buffer.size() > 1 << 16) {
            PQputCopyData(c, buffer.constData(), static_cast<int>(buffer.size()));
            buffer.clear();
        }
    }
    // Sends the remainder, which may be empty, and ends the copy. The first result then carries
    // the COPY's outcome, and the loop drains any further results so the connection can take the
    // next command.
    PQputCopyData(c, buffer.constData(), static_cast<int>(buffer.size()));
    PQputCopyEnd(c, nullptr);
    Result r(PQgetResult(c));
    check(c, r.get(), "copy");
    while (PGresult* more = PQgetResult(c))
        PQclear(more);
    return t.nsecsElapsed() / 1e9;
}

// Times are in milliseconds. Memory values are the kB figures returned by statusKb for VmRSS and
// VmHWM.
struct OpenCost {
    double openMs;
    double appendMs;
    long rssBeforeKb;
    long rssAfterKb;
    long peakKb;
};

OpenCost openAndAppend(adodb::Connection& conn, const char* table, int appended)
{
    // Offset 50,000,000 keeps these codes apart from the ones written by the earlier comparison.
    // The rows are built before the first memory reading, so they count in both readings alike.
    const std::vector<Product> rows = makeProducts(appended, 50'000'000);
    OpenCost cost{};
    resetPeak();
    cost.rssBeforeKb = benchsupport::statusKb("VmRSS:");
    adodb::Recordset rs;
    QElapsedTimer t;
    t.start();
    rs.Open(QStringLiteral("Select * from ") + QString::fromLatin1(table), &conn, adodb::adOpenStatic,
            adodb::adLockOptimistic);
    // Records the open time alone, then restarts the timer so that appendMs covers only the
    // AddNew/Update loop.
    cost.openMs = t.nsecsElapsed() / 1e6;
    t.restart();
    for (const Product& p : rows) {
        rs.AddNew();
        rs.Fields(QStringLiteral("code")).setValue(Variant::fromString(p.code));
        rs.Fields(QStringLiteral("description")).setValue(Variant::fromString(p.description));
        rs.Fields(QStringLiteral("price")).setValue(Variant::fromDecimal(p.price));
        rs.Fields(QStringLiteral("valid_from")).setValue(Variant::fromDateTime(QDateTime(p.validFrom, QTime(0, 0), Qt::UTC)));
        rs.Fields(QStringLiteral("active")).setValue(Variant::fromBoolean(p.active));
        rs.Update();
    }
    cost.appendMs = t.nsecsElapsed() / 1e6;
    // Memory is read before Close, while the recordset is still open on its table.
    cost.rssAfterKb = benchsupport::statusKb("VmRSS:");
    cost.peakKb = benchsupport::statusKb("VmHWM:");
    rs.Close();
    return cost;
}

}  // namespace

int main(int argc, char** argv)
{
    // Positional arguments. atoi turns text that is not a number into 0.
    const int rowsWanted = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const int bigRows = argc > 2 ? std::atoi(argv[2]) : 1'000'000;
    // Checks only that the variable is set; libpq reads the service SQLEXPRESS from the file it
    // names. Exit code 2 sets this case apart from a failed connection, which exits with 1.
    if (qEnvironmentVariable("PGSERVICEFILE").isEmpty()) {
        std::fprintf(stderr, "PGSERVICEFILE is not set (run bench/run-append.sh)\n");
        return 2;
    }

    {
        // The admin session connects to the database postgres, because PostgreSQL cannot drop the
        // database a session is connected to.
        const char* keys[] = {"service", "dbname", nullptr};
        const char* values[] = {"SQLEXPRESS", "postgres", nullptr};
        std::unique_ptr<PGconn, ConnDeleter> admin(PQconnectdbParams(keys, values, 0));
        if (PQstatus(admin.get()) != CONNECTION_OK) {
            std::fprintf(stderr, "%s", PQerrorMessage(admin.get()));
            return 1;
        }
        // The empty notice processor silences server notices, such as the "skipping" notice from
        // DROP ... IF EXISTS.
        PQsetNoticeProcessor(admin.get(), [](void*, const char*) {}, nullptr);
        // WITH (FORCE) ends any sessions still connected to the bench database, so the drop does
        // not fail because of them.
        exec(admin.get(), ("DROP DATABASE IF EXISTS " + kDatabase.toUtf8() + " WITH (FORCE)").constData());
        exec(admin.get(), ("CREATE DATABASE " + kDatabase.toUtf8()).constData());
    }

    adodb::Connection conn;
    conn.Open(QStringLiteral("Provider=SQLNCLI;Server=%1\\SQLEXPRESS;Database=%2; Trusted_Connection=yes;MARS Connection=True;")
                  .arg(win::computerName(), kDatabase));
    // Takes the PGconn beneath the recordset connection, so the bare INSERT and COPY writers run
    // on the same session the recordsets use.
    PGconn* raw = adodb::sqlserver::nativeConnection(conn);
    PQsetNoticeProcessor(raw, [](void*, const char*) {}, nullptr);
    // Any value of BENCH_ASYNC_COMMIT turns this on for the whole session, so the recordset writes
    // stop waiting for the commit flush as well.
    if (qEnvironmentVariableIsSet("BENCH_ASYNC_COMMIT"))
        exec(raw, "SET synchronous_commit = off");
    createTable(raw, "products_ado");
    createTable(raw, "products_bare");
    createTable(raw, "products_copy");
    {
        Result r(PQprepare(raw, "bare_insert",
                           "INSERT INTO products_bare (code, description, price, valid_from, active) "
                           "VALUES ($1, $2, $3, $4, $5)",
                           0, nullptr));
        check(raw, r.get(), "prepare");
    }

    const std::vector<Product> rows = makeProducts(rowsWanted, 1);
    // Alternate the two row-by-row writers in rounds of about 1,000 rows, so
    // that drift of the machine (checkpoints, other load, fsync times) falls
    // on both alike. Each round of ours opens its recordset anew.
    const int rounds = std::max(2, rowsWanted / 1000);
    // Wall and client CPU seconds, summed per writer over all rounds.
    double ours = 0, bare = 0, oursCpu = 0, bareCpu = 0;
    const auto runOurs = [&](size_t from, size_t to) {
        const double c = benchsupport::cpuSeconds();
        ours += appendWithRecordset(conn, rows, from, to);
        oursCpu += benchsupport::cpuSeconds() - c;
    };
    const auto runBare = [&](size_t from, size_t to) {
        const double c = benchsupport::cpuSeconds();
        bare += appendBare(raw, rows, from, to);
        bareCpu += benchsupport::cpuSeconds() - c;
    };
    for (int r = 0; r < rounds; ++r) {
        // Splits the rows into consecutive slices using integer division. With 100,000 rows there
        // are 100 rounds, and round 3 covers rows 3,000 to 4,000. Each writer writes every slice
        // into its own table.
        const size_t from = rows.size() * static_cast<size_t>(r) / rounds;
        const size_t to = rows.size() * static_cast<size_t>(r + 1) / rounds;
        // Even rounds start with the recordset and odd rounds with the bare INSERT, so neither
        // writer always runs second.
        if (r % 2 == 0) {
            runOurs(from, to);
            runBare(from, to);
        } else {
            runBare(from, to);
            runOurs(from, to);
        }
    }
    // COPY runs once over all rows, after the alternating rounds.
    const double copy = appendCopy(raw, rows);

    const double n = static_cast<double>(rows.size());
    std::printf("Appending %d product rows (autocommit per row; COPY in one statement)\n", rowsWanted);
    std::printf("  %-40s %10.0f rows/s  (%6.1f s)\n", "Recordset AddNew/Update", n / ours, ours);
    std::printf("  %-40s %10.0f rows/s  (%6.1f s)\n", "bare prepared INSERT (same connection)", n / bare, bare);
    std::printf("  %-40s %10.0f rows/s  (%6.1f s)\n", "COPY FROM STDIN", n / copy, copy);
    // Both writers wrote n rows, so bare/ours is the recordset's throughput over the bare
    // INSERT's: 34 s against 40 s gives 0.85.
    std::printf("  ratio Recordset / prepared INSERT: %.3f (goal >= 0.85)\n", bare / ours);
    // Converts CPU seconds per row into microseconds.
    std::printf("  client CPU per row: Recordset %.1f us, prepared INSERT %.1f us\n", oursCpu / n * 1e6,
                bareCpu / n * 1e6);
    std::printf("  ratio Recordset / COPY:            %.3f\n", copy / ours);

    // A recordset opened to append costs the same whatever the table holds.
    exec(raw, "DROP TABLE IF EXISTS products_big");
    exec(raw, (QByteArray("CREATE TABLE products_big ") + kSchema).constData());
    {
        // Fills the big table on the server in one INSERT ... SELECT over generate_series, with
        // values shaped like those from makeProducts.
        const QByteArray fill = "INSERT INTO products_big (code, description, price, valid_from, active) "
                                "SELECT 'B' || lpad(i::text, 8, '0'), 'Prodotto ' || i || ', categoria ' || i % 37, "
                                "(i % 100000) + (i % 100) / 100.0, date '2000-01-01' + i % 9000, i % 3 <> 0 "
                                "FROM generate_series(1, " + QByteArray::number(bigRows) + ") i";
        exec(raw, fill.constData());
        // Runs as a statement of its own, as VACUUM requires. Refreshes the table's statistics
        // before the recordset opens it.
        exec(raw, "VACUUM ANALYZE products_big");
    }
    createTable(raw, "products_empty");
    const int appended = 1000;
    // Both calls append the same 1,000 rows, built from the same offset, to different tables, so
    // only the table's existing size differs.
    const OpenCost empty = openAndAppend(conn, "products_empty", appended);
    const OpenCost big = openAndAppend(conn, "products_big", appended);
    std::printf("\nOpening \"Select * from T\" to append %d rows\n", appended);
    std::printf("  %-22s %9s %12s %14s %14s %12s\n", "table", "open ms", "append ms", "RSS before KB",
                "RSS after KB", "peak KB");
    std::printf("  %-22s %9.2f %12.1f %14ld %14ld %12ld\n", "empty", empty.openMs, empty.appendMs, empty.rssBeforeKb,
                empty.rssAfterKb, empty.peakKb);
    std::printf("  %-22s %9.2f %12.1f %14ld %14ld %12ld\n", QByteArray::number(bigRows).append(" rows").constData(),
                big.openMs, big.appendMs, big.rssBeforeKb, big.rssAfterKb, big.peakKb);

    // Closes the bench connection before the admin session drops the database.
    conn.Close();
    {
        const char* keys[] = {"service", "dbname", nullptr};
        const char* values[] = {"SQLEXPRESS", "postgres", nullptr};
        // This connection's status is not checked. If it fails, exec prints the error and exits
        // with 1.
        std::unique_ptr<PGconn, ConnDeleter> admin(PQconnectdbParams(keys, values, 0));
        PQsetNoticeProcessor(admin.get(), [](void*, const char*) {}, nullptr);
        exec(admin.get(), ("DROP DATABASE IF EXISTS " + kDatabase.toUtf8() + " WITH (FORCE)").constData());
    }
    return 0;
}
