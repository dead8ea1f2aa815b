// The plain computations of the record's windows.

#include "recordlogic.h"

#include <gtest/gtest.h>

namespace {

// One case of a parameterised test. The sentence is in label form, where a literal ampersand is
// written twice because a single one marks a shortcut key.
struct PeopleCase {
    QStringList lines;
    QString sentence;
};

// The case as the test's name shows it (a stable name, not the bytes of the object).
void PrintTo(const PeopleCase& c, std::ostream* os) {
    // A line equal to the first gets no leading space, so {"John", "Mary"} prints as "John"
    // "Mary", with the quotes.
    for (const QString& line : c.lines)
        *os << (line == c.lines.first() ? "\"" : " \"") << line.toStdString() << '"';
}

class PeopleSentenceTest : public ::testing::TestWithParam<PeopleCase> {};

TEST_P(PeopleSentenceTest, JoinsTheLinesAsTheLabelShowsThem) {
    EXPECT_EQ(PeopleSentence(GetParam().lines), GetParam().sentence);
}

// A comma and a space join the lines, the last is led in by two spaces and a doubled ampersand,
// and a full stop ends the sentence unless it is there already ("Ann." stays as it is). "Bob,"
// gains no second comma, and "&Co" brings its own ampersand, so no other is put before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeopleSentenceTest,
    ::testing::Values(PeopleCase{{"John", "Mary", "Ann"}, "John, Mary,  && Ann."},
                      PeopleCase{{"Ann"}, "Ann."}, PeopleCase{{"Ann."}, "Ann."},
                      PeopleCase{{"Bob,", "&Co"}, "Bob, &&Co."},
                      PeopleCase{{"Tom & Jerry", "Sue"}, "Tom && Jerry,  && Sue."}));

// The doubled ampersand becomes one on the label; the two spaces before it stay.
TEST(PeopleSentenceTest, LabelShowsEachAmpersandOnce) {
    EXPECT_EQ(PeopleLabelText("John, Mary,  && Ann."), "John, Mary,  & Ann.");
}

TEST(MemoTextLinesTest, CountsLinesAsTheMemoDoes) {
    // Empty text is no line at all, rather than one empty line.
    EXPECT_TRUE(MemoTextLines("").isEmpty());
    // A final line break starts no further line, while an empty line in the middle is kept.
    EXPECT_EQ(MemoTextLines("a\n"), QStringList{"a"});
    EXPECT_EQ(MemoTextLines("a\n\nb"), (QStringList{"a", "", "b"}));
}

struct ColourCase {
    const char* value;
    const char* goal;
    InrColour colour;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << '"' << c.value << "\" in \"" << c.goal << '"';
}

class LastInrColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(LastInrColourTest, PaintsAgainstTheGoal) {
    const ColourCase& c = GetParam();
    // Compared as int so that a failure prints numbers; the streamed texts name the case.
    EXPECT_EQ(int(LastInrColour(c.value, c.goal)), int(c.colour)) << c.value << " " << c.goal;
}

// Both limits belong to the goal: 2.0 and 3.0 are in, 1.9 and 3.1 are out. A value with < or >
// counts as out even when its number lies inside, as "<2.5" does. A value that does not start as a
// number, leading blanks included, or a goal that is no range leaves the colour alone.
INSTANTIATE_TEST_SUITE_P(Cases, LastInrColourTest,
                         ::testing::Values(ColourCase{"2.5", "2.0-3.0", InrColour::InGoal},
                                           ColourCase{"2.0", "2.0-3.0", InrColour::InGoal},
                                           ColourCase{"3.0", "2.0-3.0", InrColour::InGoal},
                                           ColourCase{"3.1", "2.0-3.0", InrColour::OutOfGoal},
                                           ColourCase{"1.9", "2.0-3.0", InrColour::OutOfGoal},
                                           ColourCase{">8.0", "2.0-3.0", InrColour::OutOfGoal},
                                           ColourCase{"<2.5", "2.0-3.0", InrColour::OutOfGoal},
                                           ColourCase{"", "2.0-3.0", InrColour::Unchanged},
                                           ColourCase{"  2.5", "2.0-3.0", InrColour::Unchanged},
                                           ColourCase{"2.5", "", InrColour::Unchanged},
                                           ColourCase{"pending", "2.0-3.0", InrColour::Unchanged},
                                           ColourCase{"2.5", "Other", InrColour::Unchanged}));

