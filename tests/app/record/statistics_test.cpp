/*
 * Checks how percentages and counts become the captions, headings and spoken lines of the
 * statistics, including the wording used when there is no result.
 */
#include "printers.h"
#include "statistics.h"

#include <gtest/gtest.h>

TEST(Statistics, PercentInGoalAndTheSwitch) {
    const PercentInGoalTexts t = PercentInGoal("62^13");
    EXPECT_EQ(t.PCgoal, "62%");
    EXPECT_EQ(t.Denom, "of 13 INR values:");

    // The switch takes the caption now shown and returns the other one with its parameter, so two
    // switches lead back to the start.
    const GoalSwitch all = SwitchPercentInGoal(kPercentInGoalStable);
    EXPECT_EQ(all.Caption, kPercentInGoalAll);
    EXPECT_EQ(all.Parameter, "");
    const GoalSwitch back = SwitchPercentInGoal(all.Caption);
    EXPECT_EQ(back.Caption, kPercentInGoalStable);
    EXPECT_EQ(back.Parameter, "1");
    EXPECT_EQ(PercentInGoalSpeech(back.Caption, t),
              QStringList({kPercentInGoalStable, "of 13 INR values:", "62%"}));
}

TEST(Statistics, ShowRate) {
    EXPECT_EQ(ShowRate("90^20").RSR, "90%");
    EXPECT_EQ(ShowRate("90^20").PctOfVisits, "of 20 visits:");
    // Without a percentage the visit count is dropped as well, although 20 was given.
    EXPECT_EQ(ShowRate("^20").RSR, "None");
    EXPECT_EQ(ShowRate("^20").PctOfVisits, "");
}

TEST(Statistics, ClinicHeadings) {
    const ClinicPercentTexts some = ClinicPercentInGoal("EAST", "30", {"71", "DOE,JANE", "ROE,R"});
    EXPECT_TRUE(some.HasResult);
    EXPECT_EQ(some.Heading, "EAST: 71% Last 30 days.");
    EXPECT_EQ(some.Patients, QStringList({"DOE,JANE", "ROE,R"}));
    // The first entry is the percentage and the rest are patients. An empty first entry reads as
    // no activity, while a list with no entries has no result.
    EXPECT_EQ(ClinicPercentInGoal("EAST", "7", {""}).Heading, "EAST: No Activity Last 7 days.");
    EXPECT_FALSE(ClinicPercentInGoal("EAST", "7", {}).HasResult);

    EXPECT_EQ(ClinicLoadHeading("EAST"), "EAST: Forty-five Day Clinic Load");
    EXPECT_EQ(LostToFollowUpHeading("EAST"), "EAST: Patients Lost to Follow-Up");
    EXPECT_EQ(LostToFollowUpLines({}), QStringList({"No patient lost to follow-up noted"}));
    EXPECT_EQ(LostToFollowUpLines({"DOE,JANE"}), QStringList({"DOE,JANE"}));
}
