// The dosing arithmetic: totals, day fields and the schedule the visit starts from.

#include "dosing.h"

#include <gtest/gtest.h>

namespace {

// Totals print only the decimals they need: 35 has no point, 6.5 has one decimal and 8.75 has two.
TEST(DosingTest, TotalsUseTheirDecimals) {
    EXPECT_EQ(Dosing::FormatTotal(17.5), "17.5");
    EXPECT_EQ(Dosing::FormatTotal(35), "35");
    EXPECT_EQ(Dosing::FormatTotal(8.75), "8.75");
    EXPECT_EQ(Dosing::FormatTotal(6.5), "6.5");
}

TEST(DosingTest, DayFieldsKeepAtMostTwoDecimals) {
    // An empty field counts as zero, so the conversions and sums after it have a number to work
    // with.
    EXPECT_EQ(Dosing::NormaliseDay(""), "0");
    EXPECT_EQ(Dosing::NormaliseDay("2.5"), "2.5");
    EXPECT_EQ(Dosing::NormaliseDay("2.05"), "2");
    EXPECT_EQ(Dosing::NormaliseDay("1.333"), "1.33");
    // The third decimal rounds and isn't cut off: 0.6666667 gives 0.67, not 0.66.
    EXPECT_EQ(Dosing::NormaliseDay("0.6666667"), "0.67");
}

TEST(DosingTest, StoredScheduleGivesTheMilligramsAndTheirTablets) {
    // The stored text holds seven daily milligram amounts split at "|". Tablets are derived by
    // dividing by the stored strength 5, so the last day gives 2.5 / 5 = 0.5. The totals are 6 x 5
    // + 2.5 = 32.5 mg and 6.5 tablets. The last argument, the default strength, isn't used because
    // a stored strength exists.
    const auto s = Dosing::MakeInitialSchedule("5|5|5|5|5|5|2.5", "5", true, 2.5f);
    EXPECT_EQ(s.Mg, (QStringList{"5", "5", "5", "5", "5", "5", "2.5"}));
    EXPECT_EQ(s.Tablets, (QStringList{"1", "1", "1", "1", "1", "1", "0.5"}));
    EXPECT_EQ(s.TotM, "32.5");
    EXPECT_EQ(s.TotT, "6.5");
    EXPECT_FLOAT_EQ(s.PillStrength, 5);
    EXPECT_EQ(s.Caption, "Current Daily Dosing");
}

TEST(DosingTest, StoredScheduleWithoutStrengthUsesTheDefaultAndEmptyDaysAreZero) {
    // A stored strength of "0" can't serve as a divisor, so the default 2.5 takes its place and
    // the third day becomes 7.5 / 2.5 = 3 tablets. The empty second day keeps its position as "0",
    // so the days after it don't shift.
    const auto s = Dosing::MakeInitialSchedule("5||7.5|5|5|5|5", "0", true, 2.5f);
    EXPECT_EQ(s.Mg[1], "0");
    EXPECT_EQ(s.Tablets[2], "3");
    EXPECT_FLOAT_EQ(s.PillStrength, 2.5f);
}

TEST(DosingTest, WithoutStoredScheduleOneTabletADay) {
    // With nothing stored the derivation runs the other way: each day starts at one tablet and the
    // milligrams follow from the default strength, 7 x 2.5 = 17.5. PreviousPillStrength stays 0
    // because no earlier strength is known.
    const auto s = Dosing::MakeInitialSchedule("", "", false, 2.5f);
    EXPECT_EQ(s.Tablets, QStringList(7, "1"));
    EXPECT_EQ(s.TotT, "7");
    EXPECT_EQ(s.Mg, QStringList(7, "2.5"));
    EXPECT_EQ(s.TotM, "17.5");
    EXPECT_FLOAT_EQ(s.PreviousPillStrength, 0);
    EXPECT_EQ(s.Caption, "Suggested Daily Dosing");

    // A strength can be stored without a schedule. It then takes precedence over the default and
    // also counts as the previous strength, while the days still start at one tablet: 7 x 10 = 70
    // mg.
    const auto withEntry = Dosing::MakeInitialSchedule("", "10", true, 2.5f);
    EXPECT_FLOAT_EQ(withEntry.PillStrength, 10);
    EXPECT_FLOAT_EQ(withEntry.PreviousPillStrength, 10);
    EXPECT_EQ(withEntry.TotM, "70");
}

} // namespace

