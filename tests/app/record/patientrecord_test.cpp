/*
 * Checks how caret-separated record lines become patient, blood count, address and phone values,
 * and how INR lines feed a chart table and the last INR. The parsing tests stand alone. The Inrs
 * tests run under a fixed clock and follow one path: lab lines are plotted into an InrChartTable
 * and yield a LastInr, which outside lines may then replace. Loading everything at once is the
 * reference for plotting in parts and for the check that finds an unreadable line beforehand.
 */
#include "dates.h"
#include "exceptions.h"
#include "inrchart.h"
#include "patientrecord.h"
#include "pieces.h"
#include "printers.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(Patient, PiecesOfThePatientLine) {
    // Piece 7 carries date and time, of which ServerToday keeps the part before the @. Piece 9 is
    // empty here, so the idle time falls to its default of 300.
    const PatientInfo p = ParsePatient("123^DOE,JANE A^F^x^y^123456789^12/21/26@1405^12;3^^APPT1");
    EXPECT_TRUE(p.PatientSelected());
    EXPECT_EQ(p.PatientDFN, "123");
    EXPECT_EQ(p.NameCaption, "DOE,JANE A ");
    EXPECT_EQ(p.SSN, "123-45-6789");
    EXPECT_EQ(p.ServerToday, "12/21/26");
    EXPECT_EQ(p.ClinicId, "12;3");
    EXPECT_EQ(p.IdleSeconds, 300);
    EXPECT_EQ(p.ApptMatch, "APPT1");

    // Piece 9 that is not a number gives the same 300 as an empty one; 600 is taken as it stands.
    EXPECT_EQ(ParsePatient("1^A^M^^^^^^abc").IdleSeconds, 300);
    EXPECT_EQ(ParsePatient("1^A^M^^^^^^600").IdleSeconds, 600);
    // A first piece of 0 means no patient just as an empty line does, so a test for empty text
    // alone would not be enough.
    EXPECT_FALSE(ParsePatient("0^").PatientSelected());
    EXPECT_FALSE(ParsePatient("").PatientSelected());
}

TEST(Patient, SalutationPutsGivenNamesFirst) {
    // The name is turned round at the comma, and without a sex the title is left out together with
    // its blank.
    EXPECT_EQ(SalutationName("M", "DOE,JOHN"), "Mr. JOHN DOE");
    EXPECT_EQ(SalutationName("F", "DOE,JANE"), "Ms. JANE DOE");
    EXPECT_EQ(SalutationName("", "DOE,PAT"), "PAT DOE");
}

TEST(Hct, HemoglobinChangesTheCaption) {
    struct Case {
        const char* line;
        bool hgb;
    } cases[] = {{"38^12/01/26^HCT", false},
                 {"12.1^12/01/26^hgb", true},
                 {"12.1^12/01/26^Blood Hemoglobin", true},
                 {"", false}};
    // The third piece decides: lower-case hgb and Hemoglobin inside a longer text both switch the
    // caption, and an empty line keeps the HCT one.
    for (const auto& c : cases) {
        const HctInfo h = ParseHct(c.line);
        EXPECT_EQ(h.HgbShown, c.hgb) << c.line;
        EXPECT_EQ(h.Caption, c.hgb ? "Last Hgb" : "Last HCT") << c.line;
    }
    EXPECT_EQ(ParseHct("38^12/01/26^HCT").Date, "12/01/26");
}

TEST(Address, EmptyLinesCloseUp) {
    struct Case {
        const char* line;
        const char *a1, *a2, *a3, *csz;
    } cases[] = {
        {"1 Elm^Apt 2^Rear^Town^ST^12345", "1 Elm ", "Apt 2 ", "Rear ", "Town,  ST  12345 "},
        {"1 Elm^^^Town^ST^12345", "1 Elm ", "Town,  ST  12345 ", "", ""},
        {"1 Elm^^Rear^Town^ST^12345", "1 Elm ", "Rear ", "", "Town,  ST  12345 "},
        {"1 Elm^Apt 2^^^^", "1 Elm ", "Apt 2 ", " ", ""},
        {"1 Elm^^^^^", "1 Elm ", "", "", ""},
    };
    // Filled lines end in a blank. When the second and third are both empty the town line moves up
    // to Sadr2; when just the second is, the third moves up and CSZ stays. The fourth row leaves a
    // lone blank in Sadr3, so that field is not empty there.
    for (const auto& c : cases) {
        const AddressInfo a = ParseAddress(c.line);
        EXPECT_EQ(QStringList({a.Sadr1, a.Sadr2, a.Sadr3, a.CSZ}),
                  QStringList({c.a1, c.a2, c.a3, c.csz}))
            << c.line;
    }
}

TEST(Address, FlagsAndCaption) {
    const AddressInfo plain = ParseAddress("1 Elm^^^T^S^Z^0^.11");
    EXPECT_FALSE(plain.BadAddress);
    EXPECT_EQ(plain.Caption, "Official Contact Information");
    // Just the last two pieces differ from the line above, so both flags and the caption come from
    // them: 0 with .11 gives the official caption, 1 with .121 the temporary one.
    const AddressInfo flagged = ParseAddress("1 Elm^^^T^S^Z^1^.121");
    EXPECT_TRUE(flagged.BadAddress);
    EXPECT_TRUE(flagged.Temporary);
    EXPECT_EQ(flagged.Caption, "TEMPORARY address:");
}

