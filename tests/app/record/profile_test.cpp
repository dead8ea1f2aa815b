/*
 * Checks the profile loader through the order of its effects: a recording sink turns each Apply
 * call into a text, so a whole load compares as one list. Test lines are built from a few header
 * pieces; LoadProfile then fills a Profile and calls the sink, while ParseProfile just returns the
 * Profile. The order matters because a conversion error ends the load midway and leaves the
 * earlier effects applied. The clock is fixed because the state of a reminder depends on the
 * current day.
 */
#include "dates.h"
#include "exceptions.h"
#include "printers.h"
#include "profile.h"

#include <gtest/gtest.h>

namespace {

// Records each effect as "name:value" in the order the loader applies them.
class Recorder : public ProfileSink {
public:
    QStringList calls;
    void ApplyBridgingEligible() override { calls << "bridging"; }
    void ApplyBridgingComments(const QStringList& l) override {
        calls << "bridgeComments:" + l.join('|');
    }
    void ApplyReminderText(const QStringList& l) override { calls << "remindText:" + l.join('|'); }
    void ApplyGoal(const QString& g) override { calls << "goal:" + g; }
    void ApplyIndication(const QString& t, const QString& c) override {
        calls << "indication:" + t + "=" + c;
    }
    void ApplyNextDraw(const QDateTime& d) override {
        calls << "nextDraw:" + d.toString("yyyy-MM-dd HH:mm");
    }
    void ApplyStartDate(const QString& t) override { calls << "start:" + t; }
    // The kind is recorded as its number, so reordering StopDateKind changes the expected texts:
    // Indefinite gives 1 and Inactive gives 2.
    void ApplyStopDate(const QString& t, StopDateKind k) override {
        calls << "stop:" + t + ":" + QString::number(int(k));
    }
    void ApplyDuration(const QString& t) override { calls << "duration:" + t; }
    void ApplySignedAgreement(const QString& v, const QString& label) override {
        calls << "signed:" + v + ":" + label;
    }
    void ApplyOrientationDate(const QString& t) override { calls << "orientation:" + t; }
    void ApplyComplexity(int c) override { calls << "complexity:" + QString::number(c); }
    void ApplyAnsweringMachinePermission(int v) override { calls << "msg:" + QString::number(v); }
    void ApplyMorningMeds(int v) override { calls << "am:" + QString::number(v); }
    void ApplyEntryState(const QString& s) override { calls << "state:" + s; }
    void ApplyFeeBasis(int f) override { calls << "fee:" + QString::number(f); }
    void ApplyFeeBasisExpiry(const QDate& d) override {
        calls << "feeExp:" + d.toString(Qt::ISODate);
    }
    void ApplyStandingOrderExpiry(const QDate& d) override {
        calls << "labExp:" + d.toString(Qt::ISODate);
    }
    // The notice text is left out of the record; the tests read it from the profile's
    // ReminderNotice instead.
    void ApplyReminder(const QDate& d, ReminderState s, const QString&) override {
        calls << "reminder:" + d.toString(Qt::ISODate) + ":" + QString::number(int(s));
    }
    void ApplyLockedBy(const QString& u) override { calls << "locked:" + u; }
    // The array of days is not recorded, just the digits and the label; NoDrawTicks has its own
    // check at the end.
    void ApplyNoDrawDays(const QString& d, const std::array<bool, 5>&, const QString& l) override {
        calls << "noDraw:" + d + ":" + l;
    }
    void ApplyPeople(const QStringList& l) override { calls << "people:" + l.join('|'); }
    void ApplyRisks(const QStringList& l) override { calls << "risks:" + l.join('|'); }
    void ApplySpecialInstructions(const QStringList& l) override {
        calls << "special:" + l.join('|');
    }
};

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { Dates::SetNow(QDateTime(QDate(2026, 12, 21), QTime(9, 0))); }
    void TearDown() override { Dates::SetNow(QDateTime()); }

