// Not a test: start-up figures of the client against the training server's synthetic patients,
// one of ten years' history (500 visits, 2,000 INRs) and one of ten times that (5,000 visits,
// 20,000 INRs).
//
//   bench_startup [rounds]       (default 7)
//
// 1. Wire ratio: the client's time from its first connect to the main window shown (painted),
//    against a raw replay of the same request bytes on a plain socket that waits for each
//    reply's end byte; both against the same server, alternating, medians of the rounds.
// 2. The ten-times patient: client CPU from creating the window to its first paint, resident
//    memory then, and the time of a resize of the chart (lay out and paint).

#include "calllayer.h"
#include "callhistory.h"
#include "fKalvera.h"
#include "idle.h"
#include "inrchartview.h"
#include "messagebox.h"
#include "recordloader.h"
#include "settings.h"
#include "signon.h"
#include "simserver.h"
#include "transport.h"
#include "tsDem.h"
#include "tsFlow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kEOT = 4;

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Resident memory of this process in MiB.
double ResidentMiB() {
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0
                             : 0;
}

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
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool SendAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), 0);
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

// Reads one reply (two length-prefixed status segments, the data, the end byte) and nothing
// more; false when the connection ends first.
bool ReadReply(int fd, std::vector<char>& buffer) {
    int stage = 0; // 0, 2: a segment's length byte; 1, 3: its text; 4: the data
    int need = 0;
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (stage == 0 || stage == 2) {
                need = static_cast<unsigned char>(buffer[size_t(i)]);
                stage += need ? 1 : 2;
            } else if (stage == 1 || stage == 3) {
                const ssize_t take = std::min<ssize_t>(need, n - i);
                need -= int(take);
                i += take - 1;
                if (need == 0) ++stage;
            } else {
                const void* end = memchr(buffer.data() + i, kEOT, size_t(n - i));
                if (end) return true;
                break;
            }
        }
    }
}

qint64 NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One request and when it was sent and answered.
struct Exchange {
    QByteArray request;
    qint64 sentNs = 0;     // its last byte passed the relay
    qint64 replyEndNs = 0; // the reply's end byte passed the relay
};

// A loopback relay to the server that records what the client sends, split into requests at
// their end byte. One connection at a time.
class RecordingProxy {
public:
    explicit RecordingProxy(quint16 upstream) : m_upstream(upstream) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~RecordingProxy() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    quint16 Port() const { return m_port; }
    std::vector<QByteArray> Requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<QByteArray> out;
        for (const Exchange& e : m_exchanges)
            out.push_back(e.request);
        return out;
    }
    std::vector<Exchange> Exchanges() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_exchanges;
    }
    int Connections() const { return m_connections; }

private:
    void Run() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0) continue;
            ++m_connections;
            const int server = ConnectLoopback(m_upstream);
            Relay(client, server);
            ::close(client);
            if (server >= 0) ::close(server);
        }
    }
    void Relay(int client, int server) {
        std::vector<char> buffer(1 << 16);
        QByteArray pending;
        while (!m_stop && server >= 0) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            for (int k = 0; k < 2; ++k) {
                if (!(p[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::recv(p[k].fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) return;
                if (k == 0) {
                    pending.append(buffer.data(), n);
                    qsizetype end;
                    while ((end = pending.indexOf(kEOT)) >= 0) {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_exchanges.push_back({pending.left(end + 1), NowNs(), 0});
                        pending.remove(0, end + 1);
                    }
                } else if (buffer[size_t(n - 1)] == kEOT) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    if (!m_exchanges.empty()) m_exchanges.back().replyEndNs = NowNs();
                }
                if (!SendAll(k == 0 ? server : client, QByteArray(buffer.data(), n))) return;
            }
        }
    }

    quint16 m_upstream;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::vector<Exchange> m_exchanges;
    std::thread m_thread;
};

// Sends the requests one by one on a new connection, each after the previous reply's end;
// returns the milliseconds from the connect to the end of reply `timed` - 1 (the rest is sent
// untimed, so the server is left as the client leaves it), or -1 on a failure.
double Replay(quint16 port, const std::vector<QByteArray>& requests, size_t timed) {
    std::vector<char> buffer(1 << 16);
    QElapsedTimer t;
    t.start();
    const int fd = ConnectLoopback(port);
    if (fd < 0) return -1;
    double ms = -1;
    for (size_t i = 0; i < requests.size(); ++i) {
        if (!SendAll(fd, requests[i]) || !ReadReply(fd, buffer)) break;
        if (i + 1 == timed) ms = double(t.nsecsElapsed()) / 1e6;
    }
    ::close(fd);
    return ms;
}

// The remote procedure a request calls ("" for a command such as the connect).
QString ProcedureOf(const QByteArray& request) {
    if (request.size() < 12 || request[9] != '2') return QStringLiteral("(connect)");
    const int version = static_cast<unsigned char>(request[10]);
    const int length = static_cast<unsigned char>(request.at(11 + version));
    return QString::fromLatin1(request.mid(12 + version, length));
}

