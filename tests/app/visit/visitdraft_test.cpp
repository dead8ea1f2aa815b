// What the user's actions and the loaded record make of the visit: Apply, the discharged
// state, the draw-day restrictions, the reminder, and the record taken in at start-up.

#include "dates.h"
#include "visitload.h"

#include <gtest/gtest.h>

namespace {

// Holds the clock at 12/22/26, 9:00, and sets the date formats, so that dates taken from "today"
// can be compared with fixed texts.
class VisitDraftTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dates::SetFormats("MM/dd/yy", "dddd, MMMM d, yyyy", "h:mm:ss AP");
        Dates::SetNow(QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    }
    void TearDown() override {
        // Clock and formats belong to the process, not to the fixture; left in place, they would
        // leak into later tests.
        Dates::ResetFormats();
        Dates::SetNow(QDateTime());
    }

    // The six profile lines around a header given as {piece, text} pairs.
    static QStringList ProfileLines(std::initializer_list<std::pair<int, QString>> header,
                                    const QString& people = "x") {
        // Piece numbers count from 1, and piece 1 is this "x".
        QStringList pieces{"x"};
        for (const auto& [n, text] : header) {
            // Fills the gap up to the wanted piece with empty ones. With {2, "2.0-3.0"} and {6,
            // "Inactive"}, pieces 3 to 5 become empty.
            while (pieces.size() < n)
                pieces << QString();
            pieces[n - 1] = text;
        }
        // The header is the fourth of the six lines. In the instruction and people lines the
        // values start at the second piece, so the default "x" names nobody.
        return {"x^Call first", "x^Afib", people, pieces.join('^'), "x^Check CBC", "0"};
    }
};

TEST_F(VisitDraftTest, ApplyTurnsThePageIntoTheValuesAndTheHeaderTexts) {
    PatientProfile p;
    p.MessageMachine = true;
    p.MorningMeds = true;
    p.Level = ComplexityLevel::Complex;
    p.PeoplePermitted = true;
    p.People = {"John", "Mary", "Ann"};
    // False means that nothing has to be asked of the user; an empty first name is the case that
    // returns true.
    EXPECT_FALSE(ApplyPreferences(p));
    EXPECT_EQ(p.MessagePermission, "2");
    EXPECT_EQ(p.Texts.Message, "OK to leave anticoag information on answering machine. ");
    EXPECT_EQ(p.TakesAMMeds, "1");
    // Complex is stored as 1 and Standard as 2.
    EXPECT_EQ(p.Complexity, 1);
    EXPECT_TRUE(p.Texts.ComplexShown);
    EXPECT_EQ(p.SignedAgreement, "N");
    EXPECT_EQ(p.Texts.Sign, "NO signed agreement");
    // PeopleText has the ampersand doubled, the way Qt needs it in a caption to show the character
    // instead of underlining a letter. The finished message text has it single. Both keep the two
    // blanks before it.
    EXPECT_EQ(p.PeopleText, "John, Mary,  && Ann.");
    EXPECT_EQ(p.Texts.People, "OK to leave anticoag message with John, Mary,  & Ann.");

    p.MessageMachine = false;
    p.Level = ComplexityLevel::Standard;
    // Discharged alone does not bring up the "Inactive Patient" text in ApplyPreferences: the
    // level is still Standard, so the complexity becomes 2 and its text is hidden. SetDischarged
    // makes that change.
    p.Discharged = true;
    p.SignedAgreementTicked = true;
    ApplyPreferences(p);
    EXPECT_EQ(p.MessagePermission, "1");
    EXPECT_EQ(p.Texts.Message,
              "Pt has not given permission to leave anticoag messages on answering machine. ");
    EXPECT_EQ(p.Complexity, 2);
    EXPECT_FALSE(p.Texts.ComplexShown);
    EXPECT_EQ(p.Texts.Sign, "Pt has a signed agreement.");
}

TEST_F(VisitDraftTest, PeopleBoxOverAnEmptyListUnticksAndAnEmptyFirstLineAsks) {
    PatientProfile p;
    // A ticked box with no names contradicts itself; the box gives way and nothing is asked.
    p.PeoplePermitted = true;
    EXPECT_FALSE(ApplyPreferences(p));
    EXPECT_FALSE(p.PeoplePermitted);
    EXPECT_TRUE(p.Texts.People.isEmpty());

    p.PeoplePermitted = true;
    // Here there are names but the first line is blank, so the user is asked. The tick stays and
    // no message text is written until that is settled.
    p.People = {"", "Mary"};
    EXPECT_TRUE(ApplyPreferences(p));
    EXPECT_TRUE(p.PeoplePermitted);
    EXPECT_TRUE(p.Texts.People.isEmpty());
}

