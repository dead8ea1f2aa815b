/*
 * Checks how answers made of caret-separated lines are read into site parameters, clinic lists and
 * indication lists. Line builds such a line from numbered pieces, and the lines go to
 * SiteParameters::FromLines, ParseClinics or BuildIndications. A value's meaning rests on its line
 * and piece number, so the tests state positions rather than whole strings. A first line of "0"
 * means that there is nothing to read, and each of the three readers reports this in its result.
 */
#include "siteparameters.h"

#include "../record/printers.h"

#include <gtest/gtest.h>

namespace {

// Builds one line from pieces numbered from 1, leaving the numbers not given empty. {1, "C"}, {6,
// "D"}, {12, "1"} gives "C^^^^^D^^^^^^1".
QString Line(std::initializer_list<std::pair<int, const char*>> pieces) {
    QStringList parts;
    for (const auto& [n, text] : pieces) {
        // Grows the list only up to the piece being set, so the line ends at its highest piece,
        // without trailing carets. A number below 1 would index before the start of the list.
        while (parts.size() < n)
            parts << QString();
        parts[n - 1] = QString::fromLatin1(text);
    }
    return parts.join('^');
}

} // namespace

TEST(SiteParameters, ReadsEveryNamedPiece) {
    const QStringList lines{
        Line({{1, "ANTICOAG EAST"},
              {2, "x"},
              {4, "INTAKE"},
              {5, "INTERIM"},
              {6, "DISCHARGE"},
              {7, "V1"},
              {8, "V2"},
              {9, "V3"},
              {10, "V4"},
              {11, "V5"},
              {12, "1"},
              {13, "1"},
              {14, "V6"},
              {15, "y"},
              {16, "1 Main St"},
              {17, "Suite 2"},
              {18, "Town"}}),
        Line({{1, "Dr Who"},
              {2, "PharmD"},
              {3, "East Clinic"},
              {4, "555-1000|555-2000"},
              {5, "Dear"},
              {6, "2.5"},
              {7, "3"},
              {8, "800-555"}}),
        Line({{1, "LOC1|LOC2|LOC3"},
              {2, "INRITEM|0"},
              {5, "ENCPAR"},
              {6, "CARDIO"},
              {8, "/reports/"},
              {9, "Z79.01"},
              {10, "Therapeutic drug monitoring"}}),
    };
    const SiteParameters p = SiteParameters::FromLines(lines);
    ASSERT_TRUE(p.Configured());
    EXPECT_EQ(p.ClinicName, "ANTICOAG EAST");
    EXPECT_EQ(p.IntakeNoteTitle, "INTAKE");
    EXPECT_EQ(p.InterimNoteTitle, "INTERIM");
    EXPECT_EQ(p.DischargeNoteTitle, "DISCHARGE");
    // The codes are pieces 7 to 11 and then 14 of the first line. They all differ, so two swapped
    // pieces would fail here.
    EXPECT_EQ(
        QStringList({p.SimplePhoneVisitCode, p.SubsequentOfficeVisitCode, p.ComplexPhoneVisitCode,
                     p.OrientationClassVisitCode, p.InitialOfficeVisitCode, p.LetterVisitCode}),
        QStringList({"V1", "V2", "V3", "V4", "V5", "V6"}));
    EXPECT_EQ(p.ConsultSwitch, 1);
    EXPECT_TRUE(p.EncountersFiled());
    EXPECT_EQ(QStringList({p.SiteAddress1, p.SiteAddress2, p.SiteAddress3}),
              QStringList({"1 Main St", "Suite 2", "Town"}));
    EXPECT_EQ(p.LetterSignatureName, "Dr Who");
    EXPECT_EQ(p.LetterSignatureTitle, "PharmD");
    EXPECT_EQ(p.LetterClinicName, "East Clinic");
    // Phone and fax share piece 4 of the second line, split at "|".
    EXPECT_EQ(p.LetterPhone, "555-1000");
    EXPECT_EQ(p.LetterFax, "555-2000");
    EXPECT_EQ(p.LetterHeading, "Dear");
    EXPECT_DOUBLE_EQ(p.DefaultPillStrength, 2.5);
    // The strength is kept both as a number and as text.
    EXPECT_EQ(p.DefaultPillStrengthText, "2.5");
    EXPECT_EQ(p.DrawTimeMode, "3");
    // Appointment times are on only for mode "1", so "3" is stored but leaves them off.
    EXPECT_FALSE(p.AppointmentTimesOn());
    EXPECT_EQ(p.TollFreePhone, "800-555");
    EXPECT_EQ(QStringList({p.ClinicLocation, p.TelephoneLocation, p.NoEncounterLocation}),
              QStringList({"LOC1", "LOC2", "LOC3"}));
    EXPECT_EQ(p.InrOrderItem, "INRITEM");
    EXPECT_EQ(p.CbcOrderItem, ""); // "0" counts as empty
    EXPECT_EQ(p.EncounterParameter, "ENCPAR");
    EXPECT_EQ(p.ConsultService, "CARDIO");
    EXPECT_EQ(p.ReportFolder, "/reports/");
    EXPECT_EQ(p.AutoPrimaryIndicationCode, "Z79.01");
    EXPECT_EQ(p.AutoPrimaryIndicationText, "Therapeutic drug monitoring");
    // With an automatic primary indication set, both captions ask for an additional one; without
    // it they differ, as the end of the next test shows.
    EXPECT_EQ(p.IndicationCaption(), "Add'l Indication:");
    EXPECT_EQ(p.IcdCaption(), "Add'l Indication:");
}

