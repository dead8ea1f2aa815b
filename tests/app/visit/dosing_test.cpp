// The dosing arithmetic: totals, day fields and the schedule the visit starts from.

#include "dosing.h"

#include <gtest/gtest.h>

namespace {

TEST(DosingTest, TotalsUseTheirDecimals) {
    EXPECT_EQ(Dosing::FormatTotal(17.5), "17.5");
    EXPECT_EQ(Dosing::FormatTotal(35), "35");
    EXPECT_EQ(Dosing::FormatTotal(8.75), "8.75");
    EXPECT_EQ(Dosing::FormatTotal(6.5), "6.5");
}

TEST(DosingTest, DayFieldsKeepAtMostTwoDecimals) {
    EXPECT_EQ(Dosing::NormaliseDay(""), "0");
    EXPECT_EQ(Dosing::NormaliseDay("2.5"), "2.5");
    EXPECT_EQ(Dosing::NormaliseDay("2.05"), "2");
    EXPECT_EQ(Dosing::NormaliseDay("1.333"), "1.33");
    EXPECT_EQ(Dosing::NormaliseDay("0.6666667"), "0.67");
}

TEST(DosingTest, StoredScheduleGivesTheMilligramsAndTheirTablets) {
    const auto s = Dosing::MakeInitialSchedule("5|5|5|5|5|5|2.5", "5", true, 2.5f);
    EXPECT_EQ(s.Mg, (QStringList{"5", "5", "5", "5", "5", "5", "2.5"}));
    EXPECT_EQ(s.Tablets, (QStringList{"1", "1", "1", "1", "1", "1", "0.5"}));
    EXPECT_EQ(s.TotM, "32.5");
    EXPECT_EQ(s.TotT, "6.5");
    EXPECT_FLOAT_EQ(s.PillStrength, 5);
    EXPECT_EQ(s.Caption, "Current Daily Dosing");
}

TEST(DosingTest, StoredScheduleWithoutStrengthUsesTheDefaultAndEmptyDaysAreZero) {
    const auto s = Dosing::MakeInitialSchedule("5||7.5|5|5|5|5", "0", true, 2.5f);
    EXPECT_EQ(s.Mg[1], "0");
    EXPECT_EQ(s.Tablets[2], "3");
    EXPECT_FLOAT_EQ(s.PillStrength, 2.5f);
}

TEST(DosingTest, WithoutStoredScheduleOneTabletADay) {
    const auto s = Dosing::MakeInitialSchedule("", "", false, 2.5f);
    EXPECT_EQ(s.Tablets, QStringList(7, "1"));
    EXPECT_EQ(s.TotT, "7");
    EXPECT_EQ(s.Mg, QStringList(7, "2.5"));
    EXPECT_EQ(s.TotM, "17.5");
    EXPECT_FLOAT_EQ(s.PreviousPillStrength, 0);
    EXPECT_EQ(s.Caption, "Suggested Daily Dosing");

    const auto withEntry = Dosing::MakeInitialSchedule("", "10", true, 2.5f);
    EXPECT_FLOAT_EQ(withEntry.PillStrength, 10);
    EXPECT_FLOAT_EQ(withEntry.PreviousPillStrength, 10);
    EXPECT_EQ(withEntry.TotM, "70");
}

} // namespace
