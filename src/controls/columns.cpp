/*
 * Turns tab positions into pixel stops and places the segments of a tab-separated line on them.
 * PixelStops does the scaling; LayoutSegments walks the segments from left to right, taking stops
 * through StopAt, which makes up further ones when the list runs out. The functions hold no state.
 */
#include "columns.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace QVColumns {

// An alphabet 312 pixels wide gives (312 / 26 + 1) / 2 = 6.5, cut to 6.
int AverageCharWidth(int alphabetWidth) {
    return int(std::trunc((double(alphabetWidth) / 26.0 + 1.0) / 2.0));
}

int AverageCharWidth(const QFontMetrics& metrics) {
    return AverageCharWidth(metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")));
}

namespace {
int Held(qint64 pixels) {
    return int(std::clamp<qint64>(pixels, -kStopLimit, kStopLimit));
}

// The n-th stop, extending the list at equal steps past its end.
int StopAt(const QList<int>& stops, int n, int defaultStep) {
    if (stops.isEmpty()) return Held(qint64(n + 1) * defaultStep);
    if (n < stops.size()) return stops[n];
    const qint64 last = std::abs(qint64(stops.last()));
    // The step is the distance between the last two stops, or the only stop's own position. Stops
    // 40 and 100 continue at 160, then 220.
    qint64 step = stops.size() > 1 ? last - std::abs(qint64(stops[stops.size() - 2])) : last;
    // Stops that repeat or run backwards would give a step that never advances.
    if (step <= 0) step = defaultStep;
    return Held(last + qint64(n - stops.size() + 1) * step); // continued stops are left-aligned
}
} // namespace

QList<int> PixelStops(const QList<int>& positions, bool inPixels, int avgCharWidth) {
    QList<int> out;
    for (int p : positions)
        out.append(Held(inPixels ? qint64(p) : qint64(p) * avgCharWidth));
    return out;
}

QList<int> LayoutSegments(const QList<int>& widths, const QList<int>& stops, int indent,
                          int defaultStep) {
    QList<int> out;
    // A positive step makes continued stops grow, which the search below needs in order to end.
    if (defaultStep <= 0) defaultStep = 1;
    int end = 0;
    int next = 0; // index of the first stop not yet used
    for (qsizetype i = 0; i < widths.size(); ++i) {
        int left = indent;
        if (i > 0) {
            for (;; ++next) {
                const int stop = StopAt(stops, next, defaultStep);
                if (std::abs(stop) > end) {
                    // A right-aligned stop at -200 puts a 50 pixel segment at 150, but never
                    // before the end of the previous segment.
                    left = stop >= 0 ? stop : std::max(end, -stop - widths[i]);
                    ++next;
                    break;
                }
                // Held stops cannot pass the limit, so searching on would loop forever; the
                // segment is placed directly after the previous one.
                if (std::abs(stop) >= kStopLimit) { // no stop lies beyond
                    left = end;
                    break;
                }
            }
        }
        out.append(left);
        end = left + widths[i];
    }
    return out;
}

} // namespace QVColumns
