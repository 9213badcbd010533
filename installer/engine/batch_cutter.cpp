/*
 * Prepares script text for running: it substitutes the database name, splits on kBatchSeparator
 * keeping empty pieces, and treats a batch as runnable when VB trimming leaves something.
 */
#include "batch_cutter.h"

namespace dunvale::script {

QString replaceDatabase(const QString& scriptText, const QString& database)
{
    QString out = scriptText;
    out.replace(QStringLiteral("@DB@"), database, Qt::CaseSensitive);
    return out;
}

QStringList cutBatches(const QString& scriptText)
{
    return scriptText.split(QString::fromUtf16(kBatchSeparator), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

bool isRunnable(const QString& batch)
{
    return !automation::vbTrim(batch).isEmpty();
}

}  // namespace dunvale::script
