// The letters' sentences and report parameters, and the lab order's parameters, from a
// snapshot of the visit.

#include "dates.h"
#include "exceptions.h"
#include "letters.h"

#include <gtest/gtest.h>

namespace {

using namespace Letters;

// Checks the text that a visit snapshot puts into the patient letters and the lab order. Sentences
// are composed first, into the draft's LetterEntry, and the parameter builders then combine that
// text with site, patient and schedule data into named values. Visit() supplies the common
// snapshot, and its arguments vary the site settings that change the wording. Date formats and the
// clock are global in Dates, so they are set before each test and reset after it.
class LettersTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dates::SetFormats("MM/dd/yy", "dddd, MMMM d, yyyy", "h:mm:ss AP");
        Dates::SetNow(QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    }
    void TearDown() override {
        Dates::ResetFormats();
        Dates::SetNow(QDateTime());
    }
    // Passed to the composing functions as an argument, and the same day as the pinned clock.
    const QDate today{2026, 12, 22};
    const QString todayText = "Tuesday, December 22, 2026";
};

// Line 1: clinic, titles, address pieces 16-18; line 2: signature, title, clinic, phone|fax,
// heading, strength, draw-time mode, toll-free; line 3: locations, order items, report folder.
VisitDraft Visit(const QString& mode = "1", const QString& address2 = "Suite 200",
                 const QString& fax = "555-0101", const QString& tollFree = "800-555-0199") {
    VisitDraft v;
    // The settings are found by caret position, so the runs of empty pieces matter: the street has
    // to be the sixteenth piece of the first line and the draw-time mode the seventh of the
    // second.
    v.Site = SiteParameters::FromLines(
        {"COUMADIN CLINIC^^^11^12^^^^^^^^1^^^100 Main St^" + address2 + "^Springfield, IL",
         "Pat Lee, PharmD^Clinical Pharmacist^Coumadin Clinic^555-0100|" + fax +
             "^KOVAN MEDICAL CENTER^5^" + mode + "^" + tollFree,
         "CLIN|TEL|NONE^INR1|CBC1^^^^^^/srv/reports/"});
    v.Session.PatientDFN = "100";
    v.Session.ProviderName = "DANA CARTER";
    v.Session.SalutationName = "Ms. Mary Ellen Anderson";
    v.Address = {"12 Oak Lane", "Apt 3", "", "Springfield, IL 62701"};
    v.Inr.Last = {"2.4", "12/20/26"};
    // Sunday to Saturday, chosen to cover halves, quarters, whole numbers, a bare ".75" and a
    // trailing zero.
    v.Schedule.Tablets = {"0.5", "1.5", "2.25", ".75", "3", "1.50", "1"};
    // The same days in mg for a 5 mg tablet: 2.25 tablets are 11.25 mg.
    v.Schedule.Mg = {"2.5", "7.5", "11.25", "3.75", "15", "7.5", "5"};
    v.Schedule.StrengthText = "5";
    v.Return.NextDraw = QDate(2027, 1, 5);
    v.Return.AppointmentTime = QTime(9, 30);
    v.Encounter.Location = "CLIN";
    return v;
}

TEST_F(LettersTest, HoldSentenceByDays) {
    const QString start =
        "Please HOLD (do not take any Warfarin (Coumadin)) as you were directed on " + todayText;
    // The hold day itself is counted, so 3 days read as that day "and for the next 2 days". 0 and
    // 1 share the sentence without an addition.
    const std::pair<int, QString> cases[] = {
        {0, start + ".  Then continue with the schedule below.\r\n"},
        {1, start + ".  Then continue with the schedule below.\r\n"},
        {2, start + " and the next day.  Then continue with the schedule below.\r\n"},
        {3,
         start + " and for the next 2 days.  \r\n\r\nThen continue with the schedule below.\r\n"},
    };
    for (const auto& [days, sentence] : cases) {
        LetterEntry letter;
        letter.Change = MedicationChange::Changed;
        letter.Hold = true;
        letter.HoldDays = QString::number(days);
        ASSERT_EQ(ComposeDoseInstruction(letter, "5", today), DoseProblem::None);
        EXPECT_EQ(letter.DoseInstruction, sentence) << days;
        EXPECT_EQ(letter.ClosingNote, kHoldClosing);
    }
}