    // The six lines around a header given as {piece, text} pairs.
    static QStringList Lines(std::initializer_list<std::pair<int, const char*>> header) {
        // Piece 1 is always x, so piece n sits at index n - 1 and n must be at least 1. The loop
        // fills gaps with empty pieces: a pair for piece 4 alone gives "x^^^text". Pieces never
        // named at the end are simply absent.
        QStringList pieces{"x"};
        for (const auto& [n, text] : header) {
            while (pieces.size() < n)
                pieces << QString();
            pieces[n - 1] = QString::fromLatin1(text);
        }
        // The header is the fourth of the six lines. The second has an empty piece before
        // "Ignored", to show where reading of a memo line stops.
        return {"x^Call first^Bring log", "x^Afib^^Ignored",     "x^Wife",
                pieces.join('^'),         "x^Check CBC^Recheck", "1^Hold 5 days"};
    }
};

} // namespace

TEST_F(ProfileTest, AppliesLinesSixToOneAndTheHeaderInPieceOrder) {
    Recorder r;
    Profile p;
    // The lines are applied from the sixth back to the first, with the header's pieces running
    // upwards in between. Pieces 16 and 20 are filled but cause no call, and piece 19 is not
    // given, so no lock is recorded.
    LoadProfile(Lines({{2, "2.0-3.0"},
                       {3, "A Fib=427.31"},
                       {4, "01/05/27@10:30"},
                       {5, "01/01/20"},
                       {6, "Indefinite"},
                       {7, "365"},
                       {8, "Y"},
                       {9, "02/01/20"},
                       {10, "1"},
                       {11, "2"},
                       {12, "1"},
                       {13, "TEMPSAVE"},
                       {14, "1"},
                       {15, "06/30/27"},
                       {16, "ignored"},
                       {17, "07/01/27"},
                       {18, "01/10/27"},
                       {20, "ignored"},
                       {21, "135"}}),
                "DOE,JANE", p, r);
    EXPECT_EQ(r.calls, QStringList({"bridging",
                                    "bridgeComments:Hold 5 days",
                                    "remindText:Check CBC|Recheck",
                                    "goal:2.0-3.0",
                                    "indication:A Fib=427.31",
                                    "nextDraw:2027-01-05 10:30",
                                    "start:01/01/20",
                                    "stop:Indefinite:1",
                                    "duration:365",
                                    "signed:Y:Pt has a signed agreement.",
                                    "orientation:02/01/20",
                                    "complexity:1",
                                    "msg:2",
                                    "am:1",
                                    "state:TEMPSAVE",
                                    "fee:1",
                                    "feeExp:2027-06-30",
                                    "labExp:2027-07-01",
                                    "reminder:2027-01-10:1",
                                    "noDraw:135:Mon Wed Fri",
                                    "people:Wife",
                                    "risks:Afib",
                                    "special:Call first|Bring log"}));
    EXPECT_TRUE(p.TempSaved());
    // The reminder date 01/10/27 lies after the fixed day 12/21/26, so the reminder is held and no
    // notice is composed.
    EXPECT_EQ(p.Reminder, ReminderState::Held);
    EXPECT_TRUE(p.ReminderNotice.isEmpty());
    EXPECT_FALSE(p.Locked);
}

TEST_F(ProfileTest, EmptyPiecesAreSkippedAndFeeBasisDefaultsToNo) {
    Recorder r;
    Profile p;
    LoadProfile(Lines({{6, "Inactive"}}), "DOE,JANE", p, r);
    // "Inactive" discharges the patient even without a complexity piece.
    EXPECT_TRUE(r.calls.contains("stop:Inactive:2"));
    EXPECT_FALSE(p.Complexity.has_value());
    // Fee basis is the exception among the empty pieces: without piece 14 the sink still receives
    // 0.
    EXPECT_TRUE(r.calls.contains("fee:0"));
    // contains compares whole entries, and "goal:" is exactly what an empty goal would have
    // recorded.
    EXPECT_FALSE(r.calls.contains("goal:"));
    EXPECT_FALSE(p.StoredNextDraw.isValid());
    // Loading stops at the first empty piece of a memo line.
    EXPECT_EQ(p.Risks, QStringList({"Afib"}));
}

