// The visit's INR: clearing, outside and historical results, and the next draw date.

#include "dates.h"
#include "inrentry.h"
#include "messagebox.h"

#include <gtest/gtest.h>

namespace {

// Checks the functions that edit a visit's INR data in place: accepting, refusing or cancelling an
// outside result, clearing and undoing, the entry page, and the choice of the next draw date and
// time. Each test builds a VisitDraft, calls one or more of them, and reads the changed draft and
// any returned outcome. Questions go to a scripted message box, so an answer has to be queued
// before the call that asks. The boxes shown are recorded, and their captions prove which
// questions came up and in what order.
class InrEntryTest : public ::testing::Test {
protected:
    void SetUp() override { Dates::SetNow(QDateTime(today, QTime(9, 30))); }
    void TearDown() override { Dates::SetNow({}); }

    // A visit whose Last INR is `value` of `daysAgo`, with an outside result typed.
    VisitDraft WithLastInr(const QString& value, int daysAgo) {
        VisitDraft v;
        // The last INR's date is kept as text in the current short format. Expected dates go
        // through Dates::ShortDate as well, so the tests do not depend on what that format is.
        v.Inr.Last = {value, Dates::ShortDate(today.addDays(-daysAgo))};
        v.OutsideLab.Location = "Valley Lab";
        v.OutsideLab.Inr = "3.4";
        return v;
    }
    QStringList Captions() const {
        QStringList c;
        for (const auto& s : boxes.shown)
            c << s.caption;
        return c;
    }