TEST_F(LettersTest, ThreeDayHoldFillsTheLetterTextWithAnEmptyLineBeforeThen) {
    LetterEntry letter;
    letter.Hold = true;
    letter.HoldDays = "3";
    ComposeDoseInstruction(letter, "5", today);
    // The sentence is split at each line break. The double break before "Then" gives the empty
    // second line, and the break at the end gives the empty fourth.
    ASSERT_EQ(letter.Text.size(), 4);
    EXPECT_TRUE(letter.Text[0].endsWith("and for the next 2 days.  "));
    EXPECT_EQ(letter.Text[1], "");
    EXPECT_EQ(letter.Text[2], "Then continue with the schedule below.");
    EXPECT_EQ(letter.Text[3], "");
}

TEST_F(LettersTest, TakeWeeklyAndNoChangeSentences) {
    // Held as UTF-16 because the text contains the typographic apostrophe U+2019 checked below.
    const QString apostrophe = QString::fromUtf16(kChangeClosing);
    EXPECT_TRUE(apostrophe.contains(QString("if you") + QChar(0x2019) + "ve had changes"));

    LetterEntry take;
    take.Take = true;
    take.TakeTablets = "1.5";
    ComposeDoseInstruction(take, "5", today);
    // The strength comes from the second argument. In this sentence 1.5 is printed as typed, not
    // with the fraction sign used in the schedule.
    EXPECT_EQ(take.DoseInstruction, "Using a 5mg tablet please take 1.5 tablets on " + todayText +
                                        ".  Then continue with the schedule below.\r\n");
    EXPECT_EQ(take.ClosingNote, apostrophe);

    LetterEntry weekly;
    weekly.WeeklySchedule = true;
    ComposeDoseInstruction(weekly, "5", today);
    EXPECT_EQ(weekly.DoseInstruction, "There is a ***CHANGE*** to your weekly Warfarin (Coumadin) "
                                      "dosing, please see the weekly dosing schedule below.\r\n");
    EXPECT_EQ(weekly.ClosingNote, apostrophe);

    LetterEntry none;
    // Old text shows that choosing no change replaces the letter's text and does not append to it.
    none.Text = {"old text"};
    ChooseNoChange(none);
    EXPECT_EQ(none.Text, QStringList{kNoChangeInstruction});
    EXPECT_TRUE(none.ClosingNote.startsWith("Please contact us if you are taking a different"));
}

TEST_F(LettersTest, MissingCountsAreRefusedAndAHoldThatIsNoNumberRaises) {
    LetterEntry hold;
    hold.Hold = true;
    // An empty count is reported as a problem the caller can show. Text that is not a number, such
    // as "x" below, raises EConvertError instead.
    EXPECT_EQ(ComposeDoseInstruction(hold, "5", today), DoseProblem::HoldDaysNeeded);
    LetterEntry take;
    take.Take = true;
    EXPECT_EQ(ComposeDoseInstruction(take, "5", today), DoseProblem::TabletsNeeded);
    EXPECT_TRUE(take.DoseInstruction.isEmpty());
    hold.HoldDays = "x";
    EXPECT_THROW(ComposeDoseInstruction(hold, "5", today), EConvertError);
}

// Works on the text, not on the number. A fraction of exactly .5, .25 or .75 becomes a sign and a
// leading zero is dropped, while "1.50" and "2.2" stay as typed.
TEST_F(LettersTest, TabletFractions) {
    const std::pair<const char*, QString> cases[] = {
        {"0.5", QChar(0xBD)},
        {"1.5", "1" + QString(QChar(0xBD))},
        {"2.25", "2" + QString(QChar(0xBC))},
        {"0.75", QChar(0xBE)},
        {".75", QChar(0xBE)},
        {"3", "3"},
        {"1.50", "1.50"},
        {"2.2", "2.2"},
    };
    for (const auto& [typed, printed] : cases)
        EXPECT_EQ(TabletText(typed), printed) << typed;
    // The three signs are the Windows-1252 characters 0xBD, 0xBC and 0xBE.
    EXPECT_EQ(QString(QChar(0xBD)), QString::fromLatin1("\xBD"));
}