TEST_F(ProfileTest, ConversionErrorsStopWhereTheyStand) {
    // lastApplied is the final call recorded before the error. Empty pieces between the two add
    // nothing, except that a missing piece 14 still applies fee:0; that is why the last row,
    // failing at piece 15, ends there.
    struct Case {
        QStringList lines;
        const char* lastApplied;
    } cases[] = {
        {Lines({{2, "2.0-3.0"}, {10, "x1"}}), "goal:2.0-3.0"},           // complexity
        {Lines({{2, "2.0-3.0"}, {11, "yes"}}), "goal:2.0-3.0"},          // answering machine
        {Lines({{8, "N"}, {11, "0"}, {12, "A.M."}}), "msg:0"},           // morning meds
        {Lines({{8, "N"}, {14, "P"}}), "signed:N:NO signed agreement."}, // fee basis
        {Lines({{2, "2.5-3.5"}, {4, "tomorrow"}}), "goal:2.5-3.5"},      // next draw
        {Lines({{15, "13/45/27"}}), "fee:0"},                            // fee expiry
    };
    for (const auto& c : cases) {
        Recorder r;
        Profile p;
        EXPECT_THROW(LoadProfile(c.lines, "DOE,JANE", p, r), EConvertError) << c.lastApplied;
        EXPECT_EQ(r.calls.last(), c.lastApplied);
        // People come from the third line, which is applied after the header, so their absence
        // shows that loading did not go on past the error.
        EXPECT_FALSE(r.calls.contains("people:Wife")) << c.lastApplied;
    }
}

TEST_F(ProfileTest, DueReminderPendsItsNotice) {
    // A reminder is due on its own day as well as after it: 12/21/26 is the fixed today and
    // 11/01/26 is past.
    for (const char* date : {"12/21/26", "11/01/26"}) {
        const Profile p = ParseProfile(Lines({{18, date}}), "DOE,JANE");
        EXPECT_EQ(p.Reminder, ReminderState::NoticePending) << date;
        // The notice joins the texts of the fifth line with blanks and puts them after a line
        // break and one more blank.
        EXPECT_EQ(p.ReminderNotice,
                  "Anticoagulation Reminder message for DOE,JANE: \r\n Check CBC Recheck");
    }
}

TEST_F(ProfileTest, LockHolderFromPiece19) {
    const QStringList locked = Lines({{2, "2.0-3.0"}, {19, "1|SMITH,ANN"}});
    // The holder can be read from the lines alone, without loading a profile. Piece 19 is a flag
    // and a name parted by a bar.
    EXPECT_EQ(LockHolderOf(locked), "SMITH,ANN");
    const Profile p = ParseProfile(locked, "DOE,JANE");
    EXPECT_TRUE(p.Locked);
    EXPECT_EQ(p.LockHolder, "SMITH,ANN");
    EXPECT_EQ(ChartUnavailableText("DOE,JANE", p.LockHolder),
              "Chart for DOE,JANE not accessible; in use by SMITH,ANN.");
    // With the flag at 0 the name is disregarded and the holder is empty, which stands for a chart
    // that is not locked.
    EXPECT_EQ(LockHolderOf(Lines({{19, "0|SMITH,ANN"}})), "");
}

TEST(ProfileTexts, NoDrawLabelListsTheDaysInOrder) {
    // Days follow the week, not the order of the digits. Each day but Monday brings its own
    // leading blank, so a label without Monday starts with one.
    EXPECT_EQ(NoDrawLabel("52"), " Tues Fri");
    EXPECT_EQ(NoDrawLabel("12345"), "Mon Tues Wed Thur Fri");
    // Digit d sets index d - 1, with Monday at 0: "24" ticks indexes 1 and 3.
    const auto ticks = NoDrawTicks("24");
    EXPECT_EQ(std::vector<bool>(ticks.begin(), ticks.end()),
              std::vector<bool>({false, true, false, true, false}));
    EXPECT_EQ(SignedAgreementLabel("N"), "NO signed agreement.");
    EXPECT_EQ(SignedAgreementLabel("?"), "");
}
