// The progress note composed from a snapshot of the visit, line for line, and the text list it
// is filed with.

#include "encounter.h"
#include "progressnote.h"

#include <gtest/gtest.h>

namespace {

// A visit of an established patient at a clinic without an automatic primary indication.
VisitDraft Visit() {
    // Each test changes this baseline before composing, so a new default here shifts the expected
    // lines of several tests at once.
    VisitDraft v;
    // The first site line holds the clinic name as piece 1 and the note titles further on: an
    // Intake note takes piece 4 ("12"), an Interim note piece 5 ("13").
    v.Site = SiteParameters::FromLines({"COUMADIN CLINIC^^11^12^13", "", ""});
    v.Profile.IndicationText = "Atrial Fibrillation";
    v.Profile.Goal = "2.0-3.0";
    v.Profile.StartDate = "01/15/20";
    v.Profile.Risks = {"History of GI bleed 2019"};
    v.Inr.Last = {"2.4", "12/20/26"};
    // The third field picks the label of the blood count line: "HCT" prints as "Last HCT", "HGB"
    // as "Last Hgb".
    v.Hct = {"41.2", "12/01/26", "HCT", false};
    DosingSchedule& s = v.Schedule;
    // Saturday's "123456" fills its six-character column completely, so it shows what happens when
    // no blank is left before a value.
    s.Tablets = {"1", "1.5", "1", "10.25", "1", "1.5", "123456"};
    s.Mg = {"5", "7.5", "5", "51.25", "5", "7.5", "12"};
    // The totals are stored texts, not sums made by the note: these tablets do not add up to
    // 20.75, and the note still prints 20.75.
    s.TotT = "20.75";
    s.TotM = "93.25";
    s.StrengthText = "5";
    return v;
}

// Each day is right-aligned in six characters and the total in nine. "10.25" gets one blank, while
// "123456" gets none and so touches Friday's "1.5". The lines that look empty hold one blank, and
// the comparison is exact.
const QStringList kDosing{
    " Total Weekly Dose: 93.25 mg.",
    " ",
    "Current Dosing is (using a 5 mg tablet):",
    "      Sun   Mon   Tue   Wed   Thu   Fri   Sat      Tot",
    "tab     1   1.5     1 10.25     1   1.5123456    20.75",
    "mgs     5   7.5     5 51.25     5   7.5    12    93.25",
    " ",
};
// These two lines end the Intake and the Interim note alike, whichever blocks come before them.
const QStringList kClosing{"To see the Kalvera for this patient, go to the Reports",
                           "Tab. Click on Kalvera."};

TEST(ProgressNoteTest, StartNoteLineForLine) {
    VisitDraft v = Visit();
    v.Complications.Ticked[kMCDeath] = true;
    v.Complications.Ticked[kMinorC] = true;
    v.Complications.CommentTicked = true;
    // Only the text before the colon reaches the note, so the expected comment line is just
    // "Nosebleed".
    v.Complications.CommentLines = {"Nosebleed: twice this week"};
    ComposeNote(v, NoteKind::Intake);
    // Both "" and " " occur as spacer lines. They are different texts to this comparison and must
    // not be interchanged.
    const QStringList expected =
        QStringList{
            "Patient is currently enrolled in the COUMADIN CLINIC",
            "Primary Indication: Atrial Fibrillation.",
            "",
            " Secondary Indication(s)/Risks:",
            "  History of GI bleed 2019",
            " ",
            "  INR Target Range: 2.0-3.0",
            "       Current INR: 2.4",
            "          Last HCT: 41.2 on 12/01/26",
            " ",
        } +
        kDosing +
        QStringList{
            "Complication(s):", "  Major Bleed(s):", "    Death", "  Minor Bleed",
            "  Comments:",      "    Nosebleed",     " ",
        } +
        kClosing;
    EXPECT_EQ(v.Note.Lines, expected);
    EXPECT_EQ(v.Note.Title, "12");
    // ComposedText keeps the composed lines joined by line feeds, and NoteUnedited must hold as
    // long as nobody has touched the lines since.
    EXPECT_EQ(v.Note.ComposedText, expected.join('\n'));
    EXPECT_TRUE(NoteUnedited(v.Note));
}

TEST(ProgressNoteTest, InterimNoteLineForLine) {
    VisitDraft v = Visit();
    // The name has no "clinic" in it, so the first line gets " Clinic." added. Pieces 9 and 10 of
    // the third site line give the clinic's automatic primary indication, which moves the
    // patient's own one down to "Add'l Indication".
    v.Site = SiteParameters::FromLines(
        {"WARFARIN NORTH^^11^12^13", "", "^^^^^^^^V58.83^Long-term anticoagulant use"});
    // The changed clinic selects "will now be followed in" in place of "continues to be followed
    // in".
    v.Session.ClinicChanged = true;
    // Without the risks both their heading and their list go, and two empty lines stand in that
    // place.
    v.Profile.IncludeRisksInNote = false;
    v.Hct = {"13.1", "12/02/26", "HGB", true};
    // This drops the whole dosing block, the weekly total included, although the schedule is still
    // filled in.
    v.Schedule.RecordWeeklyDose = false;
    v.Letter.IncludeMissedInNote = true;
    // One instruction text with a line break inside has to come out as two separate note lines.
    v.Letter.Instructions = {"Come in on Monday.\r\nBring your pills."};
    ComposeNote(v, NoteKind::Interim);
    const QStringList expected =
        QStringList{
            "Patient will now be followed in the WARFARIN NORTH Clinic.",
            "Primary Indication: Long-term anticoagulant use",
            "  Add'l Indication: Atrial Fibrillation.",
            "",
            "",
            "Patient was started on Warfarin (Coumadin): 01/15/20.",
            "  INR Target Range: 2.0-3.0",
            "       Current INR: 2.4",
            "          Last Hgb: 13.1 on 12/02/26",
            " ",
            "Patient Instructions (from Letter):",
            "Come in on Monday.",
            "Bring your pills.",
            " ",
        } +
        kClosing;
    EXPECT_EQ(v.Note.Lines, expected);
    EXPECT_EQ(v.Note.Title, "13");
}

// The suffix " Clinic." is added only when the name does not contain "clinic" in upper or lower
// case. A part of a word counts too: "Clinical Pharmacy" stays as it is, without the word and
// without a full stop.
TEST(ProgressNoteTest, ClinicPhraseAndContinuingPatient) {
    struct Case {
        const char* clinic;
        const char* first;
    } cases[] = {
        {"Warfarin clinic east", "Patient continues to be followed in the Warfarin clinic east"},
        {"ANTICOAG", "Patient continues to be followed in the ANTICOAG Clinic."},
        {"Clinical Pharmacy", "Patient continues to be followed in the Clinical Pharmacy"},
    };
    for (const Case& c : cases) {
        VisitDraft v = Visit();
        v.Site.ClinicName = c.clinic;
        EXPECT_EQ(InterimNoteLines(v).value(0), c.first) << c.clinic;
    }
}

// ColumnPad returns just the blanks to put before the text, six less its length: "10.25" has five
// characters and gets one. At seven characters the result stays empty instead of going negative,
// and the columns after it move right.
TEST(ProgressNoteTest, ColumnPadRightAlignsInSix) {
    const std::pair<const char*, int> cases[] = {{"1", 5},      {"1.5", 3},     {"10.25", 1},
                                                 {"123456", 0}, {"1234567", 0}, {"", 6}};
    for (const auto& [text, blanks] : cases)
        EXPECT_EQ(ColumnPad(text), QString(blanks, ' ')) << text;
}

// The block needs one of the two include flags and at least one instruction. The last case has
// both flags set and an empty list, and not even the heading may appear.
TEST(ProgressNoteTest, InstructionsOnlyWhenAskedForAndPresent) {
    struct Case {
        bool completed, missed;
        QStringList instructions;
        bool block;
    } cases[] = {
        {true, false, {"Take 1 today."}, true},
        {false, true, {"Take 1 today."}, true},
        {false, false, {"Take 1 today."}, false},
        {true, true, {}, false},
    };
    for (const Case& c : cases) {
        VisitDraft v = Visit();
        v.Letter.IncludeInNote = c.completed;
        v.Letter.IncludeMissedInNote = c.missed;
        v.Letter.Instructions = c.instructions;
        EXPECT_EQ(StartNoteLines(v).contains("Patient Instructions (from Letter):"), c.block);
    }
}

// The boxes are ticked here in nearly the reverse of the order in which the note must list them,
// so output in ticking order would fail.
TEST(ProgressNoteTest, ComplicationsInTheBoxesOrderWhateverTheTicking) {
    VisitDraft v = Visit();
    v.Schedule.RecordWeeklyDose = false;
    v.Complications.Ticked[kTT] = true;
    v.Complications.Ticked[kMinorC] = true;
    v.Complications.Ticked[kMChgb] = true;
    v.Complications.Ticked[kMCDeath] = true;
    v.Complications.CommentLines = {"seen in ER"}; // the comment box is not ticked
    const QStringList lines = StartNoteLines(v);
    const qsizetype at = lines.indexOf("Complication(s):");
    // indexOf gives -1 when the heading is absent; stopping here keeps mid from comparing
    // unrelated lines.
    ASSERT_GE(at, 0);
    // The seventh line is the closing blank, which proves that the unticked comment text added no
    // "Comments:" block.
    EXPECT_EQ(lines.mid(at, 7), (QStringList{"Complication(s):", "  Major Bleed(s):", "    Death",
                                             "    Drop in hemoglobin of 2gm/dl or more",
                                             "  Minor Bleed", "  Thrombotic event", " "}));
}

TEST(ProgressNoteTest, FiledTextIsWrappedNumberedAndCleaned) {
    const QString longLine = QString("word ").repeated(20).trimmed(); // 99 characters
    // Three lines go in and four come out, because the 99 characters of the second exceed the
    // limit of 80 and wrap once.
    const ListParameter list = NoteTextList({"ab\tc", longLine, ""});
    ASSERT_EQ(list.size(), 4);
    // The subscript counts the filed lines from 1, wrapped ones included. The tab turns into six
    // blanks, which puts "c" in the ninth column.
    EXPECT_EQ(list[0], qMakePair(QString("\"TEXT\",1,0"), QString("ab      c")));
    EXPECT_EQ(list[1].first, "\"TEXT\",2,0");
    EXPECT_LE(list[1].second.size(), 80);
    // The break falls between words. Both parts are trimmed, so it does not matter which of them
    // keeps the blank.
    EXPECT_EQ(list[1].second.trimmed() + " " + list[2].second.trimmed(), longLine);
    // An empty line is filed as well and takes a number of its own, so the spacing of the note
    // survives.
    EXPECT_EQ(list[3], qMakePair(QString("\"TEXT\",4,0"), QString()));
}

TEST(ProgressNoteTest, EncounterLocationByVisitType) {
    struct Case {
        VisitType type;
        bool doNotFile;
        const char* location;
        const char* kind;
    } cases[] = {
        {VisitType::SubsequentOffice, false, "CLIN", "A"},
        {VisitType::ComplexPhone, false, "TEL", "T"},
        {VisitType::LetterSent, false, "TEL", "T"},
        {VisitType::SimplePhone, true, "NONE", "T"},
    };
    for (const Case& c : cases) {
        VisitDraft v;
        // The third site line offers three locations separated by bars: the first for an office
        // visit, the second for phone and letter, the third for an encounter that is not filed.
        v.Site = SiteParameters::FromLines({"C", "", "CLIN|TEL|NONE"});
        v.Session.ApptMatch = "A;12/22/26@09:00;CLIN";
        v.Encounter.Type = c.type;
        // DoNotFile overrides the visit type for the location only: a simple phone visit then
        // gives "NONE" but keeps its kind "T".
        v.Encounter.DoNotFile = c.doNotFile;
        // SetEClinic works out the location from the site and the encounter, so it has to run
        // before NoteVisitText puts the text together.
        SetEClinic(v);
        EXPECT_EQ(NoteVisitText(v), QString(c.location) + ";A;12/22/26@09:00;CLIN;" + c.kind);
    }
}

} // namespace
