#pragma once

// Time in therapeutic range by Rosendaal's method: the INR is interpolated linearly, day by
// day, between consecutive results, and each day counts as in range when its INR lies within
// the goal. An interval between two results longer than kMaxInterpolationDays is left out.

#include <QDate>
#include <QString>

#include <vector>

class InrChartTable;

inline constexpr int kMaxInterpolationDays = 56;
// The two periods shown, in days ending today.
inline constexpr int kTimeInRangeShortDays = 182; // 6 months
inline constexpr int kTimeInRangeLongDays = 365;  // 12 months

struct InrResult {
    QDate Day;
    double Value = 0;
};

// "2.0-3.0": minimum "-" maximum. `Valid` is false for a text that is not two numbers with the
// minimum not above the maximum ("Other", empty).
struct GoalRange {
    bool Valid = false;
    double Low = 0;
    double High = 0;
};
GoalRange ReadGoalRange(const QString& goal);

struct TimeInRange {
    int DaysInRange = 0;
    int DaysCounted = 0;      // days of the period between two results no further apart than 56
    int DaysLeftOut = 0;      // days of the period in the longer intervals
    int IntervalsLeftOut = 0; // the longer intervals that reach into the period

    bool HasFigure() const { return DaysCounted > 0; }
    // The share of the counted days in range, rounded to a whole percent; -1 without a figure.
    int Percent() const;
};

// The days from `first` to `last` (both included) that fall in an interval [d(i), d(i+1)) of
// consecutive results, each valued by interpolation. Results need not be in order; results of
// the same day count as one, their mean.
TimeInRange RosendaalTimeInRange(std::vector<InrResult> results, const GoalRange& goal,
                                 const QDate& first, const QDate& last);

// The chart's results that matter for a period starting at `first`: those since, and the one
// before (an interval reaches into the period from it). The chart's points run in time order;
// their dates are read from their labels, and a point whose label is not a date is passed over.
std::vector<InrResult> RecentChartResults(const InrChartTable& chart, const QDate& first);

// The figures shown beside the percent in goal, for the periods of 6 and 12 months up to
// `today`.
struct TimeInRangeTexts {
    QString Short; // "77%", or "None" without a figure
    QString Long;
    QString Hint; // how it is computed and what it covers
};
TimeInRangeTexts TimeInRangeSummary(const InrChartTable& chart, const QString& goal,
                                    const QDate& today);
