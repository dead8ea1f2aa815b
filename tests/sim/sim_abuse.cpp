// Replays abuse against a running norvane-sim and tells after each case whether a normal
// workstation still signs on and gets a call answered within a second.
//   sim_abuse PORT KALVERA_CALL
// The abusing connections come from 127.0.0.3 (and 127.0.0.10 on), the normal workstation from
// 127.0.0.2. Run through scripts/abuse-sim.sh, which starts a server for it.

#include "encrypt.h"
#include "wireclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace simtest;

namespace {

constexpr const char* kAbuser = "127.0.0.3";
constexpr const char* kWorkstation = "127.0.0.2";
constexpr const char* kContext = "QVZT ANTICOAGULATION CONTEXT";

// Both are plain globals: the port is set in main before the first case and only read after that,
// also by the proxy's thread, while failures are counted on the main thread alone.
quint16 g_port = 0;
int g_failures = 0;

double Seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

// A normal workstation: connect, sign on, the context, one call. When the server is full, a
// clear refusal within the second is the right answer.
void Check(const char* when, bool refusalExpected = false) {
    // The clock starts before the connect, so a slow accept counts against the one-second limit as
    // much as a slow call does.
    QElapsedTimer t;
    t.start();
    WireClient ws;
    QString problem;
    // A connect that fails yields an empty reply, so that it ends in the same branch as a refusal
    // by the server.
    const Reply accept = ws.Connect(g_port, "127.0.0.1", kWorkstation)
                             ? ws.Exchange(SingleConnect(), 5000)
                             : Reply{};
    if (accept.data != "accept") {
        problem = accept.ServerError() ? QString::fromLatin1(accept.data.mid(1))
                                       : QStringLiteral("the connect was not accepted");
    } else {
        // All four calls are made whatever the earlier ones returned, and judged only afterwards
        // in the order they were sent; the problem reported is therefore the first step that
        // failed.
        const Reply refusal = ws.Call("KLS SIGNON SETUP", {Lit(Encrypt(QString()))});
        const QStringList av = ws.SignOn("PHARM1", "COUMADIN1");
        const Reply context = ws.CreateContext(kContext);
        const Reply patient = ws.Call("QVZT PATIENT", {Lit("100")});
        if (refusal.ServerError())
            problem = QString::fromLatin1(refusal.data.mid(1));
        else if (av.value(0) == "0" || av.isEmpty())
            problem = "sign-on failed: " + av.value(3);
        else if (context.data != "1")
            problem = "context refused";
        else if (!patient.complete || patient.ServerError() || patient.Lines().isEmpty())
            problem = "the call failed";
        // The good-bye is written without reading its answer, so that waiting for one does not add
        // to the time.
        ws.Write(SingleBye());
    }
    const double s = Seconds(t);
    // The outcome must match the expectation in both directions: with refusalExpected, a sign-on
    // that works counts as a failure. The time limit holds either way, so an expected refusal that
    // takes 1.2 s fails too.
    const bool ok = problem.isEmpty() == !refusalExpected && s < 1.0;
    if (!ok) ++g_failures;
    std::printf("    %s: a normal sign-on and call %s in %.3f s%s%s\n", when,
                problem.isEmpty() ? "answered"
                : refusalExpected ? "refused"
                                  : "failed",
                s, ok ? "" : "  <-- FAILED",
                problem.isEmpty() ? "" : qPrintable("  (" + problem + ")"));
    std::fflush(stdout);
}

// A plain socket from `from` to the server, not waiting for the connect to finish.
int RawConnect(const char* from, bool wait) {
    // Without `wait` the socket is non-blocking, and connect returns at once with EINPROGRESS,
    // which is accepted below as success. The descriptor may thus still be connecting when the
    // caller gets it; the caller has to close it.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(g_port);
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    // Binding first gives the connection its source address, by which the server can tell the
    // abuser from the workstation. The local port stays 0, so the system picks a free one.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 &&
         errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Of these sockets, how many the server has not closed.
int StillOpen(const std::vector<int>& fds) {
    int open = 0;
    for (int fd : fds) {
        char c;
        // Peeking leaves the byte in place and does not wait. EAGAIN means an open connection with
        // nothing to read, 0 means the server closed it, and other errors, such as a reset, count
        // as closed as well.
        const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            ++open;
        } else if (n > 0) { // an answer waits: closed when what follows it is the end
            // The waiting answer is read off and dropped, because the end of the connection shows
            // only behind it. Sockets counted here have therefore lost what they had received.
            char buf[4096];
            while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
            }
            const ssize_t again = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
            if (again < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ++open;
        }
    }
    return open;
}

void CloseAll(std::vector<int>& fds) {
    for (int fd : fds)
        ::close(fd);
    // Emptying the list keeps a second call from closing descriptor numbers that the system has
    // since given to something else.
    fds.clear();
}

void LongVerifyCodeChange() {
    std::printf("1. verify-code changes full of carets, from a signed-on workstation\n");
    // Every caret stands between two row markers, so every caret might separate the codes.
    const QString markers = QStringLiteral("!\"#$%&'()*+,-./0123");
    // Adds a marker and a caret by turns and leaves the caret out near the end. For length 200, 99
    // pairs make 198 characters, then two bare markers fill it up; for 998 there are 498 carets.
    auto caretText = [&](int length) {
        QString s;
        for (int i = 0; s.size() < length; ++i)
            s += QString(markers[i % markers.size()]) + (s.size() + 2 < length ? "^" : "");
        return s.left(length);
    };
    for (int length : {998, 200}) {
        WireClient abuser;
        if (!abuser.Open(g_port, kAbuser) || abuser.SignOn("PHARM1", "COUMADIN1").value(0) == "0") {
            std::printf("    could not sign on\n");
            ++g_failures;
            return;
        }
        const QString text = caretText(length);
        QElapsedTimer t;
        t.start();
        // Only written, not exchanged: the check has to run while the server is still busy with
        // this request. The answer is read afterwards, so the time printed for it includes the
        // check.
        abuser.Write(SingleCall("KLS CVC", {Lit(text)}));
        Check("while it is answered");
        const Reply r = ReadReply(abuser.Socket(), 600000);
        std::printf("    %d characters, %lld carets: answered in %.3f s: %s\n", length,
                    static_cast<long long>(text.count('^')), Seconds(t),
                    qPrintable(r.Lines().join(" / ")));
    }
}

void WrongSignonsInOneWrite() {
    std::printf("2. 200 wrong sign-ons in one write\n");
    WireClient abuser;
    if (!abuser.Open(g_port, kAbuser)) {
        ++g_failures;
        return;
    }
    // The requests are joined into one buffer first, so that the server has the next one at hand
    // as soon as it finishes the last. Each carries a different wrong code, WRONG0 to WRONG199.
    QByteArray burst;
    for (int i = 0; i < 200; ++i)
        burst += SingleCall("KLS AV CODE", {Lit(Encrypt(QString("PHARM1;WRONG%1").arg(i)))});
    QElapsedTimer t;
    t.start();
    abuser.Write(burst);
    Check("right after it");
    int answers = 0;
    Reply r, last;
    // Ends at the first reply that is incomplete or reports the connection closed. `last` keeps
    // the latest complete answer, since `r` may hold an incomplete one by then.
    do {
        r = ReadReply(abuser.Socket(), 60000);
        if (r.complete) {
            ++answers;
            last = r;
        }
    } while (r.complete && !r.closed);
    // How many were answered and whether the connection was closed is only printed; the verdict of
    // this case rests on the check above.
    const bool closed = abuser.Closed(10000);
    std::printf("    %d answered, then the connection was %s after %.3f s; last answer: %s\n",
                answers, closed ? "closed" : "left open", Seconds(t),
                qPrintable(last.Lines().value(3)));
}

void IdleConnections() {
    std::printf("3. 5,000 idle connections\n");
    for (bool manyAddresses : {false, true}) {
        std::vector<int> fds;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 5000; ++i) {
            const QString from =
                manyAddresses ? QString("127.0.0.%1").arg(10 + i % 200) : QString(kAbuser);
            const int fd = RawConnect(qPrintable(from), false);
            // Stops at the first socket that cannot be had, for instance at the open-file limit;
            // the printed count then shows how many there really were.
            if (fd < 0) break;
            fds.push_back(fd);
        }
        // Leaves the server time to accept or refuse what is queued before the open sockets are
        // counted.
        QThread::msleep(2500);
        std::printf("    from %s: %zu opened in %.2f s; 2.5 s later %d are still open (served, "
                    "being refused or in the listen queue)\n",
                    manyAddresses ? "200 addresses" : "one address", fds.size(), Seconds(t),
                    StillOpen(fds));
        Check(manyAddresses ? "while they are open (the server is full)" : "while they are open",
              manyAddresses);
        CloseAll(fds);
        // Gives the server a moment to notice the closed connections before the next round or the
        // final check.
        QThread::msleep(500);
    }
    Check("once they are gone");
}

