// The patient summary's report parameters from a snapshot of the visit and the chart.

#include "dates.h"
#include "inrchart.h"
#include "summary.h"
#include "visitdraft.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

// The snapshots place their dates relative to this day and it is passed in as today, so the
// results do not depend on when the tests run.
const QDate kToday(2026, 12, 22);

// A negative number lies in the past: Day(-20) is "12/02/26".
QString Day(int fromToday) {
    return kToday.addDays(fromToday).toString("MM/dd/yy");
}

// The daily doses are one text of seven parts separated by bars, Sunday first.
FlowsheetEntry Entry(const QString& date, const QString& inr, const QString& weekly,
                     const QString& daily, const QString& lab = "KovanMC") {
    FlowsheetEntry e;
    e.InrDate = date;
    e.Inr = inr;
    e.WeeklyMg = weekly;
    e.DailyMgText = daily;
    e.Location = lab;
    return e;
}

struct Snapshot {
    VisitDraft visit;
    InrChartTable chart;
    // The figure is percent^count: "71^38" prints as "71% of 38 INR values".
    PercentInGoalFigure percent{kPercentInGoalStable, "71^38"};
    int entries = kSummaryEntries;
};

// Jane Doe, goal 2.0-3.0; results of 1.5 twenty days ago and 3.5 ten days ago: the 10 days
// between them rise by 0.2 a day, 2.1 (day 3) to 2.9 (day 7) in range, 5 of 10.
void Established(Snapshot& s) {
    VisitDraft& v = s.visit;
    v.Site.ClinicName = "KOVAN ANTICOAGULATION";
    v.Session.PatientName = "DOE,JANE";
    v.SSN = "666-12-3456";
    v.Profile.Goal = "2.0-3.0";
    v.Profile.IndicationText = "Atrial Fibrillation";
    // Twelve weekly entries, oldest first: i = 0 is 77 days back and i = 11 is today. That is two
    // more than the summary shows by default, and Saturday's dose is i, so each row can be told
    // apart.
    for (int i = 0; i < 12; ++i)
        v.Flow.Entries << Entry(Day(-7 * (11 - i)), QString::number(2.0 + i / 10.0),
                                QString::number(30 + i), "5|5|5|5|5|5|" + QString::number(i));
    // The time in range is worked out from these chart points, not from the flowsheet entries
    // above. The two sets differ on purpose in number and dates.
    s.chart.AddINRPoint("1.5", "100", Day(-20), false);
    s.chart.AddINRPoint("3.5", "110", Day(-10), true);
}

struct Case {
    const char* name;
    // Receives a Snapshot with default values and sets only what the case is about.
    std::function<void(Snapshot&)> setup;
    std::map<std::string, QString> expected; // the parameters checked
};

// Must stay above kCases, which copies it: objects in one source file are initialized in the order
// of their definition. The rows run newest first and leave out i = 1 and 0. The first is 12/22/26,
// 3.1, 41, "5 5 5 5 5 5 11" and KovanMC, separated by tabs.
const QString kTenRows = [] {
    QStringList rows;
    for (int i = 11; i >= 2; --i)
        rows << QStringList{Day(-7 * (11 - i)), QString::number(2.0 + i / 10.0),
                            QString::number(30 + i), "5 5 5 5 5 5 " + QString::number(i), "KovanMC"}
                    .join('\t');
    return rows.join("\r\n");
}();