namespace {

using Dosing::DayKind;

// Builds a consistent schedule from strength and tablets alone. The milligrams and both weekly
// totals come from the two Dosing calls, so tests start from the state EditDay and LeaveStrength
// work on.
DosingSchedule At(float strength, const QStringList& tablets) {
    DosingSchedule s;
    s.PillStrength = strength;
    s.Tablets = tablets;
    Dosing::TabletsToMg(s);
    Dosing::SumTablets(s);
    return s;
}

// Both directions store at most two decimals. At strength 3, 1 mg is 0.333... tablets and becomes
// 0.33; at strength 6, 4 mg becomes 0.67.
TEST(DosingTest, ConversionsRoundInSinglePrecisionAndNormalise) {
    struct Case {
        float strength;
        QString from;
        bool toMg;
        QString expected;
    } cases[] = {
        {2.5f, "1.5", true, "3.75"}, {7.5f, "0.5", true, "3.75"}, {5, "1", true, "5"},
        {2.5f, "3", true, "7.5"},    {2.5f, "5", false, "2"},     {3, "1", false, "0.33"},
        {5, "2.5", false, "0.5"},    {6, "4", false, "0.67"},     {10, "0", false, "0"},
    };
    for (const Case& c : cases) {
        DosingSchedule s;
        // Only the source list is filled, and the conversion must create the other one. All seven
        // days are equal, so checking one of them is enough.
        s.PillStrength = c.strength;
        (c.toMg ? s.Tablets : s.Mg) = QStringList(7, c.from);
        c.toMg ? Dosing::TabletsToMg(s) : Dosing::MgToTablets(s);
        // value(3) returns an empty string when the list is too short, so a conversion that writes
        // no days fails the comparison instead of reading out of range.
        EXPECT_EQ((c.toMg ? s.Mg : s.Tablets).value(3), c.expected)
            << c.strength << " " << c.from.toStdString();
    }
}

TEST(DosingTest, WeeklyTotalsFollowTheDays) {
    struct Case {
        QStringList tablets;
        float strength;
        QString totT, totM;
    } cases[] = {
        {QStringList(7, "1"), 2.5f, "7", "17.5"},
        {{"1", "1", "1", "1", "1", "1", "1"}, 5, "7", "35"},
        {{"1.5", "0.5", "0.5", "0.5", "0", "0", "0.5"}, 2.5f, "3.5", "8.75"},
    };
    for (const Case& c : cases) {
        const DosingSchedule s = At(c.strength, c.tablets);
        EXPECT_EQ(s.TotT, c.totT);
        EXPECT_EQ(s.TotM, c.totM);
    }
}

// The separator is a parameter, so a point is refused where a comma is in use and the other way
// round. A second separator is refused unless the first lies in the selected text, which the key
// would replace: with ".5" selected in "1.5" a new point is accepted.
TEST(DosingTest, KeyFilterTakesDigitsBackspaceAndOneSeparator) {
    struct Case {
        QString text, selected;
        QChar key, separator;
        bool accepted;
    } cases[] = {
        {"1", "", '5', '.', true},   {"1", "", QChar(8), '.', true}, {"1", "", '.', '.', true},
        {"1.", "", '.', '.', false}, {"1.5", ".5", '.', '.', true},  {"1", "", 'a', '.', false},
        {"1", "", '-', '.', false},  {"1", "", ',', '.', false},     {"1", "", ',', ',', true},
        {"1,", "", ',', ',', false}, {"1", "", '.', ',', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dosing::AcceptDayKey(c.text, c.selected, c.key, c.separator), c.accepted)
            << c.text.toStdString() << " + " << QString(c.key).toStdString();

    // Pasted text is filtered character by character and not refused as a whole. Letters and
    // blanks drop out, and so does a separator beyond the first, while digits after it stay:
    // "1.2.3" gives "1.23". A separator already in the field counts too, so "2.5" pasted after
    // "1." adds only "25".
    EXPECT_EQ(Dosing::FilterDayPaste("", "12345abc", '.'), "12345");
    EXPECT_EQ(Dosing::FilterDayPaste("", "1.2.3", '.'), "1.23");
    EXPECT_EQ(Dosing::FilterDayPaste("1.", "2.5", '.'), "25");
    EXPECT_EQ(Dosing::FilterDayPaste("", " 2,5 mg", ','), "2,5");
}

TEST(DosingTest, PartialTabletWarnsOnceWhileTypingAfterStartUp) {
    DosingSchedule s = At(5, QStringList(7, "1"));
    // Typing "1.2": the warning comes with the "2" and selects it.
    EXPECT_FALSE(Dosing::EditDay(s, DayKind::Tablets, 1, "1.", true, 99).PartialTablet);
    // The arguments after the text are whether the field has the focus and the start-up stage. The
    // result tells the caller what to warn about and what to select; the schedule itself is
    // updated at once.
    const Dosing::DayEdit warned = Dosing::EditDay(s, DayKind::Tablets, 1, "1.2", true, 99);
    EXPECT_TRUE(warned.PartialTablet);
    // The selection covers just the character after the point, the "2" at index 2 of "1.2", so the
    // next key replaces it.
    EXPECT_EQ(warned.SelStart, 2);
    EXPECT_EQ(warned.SelLength, 1);
    // A warning doesn't block the edit: the milligrams already follow the text, 1.2 x 5 = 6.
    EXPECT_EQ(s.Mg[1], "6");
    // "5" replaces the selection: 1.5; another fraction before leaving the field does not warn.
    EXPECT_FALSE(Dosing::EditDay(s, DayKind::Tablets, 1, "1.5", true, 99).PartialTablet);
    EXPECT_EQ(s.Mg[1], "7.5");
    EXPECT_FALSE(Dosing::EditDay(s, DayKind::Tablets, 1, "1.3", true, 99).PartialTablet);
    // Leaving the field arms the warning again. Without this call the 0.3 typed into the next day
    // would pass without a warning, as 1.3 did just before.
    Dosing::LeaveDay(s, DayKind::Tablets);
    EXPECT_TRUE(Dosing::EditDay(s, DayKind::Tablets, 2, "0.3", true, 99).PartialTablet);
    Dosing::LeaveDay(s, DayKind::Tablets);

    // Whole and half tablets are accepted, including "2.0", while 1.75 warns. The same 1.2 that
    // warns above stays silent when the field lacks the focus or the stage is 70.
    struct Case {
        QString text;
        bool focused;
        int stage;
        bool warns;
    } cases[] = {
        {"0.5", true, 99, false},  {"1.5", true, 99, false}, {"2.0", true, 99, false},
        {"1.2", false, 99, false}, {"1.2", true, 70, false}, {"1.75", true, 99, true},
    };
    for (const Case& c : cases) {
        // A fresh schedule for each case, because a warning given once would silence the cases
        // after it.
        DosingSchedule t = At(5, QStringList(7, "1"));
        EXPECT_EQ(Dosing::EditDay(t, DayKind::Tablets, 0, c.text, c.focused, c.stage).PartialTablet,
                  c.warns)
            << c.text.toStdString();
    }
}

TEST(DosingTest, DailyMaximumWarnsOnceAlsoFromTablets) {
    DosingSchedule s = At(10, QStringList(7, "1"));
    // Exactly 30 mg is still allowed: 3 tablets of 10 mg give no warning, while 3.5 tablets give
    // 35 mg and do. The result is the index of the day, or -1 for no warning.
    EXPECT_EQ(Dosing::EditDay(s, DayKind::Tablets, 2, "3", true, 99).DailyMaximumDay, -1);
    EXPECT_EQ(Dosing::EditDay(s, DayKind::Tablets, 2, "3.5", true, 99).DailyMaximumDay, 2);
    EXPECT_EQ(s.Mg[2], "35");
    // 40 mg is over the limit too, but the warning has already been given and stays off until
    // LeaveDay.
    EXPECT_EQ(Dosing::EditDay(s, DayKind::Tablets, 3, "4", true, 99).DailyMaximumDay, -1);
    Dosing::LeaveDay(s, DayKind::Mg);
    const Dosing::DayEdit typed = Dosing::EditDay(s, DayKind::Mg, 4, "31", true, 99);
    EXPECT_EQ(typed.DailyMaximumDay, 4);
    // The whole text "31" is selected, unlike the partial tablet warning, which selects only the
    // decimal.
    EXPECT_EQ(typed.SelLength, 2);
    EXPECT_EQ(s.Tablets[4], "3.1");
    // Values written during start-up never warn.
    DosingSchedule loading = At(10, QStringList(7, "1"));
    // 50 mg is over the limit, yet the field has no focus and the stage is 70, so loading stored
    // values raises no message.
    EXPECT_EQ(Dosing::EditDay(loading, DayKind::Mg, 0, "50", false, 70).DailyMaximumDay, -1);
    EXPECT_EQ(Dosing::DailyMaximumText(),
              "Dosage excedes daily maximum of 30 mg.\r\nYou may wish to reconsider.");
}

TEST(DosingTest, EmptyDayBecomesZeroSelected) {
    // An emptied field is rewritten as "0" with that zero selected, so the next digit replaces it
    // and doesn't turn into "05". The totals follow at once: six days of one tablet remain.
    DosingSchedule s = At(5, QStringList(7, "1"));
    const Dosing::DayEdit e = Dosing::EditDay(s, DayKind::Tablets, 0, "", true, 99);
    EXPECT_EQ(s.Tablets[0], "0");
    EXPECT_EQ(s.Mg[0], "0");
    EXPECT_EQ(e.SelStart, 0);
    EXPECT_EQ(e.SelLength, 1);
    EXPECT_EQ(s.TotT, "6");
}

TEST(DosingTest, StrengthChangeKeepsTheMilligrams) {
    DosingSchedule s = At(5, QStringList(7, "1"));
    // The dose prescribed is in milligrams, so a new strength recomputes the tablets and not the
    // dose: 5 mg a day at 2.5 mg per tablet is 2 tablets, 14 a week. The strength that was
    // replaced moves to PreviousPillStrength.
    ASSERT_TRUE(Dosing::LeaveStrength(s, "2.5", false));
    EXPECT_EQ(s.Mg[1], "5");
    EXPECT_EQ(s.Tablets[1], "2");
    EXPECT_EQ(s.TotT, "14");
    EXPECT_FLOAT_EQ(s.PreviousPillStrength, 5);
    EXPECT_EQ(s.StrengthText, "2.5");
}

TEST(DosingTest, StrengthBelowOneIsRefusedAndTheBoxShowsTheKeptStrength) {
    // A refused strength changes neither the schedule nor the tablets; StrengthText is reset to
    // the strength in force so the box and the schedule agree. LeaveStrength still returns true
    // here, so its result doesn't tell whether the typed strength was taken.
    for (const QString& typed : {QString("0.5"), QString("0"), QString("")}) {
        DosingSchedule s = At(5, QStringList(7, "1"));
        ASSERT_TRUE(Dosing::LeaveStrength(s, typed, false));
        EXPECT_FLOAT_EQ(s.PillStrength, 5) << typed.toStdString();
        EXPECT_EQ(s.StrengthText, "5") << typed.toStdString();
        EXPECT_EQ(s.Tablets[0], "1");
    }
    DosingSchedule fresh = At(5, QStringList(7, "1"));
    EXPECT_FALSE(Dosing::LeaveStrength(fresh, "", true));
}

TEST(DosingTest, CancelRestoresTheStoredMilligramsExactly) {
    DosingSchedule s = Dosing::MakeInitialSchedule("5|2.5|5|7.5|5|5|3.75", "2.5", true, 5);
    const QStringList stored = s.Mg;
    // The change must be opened before anything is edited, since cancelling goes back to the state
    // before the edits.
    Dosing::OpenChange(s);
    EXPECT_EQ(s.Caption, "New Daily Dosing");
    Dosing::EditDay(s, DayKind::Mg, 0, "10", true, 99);
    // Changing the strength as well means cancelling must undo both the edited day and the tablets
    // recomputed at 5 mg.
    Dosing::LeaveStrength(s, "5", false);
    Dosing::CancelChange(s, false, 5);
    EXPECT_EQ(s.Mg, stored);
    // The tablets follow from the restored 2.5 mg strength, for instance 7.5 / 2.5 = 3 and 3.75 /
    // 2.5 = 1.5. The default strength 5 passed to CancelChange has no effect on a stored schedule.
    EXPECT_EQ(s.Tablets, (QStringList{"2", "1", "2", "3", "2", "2", "1.5"}));
    EXPECT_FLOAT_EQ(s.PillStrength, 2.5f);
    EXPECT_EQ(s.TotM, "33.75");
    EXPECT_EQ(s.Caption, "Current Daily Dosing");
    EXPECT_FALSE(s.ChangeOpen);

    DosingSchedule fresh = Dosing::MakeInitialSchedule("", "", false, 5);
    Dosing::OpenChange(fresh);
    Dosing::EditDay(fresh, DayKind::Tablets, 0, "3", true, 99);
    // For a patient without a stored schedule, cancelling starts again from one tablet a day at
    // the strength passed in. That is 2.5 here, not the 5 the schedule was first made with, so
    // each day shows 2.5 mg.
    Dosing::CancelChange(fresh, true, 2.5f);
    EXPECT_EQ(fresh.Tablets, QStringList(7, "1"));
    EXPECT_EQ(fresh.Mg, QStringList(7, "2.5"));
    EXPECT_EQ(fresh.Caption, "Suggested Daily Dosing");
}

TEST(DosingTest, NewPatientClinicChangeConvertsAtTheNewDefault) {
    DosingSchedule s = Dosing::MakeInitialSchedule("", "", false, 5);
    // The first schedule is one tablet of 5 mg. The clinic's new default keeps those 5 mg and
    // changes the tablets to 5 / 2.5 = 2.
    Dosing::ClinicStrength(s, 2.5f);
    EXPECT_EQ(s.StrengthText, "2.5");
    EXPECT_EQ(s.Mg[0], "5");
    EXPECT_EQ(s.Tablets[0], "2");
    // A strength the user chose before stays.
    Dosing::LeaveStrength(s, "10", false);
    // The clinic's default is ignored once the user has entered a strength, so the day stays at 5
    // mg / 10 = 0.5 tablet.
    Dosing::ClinicStrength(s, 5);
    EXPECT_FLOAT_EQ(s.PillStrength, 10);
    EXPECT_EQ(s.Tablets[0], "0.5");
}

} // namespace
