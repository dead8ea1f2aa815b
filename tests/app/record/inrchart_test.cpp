#include "exceptions.h"
#include "inrchart.h"
#include "printers.h"

#include <gtest/gtest.h>

#include <vector>

TEST(InrChart, SamePositionAndValueMergeTheMarks) {
    InrChartTable t;
    EXPECT_EQ(t.AddINRPoint(">8.0", "100", "01/02/26", false).Kind, InrChartTable::AddKind::Added);
    const auto merged = t.AddINRPoint("8.0", "100", "01/02/26", true);
    EXPECT_EQ(merged.Kind, InrChartTable::AddKind::Merged);
    EXPECT_EQ(t.Count(), 1);
    EXPECT_EQ(t.serINRGetMarkText(0), ">8.0 / 8.0");
    // The mark is compared as a whole: a further differing raw text is appended again.
    t.AddINRPoint("8.0", "100", "01/02/26", false);
    EXPECT_EQ(t.serINRGetMarkText(0), ">8.0 / 8.0 / 8.0");
    // Another value at the same position is its own point; a repeat of it changes nothing.
    t.AddINRPoint("2.0", "100", "01/02/26", false);
    t.AddINRPoint("2.0", "100", "01/02/26", true);
    EXPECT_EQ(t.Count(), 2);
    EXPECT_EQ(t.serINRGetMarkText(1), "2.0");
}

TEST(InrChart, EveryPlottedValueRaisesTheAxis) {
    // The axis top is the largest value plotted, at least 7, so that no point is above it.
    struct Step {
        const char* raw;
        const char* axis;
        bool outside;
        double maximum;
    };
    const std::vector<Step> steps = {
        {"6.0", "1", false, 7},    {"9.5", "2", false, 9.5}, // a laboratory value too
        {"8.2", "3", true, 9.5},                             // a later, lower one keeps it
        {">12", "4", false, 12},   {"999", "5", false, 12},
        {"30", "later", true, 12}, {"<13.5", "6", true, 13.5},
    };
    InrChartTable t;
    for (const Step& s : steps) {
        try {
            t.AddINRPoint(s.raw, s.axis, "d", s.outside);
        } catch (const EConvertError&) {
            // a value whose position is not a number is not plotted and raises nothing
        }
        EXPECT_DOUBLE_EQ(t.AxisMaximum(), s.maximum) << s.raw;
    }
    t.Clear();
    EXPECT_DOUBLE_EQ(t.AxisMaximum(), 7);
    EXPECT_EQ(t.Count(), 0);
}

TEST(InrChart, ValuesThatAreNotPlotted) {
    struct Case {
        const char* raw;
        bool outside;
        bool plotted;
    } cases[] = {
        {"999", false, false},    {"999", true, false},  {">999", true, false},
        {"PENDING", true, false}, {"", false, false},    {"-1", false, false},
        {"-1", true, true},       {"<1.0", false, true}, {"><2", false, true},
        {"0", false, true},
    };
    for (const auto& c : cases) {
        InrChartTable t;
        const bool added =
            t.AddINRPoint(c.raw, "5", "d", c.outside).Kind == InrChartTable::AddKind::Added;
        EXPECT_EQ(added, c.plotted) << c.raw << (c.outside ? " outside" : " lab");
    }
    InrChartTable t;
    t.AddINRPoint("><2", "5", "d", false);
    EXPECT_DOUBLE_EQ(t.PointAt(0).Y, 2);
    EXPECT_EQ(t.Records()[0].ValueText, "2");
}

TEST(InrChart, InsertionKeepsAscendingPositionsAndShiftsIndexes) {
    InrChartTable t;
    EXPECT_EQ(t.AddINRPoint("2.0", "300", "c", false).Index, 0);
    EXPECT_EQ(t.AddINRPoint("2.1", "100", "a", false).Index, 0);
    EXPECT_EQ(t.AddINRPoint("2.2", "200", "b", false).Index, 1);
    EXPECT_EQ(t.AddINRPoint("2.3", "200", "b2", false).Index, 2); // equal x: after the earlier
    EXPECT_EQ(t.AddINRPoint("2.4", "400", "d", false).Index, 4);

    const auto records = t.Records();
    ASSERT_EQ(records.size(), 5u);
    std::vector<int> indexes;
    for (const auto& r : records)
        indexes.push_back(r.Index);
    EXPECT_EQ(indexes, std::vector<int>({3, 0, 1, 2, 4}));
    QStringList marks;
    for (int i = 0; i < t.Count(); ++i)
        marks << t.serINRGetMarkText(i);
    EXPECT_EQ(marks, QStringList({"2.1", "2.2", "2.3", "2.0", "2.4"}));
    EXPECT_EQ(t.Points()[3].Label, "c");
    EXPECT_EQ(t.serINRGetMarkText(5), "");
}

TEST(InrChart, AxisPositionMustBeANumber) {
    InrChartTable t;
    EXPECT_THROW(t.AddINRPoint("2.0", "later", "d", false), EConvertError);
    EXPECT_EQ(t.Count(), 0);
    // A value that is not plotted never looks at its position.
    EXPECT_NO_THROW(t.AddINRPoint("999", "later", "d", false));
}

TEST(InrChart, SpeechAndAxisFormat) {
    InrChartTable t;
    EXPECT_EQ(ChartSpeech(t), QStringList({"This chart plots INR as a function of time.",
                                           "There are no INR values to report."}));
    t.AddINRPoint("2.50", "2", "12/02/26", false);
    t.AddINRPoint(">8", "1", "12/01/26", false);
    EXPECT_EQ(ChartSpeech(t),
              QStringList({"This chart plots INR as a function of time.", "The INR value was 8",
                           "on 12/01/26", "The INR value was 2.5", "on 12/02/26"}));
    // With a goal range the band is told before the values; not for a goal that is no range.
    EXPECT_EQ(
        ChartSpeech(t, "2.0-3.5").mid(0, 3),
        QStringList({"This chart plots INR as a function of time.",
                     "A shaded band marks the goal range, from 2 to 3.5.", "The INR value was 8"}));
    EXPECT_EQ(ChartSpeech(t, "Other"), ChartSpeech(t));
    EXPECT_EQ(FormatAxisValue(1234.56789), "1,234.568");
    EXPECT_EQ(FormatAxisValue(0.1), "0.1");
    EXPECT_EQ(FormatAxisValue(-3.25), "-3.25");
    EXPECT_EQ(ChartTitle("2.0-3.0"), "INR  (Goal: 2.0-3.0)");
}