    const QDate today{2024, 5, 15}; // a Wednesday
    // GoogleTest builds a new fixture for each test, so answers and shown boxes start empty. Loops
    // inside one test have to clear them by hand.
    ScriptedMessageBox boxes;
};

TEST_F(InrEntryTest, CompareCalendarDatesIgnoresTheTimeAndTakesTheLastInrForAnEmptyDate) {
    InrEntry inr;
    // The result is 2 when the first date is later than the second, and 1 when it is the same day
    // or earlier.
    EXPECT_EQ(CompareCalendarDates(inr, today, today), 1);
    EXPECT_EQ(CompareCalendarDates(inr, today.addDays(1), today), 2);
    EXPECT_EQ(CompareCalendarDates(inr, today.addDays(-1), today), 1);
    // No date given and no last INR to stand in for it: the answer is 1.
    EXPECT_EQ(CompareCalendarDates(inr, QDate(), today), 1);
    inr.Last = {"2.4", Dates::ShortDate(today.addDays(3))};
    EXPECT_EQ(CompareCalendarDates(inr, QDate(), today), 2);
    // Falling back to the last INR also copies it into Reference, a side effect callers can see.
    EXPECT_EQ(inr.Reference.Value, "2.4");
}

TEST_F(InrEntryTest, OutsideResultAsNewAsTheLastReplacesIt) {
    // 0 means drawn today, newer than the last INR of two days ago. 2 means drawn on that same
    // day, and a tie still replaces the last INR.
    for (int drawnDaysAgo : {0, 2}) { // the same day as the last INR, and newer
        VisitDraft v = WithLastInr("2.1", 2);
        v.OutsideLab.DateDrawn = today.addDays(-drawnDaysAgo);
        const OutsideLabOutcome out = AcceptOutsideLab(v, Dates::Now());
        EXPECT_FALSE(out.Refused);
        EXPECT_EQ(v.Inr.Last.Value, "3.4");
        EXPECT_EQ(v.Inr.Last.Date, Dates::ShortDate(v.OutsideLab.DateDrawn));
        EXPECT_FALSE(v.Orders.Inr);
        EXPECT_TRUE(v.Inr.OutsideLabAccepted);
        EXPECT_EQ(out.Page, InfoPage::NewEntry);
        EXPECT_TRUE(out.UpdateEntryPanel);
    }
    // A patient with no INR at all.
    VisitDraft none = WithLastInr("", 0);
    // The helper has put today's date beside the empty value. Both must go, so that the 30-day-old
    // result has no last INR to be older than.
    none.Inr.Last = {};
    none.OutsideLab.DateDrawn = today.addDays(-30);
    AcceptOutsideLab(none, Dates::Now());
    EXPECT_EQ(none.Inr.Last.Value, "3.4");
}

TEST_F(InrEntryTest, OlderOutsideResultAsksTheHistoricalQuestion) {
    VisitDraft v = WithLastInr("2.1", 2);
    // Five days ago is older than the last INR of two days ago, so the result is held back until
    // the historical question is answered.
    v.OutsideLab.DateDrawn = today.addDays(-5);
    const OutsideLabOutcome out = AcceptOutsideLab(v, Dates::Now());
    EXPECT_TRUE(out.FocusHistoricalYes);
    EXPECT_EQ(out.Page, InfoPage::Stay);
    EXPECT_EQ(v.Inr.Last.Value, "2.1");
    EXPECT_TRUE(v.OutsideLab.AskHistorical);
    EXPECT_FALSE(v.OutsideLab.FeeShown);

    // Answers the "Past INR" box that HistoricalYes shows. AcceptOutsideLab shows no box on this
    // path, as the single caption below confirms.
    boxes.Answer(IDOK);
    EXPECT_TRUE(HistoricalYes(v));
    EXPECT_TRUE(v.Inr.PastINR);
    // Taking an older result as the visit's INR also marks the encounter as not to be filed.
    EXPECT_TRUE(v.Encounter.DoNotFile);
    EXPECT_EQ(v.Inr.Caption, "Old INR:");
    EXPECT_EQ(v.Inr.Last.Value, "3.4");
    EXPECT_EQ(Captions(), QStringList{"Past INR"});
}

TEST_F(InrEntryTest, RefusedOutsideResultsChangeNothing) {
    struct Case {
        QString location, inr, hct;
        // Counted backwards from today, so -1 is tomorrow: addDays(-(-1)) adds one day.
        int drawnDaysAgo;
        const char* caption;
    } cases[] = {
        {"", "3.4", "", 0, "Location Required"},
        {"Valley Lab", "", "", 0, "Lab Value Needed"},
        {"Valley Lab", "3.4", "", -1, "Future Date Entered"},
    };
    for (const Case& c : cases) {
        // The box recorder is shared by all turns of the loop. Without this, the second case would
        // see the first one's caption too.
        boxes.shown.clear();
        VisitDraft v = WithLastInr("2.1", 2);
        v.OutsideLab.Location = c.location;
        v.OutsideLab.Inr = c.inr;
        v.OutsideLab.DateDrawn = today.addDays(-c.drawnDaysAgo);
        EXPECT_TRUE(AcceptOutsideLab(v, Dates::Now()).Refused) << c.caption;
        EXPECT_EQ(Captions(), QStringList{c.caption});
        EXPECT_EQ(v.Inr.Last.Value, "2.1");
        EXPECT_FALSE(v.Inr.OutsideLabAccepted);
    }
}

TEST_F(InrEntryTest, NewerHctAnsweredNoErasesTheTypedHct) {
    VisitDraft v = WithLastInr("2.1", 2);
    v.OutsideLab.DateDrawn = today.addDays(-1);
    v.OutsideLab.Hct = "38";
    // The HCT on file is from today and the typed one from yesterday, so accepting would put an
    // older value over a newer one. That is what raises the question.
    v.Hct = {"41", Dates::ShortDate(today), "HCT"};
    boxes.Answer(IDNO);
    const OutsideLabOutcome out = AcceptOutsideLab(v, Dates::Now());
    EXPECT_EQ(Captions(), QStringList{"Newer HCT Available"});
    EXPECT_TRUE(v.OutsideLab.Hct.isEmpty());
    EXPECT_EQ(v.Hct.Value, "41");
    // Answering No keeps the user on the page, with the typed HCT emptied.
    EXPECT_EQ(out.Page, InfoPage::Stay);

    // Needs a new draft, because the No answer has already changed the first one.
    VisitDraft yes = WithLastInr("2.1", 2);
    yes.OutsideLab.DateDrawn = today.addDays(-1);
    yes.OutsideLab.Hct = "38";
    yes.Hct = {"41", Dates::ShortDate(today), "HCT"};
    boxes.Answer(IDYES);
    AcceptOutsideLab(yes, Dates::Now());
    EXPECT_EQ(yes.Hct.Value, "38");
    // The typed HCT brings its own draw date, yesterday, and does not keep the newer date of the
    // value it replaces.
    EXPECT_EQ(yes.Hct.Date, Dates::ShortDate(today.addDays(-1)));
}

TEST_F(InrEntryTest, CancellingAnAcceptedResultRestoresTheLastInr) {
    VisitDraft v = WithLastInr("2.1", 2);
    v.OutsideLab.DateDrawn = today;
    AcceptOutsideLab(v, Dates::Now());
    ASSERT_EQ(v.Inr.Last.Value, "3.4");

    // No means the cancelling itself is called off: the function returns false, and both the
    // accepted result and the typed fields stay.
    boxes.Answer(IDNO);
    EXPECT_FALSE(CancelOutsideLab(v));
    EXPECT_EQ(v.Inr.Last.Value, "3.4");
    EXPECT_EQ(v.OutsideLab.Location, "Valley Lab");

    boxes.Answer(IDYES);
    EXPECT_TRUE(CancelOutsideLab(v));
    // The recorder was not cleared between the two calls, so both questions are listed.
    EXPECT_EQ(Captions(), (QStringList{"Update Cancelled", "Update Cancelled"}));
    EXPECT_EQ(v.Inr.Last.Value, "2.1");
    EXPECT_EQ(v.Inr.Last.Date, Dates::ShortDate(today.addDays(-2)));
    EXPECT_FALSE(v.Inr.OutsideLabAccepted);
    EXPECT_TRUE(v.OutsideLab.Location.isEmpty());
    EXPECT_TRUE(v.OutsideLab.Inr.isEmpty());

    // Nothing accepted: no question.
    boxes.shown.clear();
    // Typed but not accepted, so there is no last INR to restore, and cancelling succeeds at once.
    VisitDraft typed = WithLastInr("2.1", 2);
    EXPECT_TRUE(CancelOutsideLab(typed));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(InrEntryTest, ClearThenUndoRestoresExactlyAndMissedApptFlags) {
    // A value with a sign is not a plain number. Undo must bring back the text itself, which a
    // conversion to a number would lose.
    VisitDraft v = WithLastInr(">8.0", 3);
    const LastInr before = v.Inr.Last;
    ClearOrUndoInr(v.Inr);
    EXPECT_TRUE(v.Inr.Last.Value.isEmpty());
    EXPECT_TRUE(v.Inr.Last.Date.isEmpty());
    EXPECT_TRUE(v.Inr.ClearedNow);
    // The same function toggles: ClearedNow is set by the first call, and the second call restores
    // both value and date.
    ClearOrUndoInr(v.Inr);
    EXPECT_EQ(v.Inr.Last.Value, before.Value);
    EXPECT_EQ(v.Inr.Last.Date, before.Date);

    // Clears the INR again but keeps it in Cleared. The one caption below belongs to this call,
    // since clearing and undoing show no box.
    MissedAppointment(v);
    EXPECT_EQ(v.VisitKind, 3);
    EXPECT_TRUE(v.Inr.Last.Value.isEmpty());
    EXPECT_EQ(v.Inr.Cleared.Value, ">8.0");
    EXPECT_EQ(Captions(), QStringList{"Flag Set"});
}

TEST_F(InrEntryTest, EntryOkWritesNoneAndGoesOn) {
    VisitDraft v;
    // With no outside location typed there is no further page to go to. An empty comment is stored
    // as "NONE".
    EXPECT_EQ(AcceptEntry(v), InfoPage::Hidden);
    EXPECT_EQ(v.Entry.Comments, QStringList{"NONE"});
    EXPECT_EQ(v.Entry.Accepted, 1);
    v.OutsideLab.Location = "Valley Lab";
    EXPECT_EQ(AcceptEntry(v), InfoPage::OutsideLab);
    v.Entry.PatientNotice = "Call";
    // Removes the automatic "NONE" as well as typed text, and takes back the acceptance.
    CancelEntry(v);
    EXPECT_TRUE(v.Entry.Comments.isEmpty());
    EXPECT_TRUE(v.Entry.PatientNotice.isEmpty());
    EXPECT_EQ(v.Entry.Accepted, 0);
}

// The days run from the last INR: 5 days ago plus 14 is 9 days from today. 20 days ago plus 14
// would fall 6 days in the past, so the 14 are counted from today instead, as they are when there
// is no last INR.
TEST_F(InrEntryTest, PlusDaysCountsFromTheLastInrButNotBeforeToday) {
    struct Case {
        int lastDaysAgo; // -1: no Last INR
        int days;
        QDate expected;
    } cases[] = {
        {20, 14, today.addDays(14)},
        {5, 14, today.addDays(9)},
        {5, 28, today.addDays(23)},
        {-1, 28, today.addDays(28)},
    };
    for (const Case& c : cases) {
        VisitDraft v;
        if (c.lastDaysAgo >= 0)
            v.Inr.Last = {"2.5", Dates::ShortDate(today.addDays(-c.lastDaysAgo))};
        EXPECT_EQ(PlusDays(v, c.days, today), c.expected) << c.lastDaysAgo;
    }
}

TEST_F(InrEntryTest, CheckDrawDateAsksOnWeekendsAndRefusesNoDrawDays) {
    const QDate saturday(2024, 5, 18), sunday(2024, 5, 19), monday(2024, 5, 20);
    struct Case {
        QDate date;
        int answer;
        // The draw date after the check. No on a weekend moves it to Monday, and a refused no-draw
        // day leaves it as chosen.
        QDate after;
        bool result;
        QStringList captions;
    } cases[] = {
        // Saturday moved to Monday, a no-draw day, without a warning (Saturday is checked).
        {saturday, IDNO, monday, true, {"Saturday Draw Date"}},
        {saturday, IDYES, saturday, true, {"Saturday Draw Date"}},
        {sunday, IDNO, monday, true, {"Sunday Draw Date"}},
        {monday, IDYES, monday, false, {"No Draw Day"}},
        {monday.addDays(1), IDYES, monday.addDays(1), true, {}},
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        VisitDraft v;
        v.Profile.Texts.NoDrawShown = true;
        // One tick for each weekday from Monday. They are stored as the numbers of the ticked
        // days, so the first and fifth give "15" below.
        v.Profile.NoDrawTicks = {true, false, false, false, true}; // Monday and Friday
        v.Return.NextDraw = c.date;
        boxes.Answer(c.answer);
        EXPECT_EQ(CheckDrawDate(v), c.result) << c.date.toString().toStdString();
        EXPECT_EQ(v.Return.NextDraw, c.after);
        EXPECT_EQ(Captions(), c.captions);
        EXPECT_EQ(v.Profile.NoDrawDays, "15");
        // An answer is queued even for Tuesday, which asks nothing. Left in place, it would answer
        // the next case's question.
        boxes.answers.clear();
    }
}

// Seven o'clock itself is accepted and 18:00 is not, so 17:59 is the last minute taken.
TEST_F(InrEntryTest, AppointmentTimesRunFromSevenToSixPm) {
    struct Case {
        QTime time;
        bool taken;
    } cases[] = {{QTime(6, 59), false},
                 {QTime(7, 0), true},
                 {QTime(17, 59), true},
                 {QTime(18, 0), false},
                 {QTime(12, 15), true}};
    for (const Case& c : cases) {
        ReturnVisit r;
        // A known earlier time shows that a refused one leaves the stored value alone.
        r.AppointmentTime = QTime(9, 0);
        EXPECT_EQ(TakeAppointmentTime(r, c.time), c.taken);
        EXPECT_EQ(r.AppointmentTime, c.taken ? c.time : QTime(9, 0));
    }
}

} // namespace
