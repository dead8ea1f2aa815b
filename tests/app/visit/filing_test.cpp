// Filing the visit from a snapshot: the flowsheet entry record, the comments with their status
// text, the list "QVZT1 COMPTEST" sends, the visit kind and the encounter's parameters.

#include "dates.h"
#include "encounter.h"
#include "filing.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class FilingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dates::SetFormats("MM/dd/yy", "dddd, MMMM d, yyyy", "h:mm:ss AP");
        // The clock and Visit's ServerToday name the same day, so "today" is 12/22/26 from either
        // source.
        Dates::SetNow(QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    }
    void TearDown() override {
        Dates::ResetFormats();
        Dates::SetNow(QDateTime());
    }
};

// An established patient seen today for a scheduled draw, in a clinic without appointment
// times.
VisitDraft Visit() {
    VisitDraft v;
    v.Session.PatientDFN = "100";
    v.Session.ProviderDUZ = "10";
    v.Session.UserStamp = "DC";
    v.Session.ServerToday = "12/22/26";
    v.Session.SaveMode = "SAVE";
    v.Session.ClinicId = "1;COUMADIN CLINIC";
    v.Profile.Goal = "2.0-3.0";
    v.Profile.IndicationText = "A Fib";
    // The return date falls on the same day as the INR below, which makes the visit kind 0. The
    // cases change one or the other to get a different kind.
    v.Profile.StoredNextDraw = QDateTime(QDate(2026, 12, 22), QTime(10, 30));
    v.Inr.Last = {"2.4", "12/22/26"};
    v.Schedule.PillStrength = 5;
    v.Schedule.TotM = "35";
    v.Schedule.Mg = {"5", "5", "5", "5", "5", "5", "5"};
    v.Entry.PatientNotice = "Keep diet steady";
    v.Entry.Comments = {"Stable."};
    v.Return.NextDraw = QDate(2027, 1, 5);
    return v;
}

struct EntryCase {
    // Each case starts from Visit(), applies one change and lists the whole record and comments
    // expected, so a change that leaks into another piece is caught too.
    const char* name;
    std::function<void(VisitDraft&)> change;
    QStringList record;   // the thirteen pieces
    QStringList comments; // the filed comment lines
};

