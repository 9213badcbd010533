// The installation log: one line per entry, the file opened and closed each time.
#include "install_log.h"

#include "module_state.h"

#include "../log_category.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dunvale::Global {

namespace {

QByteArray header()
{
    const QDateTime now = QDateTime::currentDateTime();
    return (QStringLiteral("LOG INSTALLAZIONE DATABASE MERIDEL PRO\n") + QStringLiteral("OPERAZIONE ESEGUITA IL : ")
            + now.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" ORE : ")
            + now.toString(QStringLiteral("HH:mm")) + QStringLiteral("\n\n"))
        .toUtf8();
}

// Opens the log for appending; `created` tells whether this call made it.
int openForAppending(const QByteArray& path, bool& created)
{
    created = false;
    int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        created = true;
        return fd;
    }
    if (errno == EEXIST)
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    return fd;
}

// The message as one line: control characters become blanks.
QString logLine(const QString& message)
{
    QString line = message;
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return line;
}

}  // namespace

QString logFilePath()
{
    return QDir(programDirectory()).filePath(QStringLiteral("Dunvale.log"));
}

void WriteLog(const QString& message, int16_t level) noexcept
{
    // A log that cannot be written never stops the installation: every
    // failure is only reported to the installer's logging category.
    try {
        const QString path = logFilePath();
        bool created = false;
        const int fd = openForAppending(QFile::encodeName(path), created);
        if (fd < 0) {
            qCWarning(lcInstaller) << "log entry lost:" << path << std::strerror(errno);
            return;
        }
        const QByteArray entry = (created ? header() : QByteArray())
            + (QString(qMax<int16_t>(level, 0), QLatin1Char('\t')) + logLine(message) + QLatin1Char('\n')).toUtf8();
        // One write per entry, so that an entry is one whole line; what a
        // short write left of it (a full disk) is cut off again.
        ssize_t written;
        do
            written = ::write(fd, entry.constData(), size_t(entry.size()));
        while (written < 0 && errno == EINTR);
        if (written != entry.size()) {
            qCWarning(lcInstaller) << "log entry lost:" << path << (written < 0 ? std::strerror(errno) : "short write");
            if (written > 0) {
                const off_t end = ::lseek(fd, 0, SEEK_END);
                if (end >= written && ::ftruncate(fd, end - written) != 0)
                    qCWarning(lcInstaller) << "cannot remove a partial log entry:" << path << std::strerror(errno);
            }
        }
        ::close(fd);
    } catch (...) {
        qCWarning(lcInstaller) << "log entry lost";
    }
}

}  // namespace dunvale::Global
