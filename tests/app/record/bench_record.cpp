// Parses a synthetic ten-year record, or one of `scale` times that history, and prints the time
// each part takes.
//   bench_record [scale]     (default 1)
#include "dates.h"
#include "flowsheet.h"
#include "inrchart.h"
#include "patientrecord.h"

#include <QElapsedTimer>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <random>

namespace {

// Weekly visits and an INR every two days: 500 weeks are about nine and a half years, 2000
// readings about eleven. main multiplies both before any data is built.
int g_visits = 500; // times the scale
int g_inrs = 2000;

QString DateText(const QDate& d) {
    return d.toString("MM/dd/yy");
}

QStringList Flowsheet500(const QDate& today) {
    QStringList lines;
    for (int v = 0; v < g_visits; ++v) {
        const QDate d = today.addDays(-7 * (g_visits - v));
        // The counts written into the row must equal the lines added after it, since the parser
        // divides those lines by them. At 500 visits that makes 1250 comments and 40
        // complications, 1790 lines in all.
        const int comments = 1 + v % 4, complications = v % 25 == 0 ? 2 : 0;
        const QString lab = v % 3 == 0 ? "City Lab|555-0100|555-0101" : "KovanMC";
        lines << QString::number(comments) + "," + QString::number(complications) + "|" +
                     DateText(d) + "^" + QString::number(1000 + v) + "^2." +
                     QString::number(v % 10) + "^" + lab + "^5^35^5|5|5|5|5|5|5^Notice^^AUTHOR^^^1";
        for (int c = 0; c < comments; ++c)
            lines << "Comment line " + QString::number(c) + " of visit " + QString::number(v);
        for (int c = 0; c < complications; ++c)
            lines << "Minor bruising noted";
    }
    return lines;
}

QStringList Inrs(const QDate& today, int count, bool outside, bool shuffled) {
    QStringList lines;
    for (int i = 0; i < count; ++i) { // newest first
        const QDate d = today.addDays(-2 * i);
        // Values cycle from 1.5 to 4.4, and every fiftieth carries a ">" so that readings that are
        // not plain numbers are loaded too.
        const QString value = (i % 50 == 0 ? ">" : "") + QString::number(1.5 + (i % 30) / 10.0);
        const QString axis = QString::number(today.toJulianDay() - 2 * i);
        // The two loaders take different layouts: an outside line has the day number second, a
        // laboratory line has it fourth, after a filler.
        lines << (outside ? value + "^" + axis + "^" + DateText(d)
                          : value + "^x^" + DateText(d) + "^" + axis);
    }
    // A fixed seed gives the same order on each run, so timings can be compared.
    if (shuffled) std::shuffle(lines.begin(), lines.end(), std::mt19937(7));
    return lines;
}

template <typename F> double Millis(F f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, which max raises to 1.
    const int scale = argc > 1 ? std::max(1, atoi(argv[1])) : 1;
    g_visits *= scale;
    g_inrs *= scale;
    const QDate today = QDate::currentDate();
    const QStringList flowLines = Flowsheet500(today);
    const QStringList lab = Inrs(today, g_inrs, false, false);
    const QStringList labShuffled = Inrs(today, g_inrs, false, true);
    // Starting a day earlier puts these readings on the days between the laboratory ones, which
    // also lie two days apart.
    const QStringList outside = Inrs(today.addDays(-1), g_inrs / 4, true, true);

    Flowsheet flow;
    const double flowMs = Millis([&] { flow = ParseFlowsheet(flowLines); });
    InrChartTable chart;
    LastInr last;
    const double labMs = Millis([&] { last = LoadLabInrs(lab, chart); });
    // Read before LoadOutsideInrs adds to the same chart; that call also takes the `last` filled
    // by the laboratory load, so the order is fixed.
    const int labPoints = chart.Count();
    const double outMs = Millis([&] { LoadOutsideInrs(outside, chart, last); });
    InrChartTable shuffledChart;
    const double shuffledMs = Millis([&] { LoadLabInrs(labShuffled, shuffledChart); });
    QString marks;
    const double markMs = Millis([&] {
        for (int i = 0; i < chart.Count(); ++i)
            marks = chart.serINRGetMarkText(i);
    });

    std::printf("flowsheet: %d visits, %lld lines parsed in %.2f ms (query %lld chars)\n",
                flow.EntryCount(), qlonglong(flowLines.size()), flowMs,
                qlonglong(flow.OutsideINRQuery.size()));
    std::printf("laboratory INRs: %d lines, %d points in %.2f ms\n", g_inrs, labPoints, labMs);
    std::printf("outside INRs: %d lines in %.2f ms, %d points in all\n", g_inrs / 4, outMs,
                chart.Count());
    std::printf("laboratory INRs in random order: %d points in %.2f ms\n", shuffledChart.Count(),
                shuffledMs);
    std::printf("all mark texts by index: %.2f ms\n", markMs);
    return 0;
}