TEST_F(FilingTest, EntryRecordAndCommentsFollowTheVisit) {
    // Among the pieces are the INR's date (1) and value (3), the pill strength (5), the weekly
    // total (6), the daily milligrams (7), the notice (8), the provider (10), the indication (11),
    // the goal (12) and the visit kind (13).
    const QStringList base = {
        "12/22/26",         "", "2.4", "KovanMC", "5",       "35", "5|5|5|5|5|5|5",
        "Keep diet steady", "", "10",  "A Fib",   "2.0-3.0", "0"};
    // Copies the base record and replaces the pieces named. Pieces are numbered from 1 as in the
    // record itself, hence the n - 1 below.
    auto with = [&base](std::initializer_list<std::pair<int, const char*>> pieces) {
        QStringList r = base;
        for (const auto& [n, text] : pieces)
            r[n - 1] = QString::fromUtf8(text);
        return r;
    };
    const EntryCase cases[] = {
        {"scheduled draw", [](VisitDraft&) {}, base, {"Stable.", "Next draw: 01/05/27 -DC"}},
        {"drawn two days late",
         [](VisitDraft& v) {
             // The time after "@" stays in the record but doesn't count for the kind: 12/24 is two
             // days after the return date of 12/22, so piece 13 becomes 2.
             v.Inr.Last = {"3.1", "12/24/26@09:15"};
         },
         with({{1, "12/24/26@09:15"}, {3, "3.1"}, {13, "2"}}),
         {"Stable.", "Next draw: 01/05/27 -DC"}},
        {"drawn a day early",
         [](VisitDraft& v) { v.Inr.Last.Date = "12/21/26"; },
         with({{1, "12/21/26"}, {13, "1"}}),
         {"Stable.", "Next draw: 01/05/27 -DC"}},
        {"missed appointment: dated by the cleared INR",
         [](VisitDraft& v) {
             v.VisitKind = 3;
             // With kind 3 the INR itself is empty, so the record takes its date from the INR that
             // was cleared. The kind isn't recomputed from that date, and the status line changes
             // to "Missed Appt".
             v.Inr.Cleared = v.Inr.Last;
             v.Inr.Cleared.Date = "12/08/26";
             v.Inr.Last = {};
         },
         with({{1, "12/08/26"}, {3, ""}, {13, "3"}}),
         {"Stable.", "Missed Appt; return: 01/05/27 -DC"}},
        {"missed appointment confirmed while an INR is shown stays missed",
         [](VisitDraft& v) { v.VisitKind = 3; },
         with({{13, "3"}}),
         {"Stable.", "Missed Appt; return: 01/05/27 -DC"}},
        {"outside lab accepted, no weekly dose recorded",
         [](VisitDraft& v) {
             v.Inr.OutsideLabAccepted = true;
             v.OutsideLab = {"2.4", QDate(2026, 12, 22), "Valley Lab", "555-0300", "555-0301", ""};
             // Only the weekly total turns into "---"; the strength and the daily amounts are
             // still filed.
             v.Schedule.RecordWeeklyDose = false;
         },
         with({{4, "Valley Lab|555-0300|555-0301"}, {6, "---"}}),
         {"Stable.", "Next draw: 01/05/27 -DC"}},
        {"past INR: the outside result and its date",
         [](VisitDraft& v) {
             // The record takes value and date from the outside result, while the kind stays 0
             // because it is still worked out from v.Inr.Last, dated 12/22. The lab's empty phone
             // fields keep their separators.
             v.Inr.PastINR = true;
             v.OutsideLab = {"1.8", QDate(2026, 11, 3), "Valley Lab", "", "", ""};
         },
         with({{1, "11/03/26"}, {3, "1.8"}, {4, "Valley Lab||"}}),
         {"Stable.", "Next draw: 01/05/27 -DC"}},
        {"no INR shown: today's date, no comments",
         [](VisitDraft& v) {
             // Without an INR the record falls back to today's date. The emptied comments are
             // filed as one blank line before the status line.
             v.Inr.Last = {};
             v.Entry.Comments.clear();
         },
         with({{3, ""}}),
         {"", "Next draw: 01/05/27 -DC"}},
        {"complex patient with a callback on the first of a month",
         [](VisitDraft& v) {
             v.Profile.Level = ComplexityLevel::Complex;
             // The callback is the day after the return date, 02/02. It gets a line of its own,
             // and the user's stamp moves to that last line.
             v.Return.NextDraw = QDate(2027, 2, 1);
             v.Return.NextDayCallback = true;
         },
         base,
         {"Stable.", "COMPLEX PATIENT", "Next draw: 02/01/27", "Callback: 02/02/27 -DC"}},
        {"appointment times on",
         [](VisitDraft& v) {
             v.Site = SiteParameters::FromLines({"COUMADIN CLINIC", "^^^^^5^1", ""});
             // The time follows the date as @2:30 PM, without the seconds that the fixture's time
             // format would show.
             v.Return.AppointmentTime = QTime(14, 30);
         },
         base,
         {"Stable.", "Next draw: 01/05/27@2:30 PM -DC"}},
        {"discharged",
         [](VisitDraft& v) { v.Profile.Discharged = true; },
         base,
         {"Stable.", "Patient d/c'd from clinic - DC"}},
        {"temporary save",
         [](VisitDraft& v) { v.Session.SaveMode = "TEMPSAVE"; },
         base,
         {"Stable.", "ENTRY IN PROGRESS - dc"}},
    };
    for (const EntryCase& c : cases) {
        // A new draft for each case, so the changes don't add up.
        VisitDraft v = Visit();
        c.change(v);
        EXPECT_EQ(FlowsheetEntryRecord(v).split('^'), c.record) << c.name;
        // The user's lines come first and the status text last. A discharge, a temporary save and
        // a missed appointment each replace the "Next draw" wording.
        EXPECT_EQ(FiledComments(v), c.comments) << c.name;
    }
}

// The distance counts in either direction: the same day gives 0, one day early or late gives 1,
// and more gives 2. Kind 3 is kept as it is, and without an INR date the earlier kind stays.
TEST_F(FilingTest, VisitKindComesFromTheDaysBetweenReturnDateAndInr) {
    const struct {
        const char* inrDate;
        int kindBefore;
        bool stored;
        int filed;
    } cases[] = {
        {"12/22/26", 0, true, 0}, {"12/23/26", 0, true, 1},  {"12/21/26", 2, true, 1},
        {"12/25/26", 0, true, 2}, {"12/10/26", 0, true, 2},  {"", 1, true, 1},
        {"12/22/26", 3, true, 3}, {"12/22/26", 0, false, 2},
    };
    for (const auto& c : cases) {
        VisitDraft v = Visit();
        v.Inr.Last.Date = c.inrDate;
        v.VisitKind = c.kindBefore;
        // With no return date stored there is nothing to measure from, and the kind is 2 even
        // though the INR is from today.
        if (!c.stored) v.Profile.StoredNextDraw = QDateTime();
        EXPECT_EQ(VisitKindAtFiling(v), c.filed) << c.inrDate << " " << c.kindBefore;
    }
}

