#pragma once
// The benchmarks' baselines over libpq: a prepared INSERT pipelined in
// batches, a file already in COPY's text format fed to COPY FROM STDIN, as a
// careful engineer loads a dump, and the same lines fed to one COPY per
// batch, each committing on its own.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <iterator>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace benchsupport {

// Runs `copyStatement` with the file's bytes; false (and `failed` names the
// step) when any step fails.
inline bool copyFileToServer(PGconn* c, const QByteArray& copyStatement, const QString& path, const char*& failed)
{
    const auto clear = [](PGresult* r) { PQclear(r); };
    const std::unique_ptr<PGresult, decltype(clear)> start(PQexec(c, copyStatement.constData()), clear);
    if (PQresultStatus(start.get()) != PGRES_COPY_IN)
        return failed = "copy", false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed = "copy file", false;
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    qint64 n = 0;
    while ((n = file.read(chunk.data(), chunk.size())) > 0)
        if (PQputCopyData(c, chunk.constData(), int(n)) != 1)
            return failed = "copy data", false;
    PQputCopyEnd(c, nullptr);
    bool ok = true;
    while (PGresult* r = PQgetResult(c)) {
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    if (!ok)
        failed = "copy end";
    return ok;
}

// Runs `copyStatement` once per `batch` lines of `lines` (each a row in
// COPY's text format, its line end included), each COPY committing its
// lines on its own; false (and `failed` names the step) when any step fails.
inline bool copyBatchesToServer(PGconn* c, const QByteArray& copyStatement, const std::vector<QByteArray>& lines,
                                size_t batch, const char*& failed)
{
    const auto clear = [](PGresult* r) { PQclear(r); };
    QByteArray data;
    for (size_t first = 0; first < lines.size(); first += batch) {
        const std::unique_ptr<PGresult, decltype(clear)> start(PQexec(c, copyStatement.constData()), clear);
        if (PQresultStatus(start.get()) != PGRES_COPY_IN)
            return failed = "copy", false;
        data.clear();
        for (size_t r = first; r < std::min(lines.size(), first + batch); ++r)
            data += lines[r];
        if (PQputCopyData(c, data.constData(), int(data.size())) != 1 || PQputCopyEnd(c, nullptr) != 1)
            return failed = "copy data", false;
        bool ok = true;
        while (PGresult* r = PQgetResult(c)) {
            ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        if (!ok)
            return failed = "copy end", false;
    }
    return true;
}

// Runs the prepared statement `statement` once per row of `rows` (each row
// a sequence of QByteArray texts, a null one sent as Null) in pipeline mode:
// batches of `batch` rows, each ended by a sync, each sent while the results
// of the one before are still on their way. Outside a transaction every
// sync commits its batch. False (and `failed` names the step) on a failure.
template <class Rows>
bool pipelinedInserts(PGconn* c, const char* statement, int columns, const Rows& rows, size_t batch,
                      const char*& failed)
{
    const auto clear = [](PGresult* r) { PQclear(r); };
    using Result = std::unique_ptr<PGresult, decltype(clear)>;
    const auto readBatch = [&](size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const Result r(PQgetResult(c), clear);
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
                return failed = "insert", false;
            const Result end(PQgetResult(c), clear);  // the end of this query's results
        }
        const Result sync(PQgetResult(c), clear);
        if (PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC)
            return failed = "sync", false;
        return true;
    };
    if (!PQenterPipelineMode(c))
        return failed = "pipeline", false;
    size_t inFlight = 0;
    std::vector<const char*> values(static_cast<size_t>(columns));
    for (size_t first = 0; first < rows.size(); first += batch) {
        const size_t count = std::min(batch, rows.size() - first);
        for (size_t r = first; r < first + count; ++r) {
            if (static_cast<size_t>(std::size(rows[r])) != values.size())
                return failed = "row width", false;
            std::transform(std::begin(rows[r]), std::end(rows[r]), values.begin(),
                           [](const QByteArray& v) { return v.isNull() ? nullptr : v.constData(); });
            if (!PQsendQueryPrepared(c, statement, columns, values.data(), nullptr, nullptr, 0))
                return failed = "send", false;
        }
        PQpipelineSync(c);
        if (inFlight && !readBatch(inFlight))
            return false;
        inFlight = count;
    }
    if (inFlight && !readBatch(inFlight))
        return false;
    PQexitPipelineMode(c);
    return true;
}

}  // namespace benchsupport
