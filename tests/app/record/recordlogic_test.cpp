// The plain computations of the record's windows: memo lines, the people sentence and the
// colour of the Last INR panel.

#include "recordlogic.h"

#include <gtest/gtest.h>

namespace {

struct PeopleCase {
    QStringList lines;
    QString sentence;
};

// The case as the test's name shows it (a stable name, not the bytes of the object).
void PrintTo(const PeopleCase& c, std::ostream* os) {
    for (const QString& line : c.lines)
        *os << (line == c.lines.first() ? "\"" : " \"") << line.toStdString() << '"';
}

class PeopleSentenceTest : public ::testing::TestWithParam<PeopleCase> {};

TEST_P(PeopleSentenceTest, JoinsTheLinesAsTheLabelShowsThem) {
    EXPECT_EQ(PeopleSentence(GetParam().lines), GetParam().sentence);
}

// The last line is joined by an ampersand, doubled because Qt labels take a single one as a
// shortcut mark; ampersands inside names are doubled too. Punctuation already there is not
// repeated: "Ann." gets no second point and "Bob," no second comma. A last line that starts with
// its own ampersand, such as "&Co", gets no further one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeopleSentenceTest,
    ::testing::Values(PeopleCase{{"John", "Mary", "Ann"}, "John, Mary,  && Ann."},
                      PeopleCase{{"Ann"}, "Ann."}, PeopleCase{{"Ann."}, "Ann."},
                      PeopleCase{{"Bob,", "&Co"}, "Bob, &&Co."},
                      PeopleCase{{"Tom & Jerry", "Sue"}, "Tom && Jerry,  && Sue."}));

TEST(PeopleSentenceTest, LabelShowsEachAmpersandOnce) {
    // Turns the doubled ampersands back into single ones, for comparison with what the user sees.
    EXPECT_EQ(PeopleLabelText("John, Mary,  && Ann."), "John, Mary,  & Ann.");
}

TEST(MemoTextLinesTest, CountsLinesAsTheMemoDoes) {
    EXPECT_TRUE(MemoTextLines("").isEmpty());
    // A line break at the end closes the line before it and adds no empty one, whereas an empty
    // line in the middle counts.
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
    // Compared as numbers so that a failure prints plain values for the enum.
    EXPECT_EQ(int(LastInrColour(c.value, c.goal)), int(c.colour)) << c.value << " " << c.goal;
}

// Both ends of the goal belong to it: 2.0 and 3.0 are in, 1.9 and 3.1 out. A value with a sign is
// out even where its number fits, as "<2.5" shows. The colour stays unchanged for an empty value,
// one with leading blanks or one that is no number, and for a goal that is no range.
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

} // namespace
