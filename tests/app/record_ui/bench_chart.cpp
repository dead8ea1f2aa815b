// Not a test: the INR chart with the training server's ten-times patient (5,000 visits, 20,000
// INRs), in a fresh process.
//
//   bench_chart [rounds]       (default 5)
//   valgrind --tool=callgrind --collect-atstart=no bench_chart --callgrind
//
// The second form counts the instructions of the first window and of one later window, each from
// creating the window to the chart's first paint, and dumps each to its own callgrind file.
//
// The first window of a process, made while the splash window is up as in the program, then
// `rounds` more: client CPU from creating the main window to the chart's first paint, resident
// memory then, and a resize of the chart (laid out and painted, through the event loop), the
// median of a dozen back and forth; and how often the chart is painted as start-up settles. A
// process has one first window: its figures are the medians of `rounds` processes (this one and
// fresh ones run one after another, each with its own server).

#include "benchsupport.h"
#include "inrchartview.h"
#include "splash.h"
#include "tsDem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <algorithm>
#include <cstdio>

using namespace bench;

namespace {

class PaintCount : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Lets the event loop run until it has nothing more to do.
void Settle() {
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Milliseconds from resizing the chart to the end of the paint that follows, as the event loop
// delivers them; the median of a dozen resizes back and forth.
double ResizeMs(TInrChartView* chart) {
    PaintCount watch;
    chart->viewport()->installEventFilter(&watch);
    const QSize base = chart->size();
    std::vector<double> times;
    for (int i = 0; i < 12; ++i) {
        Settle();
        const QSize to = i % 2 ? base : base + QSize(60 + i, 40);
        const int before = watch.paints;
        QElapsedTimer t;
        t.start();
        chart->resize(to);
        while (watch.paints == before && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    chart->viewport()->removeEventFilter(&watch);
    return Median(times);
}

// How often the chart is painted from its first paint until start-up has settled.
int PaintsAtStartup(ClientRun& run) {
    PaintCount watch;
    QWidget* viewport = run.window->tsDem->chrtINR->viewport();
    viewport->installEventFilter(&watch);
    Settle();
    viewport->removeEventFilter(&watch);
    return 1 + watch.paints;
}

// The figures of a process's first window.
struct FirstWindow {
    double cpu = 0, toConnect = 0, toShown = 0, splash = 0, resident = 0, before = 0, resize = 0;
    static constexpr double FirstWindow::*kFields[] = {
        &FirstWindow::cpu,      &FirstWindow::toConnect, &FirstWindow::toShown, &FirstWindow::splash,
        &FirstWindow::resident, &FirstWindow::before,    &FirstWindow::resize};
};

constexpr const char* kFirstWindowOnly = "--first-window";

// The first window of a fresh process of this program; false when it gave no figures.
bool FirstWindowOfAFreshProcess(FirstWindow& w) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kFirstWindowOnly)});
    if (!child.waitForFinished(300000) || child.exitCode() != 0) return false;
    const QList<QByteArray> v = child.readAllStandardOutput().trimmed().split(' ');
    if (size_t(v.size()) != std::size(FirstWindow::kFields)) return false;
    for (size_t i = 0; i < std::size(FirstWindow::kFields); ++i)
        w.*FirstWindow::kFields[i] = v[qsizetype(i)].toDouble();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool callgrind = argc > 1 && qstrcmp(argv[1], "--callgrind") == 0;
    const bool firstOnly = argc > 1 && qstrcmp(argv[1], kFirstWindowOnly) == 0;
    const int rounds = argc > 1 && !callgrind && !firstOnly ? std::max(1, atoi(argv[1])) : 5;
    Workplace place;
    if (!place.ok()) return 1;
    // As the program runs: the splash window is up while the first main window is made, and is
    // hidden before that window's first paint.
    if (callgrind) {
        ShowSplash();
        for (const char* profiled : {"first window", "later window"}) {
            CALLGRIND_TOGGLE_COLLECT;
            ClientRun run = OpenClient(place.port(), kTenTimesDfn, nullptr, nullptr, HideSplash);
            CALLGRIND_TOGGLE_COLLECT;
            CALLGRIND_DUMP_STATS_AT(profiled);
            CloseClient(run);
        }
        std::printf("The first window and a later one collected (see the callgrind files)\n");
        return 0;
    }

    FirstWindow w;
    w.before = ResidentMiB();
    const double splashStart = CpuMs();
    ShowSplash();
    w.splash = CpuMs() - splashStart;

    ClientRun first = OpenClient(place.port(), kTenTimesDfn, nullptr, nullptr, HideSplash);
    w.cpu = first.cpuToPaintMs;
    w.toConnect = first.cpuToConnectMs;
    w.toShown = first.cpuToShownMs;
    w.resident = first.residentMiB;
    const int paints = PaintsAtStartup(first);
    w.resize = ResizeMs(first.window->tsDem->chrtINR);
    const int marks = int(first.window->tsDem->chrtINR->MarkTexts().size());
    const int points = first.points, rows = first.rows, stage = first.stage;
    CloseClient(first);
    if (firstOnly) {
        for (double FirstWindow::*field : FirstWindow::kFields)
            std::printf("%.2f ", w.*field);
        std::printf("\n");
        return 0;
    }

    std::vector<double> cpu, resident, resize;
    for (int round = 0; round < rounds; ++round) {
        ClientRun run = OpenClient(place.port(), kTenTimesDfn);
        cpu.push_back(run.cpuToPaintMs);
        resident.push_back(run.residentMiB);
        resize.push_back(ResizeMs(run.window->tsDem->chrtINR));
        CloseClient(run);
    }
    // The first windows of more processes, one after another.
    std::vector<FirstWindow> firsts = {w};
    for (int round = 1; round < rounds; ++round)
        if (FirstWindow other; FirstWindowOfAFreshProcess(other)) firsts.push_back(other);
    const auto firstMedian = [&](double FirstWindow::*field) {
        std::vector<double> v;
        for (const FirstWindow& f : firsts)
            v.push_back(f.*field);
        return Median(v);
    };
    const auto [least, most] = std::minmax_element(
        firsts.begin(), firsts.end(),
        [](const FirstWindow& a, const FirstWindow& b) { return a.cpu < b.cpu; });

    std::printf("The ten-times patient: %d chart points (%d marks drawn), %d grid rows, start-up "
                "stage %d\n",
                points, marks, rows, stage);
    std::printf("  client CPU, main window created to the chart's first paint: %.0f ms first "
                "window (the median of %zu processes, %.0f to %.0f; of it %.0f ms to the first "
                "connect, %.0f ms to the window shown; the splash before it %.0f ms), %.0f ms "
                "later windows (goal <= 100 ms)\n",
                firstMedian(&FirstWindow::cpu), firsts.size(), least->cpu, most->cpu,
                firstMedian(&FirstWindow::toConnect), firstMedian(&FirstWindow::toShown),
                firstMedian(&FirstWindow::splash), Median(cpu));
    std::printf("  resident memory after the first paint: %.0f MiB first window (%.0f MiB before "
                "it), %.0f MiB later (goal <= 80 MB)\n",
                firstMedian(&FirstWindow::resident), firstMedian(&FirstWindow::before),
                Median(resident));
    std::printf("  the chart painted %d times from its first paint until start-up settled "
                "(goal: once)\n",
                paints);
    std::printf("  chart resize, laid out and painted: %.1f ms first window, %.1f ms later "
                "(goal <= 16 ms)\n",
                firstMedian(&FirstWindow::resize), Median(resize));
    return 0;
}