// The argument should equal the request time-out the server runs with. The loop lasts four seconds
// longer than that, 34 s for 30000 ms, so that closings at the time-out are still seen.
void Slowloris(int requestTimeoutMs) {
    std::printf("4. slowloris: 30 connections sending a request one byte a second\n");
    const QByteArray request = SingleConnect() + SingleCall("QVZT PATIENT", {Lit("100")});
    std::vector<int> fds;
    for (int i = 0; i < 30; ++i) {
        // Connects in blocking mode, so that each socket in the list can take its first byte at
        // once.
        const int fd = RawConnect(kAbuser, true);
        if (fd >= 0) fds.push_back(fd);
    }
    QElapsedTimer t;
    t.start();
    // A negative time marks a connection that is still open; from 0 up it is the second at which
    // its closing was noticed, and the socket is skipped from then on.
    std::vector<double> closedAt(fds.size(), -1);
    int sent = 0;
    while (Seconds(t) < requestTimeoutMs / 1000.0 + 4) {
        for (size_t i = 0; i < fds.size(); ++i) {
            if (closedAt[i] >= 0) continue;
            // `sent` counts rounds, not bytes per socket, so in a round all the connections get
            // the same byte of the request. After its last byte the request starts over.
            const char byte = request[sent % request.size()];
            if (::send(fds[i], &byte, 1, MSG_NOSIGNAL) != 1) closedAt[i] = Seconds(t);
            char buf[512];
            // Only 0 means the server has closed. With nothing to read the call returns -1 and the
            // socket stays in play; an answer is read and dropped.
            const ssize_t n = ::recv(fds[i], buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0) closedAt[i] = Seconds(t);
        }
        ++sent;
        // Runs once, after two rounds, when the connections hold an unfinished request.
        if (sent == 2) Check("while they dribble");
        QThread::msleep(1000);
    }
    int closed = 0;
    double last = 0;
    for (double at : closedAt)
        if (at >= 0) {
            ++closed;
            last = qMax(last, at);
        }
    std::printf("    %d of %zu closed by the server (request time-out %d ms), the last after "
                "%.1f s\n",
                closed, fds.size(), requestTimeoutMs, last);
    CloseAll(fds);
    Check("afterwards");
}

