// Figures for the clinic's procedures on a large store: how long the synthetic patients take to
// create, and how long the start-up reads of one such patient take (whole calls, journal
// included).
//   bench_sim_app [patients]     (default 20)

#include "demo.h"
#include "dispatcher.h"
#include "procedure.h"
#include "procedures.h"
#include "store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace sim;

// The temporary folder is declared before the store, so the store is destroyed first and its
// database file is no longer in use when the folder is removed.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0 here: no synthetic patients are asked for, and the qMax in
    // the print below keeps the division defined.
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

    // The user and context are set directly rather than by a sign-on, so the figures hold the cost
    // of the procedures alone.
    Session session;
    session.duz = "10";
    session.context = kAnticoagContext;
    const QList<QPair<QString, QStringList>> calls = {
        {"QVZT INR", {"1000"}},       {"QVZT1 FLOWTT", {"1000"}},
        {"QVZT1 ACDATA", {"1000"}},   {"QVZT1 PCGOAL", {"1000", "1"}},
        {"QVZT2 SHOWRATE", {"1000"}}, {"QVZT2 ALLGOAL", {"30", "1"}},
        {"QVZT2 PTAPPT", {"1"}},      {"QVZT2 NOACT", {"30", "1"}},
        {"QVZT PATIENT", {"1000"}},   {"QVZT3 PTFONE", {"1000"}},
    };
    for (const auto& [name, args] : calls) {
        Request req;
        req.name = name;
        for (const QString& a : args)
            req.params.append(Param{ParamKind::Literal, a, {}});
        // The printed time is the mean of the rounds: 50,000,000 ns in all is 50 ms, or 2.50 ms
        // per call.
        const int rounds = 20;
        QByteArray data;
        t.restart();
        for (int i = 0; i < rounds; ++i)
            data = Dispatch(store, session, req).data;
        // The clock is read before the last reply is split into lines, so that counting them is
        // not timed.
        const qint64 ns = t.nsecsElapsed();
        const qsizetype lines = LinesOf(data).size();
        std::printf("%-16s %6lld lines  %8.2f ms per call\n", qPrintable(name),
                    static_cast<long long>(lines), double(ns) / 1e6 / rounds);
    }
    return 0;
}