TEST_F(VisitDraftTest, DischargedStateBothWays) {
    VisitDraft v;
    // The second piece of the third site line is the clinic's INR order item; it decides whether
    // the INR order comes back on below.
    v.Site = SiteParameters::FromLines({"C", "", "^LAB INR|0"});
    v.Profile.Undetermined = true;
    v.Profile.Level = ComplexityLevel::Complex;
    v.Orders.Cbc = true;
    SetDischarged(v, true);
    // The stop date is the day of the discharge, taken from the fixed clock.
    EXPECT_EQ(v.Profile.StopDate, "12/22/26");
    EXPECT_FALSE(v.Profile.Undetermined);
    EXPECT_EQ(v.Profile.Level, ComplexityLevel::Neither);
    EXPECT_EQ(v.Profile.Texts.Complex, "Inactive Patient");
    EXPECT_TRUE(v.Profile.Texts.ComplexShown);
    EXPECT_FALSE(v.Orders.Inr);
    EXPECT_FALSE(v.Orders.Cbc);

    // The way back takes the next draw from the stored date, so it has to be there before
    // SetDischarged(v, false) runs.
    v.Profile.StoredNextDraw = QDateTime(QDate(2027, 1, 5), QTime(10, 30));
    SetDischarged(v, false);
    EXPECT_TRUE(v.Profile.StopDate.isEmpty());
    // The earlier Complex level is not remembered: a patient taken back always starts as Standard.
    EXPECT_EQ(v.Profile.Level, ComplexityLevel::Standard);
    EXPECT_FALSE(v.Profile.Texts.ComplexShown);
    EXPECT_TRUE(v.Orders.Inr); // the clinic has an INR order item
    EXPECT_EQ(v.Return.NextDraw, QDate(2027, 1, 5));
}

TEST_F(VisitDraftTest, DrawRestrictionsAcceptedAndCancelled) {
    PatientProfile p;
    p.RestrictDrawDays = true;
    // The five ticks stand for Monday to Friday and are filed as the digits 1 to 5. Ticks at index
    // 0 and 3 give "14", Monday and Thursday.
    p.NoDrawTicks = {true, false, false, true, false};
    AcceptDrawRestrictions(p);
    EXPECT_EQ(p.NoDrawDays, "14");
    EXPECT_EQ(p.Texts.NoDraw, "Mon Thurs");
    EXPECT_TRUE(p.Texts.NoDrawShown);
    EXPECT_TRUE(p.RestrictionsSet);
    // Cancel undoes the box, the ticks and the shown text, but not the digits that were already
    // accepted.
    CancelDrawRestrictions(p);
    EXPECT_FALSE(p.RestrictDrawDays);
    EXPECT_EQ(p.NoDrawTicks, (std::array<bool, 5>{}));
    EXPECT_FALSE(p.Texts.NoDrawShown);
    EXPECT_FALSE(p.RestrictionsSet);
    EXPECT_EQ(p.NoDrawDays, "14"); // what the visit files stays as last set
}

TEST_F(VisitDraftTest, DueReminderNoticeIsTakenOnce) {
    PatientProfile p;
    p.Reminder = ReminderState::NoticePending;
    p.ReminderNotice = "Anticoagulation Reminder message for X: \r\n Call";
    // The state decides whether the notice is given out, not the text. The first call moves it
    // from NoticePending to Held and leaves ReminderNotice as it was; the second finds Held and
    // returns nothing.
    EXPECT_EQ(TakeReminderNotice(p), p.ReminderNotice);
    EXPECT_EQ(p.Reminder, ReminderState::Held);
    EXPECT_TRUE(TakeReminderNotice(p).isEmpty());
    ClearReminder(p);
    EXPECT_EQ(p.Reminder, ReminderState::Cleared);
    EXPECT_TRUE(p.ReminderLines.isEmpty());
    // Clearing empties the lines and sets the reminder date to today.
    EXPECT_EQ(p.ReminderDate, QDate(2026, 12, 22));
}

