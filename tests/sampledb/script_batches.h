#pragma once
// A script cut into batches the way the installer's runner cuts it: every
// line gets CR LF, the text is split at "GO" + CR LF.
#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace sampledb_test {

inline QStringList scriptBatches(const QString& path, const QString& database = {})
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    QString text;
    while (!in.atEnd())
        text += in.readLine() + QStringLiteral("\r\n");
    if (!database.isEmpty())
        text.replace(QStringLiteral("@DB@"), database);
    return text.split(QStringLiteral("GO\r\n"));
}

}  // namespace sampledb_test