TEST(SiteParameters, DefaultsForEmptyOrBadPieces) {
    // Text that is not a number falls back to 999 for the consult switch and 5 for the strength,
    // just as an empty piece does, while " 2 " is still read as 2. An empty draw time becomes "0".
    struct Case {
        const char* consult;
        const char* strength;
        const char* drawTime;
        int wantConsult;
        double wantStrength;
        const char* wantDrawTime;
    } cases[] = {
        {"", "", "", 999, 5, "0"},
        {"yes", "five", "1", 999, 5, "1"},
        {"0", "10", "0", 0, 10, "0"},
        {" 2 ", "1.25", "2", 2, 1.25, "2"},
    };
    for (const auto& c : cases) {
        // "SERVICE" stands in the same piece that gave "CARDIO" above. No row yields a switch of
        // 1, so it must stay unread in each of them.
        const QStringList lines{Line({{1, "C"}, {6, "D"}, {12, c.consult}}),
                                Line({{6, c.strength}, {7, c.drawTime}}), Line({{6, "SERVICE"}})};
        const SiteParameters p = SiteParameters::FromLines(lines);
        EXPECT_EQ(p.ConsultSwitch, c.wantConsult) << c.consult;
        EXPECT_DOUBLE_EQ(p.DefaultPillStrength, c.wantStrength) << c.strength;
        EXPECT_EQ(p.DrawTimeMode, c.wantDrawTime) << c.drawTime;
        EXPECT_EQ(p.AppointmentTimesOn(), QString(c.wantDrawTime) == "1");
        // The consult service is read only when the switch is 1.
        EXPECT_EQ(p.ConsultService, "");
        EXPECT_FALSE(p.EncountersFiled());
    }
    // The fallback strength has to reach the text as well as the number.
    const SiteParameters p = SiteParameters::FromLines({"C", "", ""});
    EXPECT_EQ(p.DefaultPillStrengthText, "5");
    EXPECT_EQ(p.IndicationCaption(), "Primary Indication:");
    EXPECT_EQ(p.IcdCaption(), "Primary ICD-9:");
}

TEST(SiteParameters, FirstLineZeroIsNotConfigured) {
    // "A" stands where the signature name is read, but after a first line of "0" the other lines
    // are ignored and the fields keep their defaults.
    const SiteParameters p = SiteParameters::FromLines({"0", "A^B", "C"});
    EXPECT_FALSE(p.Configured());
    EXPECT_EQ(p.LetterSignatureName, "");
    EXPECT_EQ(p.DrawTimeMode, "0");
}

// A failed call leaves no lines (or empty ones): no parameters, no indication list.
TEST(SiteParameters, NoAnswerIsNoParametersAndNoIndications) {
    // A line holding just a blank counts as empty too.
    const QList<QStringList> answers = {{}, {""}, {"", "", ""}, {" "}};
    for (const QStringList& lines : answers) {
        SCOPED_TRACE(lines.join('|').toStdString());
        EXPECT_FALSE(SiteParameters::FromLines(lines).Configured());
        EXPECT_FALSE(BuildIndications(lines, {}).has_value());
    }
    // One filled first line is enough; the lines after it may be absent.
    EXPECT_TRUE(SiteParameters::FromLines({"C"}).Configured());
}

TEST(Clinics, HeaderRemovedAndSingleClinicChosen) {
    EXPECT_FALSE(ParseClinics({"0"}).configured);

    // The first line is a header and is dropped. The item keeps its full text, and the id is all
    // that follows the caret, "12;3", semicolon part included.
    const ClinicList one = ParseClinics({"CLINICS", "East^12;3"});
    EXPECT_TRUE(one.configured);
    EXPECT_EQ(one.items, QStringList({"East^12;3"}));
    EXPECT_EQ(one.singleClinicId, "12;3");

    const ClinicList two = ParseClinics({"CLINICS", "East^12", "West^13"});
    EXPECT_EQ(two.items.size(), 2);
    // With more than one clinic none is chosen, so the id stays empty.
    EXPECT_EQ(two.singleClinicId, "");
}

TEST(Indications, AutomaticPrimaryFilteredAndOtherLast) {
    const QStringList lines{"A Fib^427.31", "Monitoring^V58.83", "DVT^453.40"};
    // The entry to drop is found by the code after the caret, and "Other" is added after the rest,
    // which keep their order.
    EXPECT_EQ(*BuildIndications(lines, "V58.83"),
              QStringList({"A Fib^427.31", "DVT^453.40", "Other"}));
    // An empty code filters nothing out.
    EXPECT_EQ(*BuildIndications(lines, ""),
              QStringList({"A Fib^427.31", "Monitoring^V58.83", "DVT^453.40", "Other"}));
    EXPECT_FALSE(BuildIndications({"0"}, "V58.83").has_value());
}

TEST(Clinics, StatisticsClinicIsFirstSemicolonPart) {
    // The id is cut at the semicolon; an id without one is returned whole.
    EXPECT_EQ(StatisticsClinic("12;3"), "12");
    EXPECT_EQ(StatisticsClinic("12"), "12");
}
