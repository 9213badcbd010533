#include "atomic_file.h"

#include "log_category.h"
#include "variant.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace automation {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// 0 when every byte went to the file, else the system's error number (a
// write that makes no progress counts as a full disk).
int writeFully(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

// The folder entry of the rename is made durable too; when the folder
// cannot be synced the new file is in place all the same.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        qCWarning(lcAutomation) << "cannot sync the folder" << folder << systemReason(errno);
    if (fd >= 0)
        ::close(fd);
}

}  // namespace

FileWriteError::FileWriteError(QString path, QString reason)
    : RuntimeError(errc::PathFileAccessError,
                   QStringLiteral("%1: %2 (%3)").arg(vbErrorText(errc::PathFileAccessError), path, reason)),
      m_path(std::move(path)), m_reason(std::move(reason))
{
}

// Collects small writes into large ones; never throws into the code that
// streams into it and keeps the first failure for commit().
class AtomicFile::Device : public QIODevice {
public:
    explicit Device(const int& fd) : m_fd(fd) { open(QIODevice::WriteOnly); }

    int error() const { return m_error; }

    bool writeOut()
    {
        if (m_error == 0 && !m_pending.isEmpty())
            m_error = m_fd < 0 ? EBADF : writeFully(m_fd, m_pending.constData(), m_pending.size());
        m_pending.clear();
        return m_error == 0;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Accepts every write, so that the streaming writer runs to its end;
    // after a failure the bytes are dropped and commit() raises.
    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_error != 0)
            return size;
        m_pending.append(data, size);
        if (m_pending.size() >= kChunk)
            writeOut();
        return size;
    }

private:
    static constexpr qsizetype kChunk = 64 * 1024;
    const int& m_fd;  // the file's, closed on failure
    int m_error = 0;
    QByteArray m_pending;
};

AtomicFile::AtomicFile(const QString& path) : m_path(path)
{
    const QFileInfo info(path);
    m_target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    const QFileInfo target(m_target);
    const QString prefix = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.');
    // The new file is created with the umask's permissions; a file it
    // replaces passes its own on.
    int error = 0;
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_tempName = QFile::encodeName(prefix + QString::number(QRandomGenerator::global()->generate64(), 36)
                                       + QStringLiteral(".tmp"));
        m_fd = ::open(m_tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        error = errno;
        if (m_fd < 0 && error != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_tempName.clear();
        fail(systemReason(error));
    }
    struct stat old {};
    if (::stat(QFile::encodeName(m_target).constData(), &old) == 0 && S_ISREG(old.st_mode)
        && ::fchmod(m_fd, old.st_mode & 07777) != 0)
        fail(systemReason(errno));
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_tempName.isEmpty() && ::unlink(m_tempName.constData()) != 0)
        qCWarning(lcAutomation) << "cannot remove the temporary file" << QFile::decodeName(m_tempName)
                                << systemReason(errno);
}

void AtomicFile::fail(const QString& reason)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_tempName.isEmpty())
        ::unlink(m_tempName.constData());
    m_tempName.clear();
    throw FileWriteError(m_path, reason);
}

void AtomicFile::writeAll(const char* data, qint64 size)
{
    if (m_fd < 0)
        throw FileWriteError(m_path, QStringLiteral("the file is no longer open"));
    if (const int error = writeFully(m_fd, data, size))
        fail(systemReason(error));
}

void AtomicFile::write(const QByteArray& bytes)
{
    if (m_device && !m_device->writeOut())
        fail(systemReason(m_device->error()));
    writeAll(bytes.constData(), bytes.size());
}

QIODevice& AtomicFile::device()
{
    if (!m_device)
        m_device = std::make_unique<Device>(m_fd);
    return *m_device;
}

void AtomicFile::commit()
{
    if (m_fd < 0)
        throw FileWriteError(m_path, QStringLiteral("the file is no longer open"));
    if (m_device && !m_device->writeOut())
        fail(systemReason(m_device->error()));
    if (::fsync(m_fd) != 0)
        fail(systemReason(errno));
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(systemReason(errno));
    if (::rename(m_tempName.constData(), QFile::encodeName(m_target).constData()) != 0)
        fail(systemReason(errno));
    m_committed = true;
    syncFolder(QFileInfo(m_target).absolutePath());
}

void writeFileAtomically(const QString& path, const QByteArray& content)
{
    AtomicFile file(path);
    file.write(content);
    file.commit();
}

}  // namespace automation