TEST_F(LettersTest, NextDrawSentenceByDrawTimeMode) {
    const QString date = "Tuesday, January 5, 2027";
    // The mode decides what follows the date. An unlisted number such as 7 gives the bare date,
    // without even the full stop.
    const std::pair<const char*, QString> cases[] = {
        {"0", date + "."},
        {"1", date + " at 09:30 AM."},
        {"2", date + " in the morning."},
        {"3", date + " in the afternoon."},
        {"4", date + " per Lab procedures as directed."},
        {"7", date},
    };
    for (const auto& [mode, sentence] : cases)
        EXPECT_EQ(NextDrawSentence(Visit(mode)), sentence) << mode;
    VisitDraft afternoon = Visit("1");
    afternoon.Return.AppointmentTime = QTime(14, 5);
    // The hour has two digits on a 12-hour clock, so 14:05 prints as "02:05 PM".
    EXPECT_EQ(NextDrawSentence(afternoon), date + " at 02:05 PM.");
    // No time was stored or chosen: none is written.
    VisitDraft untimed = Visit("1");
    // Mode 1 without a valid time falls back to the wording of mode 0.
    untimed.Return.AppointmentTime = QTime();
    EXPECT_EQ(NextDrawSentence(untimed), date + ".");
    EXPECT_THROW(NextDrawSentence(Visit("x")), EConvertError);
}

TEST_F(LettersTest, CompletedVisitParameters) {
    // Mode 2 writes "in the morning", so the stored 9:30 does not appear in NextAppt.
    VisitDraft v = Visit("2");
    ChooseNoChange(v.Letter);
    // Added after ChooseNoChange, which would otherwise overwrite it. The lines reach "addtext"
    // joined by a carriage return and line feed.
    v.Letter.Text << "Eat your greens.";
    const LetterParams p = CompletedVisitParams(v, today);
    const LetterParams expected{
        {"Heading1", "KOVAN MEDICAL CENTER"},
        {"siteadr1", "100 Main St"},
        {"siteadr2", "Suite 200"},
        {"siteadr3", "Springfield, IL"},
        {"FAX", "FAX:      555-0101"},
        {"X", "Ms. Mary Ellen Anderson"},
        {"INR", "Your last INR was 2.4 taken on Sunday, December 20, 2026"},
        {"Date", "12/20/26"},
        {"adr1", "12 Oak Lane"},
        {"adr2", "Apt 3"},
        {"adr3", ""},
        {"adr4", "Springfield, IL 62701"},
        {"SUNT", QString(QChar(0xBD))},
        {"MONT", "1" + QString(QChar(0xBD))},
        {"TUET", "2" + QString(QChar(0xBC))},
        {"WEDT", QString(QChar(0xBE))},
        {"THUT", "3"},
        {"FRIT", "1.50"},
        {"SATT", "1"},
        {"SUNM", "2.5"},
        {"MONM", "7.5"},
        {"TUEM", "11.25"},
        {"WEDM", "3.75"},
        {"THUM", "15"},
        {"FRIM", "7.5"},
        {"SATM", "5"},
        {"addtext", QString(kNoChangeInstruction) + "\r\nEat your greens."},
        {"ProvN", "DANA CARTER"},
        {"TDate", "December 22, 2026"},
        {"NextAppt", "Tuesday, January 5, 2027 in the morning."},
        {"MNote", kNoChangeClosing},
        {"Dose", "Your weekly Warfarin (Coumadin) dose is (using a 5 mg tablet):"},
        {"clinic", "Coumadin Clinic"},
        {"phone", "555-0100"},
        {"TollFreeTag", "or call Toll-free:"},
        {"TollFree", "800-555-0199"},
        {"sig", "Pat Lee, PharmD"},
        {"title", "Clinical Pharmacist"},
    };
    // Compares the whole map, so an extra or absent name fails as surely as a wrong value.
    EXPECT_EQ(p, expected);
}