// The profile's pieces set the values exactly as ticking the window's boxes would.
TEST_F(VisitDraftTest, ProfileTakenIntoTheVisit) {
    VisitDraft v;
    v.Site = SiteParameters::FromLines({"C", "^^^^^5^1", "^LAB INR|0"});
    // Several pieces carry two values or a code: "A Fib=427.31" splits at the equals sign into
    // text and code, "01/05/27@10:30" at the @ into date and time, and "Indefinite" in piece 6
    // sets Undetermined instead of a stop date.
    TakeProfile(v, ProfileLines({{2, "2.0-3.0"},
                                 {3, "A Fib=427.31"},
                                 {4, "01/05/27@10:30"},
                                 {6, "Indefinite"},
                                 {8, "Y"},
                                 {10, "1"},
                                 {11, "2"},
                                 {12, "1"},
                                 {14, "2"},
                                 {21, "35"}},
                                "x^Wife"));
    // A reference, so the check after TakeMessagePeople sees the text which that later call
    // writes.
    const PatientProfile& p = v.Profile;
    EXPECT_EQ(p.Goal, "2.0-3.0");
    EXPECT_EQ(p.IndicationText, "A Fib");
    EXPECT_EQ(p.IndicationCode, "427.31");
    EXPECT_EQ(v.Return.NextDraw, QDate(2027, 1, 5));
    EXPECT_EQ(v.Return.AppointmentTime, QTime(10, 30));
    EXPECT_TRUE(p.Undetermined);
    EXPECT_TRUE(p.SignedAgreementTicked);
    EXPECT_EQ(p.Texts.Sign, "Pt has a signed agreement.");
    EXPECT_EQ(p.Level, ComplexityLevel::Complex);
    EXPECT_EQ(p.Complexity, 1);
    EXPECT_EQ(p.Texts.Complex, "Complex Patient");
    EXPECT_TRUE(p.Texts.ComplexShown);
    // The permission and the morning medication applied the preferences.
    EXPECT_EQ(p.MessagePermission, "2");
    EXPECT_EQ(p.TakesAMMeds, "1");
    EXPECT_EQ(p.FeeBasis, 2);
    EXPECT_EQ(p.NoDrawDays, "35");
    // The reverse of accepting the restrictions: the digits "35" tick index 2 and 4, Wednesday and
    // Friday.
    EXPECT_EQ(p.NoDrawTicks, (std::array<bool, 5>{false, false, true, false, true}));
    EXPECT_EQ(p.Texts.NoDraw, " Wed Fri");
    EXPECT_TRUE(p.RestrictionsSet);
    EXPECT_EQ(p.People, QStringList{"Wife"});
    EXPECT_EQ(p.SpecialInstructions, QStringList{"Call first"});
    // The people's message is a step of its own after TakeProfile, taken when HasMessagePeople
    // says there is someone to name. A single name is written without comma or ampersand.
    ASSERT_TRUE(HasMessagePeople(v));
    TakeMessagePeople(v);
    EXPECT_EQ(p.Texts.People, "OK to leave anticoag message with Wife.");
}

// A permission or morning-medication value the user never changed goes back as loaded, also
// one that ticks no box; a changed box gives its own value.
struct LoadedValueCase {
    // The loaded pieces 11 and 12 of the header. They may hold codes such as "0" or "3" for which
    // no box is ticked.
    const char* machine;
    const char* morning;
    // False leaves the profile as loaded, and the two ticks of the case are then not used.
    bool apply;
    bool tickMachine, tickMorning; // the user's ticks before Apply
    const char* permission;
    const char* takesAM;
};

// Built on VisitDraftTest so that the parameterized cases run under the same fixed clock and
// formats.
class LoadedValueTest : public VisitDraftTest,
                        public ::testing::WithParamInterface<LoadedValueCase> {};

TEST_P(LoadedValueTest, SentBackUnlessTheBoxChanged) {
    const LoadedValueCase& c = GetParam();
    VisitDraft v;
    TakeProfile(v, ProfileLines({{11, c.machine}, {12, c.morning}}));
    if (c.apply) {
        v.Profile.MessageMachine = c.tickMachine;
        v.Profile.MorningMeds = c.tickMorning;
        // A loaded "0" with the box still unticked must stay "0" here. Deriving the value from the
        // box alone would file "1", a refusal that nobody entered.
        ApplyPreferences(v.Profile);
    }
    EXPECT_EQ(v.Profile.MessagePermission, c.permission);
    EXPECT_EQ(v.Profile.TakesAMMeds, c.takesAM);
}

