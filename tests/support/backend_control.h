#pragma once
// The server process behind a provider connection, as tests drive it: ended
// from another session (as an administrator or a crash would end it), or
// stopped and continued (a server that hangs).
#include "pg_test_env.h"

#include "adodb/sqlserver/pg_native.h"

#include <csignal>
#include <sys/types.h>

namespace testsupport {

inline int backendPid(adodb::Connection& connection)
{
    return PQbackendPID(adodb::sqlserver::nativeConnection(connection));
}

// Ends the backend and waits until it is gone.
inline void terminateBackend(int pid)
{
    pg::exec(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid));
}

// Stops the backend process for the scope's life, then lets it go on.
class StoppedBackend {
public:
    explicit StoppedBackend(int pid) : m_pid(pid) { ::kill(m_pid, SIGSTOP); }
    ~StoppedBackend() { ::kill(m_pid, SIGCONT); }
    StoppedBackend(const StoppedBackend&) = delete;
    StoppedBackend& operator=(const StoppedBackend&) = delete;

private:
    pid_t m_pid;
};

}  // namespace testsupport
