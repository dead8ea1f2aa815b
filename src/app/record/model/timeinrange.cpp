/*
 * Works out which share of the days in a period had an INR within the goal, and words it for
 * display. TimeInRangeSummary drives it: the goal text becomes a range, the chart's recent points
 * become dated results, and the same results are evaluated for a short and a long period. The
 * evaluation sorts and merges the results by day, then walks the intervals between neighbouring
 * days. The counters it fills decide whether a percentage or "None" is shown and what the hint
 * says.
 */
#include "timeinrange.h"

#include "dates.h"
#include "exceptions.h"
#include "inrchart.h"

#include <algorithm>
#include <cmath>

namespace {

// Interpolated values that reach a limit count as on it.
constexpr double kTolerance = 1e-9;

QString Days(int n) {
    return QString::number(n) + (n == 1 ? " day" : " days");
}

QString PercentText(const TimeInRange& t) {
    return t.HasFigure() ? QString::number(t.Percent()) + "%" : QStringLiteral("None");
}

// Example: "Last 6 months (182 days): 70 of 100 days in range; 1 interval longer than 56 days left
// out (20 days)."
QString PeriodLine(const QString& name, const TimeInRange& t) {
    QString line = name + ": ";
    if (t.HasFigure())
        line += QString::number(t.DaysInRange) + " of " + Days(t.DaysCounted) + " in range";
    else
        line += "no days between two results";
    if (t.IntervalsLeftOut > 0)
        line += QString("; %1 %2 longer than %3 days left out (%4)")
                    .arg(t.IntervalsLeftOut)
                    .arg(t.IntervalsLeftOut == 1 ? "interval" : "intervals")
                    .arg(kMaxInterpolationDays)
                    .arg(Days(t.DaysLeftOut));
    return line + ".";
}

} // namespace

GoalRange ReadGoalRange(const QString& goal) {
    GoalRange g;
    // Exactly one "-" is required, so a text with a negative limit or without a separator is not a
    // range.
    if (goal.count('-') != 1) return g;
    // Low may already be filled when High fails to read, so callers must go by Valid and not by
    // the limits.
    if (!TryStrToFloat(goal.section('-', 0, 0).trimmed(), g.Low) ||
        !TryStrToFloat(goal.section('-', 1, 1).trimmed(), g.High))
        return g;
    g.Valid = g.Low <= g.High;
    return g;
}

int TimeInRange::Percent() const {
    if (!HasFigure()) return -1;
    // Halves round up: 5 of 8 days is 62.5 and becomes 63.
    return int(std::lround(100.0 * DaysInRange / DaysCounted));
}

TimeInRange RosendaalTimeInRange(std::vector<InrResult> results, const GoalRange& goal,
                                 const QDate& first, const QDate& last) {
    TimeInRange t;
    if (!goal.Valid || !first.isValid() || !last.isValid() || first > last) return t;
    std::stable_sort(results.begin(), results.end(),
                     [](const InrResult& a, const InrResult& b) { return a.Day < b.Day; });
    // One value a day: the mean of that day's results.
    std::vector<InrResult> days;
    // Steps from one group of equal days to the next, i at its start and j just past its end. The
    // grouping relies on the sort above; unsorted input would leave a day split into several
    // entries.
    for (size_t i = 0; i < results.size();) {
        size_t j = i;
        double sum = 0;
        for (; j < results.size() && results[j].Day == results[i].Day; ++j)
            sum += results[j].Value;
        days.push_back({results[i].Day, sum / double(j - i)});
        i = j;
    }
    for (size_t i = 0; i + 1 < days.size(); ++i) {
        const InrResult& a = days[i];
        const InrResult& b = days[i + 1];
        const qint64 length = a.Day.daysTo(b.Day);
        // Offsets count from a.Day and are clipped to the period. With results on 1 and 11 March
        // and a period from 5 to 20 March, length is 10, from is 4 and to is 9, so 5 to 10 March
        // are counted. 11 March belongs to the next interval, which keeps a day from being counted
        // twice.
        const qint64 from = std::max<qint64>(0, a.Day.daysTo(first));
        const qint64 to = std::min<qint64>(length - 1, a.Day.daysTo(last));
        if (from > to) continue;
        const int n = int(to - from + 1);
        // The whole interval is measured, not its clipped part: 56 days still count and 57 do not.
        // Only the days inside the period are added to DaysLeftOut.
        if (length > kMaxInterpolationDays) {
            t.DaysLeftOut += n;
            ++t.IntervalsLeftOut;
            continue;
        }
        t.DaysCounted += n;
        for (qint64 k = from; k <= to; ++k) {
            // From 2.0 to 3.5 over 10 days with goal 2.0-3.0, day 6 is 2.9 and day 7 is 3.05, so
            // days 0 to 6 count: 7 of 10.
            const double v = a.Value + (b.Value - a.Value) * double(k) / double(length);
            if (v >= goal.Low - kTolerance && v <= goal.High + kTolerance) ++t.DaysInRange;
        }
    }
    return t;
}

std::vector<InrResult> RecentChartResults(const InrChartTable& chart, const QDate& first) {
    std::vector<InrResult> out;
    // Walks back from the newest point so that older history need not be read.
    for (int i = chart.Count() - 1; i >= 0; --i) {
        const InrChartTable::Point p = chart.PointAt(i);
        QDateTime at;
        if (!Dates::ReadDateTime(p.Label, at)) continue;
        out.push_back({at.date(), p.Y});
        // The test follows the push, so the first result before the period is kept; without it the
        // days up to the period's first result would be lost.
        if (at.date() < first) break;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

TimeInRangeTexts TimeInRangeSummary(const InrChartTable& chart, const QString& goal,
                                    const QDate& today) {
    const GoalRange range = ReadGoalRange(goal);
    const QDate longFirst = today.addDays(-kTimeInRangeLongDays);
    // Fetched once for the longer period; the shorter one uses the same results, and the clipping
    // drops what lies before it.
    const std::vector<InrResult> results = RecentChartResults(chart, longFirst);
    const TimeInRange shortPeriod =
        RosendaalTimeInRange(results, range, today.addDays(-kTimeInRangeShortDays), today);
    const TimeInRange longPeriod = RosendaalTimeInRange(results, range, longFirst, today);

    TimeInRangeTexts texts;
    texts.Short = PercentText(shortPeriod);
    texts.Long = PercentText(longPeriod);
    QStringList hint{
        "Time in therapeutic range (Rosendaal): the INR is interpolated linearly, day by day, "
        "between consecutive results; a day counts as in range when its INR lies within the "
        "goal" +
        (range.Valid ? " " + goal.trimmed() : QString()) + "."};
    if (!range.Valid) {
        hint << "There is no goal range to compare with.";
    } else {
        hint << PeriodLine(QString("Last 6 months (%1 days)").arg(kTimeInRangeShortDays),
                           shortPeriod);
        hint << PeriodLine(QString("Last 12 months (%1 days)").arg(kTimeInRangeLongDays),
                           longPeriod);
        // Both periods end today, so an interval reaching into the short one also reaches into the
        // long one, and this test covers both.
        if (longPeriod.IntervalsLeftOut == 0)
            hint << QString("No interval between results was longer than %1 days.")
                        .arg(kMaxInterpolationDays);
    }
    texts.Hint = hint.join('\n');
    return texts;
}