TEST(Phones, CaptionsCarryTheDesignTextAndBlanks) {
    const PhoneInfo p = ParsePhones("555-1234^");
    EXPECT_EQ(p.Home, "Home Phone: 555-1234 ");
    EXPECT_EQ(p.Work, "Work Phone:  ");
    // The combined line drops the blanks that end each caption: the empty work number leaves "Work
    // Phone:" without the two that p.Work holds.
    EXPECT_EQ(NewPatientPhoneLine(p), "Home Phone: 555-1234;  Work Phone:");
}

// The fixed time is state shared beyond one test, so TearDown replaces it with a null QDateTime.
// The chart needs no clearing, as gtest builds a new fixture object for each test.
class Inrs : public ::testing::Test {
protected:
    void SetUp() override { Dates::SetNow(QDateTime(QDate(2026, 12, 21), QTime(9, 0))); }
    void TearDown() override { Dates::SetNow(QDateTime()); }
    InrChartTable chart;
};

TEST_F(Inrs, NewestLabValueStaysAndKeepsItsSign) {
    // Lab lines come newest first, but points are ordered by position, the fourth piece. The first
    // line, at 300, therefore becomes point 1, after the one at 200. Its height is the bare number
    // 1.0, while the mark and the last value keep the sign.
    const LastInr last = LoadLabInrs({"<1.0^x^12/10/26^300", "2.5^x^11/10/26^200"}, chart);
    EXPECT_EQ(last.Value, "<1.0");
    EXPECT_EQ(last.Date, "12/10/26");
    ASSERT_EQ(chart.Count(), 2);
    EXPECT_DOUBLE_EQ(chart.PointAt(1).Y, 1.0);
    EXPECT_EQ(chart.PointAt(1).MarkText, "<1.0");
    EXPECT_EQ(chart.PointAt(1).Label, "12/10/26");

    // The last INR comes from the lines passed in, not from the chart, which was filled just
    // above.
    const LastInr none = LoadLabInrs({}, chart);
    EXPECT_TRUE(none.Value.isEmpty() && none.Date.isEmpty());
}

// Lines plotted a part at a time, from the end back, give the points of plotting them at once:
// merges of equal results included, whatever the size of the parts.
TEST_F(Inrs, LabLinesPlottedInPartsGiveThePointsOfAllAtOnce) {
    // Three lines share value 2.5 and position 290. Taken from the end back, ">2.5" comes first
    // and each "2.5" is appended, giving the mark ">2.5 / 2.5 / 2.5"; another order would give
    // another mark.
    const QStringList lines = {"2.6^x^12/10/26^300", "2.5^x^12/09/26^290", "2.5^x^12/09/26^290",
                               "999^x^12/08/26^280", ">2.5^x^12/09/26^290", "1.9^x^12/01/26^200",
                               "PENDING^x^11/30/26", "3.0^x^11/20/26^150"};
    InrChartTable whole;
    LoadLabInrs(lines, whole);
    // Each part runs from a start index up to, but not including, end. With 8 lines, part 3 gives
    // 5 to 8, 2 to 5 and 0 to 2, which splits the lines at 290 over two calls. Part 20 is cut off
    // at 0 and plots everything in one call.
    for (qsizetype part : {1, 2, 3, 5, 8, 20}) {
        InrChartTable parts;
        for (qsizetype end = lines.size(); end > 0; end -= part)
            PlotLabInrLines(lines, std::max<qsizetype>(0, end - part), end, parts);
        ASSERT_EQ(parts.Count(), whole.Count()) << part;
        for (int i = 0; i < whole.Count(); ++i) {
            EXPECT_EQ(parts.PointAt(i).X, whole.PointAt(i).X) << part;
            EXPECT_EQ(parts.PointAt(i).MarkText, whole.PointAt(i).MarkText) << part;
            EXPECT_EQ(parts.PointAt(i).Label, whole.PointAt(i).Label) << part;
        }
        EXPECT_EQ(parts.AxisMaximum(), whole.AxisMaximum()) << part;
    }
}

