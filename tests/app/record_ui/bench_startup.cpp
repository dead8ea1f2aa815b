// Not a test: how long the client takes to open the training server's ten-year scale patient
// (500 visits, 2000 laboratory INRs), to start-up stage 99, and how much of the client's CPU
// time goes into parsing the results and filling the window.

#include "settings.h"
#include "callhistory.h"
#include "calllayer.h"
#include "fKalvera.h"
#include "idle.h"
#include "inrchartview.h"
#include "messagebox.h"
#include "recordloader.h"
#include "signon.h"
#include "simserver.h"
#include "tsDem.h"
#include "tsFlow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settings;
    Registry::SetSettingsFolder(settings.path());

    testsupport::SimServer::Options options;
    options.initArgs = {"--scale", "1"};
    testsupport::SimServer server(options);
    if (!server.ok()) {
        std::fprintf(stderr, "training server: %s\n", qPrintable(server.error()));
        return 1;
    }
    TCodesSignonDelegate signon("PHARM1", "COUMADIN1");
    SetSignonDelegate(&signon);
    ScriptedMessageBox boxes;
    TfrmKalvera::SetTerminateHook([] {});

    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    for (int run = 0; run < runs; ++run) {
        TfrmKalvera::Options o;
        o.Arguments = {"S=127.0.0.1", "P=" + QString::number(server.port()), "D=1000"};
        SetMaxCallsRetained(50);
        QElapsedTimer wall;
        const double cpu0 = CpuSeconds();
        wall.start();
        auto window = std::make_unique<TfrmKalvera>(o);
        const qint64 ms = wall.elapsed();
        const double cpu = CpuSeconds() - cpu0;
        std::printf("run %d: stage %d in %lld ms wall, client CPU %.0f ms; %d grid rows, %d "
                    "chart points\n",
                    run + 1, window->Session.StartupStage, static_cast<long long>(ms), cpu * 1000,
                    window->tsFlow->stgAC->rowCount(), window->tsDem->chrtINR->Table().Count());

        // Parsing and filling alone: the same results applied to a fresh window.
        CallRemote("QVZT INR", {QStringLiteral("1000")});
        const QStringList inrs = EnsureBroker().Results();
        CallRemote("QVZT1 FLOWTT", {QStringLiteral("1000")});
        const QStringList flow = EnsureBroker().Results();
        window->close();
        window.reset();
        {
            TfrmKalvera::Options frame;
            frame.RunStartup = false;
            TfrmKalvera fresh(frame);
            const double fill0 = CpuSeconds();
            fresh.Loader().ApplyLabInrs(inrs);
            fresh.Loader().ApplyFlowsheet(flow);
            const double fill = CpuSeconds() - fill0;
            std::printf("       parsing and filling %lld INR lines and %lld flowsheet lines: "
                        "%.1f ms CPU\n",
                        static_cast<long long>(inrs.size()), static_cast<long long>(flow.size()),
                        fill * 1000);
        }
        RemoveIdleTimer();
        ResetBroker();
        ClearCallLog();
    }
    SetSignonDelegate(nullptr);
    return 0;
}