TEST_F(FilingTest, FilingListCarriesEveryItemInOrder) {
    VisitDraft v = Visit();
    v.Profile.NoDrawDays = "35";
    v.OutsideLab = {"", QDate(2026, 12, 21), "Valley Lab", "", "", "38"};
    v.Complications.Code = 3;
    v.Complications.Date = QDate(2026, 12, 20);
    // A comment line longer than 80 characters is split, so these 100 become lines of 80 and 20.
    // Item 5 counts the lines after splitting and with the status line: 1 + 2 + 1 = 4.
    v.Entry.Comments = {"Line one", QString(100, 'x')};
    v.Letter.Instructions = {"Dear Ms. Anderson,", "Take 5 mg daily."};
    const ListParameter list = FilingList(v, "Nosebleed^");
    const QString x80(80, 'x'), x20(20, 'x');
    // Two counted blocks follow the fixed items 0 to 4: comments from item 5 and the letter after
    // them. The letter's position therefore depends on the number of comment lines; here its count
    // is item 10 and its text starts at 11. Item 3 starts with the no-draw days and the number
    // before ";" in ClinicId.
    const ListParameter expected = {
        {"0", "100"},
        {"1", FlowsheetEntryRecord(v)},
        {"2", "SAVE"},
        {"3", "35^1^^38|12/21/26|Valley Lab"},
        {"4", "3|12/20/26^Nosebleed^"},
        {"5", "4"},
        {"6", "Line one"},
        {"7", x80},
        {"8", x20},
        {"9", "Next draw: 01/05/27 -DC"},
        {"10", "2"},
        {"11", "Dear Ms. Anderson,"},
        {"12", "Take 5 mg daily."},
    };
    EXPECT_EQ(list, expected);
    // The letter's count isn't part of its text, so item 10 doesn't qualify and item 11 is the
    // first that does.
    EXPECT_FALSE(IsLetterItem(v, "10"));
    EXPECT_TRUE(IsLetterItem(v, "11"));
}

TEST_F(FilingTest, NoDrawDaysSortingBeforeOneAndAbsentItemsAreEmpty) {
    // The days are compared as text, not as numbers: " 1" begins with a blank, which sorts before
    // "1", so it is left out just like "" and "0".
    for (const char* days : {"", "0", " 1"}) {
        VisitDraft v = Visit();
        v.Profile.NoDrawDays = days;
        v.Session.ClinicId = "2;WARFARIN CLINIC NORTH";
        const ListParameter list = FilingList(v, "ignored without a complication");
        EXPECT_EQ(list[3].second, "^2^^") << days;
        // The text passed to FilingList is used only when a complication is recorded; otherwise
        // the item stays in the list but is empty, so later items keep their numbers.
        EXPECT_EQ(list[4].second, "") << days;
        // Two comment lines fill items 6 and 7, and without a letter the list ends with its count
        // of 0 in item 8.
        EXPECT_EQ(list.last(), (QPair<QString, QString>{"8", "0"})) << days;
    }
}

TEST_F(FilingTest, ALetterLongerThanTheWirePacksIsFound) {
    VisitDraft v = Visit();
    // A value of exactly the maximum length still fits, and the empty result means that nothing is
    // too long.
    v.Letter.Instructions = {QString(kMaxWireValue, 'a')};
    EXPECT_EQ(FirstOverlongValue(FilingList(v, {})), "");
    v.Letter.Instructions = {"Dear Ms. Anderson,", QString(kMaxWireValue + 1, 'a')};
    const QString at = FirstOverlongValue(FilingList(v, {}));
    // The result is the item's number in the list. The comments take items 5 to 7 and the letter's
    // count item 8, so the second letter line is item 10. IsLetterItem then tells the caller that
    // the letter is at fault and not a comment.
    EXPECT_EQ(at, "10");
    EXPECT_TRUE(IsLetterItem(v, at));
}

TEST_F(FilingTest, EncounterParametersNameTheCosignerAndTheAnswers) {
    VisitDraft v = Visit();
    v.Site =
        SiteParameters::FromLines({"COUMADIN CLINIC^^^^^^99441^99212^99442^^^^^99444", "",
                                   "32|33|34^5001|5002^^^ANTICOAG-ENC^^^^V58.83^Drug monitoring"});
    v.Session.ApptMatch = "A;12/22/26@10:30;32";
    v.Session.EncounterKind = "T";
    v.Session.EncounterIndication = "A Fib";
    v.Encounter.VisitCode = "99442";
    // Worked out from the draft, so the site and the visit code must be set before this line. With
    // code 99442 the location is 33, the second of the three in the site's last line.
    v.Encounter.Location = EncounterLocationFor(v);
    // The blanks around the code are trimmed before it is filed.
    v.Encounter.Icd = " 427.31 ";
    // Only four questions are answered; the other four must still appear in the parameters with
    // -1.
    for (const auto& [q, a] : {std::pair{kSC, 1}, {kMST, 0}, {kHNC, 0}, {kCV, 1}})
        v.Encounter.Rdv.Set(q, a);
    EXPECT_EQ(EncounterFilingParams(v),
              (QStringList{"100",
                           "10|ANTICOAG-ENC|99442|427.31|^SC~1^AO~-1^IR~-1^EC~-1^MST~0^HNC~0^CV~1"
                           "^SHAD~-1",
                           "33", "A;12/22/26@10:30;32", "T", "A Fib", "V58.83^Drug monitoring"}));
    // A cosigner goes in front of the provider, joined by "~", so "10" becomes "20~10". Without
    // one the provider stands alone, as above.
    v.Note.Cosigner = "20";
    v.Encounter.VisitCode = "99212";
    // Only the visit code differs from the check above that could affect the location, and it
    // moves from 33 to 32. The encounter kind is still "T", so the code decides here and not the
    // kind.
    EXPECT_EQ(EncounterLocationFor(v), "32");
    EXPECT_TRUE(EncounterFilingParams(v)[1].startsWith("20~10|ANTICOAG-ENC|99212|"));
}

} // namespace