const Case kCases[] = {
    {"EstablishedPatient",
     Established,
     {{"Clinic", "KOVAN ANTICOAGULATION"},
      {"Name", "DOE,JANE"},
      {"SSN", "xxx-xx-3456"},
      {"Printed", "12/22/26"},
      {"Indication", "Atrial Fibrillation"},
      {"Goal", "2.0-3.0"},
      {"PercentInGoal", "Percent in Goal (stable): 71% of 38 INR values"},
      {"TimeInRange", "last 6 months: 50%; last 12 months: 50%"},
      {"Chart", "/tmp/chart.png"},
      {"ChartNote", ""},
      {"EntriesHeading", "The newest 10 flowsheet entries"},
      {"EntriesHeader", "Date\tINR\tWeekly mg\tDaily mg, Sun to Sat\tLab"},
      {"Entries", kTenRows}}},
    {"NoInrsSaysSo",
     [](Snapshot& s) {
         // The goal is a valid range here, so "None" for the time in range comes from the lack of
         // results. No clinic name is set, which brings in the general heading.
         s.visit.Session.PatientName = "ROE,RICHARD";
         s.visit.Profile.Goal = "2.0-3.0";
         // A count of zero prints "none" instead of a percentage.
         s.percent = {kPercentInGoalAll, "^0"};
     },
     {{"Clinic", "Anticoagulation Clinic"},
      {"SSN", "not recorded"},
      {"Indication", "not recorded"},
      {"PercentInGoal", "Percent in Goal (ALL): none"},
      {"TimeInRange", "last 6 months: None; last 12 months: None"},
      {"Chart", ""},
      {"ChartNote", "No INR results on record."},
      {"EntriesHeading", "No flowsheet entries yet."},
      {"EntriesHeader", ""},
      {"Entries", ""}}},
    {"EntryWithoutInrOrFullDoses",
     [](Snapshot& s) {
         // Each gap has its own mark: "none" for the INR, "---" for the weekly dose and "-" for
         // the missing Tuesday. A single entry also gets a heading without a number.
         s.visit.Flow.Entries << Entry("12/01/26", "", "", "5|5||5|5|5|5", "Outside Lab");
     },
     {{"EntriesHeading", "The newest flowsheet entry"},
      {"Entries", "12/01/26\tnone\t---\t5 5 - 5 5 5 5\tOutside Lab"}}},
    {"FewerEntriesAsked",
     [](Snapshot& s) {
         Established(s);
         // The limit counts from the newest entry, so the first two of the ten rows must remain.
         s.entries = 2;
     },
     {{"EntriesHeading", "The newest 2 flowsheet entries"},
      {"Entries", kTenRows.section("\r\n", 0, 1)}}},
    {"PercentInGoalOfTheGoalBeforeTheChange",
     [](Snapshot& s) {
         Established(s);
         s.visit.Profile.Goal = "2.5-3.5";
         // The percentage was counted against the earlier goal, so the text has to say so once the
         // printed goal is a different one.
         s.percent.OtherGoal = true;
     },
     {{"Goal", "2.5-3.5"},
      {"PercentInGoal",
       "Percent in Goal (stable): 71% of 38 INR values (against the goal before this visit)"}}},
    {"GoalThatIsNoRange",
     [](Snapshot& s) {
         Established(s);
         // "Other" has no lower and upper limit to compare with, so the time in range is "None"
         // even though the chart has results.
         s.visit.Profile.Goal = "Other";
     },
     {{"Goal", "Other"}, {"TimeInRange", "last 6 months: None; last 12 months: None"}}},
};

class SummaryCase : public ::testing::TestWithParam<Case> {
protected:
    // The formats are shared by the whole process. The tests set the ones their expected dates are
    // written in, and TearDown takes them back.
    void SetUp() override { Dates::SetFormats("MM/dd/yy", "dddd, MMMM d, yyyy", "h:mm:ss AP"); }
    void TearDown() override { Dates::ResetFormats(); }
};

TEST_P(SummaryCase, Parameters) {
    const Case& c = GetParam();
    Snapshot s;
    c.setup(s);
    // The same chart path goes in for every case; without INR results the "Chart" parameter must
    // still come out empty.
    const QMap<QString, QString> p =
        PatientSummaryParams(s.visit, s.chart, s.percent, "/tmp/chart.png", kToday, s.entries);
    for (const auto& [name, value] : c.expected) {
        // value() returns an empty text for an unknown name, so without this check a missing
        // parameter would pass where "" is expected.
        ASSERT_TRUE(p.contains(QString::fromStdString(name))) << name;
        EXPECT_EQ(p.value(QString::fromStdString(name)), value) << name;
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Summary, SummaryCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Summary, TimeInRangeNoteTellsTheMethodAndTheDays) {
    // This test does not use the SummaryCase fixture, so it has to set and reset the formats
    // itself.
    Dates::SetFormats("MM/dd/yy", "dddd, MMMM d, yyyy", "h:mm:ss AP");
    Snapshot s;
    Established(s);
    const QString note =
        PatientSummaryParams(s.visit, s.chart, s.percent, {}, kToday).value("TimeInRangeNote");
    Dates::ResetFormats();
    EXPECT_TRUE(note.contains("Rosendaal")) << note.toStdString();
    // The share is taken of the 10 days between the two results, not of the 182 days in the
    // period.
    EXPECT_TRUE(note.contains("Last 6 months (182 days): 5 of 10 days in range."))
        << note.toStdString();
}

// The digits count, not the hyphens: nine digits in a row give the same text as the hyphenated
// form. Too few digits give an empty text, so a short number is never printed in part.
TEST(Summary, PrintedSsnKeepsTheLastFourDigits) {
    EXPECT_EQ(PrintedSsn("666-12-3456"), "xxx-xx-3456");
    EXPECT_EQ(PrintedSsn("666123456"), "xxx-xx-3456");
    EXPECT_EQ(PrintedSsn("123"), "");
    EXPECT_EQ(PrintedSsn(""), "");
}

} // namespace
