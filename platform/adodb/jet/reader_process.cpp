#include "reader_process.h"

#include "automation/runtime_error.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace adodb::jet {

using automation::RuntimeError;

namespace {

constexpr size_t StderrCap = 16 * 1024;
constexpr size_t ReadChunk = 256 * 1024;

int64_t nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

QString readerExecutable()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!self.isEmpty()) {
        const QString beside = QFileInfo(self).absolutePath() + QStringLiteral("/mdbreader");
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
#ifdef MERIDEL_MDBREADER_PATH
    return QStringLiteral(MERIDEL_MDBREADER_PATH);
#else
    return QStringLiteral("mdbreader");
#endif
}

ReaderProcess::ReaderProcess(const QStringList& args, const ReaderLimits& limits, const QString& file)
    : m_limits(limits), m_file(file)
{
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw RuntimeError(automation::errc::UnspecifiedError, QStringLiteral("Cannot start the Access reader: no pipe."));
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        throw RuntimeError(automation::errc::UnspecifiedError, QStringLiteral("Cannot start the Access reader: no pipe."));
    }
    const QByteArray exe = QFile::encodeName(limits.executable.isEmpty() ? readerExecutable() : limits.executable);
    std::vector<QByteArray> argBytes;
    argBytes.push_back(exe);
    for (const QString& a : args)
        argBytes.push_back(QFile::encodeName(a));
    argBytes.push_back(QByteArray::number(qlonglong(limits.memoryMb)));
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // stdin and stdout from /dev/null: libmdb prints dumps on stdout, and
    // the rows go through descriptor 3.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    posix_spawn_file_actions_adddup2(&fa, out[1], 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int rc = ::posix_spawn(&m_pid, exe.constData(), &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    ::close(out[1]);
    ::close(err[1]);
    m_out = out[0];
    m_err = err[0];
    if (rc != 0) {
        m_pid = -1;
        stop();
        throw RuntimeError(automation::errc::UnspecifiedError,
                           QStringLiteral("Cannot start the Access reader %1: %2")
                               .arg(QString::fromLocal8Bit(exe), QString::fromLocal8Bit(std::strerror(rc))));
    }
    m_buf.reserve(qsizetype(ReadChunk));
}

ReaderProcess::~ReaderProcess()
{
    stop();
}

void ReaderProcess::stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    if (m_out >= 0)
        ::close(m_out);
    if (m_err >= 0)
        ::close(m_err);
    m_out = m_err = -1;
}

void ReaderProcess::drainStderr()
{
    char chunk[4096];
    const ssize_t n = ::read(m_err, chunk, sizeof chunk);
    if (n > 0) {
        if (size_t(m_stderr.size()) < StderrCap)
            m_stderr.append(chunk, qsizetype(std::min(size_t(n), StderrCap - size_t(m_stderr.size()))));
    } else if (n == 0) {
        ::close(m_err);
        m_err = -1;
    }
}

bool ReaderProcess::fill(size_t need)
{
    if (m_pos > 0 && (m_pos >= size_t(m_buf.size()) || m_pos > ReadChunk)) {
        m_buf.remove(0, qsizetype(m_pos));
        m_pos = 0;
    }
    int64_t deadline = nowMs() + m_limits.stallTimeoutMs;
    while (size_t(m_buf.size()) - m_pos < need) {
        if (m_out < 0)
            return false;
        pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        const int nfds = m_err >= 0 ? 2 : 1;
        const int64_t left = deadline - nowMs();
        if (left <= 0)
            damaged(QStringLiteral("the reader made no progress for %1 s").arg(m_limits.stallTimeoutMs / 1000.0));
        const int r = ::poll(fds, nfds, int(left));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            damaged(QStringLiteral("poll failed"));
        }
        if (nfds == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            drainStderr();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const qsizetype old = m_buf.size();
            const size_t want = std::max(need, ReadChunk);
            m_buf.resize(old + qsizetype(want));
            const ssize_t n = ::read(m_out, m_buf.data() + old, want);
            if (n < 0) {
                m_buf.resize(old);
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                damaged(QStringLiteral("cannot read from the reader"));
            }
            m_buf.resize(old + qsizetype(n));
            if (n == 0) {
                ::close(m_out);
                m_out = -1;
                return false;
            }
            deadline = nowMs() + m_limits.stallTimeoutMs;
        }
    }
    return true;
}

const char* ReaderProcess::take(size_t n)
{
    if (size_t(m_buf.size()) - m_pos < n && !fill(n)) {
        // The stream ended early: say how the reader ended.
        QString why = QStringLiteral("the reader stopped early");
        if (m_pid > 0) {
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_pid = -1;
            if (WIFSIGNALED(status))
                why = QStringLiteral("the reader ended on signal %1 (%2)")
                          .arg(WTERMSIG(status))
                          .arg(QString::fromLatin1(strsignal(WTERMSIG(status))));
            else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                why = QStringLiteral("the reader ended with status %1").arg(WEXITSTATUS(status));
        }
        damaged(why);
    }
    const char* p = m_buf.constData() + m_pos;
    m_pos += n;
    return p;
}

uint16_t ReaderProcess::u16()
{
    uint16_t v;
    std::memcpy(&v, take(2), 2);
    return v;
}

uint32_t ReaderProcess::u32()
{
    uint32_t v;
    std::memcpy(&v, take(4), 4);
    return v;
}

uint64_t ReaderProcess::u64()
{
    uint64_t v;
    std::memcpy(&v, take(8), 8);
    return v;
}

void ReaderProcess::finish()
{
    if (m_out >= 0) {
        ::close(m_out);
        m_out = -1;
    }
    if (m_pid > 0) {
        // The reader has sent its last message and is exiting; wait briefly,
        // then make sure.
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid || (r < 0 && errno != EINTR)) {
                m_pid = -1;
                break;
            }
            ::usleep(1000);
        }
    }
    stop();
}

void ReaderProcess::damaged(const QString& why)
{
    QString detail;
    if (m_err >= 0) {
        // Whatever the reader said before it ended.
        for (int i = 0; i < 16 && m_err >= 0; ++i) {
            pollfd p{m_err, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0)
                break;
            drainStderr();
        }
    }
    const QString said = QString::fromLocal8Bit(m_stderr).trimmed();
    if (!said.isEmpty()) {
        const QStringList lines = said.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        detail = QStringLiteral(" Reader output: ") + lines.mid(0, 3).join(QStringLiteral(" | "));
    }
    stop();
    throw RuntimeError(automation::errc::UnspecifiedError,
                       QStringLiteral("Cannot read '%1': file damaged (%2).%3").arg(m_file, why, detail),
                       QStringLiteral("Microsoft JET Database Engine"));
}

}  // namespace adodb::jet