// Between kalvera-call and the server: passes everything on until the call of `procedure`,
// then answers it with `size` bytes of result lines.
void HugeReplyProxy(int listener, qint64 size, std::atomic<qint64>* taken) {
    // Serves a single client. The real server is contacted only after that client has connected,
    // and it handles the sign-on, so the client reaches its call in the normal way.
    const int client = ::accept(listener, nullptr, nullptr);
    const int server = RawConnect("127.0.0.1", true);
    if (client < 0 || server < 0) return;
    QByteArray seen;
    bool huge = false;
    char buf[65536];
    while (!huge) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, 30000) <= 0) break;
        if (p[0].revents) {
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            // All the client's bytes are collected because the procedure's name may arrive split
            // over two reads. The piece that completes it is not passed on: from there the proxy
            // answers itself.
            seen.append(buf, n);
            if (seen.contains("QVZT PATIENT")) {
                huge = true;
                break;
            }
            ::send(server, buf, size_t(n), MSG_NOSIGNAL);
        }
        if (p[1].revents) {
            const ssize_t n = ::recv(server, buf, sizeof buf, 0);
            if (n <= 0) break;
            ::send(client, buf, size_t(n), MSG_NOSIGNAL);
        }
    }
    ::close(server);
    if (huge) {
        // A line is 100 bytes with its line end, and the chunk grows to the first multiple of that
        // from 1 MiB up: 10,486 lines, 1,048,600 bytes.
        QByteArray line(98, 'A');
        line += "\r\n";
        QByteArray chunk;
        while (chunk.size() < (1 << 20))
            chunk += line;
        // The length is given because the two bytes are zeros, which would end a C string at once.
        if (::send(client, "\0\0", 2, MSG_NOSIGNAL) == 2) {
            qint64 written = 0;
            while (written < size) {
                const ssize_t n =
                    ::send(client, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
                // A client that gives up closes its socket, the send fails and the loop ends.
                // `taken` then holds what the system had accepted for it, which can be more than
                // the client read.
                if (n <= 0) break;
                written += n;
                taken->store(written);
            }
            // The closing byte follows only a reply sent in full.
            if (written >= size) ::send(client, "\x04", 1, MSG_NOSIGNAL);
        }
    }
    ::close(client);
}