TEST_F(Inrs, EachLabLineGivesItsValueDateAndPosition) {
    // The last four rows plot nothing, yet their value and date are still returned as the newest
    // INR, even when the value is empty or not a number.
    struct Case {
        const char* line;
        int points;
        double y; // of the point, where there is one
        const char* mark;
        const char* label;
        const char* value; // the newest value and date as read
        const char* date;
    } cases[] = {
        {"2.5^x^11/10/26^200", 1, 2.5, "2.5", "11/10/26", "2.5", "11/10/26"},
        {">10^x^11/10/26^200", 1, 10, ">10", "11/10/26", ">10", "11/10/26"},
        {"2.5^x^^200", 1, 2.5, "2.5", "", "2.5", ""},
        {"3.1^x^12/01/26^210^more^^x", 1, 3.1, "3.1", "12/01/26", "3.1", "12/01/26"},
        {"999^x^11/10/26^200", 0, 0, "", "", "999", "11/10/26"},
        {"-0.5^x^11/10/26^200", 0, 0, "", "", "-0.5", "11/10/26"},
        {"^x^11/10/26^200", 0, 0, "", "", "", "11/10/26"},
        {"PENDING^x^11/10/26", 0, 0, "", "", "PENDING", "11/10/26"},
    };
    for (const auto& c : cases) {
        InrChartTable table;
        const LastInr last = LoadLabInrs({c.line}, table);
        EXPECT_EQ(last.Value, c.value) << c.line;
        EXPECT_EQ(last.Date, c.date) << c.line;
        ASSERT_EQ(table.Count(), c.points) << c.line;
        if (!c.points) continue;
        EXPECT_DOUBLE_EQ(table.PointAt(0).Y, c.y) << c.line;
        EXPECT_EQ(table.PointAt(0).MarkText, c.mark) << c.line;
        EXPECT_EQ(table.PointAt(0).Label, c.label) << c.line;
        // 0x5e is the caret. The expected position is read from the row itself, so a row that
        // plots a point needs a number as its fourth piece.
        EXPECT_DOUBLE_EQ(table.PointAt(0).X, StrToFloat(GetPiece(c.line, QChar(0x5e), 4)));
    }
}

// The check names the line the loading raises at (going from the last line back), or none,
// and the last INR the loading returns.
TEST_F(Inrs, CheckNamesTheLineTheLoadingRaisesAt) {
    struct Case {
        QStringList lines;
        qsizetype unreadable;
        int pointsBefore; // plotted when the loading raises
    } cases[] = {
        {{}, -1, 0},
        {{"2.5^x^11/10/26^200", "3.0^x^11/03/26^190"}, -1, 0},
        {{"2.5^x^11/10/26^ 200 ", ">4^x^11/03/26^1e2"}, -1, 0},
        {{"2.5^x^11/10/26^soon", "3.0^x^11/03/26^190"}, 0, 1},
        {{"2.5^x^11/10/26^soon", "3.0^x^11/03/26^"}, 1, 0},
        {{"<1^x^11/10/26^2O0"}, 0, 0},
        // Values that are not plotted leave their positions unread.
        {{"999^x^^soon", "PENDING^x^^", "-1^x^^later", "^x^^", "1.5x^x^^?"}, -1, 0},
    };
    for (const auto& c : cases) {
        const QString name = c.lines.join('|');
        EXPECT_EQ(FirstUnreadableLabInr(c.lines), c.unreadable) << name;
        InrChartTable table;
        if (c.unreadable >= 0) {
            EXPECT_THROW(LoadLabInrs(c.lines, table), EConvertError) << name;
            // Points plotted before the error stay in the table; nothing is rolled back.
            EXPECT_EQ(table.Count(), c.pointsBefore) << name;
            continue;
        }
        const LastInr loaded = LoadLabInrs(c.lines, table);
        const LastInr newest = NewestLabInr(c.lines);
        EXPECT_EQ(newest.Value, loaded.Value) << name;
        EXPECT_EQ(newest.Date, loaded.Date) << name;
    }
}

// Outside lines hold the position in piece 2 and the date in piece 3, and the last line is the one
// that may replace the header's value. It must have a value and a later calendar day: 12/11/26
// replaces 12/10/26, while 15:00 on the same day does not.
TEST_F(Inrs, OutsideValueReplacesOnlyWhenLater) {
    struct Case {
        QStringList outside;
        const char* headerDate;
        bool replaced;
    } cases[] = {
        {{}, "12/10/26", false},
        {{"3.1^300^12/10/26"}, "12/10/26", false},       // same calendar day
        {{"3.1^300^12/10/26@15:00"}, "12/10/26", false}, // time of day ignored
        {{"3.1^300^12/11/26"}, "12/10/26", true},
        {{"3.1^300^12/09/26"}, "12/10/26", false},
        {{"3.1^300^01/05/27", "^400^02/01/27"}, "12/10/26", false}, // last line has no value
        {{"2.0^100^01/01/25"}, "", true},                           // no header date
        {{"PENDING^300^12/15/26"}, "12/10/26", true}, // not plotted, still the header's
    };
    for (const auto& c : cases) {
        InrChartTable table;
        LastInr last{"2.2", c.headerDate};
        // The result tells whether last was overwritten in place; otherwise it keeps its value.
        EXPECT_EQ(LoadOutsideInrs(c.outside, table, last), c.replaced) << c.outside.join('|');
        if (c.replaced) {
            EXPECT_EQ(last.Value, GetPiece(c.outside.last(), QChar(0x5e), 1));
        } else {
            EXPECT_EQ(last.Value, "2.2");
        }
    }
}

TEST_F(Inrs, OutsideDateThatDoesNotReadIsAConversionError) {
    LastInr last{"2.2", "12/10/26"};
    // The position 300 reads well, so the error comes from the date.
    EXPECT_THROW(LoadOutsideInrs({"3.0^300^soon"}, chart, last), EConvertError);
}
