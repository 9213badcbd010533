// The installation log: one line per entry, the file opened and closed each time.
#include "install_log.h"

#include "module_state.h"

#include "automation/resume_next.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dunvale::Global {

QString logFilePath()
{
    return QDir(programDirectory()).filePath(QStringLiteral("Dunvale.log"));
}

void WriteLog(const QString& message, int16_t level)
{
    // A log that cannot be written never stops the installation.
    automation::ResumeNext().step([&] {
        const QString path = logFilePath();
        const bool isNew = !QFileInfo::exists(path);
        QFile file(path);
        if (!file.open(isNew ? QIODevice::WriteOnly : QIODevice::WriteOnly | QIODevice::Append))
            return;
        QString text;
        if (isNew) {
            const QDateTime now = QDateTime::currentDateTime();
            text += QStringLiteral("LOG INSTALLAZIONE DATABASE MERIDEL PRO\n");
            text += QStringLiteral("OPERAZIONE ESEGUITA IL : ") + now.toString(QStringLiteral("dd/MM/yyyy"))
                + QStringLiteral(" ORE : ") + now.toString(QStringLiteral("HH:mm")) + QLatin1Char('\n');
            text += QLatin1Char('\n');
        }
        text += QString(qMax<int16_t>(level, 0), QLatin1Char('\t')) + message + QLatin1Char('\n');
        file.write(text.toUtf8());
        file.close();
    });
}

}  // namespace dunvale::Global
