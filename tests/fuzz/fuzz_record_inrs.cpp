// Fuzz target for the INR results of the start-up: the laboratory's ("QVZT INR") and then the
// outside ones ("QVZT1 OUTINR") into one chart, the input's two parts separated by byte 0x1E.
// Only a conversion error may stop the loading; the chart's points ascend on the time axis, each
// has its mark text, and what a screen reader says names every point.
#include "exceptions.h"
#include "inrchart.h"
#include "patientrecord.h"
#include "recordfuzz.h"

#include <cstddef>
#include <cstdint>

using recordfuzz::Finding;

namespace {

const char* const kTarget = "fuzz_record_inrs";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    recordfuzz::FixClock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = recordfuzz::ReplyText(data, size);
    const QStringList lab = SplitResultLines(text.section(QChar(0x1e), 0, 0));
    const QStringList outside = SplitResultLines(text.section(QChar(0x1e), 1));

    InrChartTable chart;
    try {
        LastInr last = LoadLabInrs(lab, chart);
        if (!lab.isEmpty() && last.Value != GetPiece(lab.first(), '^', 1))
            Finding(kTarget, "the last INR is not the newest result");
        LoadOutsideInrs(outside, chart, last);
    } catch (const EConvertError&) {
    }

    if (chart.Count() > lab.size() + outside.size()) Finding(kTarget, "more points than results");
    const std::vector<InrChartTable::Point> points = chart.Points();
    if (int(points.size()) != chart.Count()) Finding(kTarget, "the point count differs");
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0 && points[i].X < points[i - 1].X) Finding(kTarget, "points out of order");
        if (chart.serINRGetMarkText(int(i)).isEmpty()) Finding(kTarget, "a point without a mark");
    }
    for (const tSeriesValues& record : chart.Records())
        if (record.Index < 0 || record.Index >= chart.Count())
            Finding(kTarget, "a record outside the series");
    if (chart.AxisMaximum() < InrChartTable::kDefaultAxisMaximum)
        Finding(kTarget, "the axis maximum went below its default");
    if (ChartSpeech(chart).size() != 1 + (chart.Count() ? 2 * chart.Count() : 1))
        Finding(kTarget, "the chart's speech does not name every point");
    return 0;
}
