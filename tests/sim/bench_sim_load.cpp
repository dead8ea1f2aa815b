// Load figures for a running norvane-sim: many workstations, each signing on, running the
// client's start-up calls on a patient of its own and filing a visit, over real sockets.
//   bench_sim_load NORVANE_SIM [workstations=50] [seconds=10]
// It creates a store with the demo site and one synthetic patient per workstation, serves it,
// and prints four figures:
//   alone       one workstation's visit on the idle server: latencies
//   at once     every workstation runs one visit at the same moment: errors and latencies
//   saturation  every workstation runs visits back to back: calls per second
//   paced       200 calls per second spread over the workstations: latencies
// Each workstation signs on as a user of its own. Latencies are per call; the sign-on call
// ("KLS AV CODE") is given on its own lines as well as counted among all calls: a user's first
// sign-on hashes the code (deliberately costly), later ones find it remembered.

#include "encrypt.h"
#include "wireclient.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace simtest;
using sim::Param;

namespace {

constexpr int kFirstScaleDfn = 1000;
constexpr int kFirstScaleDuz = 1000;
const QString kSignOn = QStringLiteral("KLS AV CODE");
const QString kFirstSignOn = QStringLiteral("KLS AV CODE, first");
constexpr const char* kContext = "QVZT ANTICOAGULATION CONTEXT";

Param NumberedList(const QStringList& values) {
    Param p{sim::ParamKind::List, {}, {}};
    for (int i = 0; i < values.size(); ++i)
        p.list.append({QString::number(i), values.at(i)});
    return p;
}

QElapsedTimer g_clock; // one clock for every thread's samples
// Whether each workstation's user has signed on in an earlier visit, of any run; each entry is
// touched only by its workstation's thread, and runs follow one another.
std::vector<char> g_signedOn;

struct Sample {
    QString procedure;
    qint64 at = 0; // sent, on g_clock
    qint64 ns = 0;
};

struct Results {
    std::mutex mutex;
    QList<Sample> samples;
    std::atomic<int> errors{0};
    QStringList firstErrors;
    void Add(const QList<Sample>& s) {
        std::lock_guard lock(mutex);
        samples += s;
    }
    void Error(const QString& what) {
        ++errors;
        std::lock_guard lock(mutex);
        if (firstErrors.size() < 5) firstErrors << what;
    }
};

// One workstation's calls; `pace` waits before each call (the paced run).
class Workstation {
public:
    Workstation(quint16 port, int index, Results& results, std::function<void()> pace = {})
        : m_port(port), m_dfn(QString::number(kFirstScaleDfn + index)),
          m_duz(QString::number(kFirstScaleDuz + index)), m_index(size_t(index)),
          m_results(results), m_pace(std::move(pace)) {}

    // Sign-on, start-up, filing, good-bye. False after an error.
    bool Visit() {
        WireClient client;
        if (!client.Open(m_port)) {
            m_results.Error("connect refused");
            return false;
        }
        m_client = &client;
        const bool ok = SignOn() && StartUp() && File();
        if (ok) client.Exchange(SingleBye(), 5000);
        m_client = nullptr;
        m_results.Add(m_samples);
        m_samples.clear();
        return ok;
    }

private:
    // The call's result lines; nullopt (and an error counted) when it failed.
    // `label` names the sample (the procedure by default).
    std::optional<QStringList> Call(const QString& name, const QList<Param>& params = {},
                                    const QString& label = {}) {
        if (m_pace) m_pace();
        const qint64 at = g_clock.nsecsElapsed();
        const Reply reply = m_client->Exchange(SingleCall(name, params), 30000);
        m_samples.append({label.isEmpty() ? name : label, at, g_clock.nsecsElapsed() - at});
        if (!reply.complete || reply.ServerError() || !reply.segmentOne.isEmpty()) {
            m_results.Error(name + ": " +
                            (reply.complete ? reply.segmentOne + QString::fromLatin1(reply.data)
                                            : QStringLiteral("no reply")));
            return std::nullopt;
        }
        return reply.Lines();
    }

    bool SignOn() {
        if (!Call("KLS SIGNON SETUP", {Lit(Encrypt(QString()))}) || !Call("KLS INTRO MSG"))
            return false;
        const QString code = "LOAD" + m_duz;
        const auto av = Call(kSignOn, {Lit(Encrypt(code + ";" + code + "VC"))},
                             std::exchange(g_signedOn[m_index], 1) ? kSignOn : kFirstSignOn);
        if (!av) return false;
        if (av->value(0) == "0") {
            m_results.Error("sign-on refused: " + av->value(3));
            return false;
        }
        for (int round = 0; round < 2; ++round)
            if (!Call("KLS GET USER INFO") || !Call("KRP GET BROKER INFO") ||
                (round == 0 && !Call("KLS DIVISION GET")))
                return false;
        const auto context = Call("KRP CREATE CONTEXT", {Lit(Encrypt(kContext))});
        return context && context->value(0) == "1";
    }

