/*
 * Starts the mdbreader process and reads its stream on the provider's side. The constructor spawns
 * the reader with its output on descriptor 3 and its stderr on a second pipe, and keeps only the
 * reading ends. take and the u16, u32 and u64 readers pull bytes through fill, which polls both
 * pipes under a stall deadline, reads stdout in large chunks and keeps up to StderrCap bytes of
 * stderr. When the stream ends short or stalls, damaged gathers the exit cause and the first lines
 * of stderr, kills and reaps the reader, and throws. finish waits briefly for a clean exit before
 * stop kills whatever remains.
 */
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

// Passed to posix_spawn, so the reader gets the provider's environment.
extern char** environ;

namespace adodb::jet {

using automation::RuntimeError;

namespace {

// Stderr kept for messages is capped; anything beyond the cap is still read and dropped, so the
// reader never blocks on a full pipe.
constexpr size_t StderrCap = 16 * 1024;
// The least size of each read from the output pipe, and the consumed prefix above which fill
// compacts the buffer.
constexpr size_t ReadChunk = 256 * 1024;

// Monotonic milliseconds, so the stall deadline does not move when the wall clock is changed.
int64_t nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

// Prefers an executable mdbreader in the running program's own directory, found through
// /proc/self/exe. Otherwise it uses the built-in path if one is defined, else the bare name.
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

namespace {

// The two ends of a pipe, each closed on exec.
struct Pipe {
    UniqueFd read;
    UniqueFd write;
    bool open()
    {
        int fds[2];
        // O_CLOEXEC keeps these ends out of the reader; the dup2 actions give it copies at 2 and
        // 3, which do survive exec.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read = UniqueFd(fds[0]);
        write = UniqueFd(fds[1]);
        return true;
    }
};

// posix_spawn's file actions and attributes, destroyed with their owner.
class SpawnFileActions {
public:
    SpawnFileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&m_attr); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attr); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &m_attr; }

private:
    posix_spawnattr_t m_attr;
};

}  // namespace

// Setting -1 after closing makes a second reset do nothing.
void UniqueFd::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