void HugeReply(const QString& kalveraCall) {
    std::printf("5. a 1 GiB reply against kalvera-call (memory held at 4 GiB at most)\n");
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    // The port in `addr` is 0, so the system chooses one and getsockname writes it back for the
    // command line below. Listening starts before the program does, so its connect cannot come too
    // early.
    socklen_t len = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ++g_failures;
        return;
    }
    std::atomic<qint64> taken{0};
    std::thread proxy(HugeReplyProxy, listener, qint64(1) << 30, &taken);

    QProcess call;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KALVERA_ACCESS", "PHARM1");
    env.insert("KALVERA_VERIFY", "COUMADIN1");
    call.setProcessEnvironment(env);
    // Runs in the child between fork and exec, so the limit binds kalvera-call and not this
    // process. The cast to rlim_t comes before the shift because 4 << 30 does not fit in a 32-bit
    // int.
    call.setChildProcessModifier([] {
        rlimit limit{rlim_t(4) << 30, rlim_t(4) << 30};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    QElapsedTimer t;
    t.start();
    call.start(kalveraCall, {"S=127.0.0.1", "P=" + QString::number(ntohs(addr.sin_port)),
                             "QVZT PATIENT", "100"});
    call.waitForFinished(600000);
    const double s = Seconds(t);
    // Joined after the program has ended: its socket is closed by then, so a proxy still sending
    // gets an error and returns. `taken` has its final value from here on.
    proxy.join();
    ::close(listener);
    // Children are counted once they have ended and been waited for, hence the place after
    // waitForFinished. Linux gives ru_maxrss in KiB, so the bound of 512 * 1024 below is 512 MiB.
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const QString error = QString::fromLocal8Bit(call.readAllStandardError()).trimmed();
    std::printf("    kalvera-call %s with exit code %d after %.2f s, having taken %lld MiB of "
                "the reply; peak memory %ld MiB\n    its message: %s\n",
                call.exitStatus() == QProcess::CrashExit ? "crashed" : "ended", call.exitCode(), s,
                static_cast<long long>(taken.load() >> 20), usage.ru_maxrss / 1024,
                qPrintable(error.isEmpty() ? QStringLiteral("(none)") : error.right(300)));
    // A bounded reader gives up early with a message of its own.
    const bool bounded = call.exitStatus() == QProcess::NormalExit && call.exitCode() != 0 &&
                         !error.isEmpty() && usage.ru_maxrss < 512 * 1024;
    if (!bounded) ++g_failures;
    std::printf("    %s\n", bounded ? "the reply was refused within bounds"
                                    : "the reply was not bounded  <-- FAILED");
    Check("afterwards");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: sim_abuse PORT KALVERA_CALL [REQUEST_TIMEOUT_MS]\n");
        return 2;
    }
    // A write to a connection the server has closed then returns an error instead of ending this
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        // The soft limit may be raised to the hard one without privileges. The 5,200 below is the
        // idle case's 5,000 sockets plus some room for the process's other files.
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < 5200)
        std::printf("note: only %lu open files allowed; the idle case opens fewer connections\n",
                    static_cast<unsigned long>(files.rlim_cur));
    g_port = quint16(atoi(argv[1]));
    const int requestTimeoutMs = argc > 3 ? atoi(argv[3]) : 30000;
    // A baseline: if this one fails, the server was not answering normally even before the first
    // case.
    Check("before anything");
    LongVerifyCodeChange();
    WrongSignonsInOneWrite();
    IdleConnections();
    Slowloris(requestTimeoutMs);
    HugeReply(QString::fromLocal8Bit(argv[2]));
    std::printf("%s\n", g_failures == 0 ? "all answered within a second" : "SOME CHECKS FAILED");
    return g_failures == 0 ? 0 : 1;
}