TEST(DosingTest, TotalsUseTheirDecimals) {
    EXPECT_EQ(Dosing::FormatTotal(17.5), "17.5");
    EXPECT_EQ(Dosing::FormatTotal(35), "35");
    EXPECT_EQ(Dosing::FormatTotal(8.75), "8.75");
    EXPECT_EQ(Dosing::FormatTotal(6.5), "6.5");
}

TEST(DosingTest, DayFieldsKeepAtMostTwoDecimals) {
    EXPECT_EQ(Dosing::NormaliseDay(""), "0");
    EXPECT_EQ(Dosing::NormaliseDay("2.5"), "2.5");
    // 2.05 has to come back as 2, so the rule is more than rounding to two places.
    EXPECT_EQ(Dosing::NormaliseDay("2.05"), "2");
    EXPECT_EQ(Dosing::NormaliseDay("1.333"), "1.33");
    EXPECT_EQ(Dosing::NormaliseDay("0.6666667"), "0.67");
}

TEST(DosingTest, StoredScheduleGivesTheMilligramsAndTheirTablets) {
    // The stored strength of 5 wins over the default of 2.5. Six days of 5 mg are one tablet each
    // and 2.5 mg is half a tablet: 6 x 5 + 2.5 = 32.5 mg and 6 x 1 + 0.5 = 6.5 tablets.
    const auto s = Dosing::MakeInitialSchedule("5|5|5|5|5|5|2.5", "5", true, 2.5f);
    EXPECT_EQ(s.Mg, (QStringList{"5", "5", "5", "5", "5", "5", "2.5"}));
    EXPECT_EQ(s.Tablets, (QStringList{"1", "1", "1", "1", "1", "1", "0.5"}));
    EXPECT_EQ(s.TotM, "32.5");
    EXPECT_EQ(s.TotT, "6.5");
    EXPECT_FLOAT_EQ(s.PillStrength, 5);
    EXPECT_EQ(s.Caption, "Current Daily Dosing");
}

TEST(DosingTest, StoredScheduleWithoutStrengthUsesTheDefaultAndEmptyDaysAreZero) {
    // A strength of "0" counts as none, so 2.5 applies and 7.5 mg is 3 tablets. The empty second
    // day keeps its place as "0", so the later days do not move up.
    const auto s = Dosing::MakeInitialSchedule("5||7.5|5|5|5|5", "0", true, 2.5f);
    EXPECT_EQ(s.Mg[1], "0");
    EXPECT_EQ(s.Tablets[2], "3");
    EXPECT_FLOAT_EQ(s.PillStrength, 2.5f);
}

TEST(DosingTest, WithoutStoredScheduleOneTabletADay) {
    // Seven days of one 2.5 mg tablet make 17.5 mg. With no earlier entry the previous strength is
    // 0.
    const auto s = Dosing::MakeInitialSchedule("", "", false, 2.5f);
    EXPECT_EQ(s.Tablets, QStringList(7, "1"));
    EXPECT_EQ(s.TotT, "7");
    EXPECT_EQ(s.Mg, QStringList(7, "2.5"));
    EXPECT_EQ(s.TotM, "17.5");
    EXPECT_FLOAT_EQ(s.PreviousPillStrength, 0);
    EXPECT_EQ(s.Caption, "Suggested Daily Dosing");

    // An earlier entry without a schedule still gives its strength: 7 x 10 = 70 mg, and 10 is also
    // the previous strength.
    const auto withEntry = Dosing::MakeInitialSchedule("", "10", true, 2.5f);
    EXPECT_FLOAT_EQ(withEntry.PillStrength, 10);
    EXPECT_FLOAT_EQ(withEntry.PreviousPillStrength, 10);
    EXPECT_EQ(withEntry.TotM, "70");
}

} // namespace