// Loaded "0" and "3" cover all three ways: not applied and applied without a change both give them
// back, while ticking the boxes gives "2" and "1". A loaded "2" and "1" turn into "1" and "0" when
// the ticks are removed.
INSTANTIATE_TEST_SUITE_P(Cases, LoadedValueTest,
                         ::testing::Values(LoadedValueCase{"1", "0", false, false, false, "1", "0"},
                                           LoadedValueCase{"0", "3", false, false, false, "0", "3"},
                                           LoadedValueCase{"0", "3", true, false, false, "0", "3"},
                                           LoadedValueCase{"2", "1", true, true, true, "2", "1"},
                                           LoadedValueCase{"1", "0", true, true, true, "2", "1"},
                                           LoadedValueCase{"2", "1", true, false, false, "1", "0"},
                                           LoadedValueCase{"0", "3", true, true, true, "2", "1"}));

// With no loaded value to keep, the first Apply replaces the initial "0" by the value of the
// unticked box, "1". A "0" that came with the record would have stayed.
TEST_F(VisitDraftTest, NewPatientTakesTheBoxValuesAtTheFirstApply) {
    PatientProfile p;
    EXPECT_EQ(p.MessagePermission, "0");
    ApplyPreferences(p);
    EXPECT_EQ(p.MessagePermission, "1");
    EXPECT_EQ(p.TakesAMMeds, "0");
}

TEST_F(VisitDraftTest, InactiveStopDateDischargesAlsoWithoutAComplexity) {
    VisitDraft v;
    // Piece 10, the complexity, is left out. "Inactive" in piece 6 must be enough to discharge,
    // and the stop date becomes today's date, not that word.
    TakeProfile(v, ProfileLines({{6, "Inactive"}}));
    EXPECT_TRUE(v.Profile.Discharged);
    EXPECT_EQ(v.Profile.StopDate, "12/22/26");
    EXPECT_EQ(v.Profile.Texts.Complex, "Inactive Patient");
    EXPECT_TRUE(v.Profile.Texts.ComplexShown);
    EXPECT_EQ(v.Profile.Level, ComplexityLevel::Neither);
}

TEST_F(VisitDraftTest, EntryInProgressIsResumed) {
    VisitDraft v;
    // The stored state goes with the marker line at the end of the entry. The expected comments
    // hold "Dose held" only, so the marker must not be taken for a comment.
    v.Profile.StoredEntryState = "TEMPSAVE";
    TakeFlowsheet(v, ParseFlowsheet({"2,0|12/20/26^9^3.1^Valley Lab|555-0300|^2.5^35^"
                                     "5|5|5|5|5|5|5^by phone^^EB^DVT^2.0-3.0^2",
                                     "Dose held", "ENTRY IN PROGRESS - eb"}));
    EXPECT_TRUE(v.Entry.InProgress);
    EXPECT_EQ(v.VisitKind, 2);
    EXPECT_EQ(v.Entry.Comments, QStringList{"Dose held"});
    EXPECT_EQ(v.Entry.PatientNotice, "by phone");
    // One piece of the entry holds the laboratory's name and phone, separated by a bar.
    EXPECT_EQ(v.OutsideLab.Location, "Valley Lab");
    EXPECT_EQ(v.OutsideLab.Phone, "555-0300");
    EXPECT_EQ(v.OutsideLab.Inr, "3.1");
    EXPECT_EQ(v.OutsideLab.DateDrawn, QDate(2026, 12, 20));
    EXPECT_EQ(v.Schedule.Caption, "Current Daily Dosing");
    // Tablets are worked out from milligrams and strength: 5 mg a day with a 2.5 mg tablet gives 2
    // on each of the seven days.
    EXPECT_EQ(v.Schedule.Tablets, QStringList(7, "2"));
    EXPECT_EQ(v.Schedule.StrengthText, "2.5");
}

TEST_F(VisitDraftTest, NewPatientStartsFromToday) {
    VisitDraft v;
    // SetUpNewPatient builds its dates and the phone line from what is already in the draft, so
    // the server date and the phones have to be set first.
    v.Session.ServerToday = "12/22/26";
    v.Phones = ParsePhones("(555) 555-0177^");
    SetUpNewPatient(v);
    EXPECT_EQ(v.Profile.StartDate, "12/22/26");
    EXPECT_EQ(v.Profile.OrientationDate, "12/22/26");
    EXPECT_EQ(v.Return.NextDraw, QDate(2026, 12, 22));
    EXPECT_FALSE(v.Schedule.RecordWeeklyDose);
    EXPECT_EQ(v.Schedule.Caption, "Suggested Daily Dosing");
    // The suggested schedule starts at 35 mg a week, even though recording the weekly dose is off.
    EXPECT_EQ(v.Schedule.TotM, "35");
    // The work phone is empty, yet its label stays in the line.
    EXPECT_EQ(v.Profile.SpecialInstructions,
              QStringList{"Home Phone: (555) 555-0177;  Work Phone:"});
}

} // namespace
