#pragma once
// A loopback proxy in front of the instance's TCP port that passes sessions
// through as they are and holds every cancel request on its way: a held
// request goes on to the server only once a session has sent something more
// (its next statement), or after `hold` at the latest. So a cancel that a
// client sends for a statement that then ends on its own lands late, at the
// moment that does the most harm.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <tuple>
#include <vector>

namespace testsupport {

class CancelHoldingProxy {
public:
    explicit CancelHoldingProxy(int serverPort, std::chrono::milliseconds hold = std::chrono::milliseconds(2000))
        : m_serverPort(serverPort), m_hold(hold)
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = loopback(0);
        socklen_t len = sizeof addr;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || listen(m_listen, 8) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~CancelHoldingProxy()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const Session& s : m_sessions) {
            close(s.client);
            close(s.server);
        }
        for (const Held& h : m_held)
            close(h.client);
        for (int fd : m_unsorted)
            close(fd);
        if (m_listen >= 0)
            close(m_listen);
    }
    CancelHoldingProxy(const CancelHoldingProxy&) = delete;
    CancelHoldingProxy& operator=(const CancelHoldingProxy&) = delete;

    // The proxy's port; 0 when it could not be set up.
    int port() const { return m_port; }
    // Cancel requests passed on to the server so far.
    int cancelsPassed() const { return m_passed; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr uint32_t kCancelCode = 80877102;

    struct Session {
        int client, server;
    };
    struct Held {
        int client;
        char packet[16];
        unsigned long sentBefore;  // session bytes when it came
        Clock::time_point since;
    };

    static sockaddr_in loopback(int port)
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        return addr;
    }
    int connectServer() const
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in addr = loopback(m_serverPort);
        if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
            return fd;
        if (fd >= 0)
            close(fd);
        return -1;
    }
    static bool sendAll(int fd, const char* data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    // A new connection, once its first packet's length and code are there:
    // a cancel request is held, anything else becomes a session.
    bool sortOut(int fd)
    {
        char head[8];
        const ssize_t n = recv(fd, head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
        if (n < 8 && (n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))))
            return false;  // not all there yet
        if (n <= 0) {
            close(fd);
            return true;
        }
        uint32_t code;
        std::memcpy(&code, head + 4, 4);
        if (ntohl(code) == kCancelCode) {
            Held held{fd, {}, m_sent, Clock::now()};
            if (recv(fd, held.packet, sizeof held.packet, MSG_WAITALL) == ssize_t(sizeof held.packet))
                m_held.push_back(held);
            else
                close(fd);
            return true;
        }
        const int server = connectServer();
        if (server < 0)
            close(fd);
        else
            m_sessions.push_back({fd, server});
        return true;
    }

    void passOn(const Held& h)
    {
        const int server = connectServer();
        if (server >= 0) {
            if (sendAll(server, h.packet, sizeof h.packet)) {
                char rest[64];
                while (recv(server, rest, sizeof rest, 0) > 0) {
                }  // the server ends the request's connection once it has passed it on
                ++m_passed;
            }
            close(server);
        }
        close(h.client);
    }

    void run()
    {
        char buffer[16384];
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (int fd : m_unsorted)
                fds.push_back({fd, POLLIN, 0});
            for (const Session& s : m_sessions) {
                fds.push_back({s.client, POLLIN, 0});
                fds.push_back({s.server, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), 20) < 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int fd = accept(m_listen, nullptr, nullptr);
                if (fd >= 0)
                    m_unsorted.push_back(fd);
            }
            std::vector<int> unsorted;
            for (int fd : m_unsorted)
                if (!sortOut(fd))
                    unsorted.push_back(fd);
            m_unsorted = unsorted;
            std::vector<Session> open;
            for (const Session& s : m_sessions) {
                bool alive = true;
                for (const auto& [from, to, counted] : {std::tuple{s.client, s.server, true}, std::tuple{s.server, s.client, false}}) {
                    const ssize_t n = alive ? recv(from, buffer, sizeof buffer, MSG_DONTWAIT) : -1;
                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                        alive = false;
                    else if (n > 0 && !sendAll(to, buffer, size_t(n)))
                        alive = false;
                    else if (n > 0 && counted)
                        m_sent += (unsigned long)n;
                }
                if (alive) {
                    open.push_back(s);
                } else {
                    close(s.client);
                    close(s.server);
                }
            }
            m_sessions = open;
            std::vector<Held> held;
            for (const Held& h : m_held) {
                if (m_sent != h.sentBefore || Clock::now() - h.since >= m_hold)
                    passOn(h);
                else
                    held.push_back(h);
            }
            m_held = held;
        }
    }

    int m_serverPort;
    std::chrono::milliseconds m_hold;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_passed{0};
    unsigned long m_sent = 0;  // bytes the sessions' clients have sent
    std::vector<int> m_unsorted;
    std::vector<Session> m_sessions;
    std::vector<Held> m_held;
    std::thread m_thread;
};

}  // namespace testsupport
