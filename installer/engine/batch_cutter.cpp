#include "batch_cutter.h"

namespace dunvale::script {

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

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
    return !trimBlanks(batch).isEmpty();
}

}  // namespace dunvale::script
