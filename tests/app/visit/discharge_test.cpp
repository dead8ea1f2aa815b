// The discharge note's reason boxes, the sentence each reason opens the note with, and the
// editor's lines after composing.

#include "dates.h"
#include "discharge.h"

#include <gtest/gtest.h>

namespace {

using R = DischargeReason;

// Builds an entry directly, without going through TickDischargeReason, so SignEnabled keeps its
// default until a tick or a field change works it out.
DischargeEntry Entry(R reason, const QString& movedTo = {}, const QString& by = {},
                     const QStringList& lines = {}, const QDate& on = {}) {
    DischargeEntry d;
    d.Reason = reason;
    d.MovedTo = movedTo;
    d.DischargedBy = by;
    d.ReasonLines = lines;
    d.DischargedOn = on;
    return d;
}

class DischargeTest : public ::testing::Test {
protected:
    // The formats are shared state behind Dates. The composing tests expect 12/22/26 in the note,
    // which depends on this short date format, and TearDown resets it so later tests don't inherit
    // it.
    void SetUp() override { Dates::SetFormats("MM/dd/yy", "dddd, MMMM d, yyyy", "h:mm:ss AP"); }
    void TearDown() override { Dates::ResetFormats(); }
};

TEST_F(DischargeTest, ReasonBoxesExcludeEachOtherAndSetTheSignButton) {
    // One click on a box, followed by the reason and the sign button state expected right after
    // it.
    struct Step {
        R box;
        bool tick;
        R reason;
        bool sign;
    };
    const struct {
        const char* name;
        DischargeEntry start;
        QList<Step> steps;
        QString movedTo, by;
        QStringList lines;
    } cases[] = {
        {"violated after D/C'd by empties the person and the lines",
         Entry(R::None, "", "Dr. Lee", {"Moved away"}),
         {{R::DischargedBy, true, R::DischargedBy, true}, {R::Violated, true, R::Violated, true}},
         "",
         "",
         {}},
        {"a destination of blanks keeps the sign button off",
         Entry(R::None, "   "),
         {{R::Moved, true, R::Moved, false}},
         "   ",
         "",
         {}},
        {"moved with a destination, then other",
         Entry(R::None, "Seattle VA"),
         {{R::Moved, true, R::Moved, true}, {R::Other, true, R::Other, false}},
         "",
         "",
         {}},
        {"D/C'd by needs both the person and a reason line",
         Entry(R::None, "", "Dr. Lee"),
         {{R::DischargedBy, true, R::DischargedBy, false}},
         "",
         "Dr. Lee",
         {}},
        {"unticking the box ticked turns the sign button off and empties the lines",
         Entry(R::None, "", "Dr. Lee", {"Reason"}),
         {{R::DischargedBy, true, R::DischargedBy, true}, {R::DischargedBy, false, R::None, false}},
         "",
         "Dr. Lee",
         {}},
        {"unticking a box that is not ticked changes nothing",
         Entry(R::None),
         {{R::Violated, true, R::Violated, true}, {R::Moved, false, R::Violated, true}},
         "",
         "",
         {}},
    };
    for (const auto& c : cases) {
        // Works on a copy because the steps build on each other: in the first case the tick on
        // Violated acts on the entry that the tick on DischargedBy left behind.
        DischargeEntry d = c.start;
        for (const Step& s : c.steps) {
            TickDischargeReason(d, s.box, s.tick);
            EXPECT_EQ(d.Reason, s.reason) << c.name;
            EXPECT_EQ(d.SignEnabled, s.sign) << c.name;
        }
        // The fields are compared only after the last step. A tick empties the fields that belong
        // to other reasons: Violated drops "Dr. Lee" and the lines, and Other drops "Seattle VA".
        // Unticking DischargedBy empties the lines but leaves the person.
        EXPECT_EQ(d.MovedTo, c.movedTo) << c.name;
        EXPECT_EQ(d.DischargedBy, c.by) << c.name;
        EXPECT_EQ(d.ReasonLines, c.lines) << c.name;
    }
}

// TickDischargeReason evaluates the sign button once, at the click. Later typing reaches it only
// through DischargeFieldsChanged, so the test calls that after each change to the fields.
TEST_F(DischargeTest, TypingFollowsTheTickedReasonsFields) {
    DischargeEntry d;
    TickDischargeReason(d, R::Moved, true);
    d.MovedTo = "Seattle";
    DischargeFieldsChanged(d);
    EXPECT_TRUE(d.SignEnabled);
    // Blanks don't count as a destination, so the button goes off again although the field isn't
    // empty.
    d.MovedTo = "  ";
    DischargeFieldsChanged(d);
    EXPECT_FALSE(d.SignEnabled);

    // Moves from one reason straight to another without unticking Moved, so from here on the
    // person and the lines decide the button, not the destination.
    TickDischargeReason(d, R::DischargedBy, true);
    d.DischargedBy = "Dr. Lee";
    // A list holding only a line of blanks counts as no reason, even though the person is filled
    // in. One line with real text is enough.
    d.ReasonLines = {"  "};
    DischargeFieldsChanged(d);
    EXPECT_FALSE(d.SignEnabled);
    d.ReasonLines = {"Surgery"};
    DischargeFieldsChanged(d);
    EXPECT_TRUE(d.SignEnabled);
}

// ComposeDischarge returns a problem with empty text or a sentence with no problem, never both in
// these cases. An empty destination is a problem here, while one of two blanks is written into the
// sentence as it stands, so this check differs from the sign button's, which ignores blanks.
TEST_F(DischargeTest, EachReasonComposesItsSentence) {
    const QDate on(2026, 12, 22);
    const struct {
        DischargeEntry d;
        DischargeProblem problem;
        QString text;
    } cases[] = {
        {Entry(R::None), DischargeProblem::NoReason, ""},
        {Entry(R::Moved, ""), DischargeProblem::NoDestination, ""},
        {Entry(R::Moved, "  "), DischargeProblem::None,
         "Patient has moved from the COUMADIN CLINIC service area and will be transferring "
         "anticoagulation management to   "},
        {Entry(R::Violated), DischargeProblem::None,
         "Patient has not maintained conditions of Anticoagulation Treatment Agreement.  He/she "
         "has been notified that they have been discharged from this clinic, and will no longer "
         "receive warfarin from this facility."},
        {Entry(R::DischargedBy, "", "Dr. Lee", {}, on), DischargeProblem::RequiredInformation, ""},
        {Entry(R::DischargedBy, "", "", {"Surgery"}, on), DischargeProblem::RequiredInformation,
         ""},
        {Entry(R::DischargedBy, "", "Dr. Lee", {"Valve surgery", "Now on heparin", "Follow-up"},
               on),
         DischargeProblem::None,
         "Anticoagulation discontinued on 12/22/26 by Dr. Lee for the following reason: "
         "\r\nValve surgery\r\nNow on heparin\r\nFollow-up\r\n"},
        {Entry(R::Other), DischargeProblem::None,
         "Patient discharged from Anticoagulation Clinic for the following reason(s): \r\n"},
    };
    for (const auto& c : cases) {
        // The clinic name appears only in the sentence for Moved; the other expected texts don't
        // contain it.
        const DischargeComposition got = ComposeDischarge(c.d, "COUMADIN CLINIC");
        EXPECT_EQ(got.Problem, c.problem) << c.text.toStdString();
        EXPECT_EQ(got.Text, c.text);
        // ReasonNeeded is set for Other alone, the one reason whose sentence ends in a colon with
        // nothing after it. It stays false for the entries that fail with a problem.
        EXPECT_EQ(got.ReasonNeeded, c.d.Reason == R::Other);
    }
}

TEST_F(DischargeTest, ComposingReplacesTheFirstLineOfTheNote) {
    VisitDraft v;
    v.Site = SiteParameters::FromLines({"COUMADIN CLINIC^^^^^1003", "", ""});
    // The test never sets DischargedOn itself, so the 12/22/26 expected in the composed sentence
    // comes from the date given here.
    OpenDischargeNote(v, QDate(2026, 12, 22));
    EXPECT_TRUE(IsDischargeNote(v));
    // Composing replaces the first line and keeps what follows, so "placeholder" must vanish and
    // "Seen with daughter." must survive below the new text.
    v.Note.Lines = {"placeholder", "Seen with daughter."};
    v.Discharge.Reason = R::DischargedBy;
    v.Discharge.DischargedBy = "Dr. Lee";
    v.Discharge.ReasonLines = {"Valve surgery", "Now on heparin", "Follow-up"};
    ComposeDischargeNote(v);
    // The composed text is split at its \r\n marks into separate lines. It ends with such a mark,
    // which is why an empty line stands between "Follow-up" and the line kept from the old note.
    EXPECT_EQ(v.Note.Lines, (QStringList{"Anticoagulation discontinued on 12/22/26 by Dr. Lee for "
                                         "the following reason: ",
                                         "Valve surgery", "Now on heparin", "Follow-up", "",
                                         "Seen with daughter."}));
    EXPECT_TRUE(v.Discharge.Composed);
    EXPECT_TRUE(v.Discharge.SignEnabled);

    // "other" turns the sign button on even when nothing else would.
    CloseDischargeNote(v);
    // Closing empties the note and clears Composed. The next composing therefore has no first line
    // to replace and no remainder to keep.
    EXPECT_TRUE(v.Note.Lines.isEmpty());
    EXPECT_FALSE(v.Discharge.Composed);
    // Forced off so that the true value at the end can only come from ComposeDischargeNote.
    // Ticking Other alone leaves it off, as the next check shows.
    v.Discharge.SignEnabled = false;
    TickDischargeReason(v.Discharge, R::Other, true);
    EXPECT_FALSE(v.Discharge.SignEnabled);
    EXPECT_TRUE(ComposeDischargeNote(v).ReasonNeeded);
    EXPECT_EQ(v.Note.Lines, (QStringList{"Patient discharged from Anticoagulation Clinic for the "
                                         "following reason(s): ",
                                         ""}));
    EXPECT_TRUE(v.Discharge.SignEnabled);
}

} // namespace