TEST_F(LettersTest, MissedAppointmentParametersLeaveOutTheVisitsOwn) {
    // Second address line, fax and toll-free number are all empty, to show how each gap is
    // handled.
    VisitDraft v = Visit("0", "", "", "");
    v.Inr.Last = {};
    v.Letter.MissedDate = QDate(2026, 12, 15);
    v.Letter.MissedInstructions = {"Please call us.", "We miss you."};
    const LetterParams p = MissedAppointmentParams(v, today);
    EXPECT_EQ(p.value("MAppt"), "Tuesday, December 15, 2026");
    EXPECT_EQ(p.value("addinfo"), "Please call us.\r\nWe miss you.");
    // The label is sent even without a number.
    EXPECT_EQ(p.value("FAX"), "FAX:      ");
    // An empty site address line is closed up: the city moves to "siteadr2" and "siteadr3" is left
    // out altogether.
    EXPECT_EQ(p.value("siteadr2"), "Springfield, IL");
    EXPECT_FALSE(p.contains("siteadr3"));
    // The words "or call Toll-free:" go when there is no number to follow them.
    EXPECT_EQ(p.value("TollFreeTag"), "");
    EXPECT_EQ(p.value("NextAppt"), "Tuesday, January 5, 2027.");
    for (const char* own : {"INR", "SUNT", "SATM", "addtext", "ProvN", "MNote", "Dose"})
        EXPECT_FALSE(p.contains(own)) << own;
    // The count catches a parameter that none of the names above would, such as another weekday's
    // dose.
    EXPECT_EQ(p.size(), 20);
}

TEST_F(LettersTest, PreviewsSetTheInstructionsAndTheMissedAppointment) {
    VisitDraft v = Visit();
    v.Letter.MissedInstructions = {"Call us."};
    // Besides copying the instructions, this marks the visit as kind 3, the missed appointment.
    PreviewMissedAppointment(v);
    EXPECT_EQ(v.VisitKind, 3);
    EXPECT_EQ(v.Letter.Instructions, QStringList{"Call us."});
    v.Letter.Text = {"Hold today.", "Then as below."};
    PreviewCompletedVisit(v);
    // The completed visit's lines become a single entry with line breaks inside, where the missed
    // appointment's entry was taken over unchanged.
    EXPECT_EQ(v.Letter.Instructions, QStringList{"Hold today.\r\nThen as below."});
}

TEST_F(LettersTest, OrderParametersSendTheTimeIn24HourForm) {
    VisitDraft v = Visit("1");
    v.Return.AppointmentTime = QTime(14, 30);
    // The order gets "14:30" although the workstation format set above is a 12-hour one. The item
    // "INR1" is the first of the site's pair "INR1|CBC1", and a CBC order takes the second.
    EXPECT_EQ(Orders::OrderParams(v, "INR", "20"),
              (QStringList{"100", "20", "CLIN", "INR1", "01/05/27@14:30"}));
    // The snapshot still holds 9:30, but mode 2 does not use exact times, so the date goes alone.
    EXPECT_EQ(Orders::OrderParams(Visit("2"), "CBC", "10"),
              (QStringList{"100", "10", "CLIN", "CBC1", "01/05/27"}));
    v.Return.AppointmentTime = QTime();
    EXPECT_EQ(Orders::OrderParams(v, "INR", "20").last(), "01/05/27");
    QString reason;
    // A reply whose first piece is 0 is a refusal, and the text after the caret becomes the
    // reason.
    EXPECT_TRUE(Orders::OrderRefused("0^No such item", &reason));
    EXPECT_EQ(reason, "No such item");
    EXPECT_FALSE(Orders::OrderRefused("1^Order 4 placed", &reason));
}

} // namespace
