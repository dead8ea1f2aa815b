// Figures for the clinic's procedures on a large store: how long the synthetic patients take to
// create, and how long the start-up reads of one such patient take.
//   bench_sim_app [patients]     (default 20)

#include "demo.h"
#include "procedure.h"
#include "procedures.h"
#include "store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace sim;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int patients = argc > 1 ? QString(argv[1]).toInt() : 20;
    QTemporaryDir dir;
    Store store(dir.filePath("bench.db"));
    RegisterApplicationProcedures();
    CreateDemoSite(store);

    QElapsedTimer t;
    t.start();
    AddScalePatients(store, patients);
    const qint64 created = t.elapsed();
    std::printf("AddScalePatients(%d): %lld ms (%.1f ms per patient)\n", patients,
                static_cast<long long>(created), double(created) / qMax(1, patients));

    Session session;
    session.duz = "10";
    session.context = kAnticoagContext;
    CallEnv env{store, session};
    const QList<QPair<QString, QStringList>> calls = {
        {"QVZT INR", {"1000"}},       {"QVZT1 FLOWTT", {"1000"}},
        {"QVZT1 ACDATA", {"1000"}},   {"QVZT1 PCGOAL", {"1000", "1"}},
        {"QVZT2 SHOWRATE", {"1000"}}, {"QVZT2 ALLGOAL", {"30", "1"}},
        {"QVZT2 PTAPPT", {"1"}},      {"QVZT2 NOACT", {"30", "1"}},
    };
    for (const auto& [name, args] : calls) {
        Request req;
        req.name = name;
        for (const QString& a : args)
            req.params.append(Param{ParamKind::Literal, a, {}});
        const Procedure* proc = FindProcedure(name);
        const int rounds = 5;
        int lines = 0;
        t.restart();
        for (int i = 0; i < rounds; ++i)
            lines = store.Transaction([&] { return proc->handler(env, req); }).size();
        std::printf("%-16s %6d lines  %8.2f ms per call\n", qPrintable(name), lines,
                    double(t.nsecsElapsed()) / 1e6 / rounds);
    }
    return 0;
}