    bool StartUp() {
        const QList<QPair<QString, QList<Param>>> calls = {
            {"QVZT PATIENT", {Lit(m_dfn)}},
            {"QVZT1 PTCHECK", {Lit(m_dfn)}},
            {"QVWU HASKEY", {Lit("KLPROGMODE")}},
            {"QVZT PROVIDER", {}},
            {"QVZTSET GETCLINS", {}},
            {"QVZTSET GET", {Lit("1")}},
            {"QVZTSET INDICS", {}},
            {"QVZT HCT", {Lit(m_dfn)}},
            {"QVZT INR", {Lit(m_dfn)}},
            {"QVZT3 PTADR", {Lit(m_dfn)}},
            {"QVZT3 PTFONE", {Lit(m_dfn)}},
            {"QVZT1 ACDATA", {Lit(m_dfn)}},
            {"QVZT1 LOCK", {Lit(m_dfn + "^" + m_duz)}},
            {"QVZT1 FLOWTT", {Lit(m_dfn)}},
            {"QVZT1 OUTINR", {Lit("^")}},
            {"QVZT1 PCGOAL", {Lit(m_dfn), Lit("1")}},
            {"QVZT2 SHOWRATE", {Lit(m_dfn)}},
            {"QVZT2 ALLGOAL", {Lit("30"), Lit("1")}},
            {"QVZT2 PTAPPT", {Lit("1")}},
            {"QVZT2 NOACT", {Lit("30"), Lit("1")}},
        };
        for (const auto& [name, params] : calls)
            if (!Call(name, params)) return false;
        return true;
    }

    bool File() {
        const QString today = QDate::currentDate().toString("MM/dd/yyyy");
        const QString next = QDate::currentDate().addDays(14).toString("MM/dd/yyyy") + "@10:30 AM";
        const QStringList header = {m_dfn,        "2.0-3.0", "A Fib=427.31",
                                    next,         "",        "Indefinite",
                                    "indefinite", "Y",       "",
                                    "1",          "2",       "1",
                                    "",           "1",       "",
                                    m_duz,        "",        "",
                                    "0",          "0"};
        if (!Call("QVZT1 ADDTOP",
                  {NumberedList({m_dfn, header.join('^'), "", "", "", "", "", "", "1"})}))
            return false;
        const QStringList record = {
            today,   "", "2.6", "Valley Lab", "5",       "35", "5|5|5|5|5|5|5",
            "phone", "", m_duz, "A Fib",      "2.0-3.0", "1"};
        const QStringList filing = {m_dfn,
                                    record.join('^'),
                                    "SAVE",
                                    "",
                                    "",
                                    "2",
                                    "INR 2.6, no missed doses.",
                                    "Next draw: " + next,
                                    "1",
                                    "Take 5 mg every day."};
        return Call("QVZT1 COMPTEST", {NumberedList(filing)}) && Call("QVZT1 UNLOCK", {Lit(m_dfn)});
    }

    quint16 m_port;
    QString m_dfn;
    QString m_duz;
    size_t m_index;
    Results& m_results;
    std::function<void()> m_pace;
    WireClient* m_client = nullptr;
    QList<Sample> m_samples;
};

double Ms(qint64 ns) {
    return double(ns) / 1e6;
}

void PrintLatencies(const char* label, QList<qint64> ns) {
    if (ns.isEmpty()) return;
    std::sort(ns.begin(), ns.end());
    auto at = [&](double q) { return ns[qMin(ns.size() - 1, qsizetype(q * ns.size()))]; };
    std::printf("  %-22s %7lld calls  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", label,
                static_cast<long long>(ns.size()), Ms(at(0.50)), Ms(at(0.99)), Ms(ns.last()));
}

// The calls sent within [from, to) on g_clock; all of them by default.
void Report(const char* title, Results& r, double seconds, qint64 from = 0,
            qint64 to = std::numeric_limits<qint64>::max()) {
    QList<qint64> all, first, signon, app;
    std::map<QString, QList<qint64>> byName;
    for (const Sample& s : r.samples) {
        if (s.at < from || s.at >= to) continue;
        all << s.ns;
        (s.procedure == kFirstSignOn ? first : s.procedure == kSignOn ? signon : app) << s.ns;
        byName[s.procedure] << s.ns;
    }
    std::printf("%s: %d errors, %lld calls in %.2f s = %.0f calls/s\n", title, r.errors.load(),
                static_cast<long long>(all.size()), seconds, all.size() / qMax(1e-9, seconds));
    for (const QString& e : r.firstErrors)
        std::printf("  error: %s\n", qPrintable(e));
    PrintLatencies("every call", all);
    PrintLatencies("first sign-on (hash)", first);
    PrintLatencies("later sign-on", signon);
    PrintLatencies("all other calls", app);
    // The slowest procedures by their p99.
    QList<QPair<qint64, QString>> worst;
    for (auto& [name, ns] : byName) {
        std::sort(ns.begin(), ns.end());
        worst.append({ns[qMin(ns.size() - 1, qsizetype(0.99 * ns.size()))], name});
    }
    std::sort(worst.begin(), worst.end(), std::greater<>());
    for (int i = 0; i < qMin(3, int(worst.size())); ++i)
        if (worst[i].second != kSignOn && worst[i].second != kFirstSignOn)
            PrintLatencies(qPrintable(worst[i].second), byName[worst[i].second]);
}

bool Run(const QString& program, const QStringList& args, QProcess* serving = nullptr) {
    QProcess p;
    QProcess& proc = serving ? *serving : p;
    proc.setProcessChannelMode(QProcess::ForwardedChannels);
    proc.start(program, args);
    if (serving) return proc.waitForStarted();
    return proc.waitForFinished(600000) && proc.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_sim_load NORVANE_SIM [workstations] [seconds]\n");
        return 2;
    }
    const QString sim = QString::fromLocal8Bit(argv[1]);
    const int workstations = argc > 2 ? qMax(1, atoi(argv[2])) : 50;
    const double seconds = argc > 3 ? qMax(1.0, atof(argv[3])) : 10.0;

