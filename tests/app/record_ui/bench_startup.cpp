// Not a test: the client's start-up against the wire's own time, for the training server's
// synthetic patients, one of ten years' history (500 visits, 2,000 INRs) and one of ten times
// that (5,000 visits, 20,000 INRs).
//
//   bench_startup [rounds]       (default 9)
//   valgrind --tool=callgrind --collect-atstart=no bench_startup --callgrind
//
// The second form counts the instructions of one start-up of each patient after a warm-up
// start-up, a figure that does not depend on the machine's load; each is dumped to its own
// callgrind file.
//
// Each patient is opened once through a recording relay, which captures the request bytes the
// client sends. Then, round after round against the same server, the client opens the patient
// (from its first connect to the main window shown) and a raw replayer sends the captured bytes
// on a plain socket, each after the previous reply's end byte; the two take turns at going first.
// Printed: the medians and their ratio, where the server waited for the client, and
// how much of the program file the splash window and the about box read.

#include "about.h"
#include "benchsupport.h"
#include "splash.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace bench;

namespace {

struct Patient {
    Patient(const char* n, QString d) : name(n), dfn(std::move(d)) {}
    const char* name;
    QString dfn;
    std::vector<QByteArray> requests;
    size_t timed = 0; // requests sent by the time the window is shown
    std::vector<double> client, replay, ratio;
    std::map<size_t, std::vector<double>> replayEach; // request -> its time in each replay
    std::vector<Exchange> recorded;                   // the last recorded run
    ClientRun recordedRun;
};

void Record(Patient& p, quint16 port) {
    RecordingProxy proxy(port);
    ClientRun run = OpenClient(proxy.Port(), p.dfn, &proxy);
    CloseClient(run);
    p.timed = run.requestsSent;
    p.requests = proxy.Requests();
    p.recorded = proxy.Exchanges();
    p.recordedRun = std::move(run);
}

// Where the server waited for the client in the recorded run: the times no request was
// outstanding, each before the request that ended it or from the last reply to the window
// shown (a request sent ahead of earlier replies waits on nobody); parts of 0.5 ms or more.
QString OwnTime(const Patient& p) {
    std::vector<std::pair<double, QString>> parts;
    double total = 0;
    qint64 busyUntil = p.recordedRun.connectNs;
    for (size_t i = 0; i < p.timed && i < p.recorded.size(); ++i) {
        const Exchange& e = p.recorded[i];
        if (e.sentNs > busyUntil) {
            const double ms = double(e.sentNs - busyUntil) / 1e6;
            total += ms;
            parts.push_back({ms, "before " + ProcedureOf(e.request)});
        }
        busyUntil = std::max(busyUntil, e.replyEndNs);
    }
    const double tail = double(std::max<qint64>(0, p.recordedRun.shownNs - busyUntil)) / 1e6;
    total += tail;
    parts.push_back({tail, QStringLiteral("last reply to shown")});
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a > b; });
    QString out = QString::asprintf("%.1f ms of %.1f ms:", total,
                                    double(p.recordedRun.shownNs - p.recordedRun.connectNs) / 1e6);
    for (const auto& [ms, what] : parts)
        if (ms >= 0.5) out += QString::asprintf(" %s %.1f;", qPrintable(what), ms);
    return out;
}

// The requests whose replies take longest in the replay.
QString SlowestReplies(const Patient& p) {
    std::vector<std::pair<double, QString>> parts;
    for (const auto& [i, times] : p.replayEach)
        parts.push_back({Median(times), ProcedureOf(p.requests[i])});
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a > b; });
    QString out;
    for (size_t k = 0; k < parts.size() && k < 5; ++k)
        out += QString::asprintf(" %s %.1f;", qPrintable(parts[k].second), parts[k].first);
    return out;
}

// Bytes this process has read from files so far.
qint64 BytesReadByProcess() {
    QFile f("/proc/self/io");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return 0;
}

