/*
 * Measures the client from outside and gives the benchmarks a raw baseline to compare with. A
 * Workplace sets up the server, settings folder and sign-on; OpenClient then creates a main
 * window, runs the event loop up to the chart's first paint and returns the times, and CloseClient
 * clears the process-wide state before the next run. Passing a RecordingProxy routes the client
 * through a relay thread that stores each request with its times under a mutex. Replay later sends
 * those stored requests over a plain socket, one at a time.
 */
#include "benchsupport.h"

#include "callhistory.h"
#include "calllayer.h"
#include "idle.h"
#include "inrchartview.h"
#include "settings.h"
#include "transport.h"
#include "tsDem.h"
#include "tsFlow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace bench {

namespace {

constexpr char kEOT = 4;

testsupport::SimServer::Options ScaledServer() {
    testsupport::SimServer::Options options;
    options.initArgs = {"--scale", "1"};
    return options;
}

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int ConnectLoopback(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    // Without this the kernel may hold back small writes while earlier data is unacknowledged, and
    // that delay would show up in the measured times.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool SendAll(int fd, const char* data, size_t size) {
    size_t sent = 0;
    while (sent < size) {
        // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

// Reads one reply (two length-prefixed status segments, the data, the end byte) and nothing
// more; false when the connection ends first.
bool ReadReply(int fd, std::vector<char>& buffer) {
    // The segments are parsed rather than searched because a length byte of 4 would look like the
    // end byte. The state is kept outside the receive loop, so a reply may be split at any point.
    int stage = 0; // 0, 2: a segment's length byte; 1, 3: its text; 4: the data
    int need = 0;
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (stage == 0 || stage == 2) {
                need = static_cast<unsigned char>(buffer[size_t(i)]);
                // An empty segment has no text, so its text stage is skipped: stage 0 goes
                // straight to 2, and 2 to 4.
                stage += need ? 1 : 2;
            } else if (stage == 1 || stage == 3) {
                const ssize_t take = std::min<ssize_t>(need, n - i);
                need -= int(take);
                // The loop's own ++i adds the last step. With 5 bytes needed and 3 left in the
                // buffer, need drops to 2 and the next recv carries on in the same stage.
                i += take - 1;
                if (need == 0) ++stage;
            } else {
                if (memchr(buffer.data() + i, kEOT, size_t(n - i))) return true;
                break;
            }
        }
    }
}

class PaintWatch : public QObject {
public:
    bool painted = false;
    // The filter sees the event before the viewport does, and returning false lets the painting go
    // ahead.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

} // namespace

// Counts the CPU time of all threads in the process, so a running relay thread adds to it.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A steady clock shared by the relay thread and the client code, so that their stamps can be
// subtracted from each other.
qint64 NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Takes a copy because it sorts. An even count averages the middle two: 1, 2, 3, 10 gives 2.5. An
// empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The second field of statm is the resident size in pages; with 4096-byte pages, 25600 pages are
// 100 MiB. Gives 0 when the file can't be read.
double ResidentMiB() {
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

// ---- The workplace ---------------------------------------------------------------------------

Workplace::Workplace() : m_server(ScaledServer()) {
    Registry::SetSettingsFolder(m_settings.path());
    if (!m_server.ok() || m_server.admin({"--scale", "1x10"}) != 0) {
        std::fprintf(stderr, "training server: %s\n", qPrintable(m_server.error()));
        return;
    }
    SetSignonDelegate(&m_signon);
    TfrmKalvera::SetTerminateHook([] {});
    m_ok = true;
}

Workplace::~Workplace() {
    TfrmKalvera::SetTerminateHook({});
    SetSignonDelegate(nullptr);
}

// ---- The client ------------------------------------------------------------------------------

ClientRun OpenClient(quint16 port, const QString& dfn, RecordingProxy* proxy,
                     const char* profiled, void (*beforeShow)()) {
    ClientRun run;
    // Only the first Busy request is stamped, as the moment of the first connect. The hook refers
    // to the local run, so it has to be cleared before this function returns.
    SetCursorHook([&](CursorRequest r) {
        if (r == CursorRequest::Busy && run.connectNs == 0) {
            run.connectNs = NowNs();
            run.cpuToConnectMs = CpuMs();
        }
        return false;
    });
    TfrmKalvera::Options o;
    o.Arguments = {"S=127.0.0.1", "P=" + QString::number(port), "D=" + dfn};
    SetMaxCallsRetained(50);
    const double cpu0 = CpuMs();
    if (profiled) CALLGRIND_TOGGLE_COLLECT;
    run.window = std::make_unique<TfrmKalvera>(o);
    PaintWatch watch;
    QWidget* chart = run.window->tsDem->chrtINR->viewport();
    // Installed before show(), so a paint delivered inside show() is also noticed and the wait
    // below ends at once.
    chart->installEventFilter(&watch);
    if (beforeShow) beforeShow();
    run.window->show();
    if (profiled) {
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(profiled);
    }
    run.shownNs = NowNs();
    run.cpuToShownMs = CpuMs();
    if (proxy) run.requestsSent = proxy->Count();
    QElapsedTimer giveUp;
    giveUp.start();
    // The flag is set just before the paint, but it is tested only after processEvents returns,
    // when that paint is done. After 10 seconds the wait is given up and the figures are taken
    // anyway.
    while (!watch.painted && giveUp.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    run.paintedNs = NowNs();
    run.cpuToPaintMs = CpuMs() - cpu0;
    // Until here these two held absolute CPU readings; now they count from just before the window
    // was created.
    run.cpuToConnectMs -= cpu0;
    run.cpuToShownMs -= cpu0;
    run.residentMiB = ResidentMiB();
    chart->removeEventFilter(&watch);
    SetCursorHook({});
    run.connectToShownMs = double(run.shownNs - run.connectNs) / 1e6;
    run.connectToPaintedMs = double(run.paintedNs - run.connectNs) / 1e6;
    run.stage = run.window->Session.StartupStage;
    run.points = run.window->tsDem->chrtINR->Table().Count();
    run.rows = run.window->tsFlow->stgAC->model()->rowCount();
    return run;
}

// The window goes first, then the state that outlives it, so that the next OpenClient in this
// process starts afresh. The figures in run stay readable, but run.window is null afterwards.
void CloseClient(ClientRun& run) {
    run.window->close();
    run.window.reset();
    RemoveIdleTimer();
    ResetBroker();
    ClearCallLog();
}

// ---- The relay and the replay ----------------------------------------------------------------

struct RecordingProxy::State {
    quint16 upstream = 0;
    int listen = -1;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<Exchange> exchanges;
    // Index of the oldest exchange still waiting for its reply; like exchanges, it is used under
    // the mutex.
    size_t answered = 0; // the exchanges whose reply has ended
    std::thread thread;

    void Run() {
        while (!stop) {
            pollfd p{listen, POLLIN, 0};
            // The timeout bounds how long a stop request goes unnoticed while no client connects.
            // Connections are relayed one at a time.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(listen, nullptr, nullptr);
            if (client < 0) continue;
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            const int server = ConnectLoopback(upstream);
            if (server >= 0) Relay(client, server);
            ::close(client);
            if (server >= 0) ::close(server);
        }
    }
    void Relay(int client, int server) {
        std::vector<char> buffer(1 << 16);
        QByteArray pending;
        while (!stop) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            for (int k = 0; k < 2; ++k) {
                if (!(p[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::recv(p[k].fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) return;
                if (!SendAll(k == 0 ? server : client, buffer.data(), size_t(n))) return;
                const qint64 now = NowNs();
                std::lock_guard<std::mutex> lock(mutex);
                if (k == 0) {
                    pending.append(buffer.data(), n);
                    qsizetype end;
                    // One read can hold several requests or part of one. Complete ones are
                    // recorded with the same time, and an unfinished rest stays in pending for the
                    // next read.
                    while ((end = pending.indexOf(kEOT)) >= 0) {
                        exchanges.push_back({pending.left(end + 1), now, 0});
                        pending.remove(0, end + 1);
                    }
                } else {
                    // Replies come in the order of their requests, also of those sent ahead.
                    for (ssize_t i = 0; i < n; ++i)
                        if (buffer[size_t(i)] == kEOT && answered < exchanges.size())
                            exchanges[answered++].replyEndNs = now;
                }
            }
        }
    }
};

RecordingProxy::RecordingProxy(quint16 upstream) : d(std::make_unique<State>()) {
    d->upstream = upstream;
    d->listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(d->listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(d->listen, 4);
    // The port was left at 0, so the system picked a free one; it is read back here for the client
    // to connect to.
    socklen_t len = sizeof a;
    ::getsockname(d->listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    // Started last, because Run uses the listening socket and the upstream port without a lock.
    d->thread = std::thread([this] { d->Run(); });
}

RecordingProxy::~RecordingProxy() {
    d->stop = true;
    // The thread polls the listening socket until it ends, so the join must come before the close.
    d->thread.join();
    ::close(d->listen);
}

std::vector<QByteArray> RecordingProxy::Requests() {
    std::lock_guard<std::mutex> lock(d->mutex);
    std::vector<QByteArray> out;
    for (const Exchange& e : d->exchanges)
        out.push_back(e.request);
    return out;
}

std::vector<Exchange> RecordingProxy::Exchanges() {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->exchanges;
}

size_t RecordingProxy::Count() {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->exchanges.size();
}

// Returns the milliseconds from before the connect to the end of reply number timed, or -1 if the
// connection fails or ends earlier. Requests after that one are still sent but not timed. Entry i
// of each belongs to request i.
double Replay(quint16 port, const std::vector<QByteArray>& requests, size_t timed,
              std::vector<double>* each) {
    std::vector<char> buffer(1 << 16);
    if (each) each->clear();
    const qint64 start = NowNs();
    const int fd = ConnectLoopback(port);
    if (fd < 0) return -1;
    double ms = -1;
    for (size_t i = 0; i < requests.size(); ++i) {
        const qint64 sent = NowNs();
        if (!SendAll(fd, requests[i].constData(), size_t(requests[i].size())) ||
            !ReadReply(fd, buffer))
            break;
        const qint64 now = NowNs();
        if (each && i < timed) each->push_back(double(now - sent) / 1e6);
        if (i + 1 == timed) ms = double(now - start) / 1e6;
    }
    ::close(fd);
    return ms;
}

QString ProcedureOf(const QByteArray& request) {
    if (request.size() < 12 || request[9] != '2') return QStringLiteral("(connect)");
    // Used as a length to skip: with a value of 1, the name's length byte is at index 12 and the
    // name starts at 13.
    const int version = static_cast<unsigned char>(request[10]);
    const int length = static_cast<unsigned char>(request.at(11 + version));
    return QString::fromLatin1(request.mid(12 + version, length));
}

} // namespace bench