    g_clock.start();
    g_signedOn.assign(size_t(workstations), 0);
    QTemporaryDir dir;
    const QString db = dir.filePath("load.db"), portFile = dir.filePath("port");
    if (!Run(sim, {"--db", db, "--init-demo", "--scale", QString::number(workstations),
                   "--scale-users", QString::number(workstations)})) {
        std::fprintf(stderr, "could not create the store\n");
        return 1;
    }
    QProcess server;
    Run(sim,
        {"--db", db, "--port", "0", "--port-file", portFile, "--max-per-address",
         QString::number(workstations + 8), "--max-connections", QString::number(workstations + 8)},
        &server);
    QElapsedTimer wait;
    wait.start();
    while (!QFile::exists(portFile) || QFile(portFile).size() == 0) {
        if (wait.elapsed() > 30000 || server.state() == QProcess::NotRunning) {
            std::fprintf(stderr, "the server did not start\n");
            return 1;
        }
        QThread::msleep(20);
    }
    QThread::msleep(50);
    QFile f(portFile);
    f.open(QIODevice::ReadOnly);
    const quint16 port = quint16(f.readAll().trimmed().toUInt());
    std::printf("norvane-sim on port %u, %d workstations, each on a patient of ten years' "
                "history\n",
                port, workstations);

    auto runThreads = [&](auto body) {
        std::vector<std::thread> threads;
        for (int i = 0; i < workstations; ++i)
            threads.emplace_back(body, i);
        for (auto& t : threads)
            t.join();
    };

    { // Alone: one visit of one workstation, the figures of an idle server.
        Results r;
        QElapsedTimer t;
        t.start();
        Workstation(port, 0, r).Visit();
        Report("alone (one visit)", r, double(t.nsecsElapsed()) / 1e9);
    }
    { // At once: every workstation starts its visit at the same moment.
        Results r;
        std::barrier start(workstations + 1);
        QElapsedTimer t;
        std::thread go([&] {
            start.arrive_and_wait();
            t.start();
        });
        runThreads([&](int i) {
            Workstation ws(port, i, r);
            start.arrive_and_wait();
            ws.Visit();
        });
        go.join();
        Report("at once (one visit each)", r, double(t.nsecsElapsed()) / 1e9);
    }
    { // Saturation: visits back to back for the given time.
        Results r;
        QElapsedTimer t;
        t.start();
        const qint64 until = qint64(seconds * 1e9);
        runThreads([&](int i) {
            Workstation ws(port, i, r);
            while (t.nsecsElapsed() < until && ws.Visit()) {
            }
        });
        Report("saturation (visits back to back)", r, double(t.nsecsElapsed()) / 1e9);
    }
    { // Paced: each workstation one call every `interval`, 200 calls per second in all. The
      // workstations start one after another over one visit's length, so that at any moment
      // they stand at different calls of their visits; the figures are of the calls sent once
      // all of them run, for the given time.
        constexpr double kRate = 200.0;
        constexpr int kCallsPerVisit = 32;
        const qint64 interval = qint64(1e9 * workstations / kRate);
        const qint64 ramp = interval * kCallsPerVisit;
        const qint64 begin = g_clock.nsecsElapsed();
        const qint64 from = begin + ramp, to = from + qint64(seconds * 1e9);
        Results r;
        std::atomic<bool> over{false};
        runThreads([&](int i) {
            qint64 next = begin + ramp * i / workstations;
            Workstation ws(port, i, r, [&] {
                const qint64 wait = next - g_clock.nsecsElapsed();
                if (wait > 0) QThread::usleep(wait / 1000);
                next += interval;
                if (g_clock.nsecsElapsed() >= to) over = true;
            });
            while (!over && ws.Visit()) {
            }
        });
        Report("paced (200 calls/s)", r, seconds, from, to);
    }
    server.terminate();
    server.waitForFinished(10000);
    return 0;
}
