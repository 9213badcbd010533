/*
 * Thin wrappers over the host name, the executable's folder and pending-event processing.
 */
#include "system.h"

#include "automation/runtime_error.h"

#include <QCoreApplication>
#include <cerrno>
#include <unistd.h>

namespace win {

QString computerName()
{
    char buffer[256] = {};
    // The buffer is zero-filled and one byte is held back, so the name stays terminated even when
    // truncated.
    if (gethostname(buffer, sizeof buffer - 1) != 0) {
        const int code = errno;
        throw automation::RuntimeError(code, QStringLiteral("A system call returned an error code of %1").arg(code));
    }
    return QString::fromLocal8Bit(buffer);
}

QString programDirectory()
{
    return QCoreApplication::applicationDirPath();
}

void doEvents()
{
    QCoreApplication::processEvents();
}

}  // namespace win