struct ClientRun {
    double connectToShownMs = 0;   // wall time, first connect to the window shown
    double connectToPaintedMs = 0; // wall time, first connect to the window's first paint
    double cpuToPaintMs = 0;   // CPU, creating the window to its first paint
    double cpuToConnectMs = 0; // of that, creating the window up to the first connect
    double cpuToShownMs = 0;   // and up to the window shown
    double residentMiB = 0;      // after the first paint
    int stage = 0;
    int points = 0;
    int rows = 0;
    size_t requestsSent = 0; // requests seen by a recording proxy when the window was painted
    qint64 connectNs = 0, shownNs = 0, paintedNs = 0;
    std::unique_ptr<TfrmKalvera> window;
};

class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// Opens the patient on the server at `port` and shows the window; the window stays open.
ClientRun OpenClient(quint16 port, const QString& dfn, RecordingProxy* proxy = nullptr) {
    ClientRun run;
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
    run.window = std::make_unique<TfrmKalvera>(o);
    PaintWatch watch;
    run.window->tsDem->chrtINR->viewport()->installEventFilter(&watch);
    run.window->show();
    run.shownNs = NowNs();
    run.cpuToShownMs = CpuMs();
    QTimer giveUp;
    giveUp.start(10000);
    while (!watch.painted && giveUp.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.paintedNs = NowNs();
    run.cpuToPaintMs = CpuMs() - cpu0;
    run.cpuToConnectMs -= cpu0;
    run.cpuToShownMs -= cpu0;
    run.residentMiB = ResidentMiB();
    run.window->tsDem->chrtINR->viewport()->removeEventFilter(&watch);
    SetCursorHook({});
    run.connectToShownMs = double(run.shownNs - run.connectNs) / 1e6;
    run.connectToPaintedMs = double(run.paintedNs - run.connectNs) / 1e6;
    run.stage = run.window->Session.StartupStage;
    run.points = run.window->tsDem->chrtINR->Table().Count();
    run.rows = run.window->tsFlow->stgAC->rowCount();
    if (proxy) run.requestsSent = proxy->Requests().size();
    return run;
}

void CloseClient(ClientRun& run) {
    run.window->close();
    run.window.reset();
    RemoveIdleTimer();
    ResetBroker();
    ClearCallLog();
}

// Median milliseconds of resizing the chart back and forth, each laid out and painted.
double ResizeMs(TInrChartView* chart) {
    const QSize base = chart->size();
    std::vector<double> times;
    for (int i = 0; i < 12; ++i) {
        const QSize to = i % 2 ? base : base + QSize(60 + i, 40);
        QElapsedTimer t;
        t.start();
        chart->resize(to);
        chart->viewport()->repaint();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return Median(times);
}

// Client CPU of the two largest results of a patient, on an open session: the call (sending,
// receiving, decoding and splitting the reply) and applying the lines to a fresh window.
QString LargestResults(const QString& dfn) {
    QString out;
    for (const char* name : {"QVZT INR", "QVZT1 FLOWTT"}) {
        const double c0 = CpuMs();
        CallRemote(name, {dfn});
        const QStringList lines = EnsureBroker().Results();
        const double call = CpuMs() - c0;
        TfrmKalvera::Options frame;
        frame.RunStartup = false;
        TfrmKalvera fresh(frame);
        const double a0 = CpuMs();
        if (QLatin1String(name) == QLatin1String("QVZT INR"))
            fresh.Loader().ApplyLabInrs(lines);
        else
            fresh.Loader().ApplyFlowsheet(lines);
        const double apply = CpuMs() - a0;
        out += QString::asprintf(" %s (%lld lines): call %.1f ms, applying %.1f ms;", name,
                                 qlonglong(lines.size()), call, apply);
    }
    return out;
}

struct Patient {
    const char* name;
    QString dfn;
    std::vector<QByteArray> requests;
    size_t timed = 0;
    std::vector<double> client, painted, replay, ratio, paintedRatio;
    QString breakdown; // the client's own time around the calls of the recorded run
    QString largest;   // client CPU of the largest results
};

// Where the client spent its time in a recorded run: before each request (after the previous
// reply), and from the last reply to the window shown; the parts of 0.3 ms or more, largest first.
QString Breakdown(const std::vector<Exchange>& exchanges, const ClientRun& run) {
    QList<QPair<double, QString>> parts;
    double total = 0;
    qint64 since = run.connectNs;
    for (size_t i = 0; i < run.requestsSent && i < exchanges.size(); ++i) {
        const double ms = double(exchanges[i].sentNs - since) / 1e6;
        total += ms;
        parts.append({ms, "before " + ProcedureOf(exchanges[i].request)});
        since = exchanges[i].replyEndNs;
    }
    const double tail = double(run.shownNs - since) / 1e6;
    total += tail;
    parts.append({tail, QStringLiteral("last reply to shown")});
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a > b; });
    QString out = QString::asprintf("%.1f ms to shown, then %.1f ms to the first paint:", total,
                                    double(run.paintedNs - run.shownNs) / 1e6);
    for (const auto& [ms, what] : parts)
        if (ms >= 0.3) out += QString::asprintf(" %s %.1f;", qPrintable(what), ms);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir settings;
    Registry::SetSettingsFolder(settings.path());

    testsupport::SimServer::Options options;
    options.initArgs = {"--scale", "1"};
    testsupport::SimServer server(options);
    if (!server.ok() || server.admin({"--scale", "1x10"}) != 0) {
        std::fprintf(stderr, "training server: %s\n", qPrintable(server.error()));
        return 1;
    }
    TCodesSignonDelegate signon("PHARM1", "COUMADIN1");
    SetSignonDelegate(&signon);
    ScriptedMessageBox boxes;
    TfrmKalvera::SetTerminateHook([] {});

    Patient patients[] = {{"ten years (500 visits, 2,000 INRs)", "1000", {}, 0, {}, {}, {}, {}, {}, {}, {}},
                          {"ten times that (5,000 visits, 20,000 INRs)", "1001", {}, 0, {}, {}, {}, {}, {}, {}, {}}};

    // Each patient once through the recording relay; the ten-times patient first, in a fresh
    // process: CPU, memory and the resize of a first window.
    ClientRun first;
    double firstResize = 0;
    auto record = [&](Patient& p, bool firstWindow) {
        RecordingProxy proxy(server.port());
        ClientRun run = OpenClient(proxy.Port(), p.dfn, &proxy);
        if (firstWindow) firstResize = ResizeMs(run.window->tsDem->chrtINR);
        CloseClient(run);
        p.timed = run.requestsSent;
        p.requests = proxy.Requests();
        p.breakdown = Breakdown(proxy.Exchanges(), run);
        if (firstWindow) first = std::move(run);
    };
    record(patients[1], true);
    record(patients[0], false);
    if (!boxes.shown.isEmpty())
        std::fprintf(stderr, "message boxes during start-up: %lld (first: %s)\n",
                     qlonglong(boxes.shown.size()), qPrintable(boxes.shown.first().text));

    std::vector<double> warmCpu, warmResize, warmResident;
    for (int round = 0; round < rounds; ++round) {
        for (Patient& p : patients) {
            const double replay = Replay(server.port(), p.requests, p.timed);
            ClientRun run = OpenClient(server.port(), p.dfn);
            if (&p == &patients[1]) {
                warmCpu.push_back(run.cpuToPaintMs);
                warmResident.push_back(run.residentMiB);
                warmResize.push_back(ResizeMs(run.window->tsDem->chrtINR));
            }
            if (round == rounds - 1) p.largest = LargestResults(p.dfn);
            CloseClient(run);
            p.client.push_back(run.connectToShownMs);
            p.painted.push_back(run.connectToPaintedMs);
            p.replay.push_back(replay);
            p.ratio.push_back(run.connectToShownMs / replay);
            p.paintedRatio.push_back(run.connectToPaintedMs / replay);
        }
    }

    // Where the time goes once the program has warmed up.
    for (Patient& p : patients)
        record(p, false);

    std::printf("Start-up to the main window shown, against a raw replay of the same request "
                "bytes (medians of %d rounds):\n",
                rounds);
    for (const Patient& p : patients)
        std::printf("  %-44s %zu requests: replay %.1f ms, client %.1f ms, ratio %.2f (goal <= "
                    "1.10); to its first paint %.1f ms, ratio %.2f\n",
                    p.name, p.timed, Median(p.replay), Median(p.client), Median(p.ratio),
                    Median(p.painted), Median(p.paintedRatio));
    std::printf("The ten-times patient (%d chart points, %d grid rows, stage %d):\n", first.points,
                first.rows, first.stage);
    std::printf("  client CPU to the first paint: %.0f ms first window (%.0f ms to the first "
                "connect, %.0f ms to shown), %.0f ms later ones (goal <= 100 ms)\n",
                first.cpuToPaintMs, first.cpuToConnectMs, first.cpuToShownMs, Median(warmCpu));
    std::printf("  resident memory after the first paint: %.0f MiB first window, %.0f MiB later "
                "(goal <= 80 MB)\n",
                first.residentMiB, Median(warmResident));
    std::printf("  chart resize, laid out and painted: %.1f ms first window, %.1f ms later "
                "(goal <= 16 ms)\n",
                firstResize, Median(warmResize));
    std::printf("The client's own time in a later recorded run:\n");
    for (const Patient& p : patients)
        std::printf("  %s: %s\n    client CPU of the largest results:%s\n", p.name,
                    qPrintable(p.breakdown), qPrintable(p.largest));
    SetSignonDelegate(nullptr);
    return 0;
}