ReaderProcess::ReaderProcess(const QStringList& args, const ReaderLimits& limits, const QString& file)
    : m_limits(limits), m_file(file)
{
    Pipe out;
    Pipe err;
    if (!out.open() || !err.open())
        throw RuntimeError(automation::errc::UnspecifiedError, QStringLiteral("Cannot start the Access reader: no pipe."));
    // argv is the executable, then the caller's arguments, then the memory limit in MB as the last
    // argument.
    const QByteArray exe = QFile::encodeName(limits.executable.isEmpty() ? readerExecutable() : limits.executable);
    std::vector<QByteArray> argBytes;
    argBytes.push_back(exe);
    for (const QString& a : args)
        argBytes.push_back(QFile::encodeName(a));
    argBytes.push_back(QByteArray::number(qlonglong(limits.memoryMb)));
    std::vector<char*> argv;
    // These pointers point into argBytes, which must outlive the spawn call.
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // stdin and stdout from /dev/null: libmdb prints dumps on stdout, and
    // the rows go through descriptor 3.
    SpawnFileActions fa;
    posix_spawn_file_actions_addopen(fa.get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(fa.get(), 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(fa.get(), err.write.get(), 2);
    posix_spawn_file_actions_adddup2(fa.get(), out.write.get(), 3);
    SpawnAttributes attr;
    // An empty signal mask and SIGPIPE at its default in the child, whatever the provider blocks
    // or ignores, so a reader writing to a closed pipe ends at once.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(attr.get(), &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(attr.get(), &defaults);
    posix_spawnattr_setflags(attr.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int rc = ::posix_spawn(&m_pid, exe.constData(), fa.get(), attr.get(), argv.data(), environ);
    if (rc != 0) {
        m_pid = -1;
        throw RuntimeError(automation::errc::UnspecifiedError,
                           QStringLiteral("Cannot start the Access reader %1: %2")
                               .arg(QString::fromLocal8Bit(exe), QString::fromLocal8Bit(std::strerror(rc))));
    }
    // Only the reader holds the writing ends, so its end is the stream's end.
    m_out = std::move(out.read);
    m_err = std::move(err.read);
    m_buf.reserve(qsizetype(ReadChunk));
}

ReaderProcess::~ReaderProcess()
{
    stop();
}

void ReaderProcess::stop()
{
    // SIGKILL, then a blocking waitpid retried on EINTR, so no zombie is left behind.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    m_out.reset();
    m_err.reset();
}

void ReaderProcess::drainStderr()
{
    char chunk[4096];
    // One read of at most 4096 bytes. It is made only after poll reports the pipe ready, so it
    // does not block; 0 means stderr has ended.
    const ssize_t n = ::read(m_err.get(), chunk, sizeof chunk);
    if (n > 0) {
        // With 16,000 bytes already held and 1,000 read, only 384 are kept.
        if (size_t(m_stderr.size()) < StderrCap)
            m_stderr.append(chunk, qsizetype(std::min(size_t(n), StderrCap - size_t(m_stderr.size()))));
    } else if (n == 0) {
        m_err.reset();
    }
}

bool ReaderProcess::fill(size_t need)
{
    // The consumed prefix is dropped once all of it is consumed, or once it is more than
    // ReadChunk, so the buffer does not grow with the whole stream.
    if (m_pos > 0 && (m_pos >= size_t(m_buf.size()) || m_pos > ReadChunk)) {
        m_buf.remove(0, qsizetype(m_pos));
        m_pos = 0;
    }
    // The deadline restarts each time output arrives; stderr traffic alone does not extend it.
    int64_t deadline = nowMs() + m_limits.stallTimeoutMs;
    while (size_t(m_buf.size()) - m_pos < need) {
        if (!m_out.valid())
            return false;
        pollfd fds[2] = {{m_out.get(), POLLIN, 0}, {m_err.get(), POLLIN, 0}};
        // Once stderr has ended, only stdout is polled.
        const int nfds = m_err.valid() ? 2 : 1;
        const int64_t left = deadline - nowMs();
        if (left <= 0)
            damaged(QStringLiteral("the reader made no progress for %1 s").arg(m_limits.stallTimeoutMs / 1000.0));
        const int r = ::poll(fds, nfds, int(left));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            damaged(QStringLiteral("poll failed"));
        }
        // POLLHUP and POLLERR lead to a read as well, which then sees the end of the pipe.
        if (nfds == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            drainStderr();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const qsizetype old = m_buf.size();
            // Room for at least ReadChunk, so many small messages cost few system calls.
            const size_t want = std::max(need, ReadChunk);
            m_buf.resize(old + qsizetype(want));
            const ssize_t n = ::read(m_out.get(), m_buf.data() + old, want);
            if (n < 0) {
                // The buffer shrinks back before a retry or failure, so no unread bytes appear in
                // it.
                m_buf.resize(old);
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                damaged(QStringLiteral("cannot read from the reader"));
            }
            m_buf.resize(old + qsizetype(n));
            // End of stream: the reader has closed its end or exited.
            if (n == 0) {
                m_out.reset();
                return false;
            }
            deadline = nowMs() + m_limits.stallTimeoutMs;
        }
    }
    return true;
}

const char* ReaderProcess::take(size_t n)
{
    // fill runs only when fewer than n bytes are buffered; false means the stream ended first.
    if (size_t(m_buf.size()) - m_pos < n && !fill(n)) {
        // The stream ended early: say how the reader ended.
        QString why = QStringLiteral("the reader stopped early");
        if (m_pid > 0) {
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_pid = -1;
            // A signal, such as SIGKILL from stop, is reported by number and name, and a non-zero
            // exit by its status. Exit status 0 keeps the plain wording.
            if (WIFSIGNALED(status))
                why = QStringLiteral("the reader ended on signal %1 (%2)")
                          .arg(WTERMSIG(status))
                          .arg(QString::fromLatin1(strsignal(WTERMSIG(status))));
            else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                why = QStringLiteral("the reader ended with status %1").arg(WEXITSTATUS(status));
        }
        damaged(why);
    }
    // The pointer stays valid only until the next take, whose fill may compact or grow m_buf.
    const char* p = m_buf.constData() + m_pos;
    m_pos += n;
    return p;
}

uint16_t ReaderProcess::u16()
{
    uint16_t v;
    // memcpy reads the value in host byte order, which is the order the reader's Message wrote it
    // in.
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
    // Closing stdout first means a reader that is still writing gets SIGPIPE and ends instead of
    // blocking.
    m_out.reset();
    if (m_pid > 0) {
        // The reader has sent its last message and is exiting; wait briefly,
        // then make sure.
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            // An error other than EINTR, such as no child left to reap, also ends the wait.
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
    if (m_err.valid()) {
        // Whatever the reader said before it ended.
        for (int i = 0; i < 16 && m_err.valid(); ++i) {
            pollfd p{m_err.get(), POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0)
                break;
            drainStderr();
        }
    }
    const QString said = QString::fromLocal8Bit(m_stderr).trimmed();
    if (!said.isEmpty()) {
        // Only the first three non-empty lines go into the message, joined by " | ".
        const QStringList lines = said.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        detail = QStringLiteral(" Reader output: ") + lines.mid(0, 3).join(QStringLiteral(" | "));
    }
    // stop runs before the throw, so the process is reaped and both pipes are closed.
    stop();
    throw RuntimeError(automation::errc::UnspecifiedError,
                       QStringLiteral("Cannot read '%1': file damaged (%2).%3").arg(m_file, why, detail),
                       QStringLiteral("Microsoft JET Database Engine"));
}

}  // namespace adodb::jet
