// Not a test: the INR chart with the training server's ten-times patient (5,000 visits, 20,000
// INRs), in a fresh process.
//
//   bench_chart [rounds]       (default 5)
//   valgrind --tool=callgrind --collect-atstart=no bench_chart --callgrind
//
// The second form counts the instructions of the first window and of one later window, each from
// creating the window to the chart's first paint, and dumps each to its own callgrind file.
//
// The first window of the process, made while the splash window is up as in the program, then
// `rounds` more: client CPU from creating the main window to the chart's first paint, resident
// memory then, and a resize of the chart (laid out and painted, through the event loop), the
// median of a dozen back and forth; and how often the chart is painted as start-up settles.

#include "benchsupport.h"
#include "inrchartview.h"
#include "splash.h"
#include "tsDem.h"

#include <QApplication>
#include <QElapsedTimer>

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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool callgrind = argc > 1 && qstrcmp(argv[1], "--callgrind") == 0;
    const int rounds = argc > 1 && !callgrind ? std::max(1, atoi(argv[1])) : 5;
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
    const double before = ResidentMiB();
    const double splashStart = CpuMs();
    ShowSplash();
    const double splashMs = CpuMs() - splashStart;

    ClientRun first = OpenClient(place.port(), kTenTimesDfn, nullptr, nullptr, HideSplash);
    const int paints = PaintsAtStartup(first);
    const double firstResize = ResizeMs(first.window->tsDem->chrtINR);
    const int marks = int(first.window->tsDem->chrtINR->MarkTexts().size());
    const int points = first.points, rows = first.rows, stage = first.stage;
    CloseClient(first);

    std::vector<double> cpu, resident, resize;
    for (int round = 0; round < rounds; ++round) {
        ClientRun run = OpenClient(place.port(), kTenTimesDfn);
        cpu.push_back(run.cpuToPaintMs);
        resident.push_back(run.residentMiB);
        resize.push_back(ResizeMs(run.window->tsDem->chrtINR));
        CloseClient(run);
    }

    std::printf("The ten-times patient: %d chart points (%d marks drawn), %d grid rows, start-up "
                "stage %d\n",
                points, marks, rows, stage);
    std::printf("  client CPU, main window created to the chart's first paint: %.0f ms first "
                "window (of it %.0f ms to the first connect, %.0f ms to the window shown; the "
                "splash before it %.0f ms), %.0f ms later windows (goal <= 100 ms)\n",
                first.cpuToPaintMs, first.cpuToConnectMs, first.cpuToShownMs, splashMs,
                Median(cpu));
    std::printf("  resident memory after the first paint: %.0f MiB first window (%.0f MiB before "
                "it), %.0f MiB later (goal <= 80 MB)\n",
                first.residentMiB, before, Median(resident));
    std::printf("  the chart painted %d times from its first paint until start-up settled "
                "(goal: once)\n",
                paints);
    std::printf("  chart resize, laid out and painted: %.1f ms first window, %.1f ms later "
                "(goal <= 16 ms)\n",
                firstResize, Median(resize));
    return 0;
}
