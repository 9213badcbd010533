#pragma once
// The reader process (mdbreader) seen from the provider: started with
// posix_spawn, its stream read with a stall time-out, its stderr kept (capped)
// for the error text, killed and reaped when no longer wanted.
#include "adodb/adodb_export.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <sys/types.h>

namespace adodb::jet {

// An owned file descriptor, closed when reset or destroyed.
class ADODB_EXPORT UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
    UniqueFd& operator=(UniqueFd&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_fd = o.m_fd;
            o.m_fd = -1;
        }
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset();

private:
    int m_fd = -1;
};

struct ADODB_EXPORT ReaderLimits {
    int stallTimeoutMs = 20000;  // longest wait for the reader's next bytes
    long memoryMb = 512;         // address-space limit of the reader
    QString executable;          // the reader program; empty: readerExecutable()
};

class ADODB_EXPORT ReaderProcess {
public:
    // Starts the reader; raises a RuntimeError when it cannot be started.
    ReaderProcess(const QStringList& args, const ReaderLimits& limits, const QString& file);
    ~ReaderProcess();
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    // Next `n` bytes of the stream. Raises the "file damaged" RuntimeError
    // when the reader ends, dies or stalls first.
    const char* take(size_t n);
    uint8_t u8() { return static_cast<uint8_t>(*take(1)); }
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();

    // Waits for the reader to end after its last message.
    void finish();

private:
    [[noreturn]] void damaged(const QString& why);
    bool fill(size_t need);  // false at end of stream
    void drainStderr();
    void stop();

    pid_t m_pid = -1;
    UniqueFd m_out;
    UniqueFd m_err;
    ReaderLimits m_limits;
    QString m_file;
    QByteArray m_buf;
    size_t m_pos = 0;
    QByteArray m_stderr;
};

// Where the reader executable is: beside the running program, else where the
// build put it.
ADODB_EXPORT QString readerExecutable();

}  // namespace adodb::jet
