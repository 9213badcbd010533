#pragma once
// A folder for tests of saves that must fail cleanly, on a full or a
// read-only file system.
//
// With `FullDisk::Tmpfs` a small tmpfs is mounted on a temporary folder (when
// this process may mount, as root may) and always unmounted again; `fill()`
// then uses up its space. With `FullDisk::FileSizeLimit`, or where mounting
// is not permitted, `fill()` lowers the process's file-size limit
// (RLIMIT_FSIZE, SIGXFSZ ignored) so that a write past kFileSizeLimit bytes of
// any file fails with EFBIG, as a full disk fails it; the limit is lifted
// again when the object ends.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

enum class FullDisk { Tmpfs, FileSizeLimit };

inline const char* fullDiskName(FullDisk f)
{
    return f == FullDisk::Tmpfs ? "Tmpfs" : "FileSizeLimit";
}

inline void PrintTo(FullDisk f, std::ostream* os)
{
    *os << fullDiskName(f);
}

class ScratchFileSystem {
public:
    static constexpr rlim_t kFileSizeLimit = 512;

    explicit ScratchFileSystem(FullDisk kind)
    {
        EXPECT_TRUE(m_dir.isValid());
        if (kind == FullDisk::Tmpfs)
            m_mounted = ::mount("tmpfs", path().toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                                "size=256k,mode=0755") == 0;
    }
    ~ScratchFileSystem()
    {
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
            ::signal(SIGXFSZ, m_oldHandler);
        }
        if (m_readOnlyFolder)
            ::chmod(path().toLocal8Bit().constData(), 0755);
        if (m_mounted && ::umount2(path().toLocal8Bit().constData(), 0) != 0)
            ::umount2(path().toLocal8Bit().constData(), MNT_DETACH);
    }
    ScratchFileSystem(const ScratchFileSystem&) = delete;
    ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // The names in the folder, the filler of a full tmpfs left out.
    QStringList entries() const
    {
        QStringList names = QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(QLatin1String(kFiller));
        return names;
    }

    // No room left for what a save writes.
    void fill()
    {
        if (m_mounted) {
            const int fd = ::open(filePath(QLatin1String(kFiller)).toLocal8Bit().constData(), O_WRONLY | O_CREAT, 0600);
            ASSERT_GE(fd, 0);
            const QByteArray chunk(4096, 'f');
            while (::write(fd, chunk.constData(), size_t(chunk.size())) > 0) {
            }
            ::close(fd);
            return;
        }
        ASSERT_FALSE(m_limited);
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &m_oldLimit), 0);
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_oldLimit;
        limited.rlim_cur = kFileSizeLimit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        m_limited = true;
    }

    // Writes refused: the tmpfs remounted read-only, else the folder made
    // read-only (which binds a process without root's override only).
    // False when neither can refuse this process a write.
    bool makeReadOnly()
    {
        if (m_mounted)
            return ::mount(nullptr, path().toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (::geteuid() == 0)
            return false;
        m_readOnlyFolder = ::chmod(path().toLocal8Bit().constData(), 0555) == 0;
        return m_readOnlyFolder;
    }

private:
    static constexpr const char* kFiller = "filler";
    QTemporaryDir m_dir;  // outlives the mount on it
    bool m_mounted = false;
    bool m_limited = false;
    bool m_readOnlyFolder = false;
    rlimit m_oldLimit{};
    sighandler_t m_oldHandler = SIG_DFL;
};

}  // namespace testsupport