// The splash window and the about box, as a run shows them: how much of the program file they
// read, and the memory they take meanwhile.
QString ProgramFileReads() {
    const qint64 size = QFileInfo(ProgramFileName()).size();
    const qint64 before = BytesReadByProcess();
    const double resident = ResidentMiB();
    ShowSplash();
    const double withSplash = ResidentMiB();
    const qint64 splashRead = BytesReadByProcess() - before;
    HideSplash();
    double withAbout = 0;
    {
        TfrmAbout about(ProgramFileName());
        withAbout = ResidentMiB();
    }
    const qint64 read = BytesReadByProcess() - before;
    const double file = double(std::max<qint64>(size, 1));
    return QString::asprintf("the splash window read %.2f and the splash with the about box "
                             "%.2f times the program file (%.1f MiB) (goal: once, in blocks); "
                             "resident memory grew %.1f MiB with the splash, %.1f MiB with the "
                             "about box",
                             double(splashRead) / file, double(read) / file,
                             double(size) / 1048576.0, withSplash - resident, withAbout - resident);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool callgrind = argc > 1 && qstrcmp(argv[1], "--callgrind") == 0;
    const int rounds = argc > 1 && !callgrind ? std::max(1, atoi(argv[1])) : 9;
    Workplace place;
    if (!place.ok()) return 1;

    Patient patients[] = {{"ten years (500 visits, 2,000 INRs)", kTenYearsDfn},
                          {"ten times that (5,000 visits, 20,000 INRs)", kTenTimesDfn}};
    if (callgrind) {
        for (const char* profiled : {static_cast<const char*>(nullptr), "ten years", "ten times"}) {
            const QString& dfn =
                profiled && qstrcmp(profiled, "ten times") == 0 ? kTenTimesDfn : kTenYearsDfn;
            ClientRun run = OpenClient(place.port(), dfn, nullptr, profiled);
            CloseClient(run);
        }
        std::printf("One start-up of each patient collected (see the callgrind files)\n");
        return 0;
    }
    for (Patient& p : patients)
        Record(p, place.port());
    if (!place.boxes().shown.isEmpty())
        std::fprintf(stderr, "message boxes during start-up: %lld (first: %s)\n",
                     qlonglong(place.boxes().shown.size()),
                     qPrintable(place.boxes().shown.first().text));

    for (int round = 0; round < rounds; ++round) {
        for (Patient& p : patients) {
            double replay = 0;
            std::vector<double> each;
            ClientRun run;
            auto replayOnce = [&] { replay = Replay(place.port(), p.requests, p.timed, &each); };
            if (round % 2) replayOnce();
            run = OpenClient(place.port(), p.dfn);
            CloseClient(run);
            if (round % 2 == 0) replayOnce();
            for (size_t i = 0; i < each.size(); ++i)
                p.replayEach[i].push_back(each[i]);
            p.client.push_back(run.connectToShownMs);
            p.replay.push_back(replay);
            p.ratio.push_back(run.connectToShownMs / replay);
        }
    }
    const QString programFile = ProgramFileReads();
    // Where the time goes once the program has warmed up.
    for (Patient& p : patients)
        Record(p, place.port());

    std::printf("Start-up, from the first connect to the main window shown, against a raw "
                "replay of the same request bytes (same run, same server, medians of %d "
                "rounds):\n",
                rounds);
    for (const Patient& p : patients)
        std::printf("  %-44s %zu requests: replay %.1f ms, client %.1f ms, ratio %.2f "
                    "(goal <= 1.10)\n",
                    p.name, p.timed, Median(p.replay), Median(p.client), Median(p.ratio));
    std::printf("The client's own time in a recorded run (while no request was outstanding), and "
                "the slowest replies of the replay (ms):\n");
    for (const Patient& p : patients)
        std::printf("  %s\n    client: %s\n    replay:%s\n", p.name, qPrintable(OwnTime(p)),
                    qPrintable(SlowestReplies(p)));
    std::printf("The program file: %s\n", qPrintable(programFile));
    return 0;
}
