#pragma once
// The benchmarks' COPY baseline: a file already in COPY's text format fed
// to a COPY ... FROM STDIN, as a careful engineer loads a dump.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <libpq-fe.h>
#include <memory>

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

}  // namespace benchsupport
