#pragma once
// A class's record in a registry file rewritten behind the registry's back,
// as a damaged or hand-edited file would hold it.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

// Sets the toolbox picture record of the class registered as `progId`.
inline void setToolboxRecord(const QString& registryPath, const QString& progId, const QString& record)
{
    QFile file(registryPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << registryPath.toStdString();
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray classes = root.value(QStringLiteral("classes")).toArray();
    bool found = false;
    for (qsizetype i = 0; i < classes.size(); ++i) {
        QJsonObject c = classes.at(i).toObject();
        if (c.value(QStringLiteral("progId")).toString() != progId)
            continue;
        c.insert(QStringLiteral("toolboxBitmap"), record);
        classes.replace(i, c);
        found = true;
    }
    ASSERT_TRUE(found) << progId.toStdString() << " is not in " << registryPath.toStdString();
    root.insert(QStringLiteral("classes"), classes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_GT(file.write(QJsonDocument(root).toJson()), 0);
}

}  // namespace testsupport
