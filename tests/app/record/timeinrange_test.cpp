#include "dates.h"
#include "inrchart.h"
#include "printers.h"
#include "timeinrange.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const QDate kDay0(2026, 1, 5);

struct Result {
    int day; // from kDay0
    double value;
};

struct Case {
    const char* name;
    std::vector<Result> results;
    int first, last; // the period, days from kDay0
    int inRange, counted, leftOut, intervalsLeftOut;
};

// Worked by hand, goal 2.0-3.0: day k of an interval from (d0, v0) to (d1, v1) has the INR
// v0 + (v1 - v0) * k / (d1 - d0), k = 0 .. d1 - d0 - 1.
const Case kCases[] = {
    // 1.5 + 0.2k: 2.1 (k = 3) to 2.9 (k = 7) in range.
    {"RiseThroughTheRange", {{0, 1.5}, {10, 3.5}}, 0, 100, 5, 10, 0, 0},
    // 3.5 - 0.2k: 3.1 at k = 2 is above, 2.9 (k = 3) to 2.1 (k = 7) in, 1.9 at k = 8 below.
    {"FallAcrossBothLimits", {{0, 3.5}, {10, 1.5}}, 0, 100, 5, 10, 0, 0},
    // 2.8 + 0.6k/18 reaches 3.0 exactly at k = 6 (k = 0 .. 6 in); then 3.4 - 1.2k/18 reaches it
    // at k = 6 again (k = 6 .. 17 in). Values on a limit are in range.
    {"ValuesOnTheLimits", {{0, 2.8}, {18, 3.4}, {36, 2.2}}, 0, 100, 19, 36, 0, 0},
    // The 70 days from day 10 to day 80 are left out; the 56 days to day 136 are not, and
    // 2.5 + k/56 is in range for k = 0 .. 28.
    {"GapOverFiftySixDays", {{0, 2.5}, {10, 2.5}, {80, 2.5}, {136, 3.5}}, 0, 200, 39, 66, 70, 1},
    {"OneResultOnly", {{0, 2.5}}, 0, 100, 0, 0, 0, 0},
    // Day 0 is the mean of 1.0 and 4.0, 2.5: the whole interval is in range (either result
    // alone gives 3 days).
    {"ResultsOnTheSameDay", {{0, 1.0}, {0, 4.0}, {10, 2.5}}, 0, 100, 10, 10, 0, 0},
    {"OrderOfTheResultsDoesNotMatter", {{10, 3.5}, {0, 1.5}}, 0, 100, 5, 10, 0, 0},
    // Only the days within the period: 2.0 + 0.5k/18 from k = 8 (day 8) to k = 11 (day 11).
    {"PeriodCutsTheInterval", {{0, 2.0}, {18, 2.5}}, 8, 11, 4, 4, 0, 0},
    // A long interval reaching into the period counts only with its days in the period.
    {"LongIntervalReachingIntoThePeriod",
     {{0, 2.5}, {100, 2.5}, {110, 2.5}},
     90,
     200,
     10,
     10,
     10,
     1},
};

class RosendaalCase : public ::testing::TestWithParam<Case> {};

TEST_P(RosendaalCase, DaysInRange) {
    const Case& c = GetParam();
    std::vector<InrResult> results;
    for (const Result& r : c.results)
        results.push_back({kDay0.addDays(r.day), r.value});
    const TimeInRange t = RosendaalTimeInRange(results, ReadGoalRange("2.0-3.0"),
                                               kDay0.addDays(c.first), kDay0.addDays(c.last));
    EXPECT_EQ(t.DaysInRange, c.inRange);
    EXPECT_EQ(t.DaysCounted, c.counted);
    EXPECT_EQ(t.DaysLeftOut, c.leftOut);
    EXPECT_EQ(t.IntervalsLeftOut, c.intervalsLeftOut);
    EXPECT_EQ(t.HasFigure(), c.counted > 0);
}

INSTANTIATE_TEST_SUITE_P(TimeInRange, RosendaalCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST(TimeInRange, PercentIsRoundedAndAbsentWithoutFigure) {
    EXPECT_EQ((TimeInRange{140, 182, 0, 0}.Percent()), 77);
    EXPECT_EQ((TimeInRange{278, 365, 0, 0}.Percent()), 76);
    EXPECT_EQ((TimeInRange{0, 0, 70, 1}.Percent()), -1);
}

TEST(TimeInRange, GoalRangeIsTwoNumbers) {
    struct {
        const char* text;
        bool valid;
        double low, high;
    } const cases[] = {{"2.0-3.0", true, 2.0, 3.0}, {" 1.5 - 2.5 ", true, 1.5, 2.5},
                       {"Other", false, 0, 0},      {"", false, 0, 0},
                       {"3.0-2.0", false, 0, 0},    {"2.0-3.0-4.0", false, 0, 0}};
    for (const auto& c : cases) {
        const GoalRange g = ReadGoalRange(c.text);
        EXPECT_EQ(g.Valid, c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(g.Low, c.low) << c.text;
            EXPECT_EQ(g.High, c.high) << c.text;
        }
    }
    // Without a goal there is no figure, whatever the results.
    EXPECT_FALSE(RosendaalTimeInRange({{kDay0, 2.5}, {kDay0.addDays(10), 2.5}},
                                      ReadGoalRange("Other"), kDay0, kDay0.addDays(20))
                     .HasFigure());
}

TEST(TimeInRange, SummaryOfTheChartsResults) {
    // Results every 14 days for a year and a half, all 2.5, but none for the 70 days before
    // the last one: the 6 months hold 112 days in range and the long interval's 70.
    const QDate today(2026, 12, 22);
    InrChartTable chart;
    std::vector<int> days;
    for (int d = -546; d <= -84; d += 14)
        days.push_back(d);
    days.push_back(-14);
    for (int d : days)
        chart.AddINRPoint("2.5", QString::number(100000 + d), Dates::ShortDate(today.addDays(d)),
                          false);
    // A label that is not a date is passed over (it is the newest point).
    chart.AddINRPoint("9.0", "99990", "not a date", false);

    const std::vector<InrResult> recent = RecentChartResults(chart, today.addDays(-365));
    ASSERT_FALSE(recent.empty());
    // The first is the last result before the period, so that its interval counts.
    EXPECT_LT(recent.front().Day, today.addDays(-365));
    EXPECT_GE(recent[1].Day, today.addDays(-365));

    const TimeInRangeTexts t = TimeInRangeSummary(chart, "2.0-3.0", today);
    // 6 months from day -182: intervals up to day -84 (98 days counted), all in range.
    EXPECT_EQ(t.Short, "100%");
    EXPECT_EQ(t.Long, "100%");
    EXPECT_TRUE(t.Hint.contains("Last 6 months (182 days): 98 of 98 days in range; 1 interval "
                                "longer than 56 days left out (70 days)."))
        << t.Hint;
    EXPECT_TRUE(t.Hint.contains("Last 12 months (365 days): 281 of 281 days in range; 1 "
                                "interval longer than 56 days left out (70 days)."))
        << t.Hint;
    EXPECT_TRUE(t.Hint.contains("goal 2.0-3.0")) << t.Hint;

    const TimeInRangeTexts none = TimeInRangeSummary(chart, "Other", today);
    EXPECT_EQ(none.Short, "None");
    EXPECT_TRUE(none.Hint.contains("no goal range")) << none.Hint;
}
