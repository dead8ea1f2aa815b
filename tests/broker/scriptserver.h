#pragma once

// A scripted peer for the transport tests: a listener on 127.0.0.1 (port 0) whose script runs
// on its own thread with plain POSIX sockets, since the client side blocks the test's thread.
// Every wait has a generous time-out so that a failing client never hangs the test.

#include <QByteArray>
#include <QList>
#include <arpa/inet.h>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A one-shot signal between the test's thread and the script.
class Gate {
public:
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    bool Wait(int seconds = 30) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

class ScriptServer {
public:
    static constexpr int kWaitMs = 30000;

    explicit ScriptServer(std::function<void(ScriptServer&)> script) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, script = std::move(script)] {
            script(*this);
            for (int fd : m_open)
                ::close(fd);
            m_open.clear();
        });
    }
    ~ScriptServer() {
        Join();
        ::close(m_listen);
    }
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    int Port() const { return m_port; }

    // A port on which nothing listens.
    static int UnusedPort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }

    // A reply: two length-prefixed status segments, the data and EOT.
    static QByteArray Reply(const QByteArray& data, const QByteArray& seg1 = {},
                            const QByteArray& seg2 = {}) {
        return char(seg1.size()) + seg1 + char(seg2.size()) + seg2 + data + char(4);
    }

    // --- script side ---
    int Accept() {
        if (!Readable(m_listen)) return -1;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd >= 0) m_open.append(fd);
        return fd;
    }
    int ConnectBack(int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(port));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        m_open.append(fd);
        return fd;
    }
    // One request: "[KRP]" up to its EOT, "{KRP}" by its five-digit count. Empty when the
    // client closed or nothing came in time. Others are recorded in Requests().
    QByteArray ReadRequest(int fd) {
        QByteArray r = ReadExactly(fd, 5);
        if (r == "{KRP}") {
            const QByteArray count = ReadExactly(fd, 5);
            r += count + ReadExactly(fd, count.toInt());
        } else if (r.size() == 5) {
            while (!r.endsWith(char(4))) {
                const QByteArray b = ReadExactly(fd, 1);
                if (b.isEmpty()) break;
                r += b;
            }
        }
        if (!r.isEmpty()) {
            std::lock_guard lock(m_mutex);
            m_requests.append(r);
        }
        return r;
    }
    void Send(int fd, const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0) return;
            done += n;
        }
    }
    void Close(int fd) {
        m_open.removeAll(fd);
        ::close(fd);
    }
    // Waits until the client closes fd (or the time-out passes).
    void WaitClosed(int fd) {
        char c;
        while (Readable(fd) && ::recv(fd, &c, 1, 0) > 0) {
        }
    }

    QList<QByteArray> Requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    static bool Readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, kWaitMs) > 0;
    }
    static QByteArray ReadExactly(int fd, int n) {
        QByteArray out;
        while (out.size() < n) {
            if (!Readable(fd)) return {};
            char buf[4096];
            const ssize_t got = ::recv(fd, buf, size_t(qMin<qsizetype>(n - out.size(), 4096)), 0);
            if (got <= 0) return {};
            out.append(buf, got);
        }
        return out;
    }

    int m_listen = -1;
    int m_port = 0;
    QList<int> m_open; // script thread only
    std::thread m_thread;
    std::mutex m_mutex;
    QList<QByteArray> m_requests;
};
