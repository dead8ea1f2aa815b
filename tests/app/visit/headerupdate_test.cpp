// The header update built from a snapshot of the visit: the twenty pieces of the header line
// and the list parameter "0" to "8".

#include "dates.h"
#include "headerupdate.h"

#include <QMap>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Checks how a visit snapshot becomes the header line, twenty pieces split by carets, and the
// nine-entry list that carries that line as entry "1". Established() builds the baseline, and one
// test pins its full output. The parameterized test then applies one change per case to a second
// baseline snapshot and compares both results, so a case lists just its differences. Date formats
// and the current time are shared state in Dates: they are set before each test and put back
// afterwards, and a case may replace the formats while it runs.
class HeaderUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dates::SetFormats("MM/dd/yy", "dddd, MMMM d, yyyy", "h:mm:ss AP");
        // Pinned so that no result depends on the day the tests run.
        Dates::SetNow(QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    }
    // Formats and clock outlive the fixture object, so without this reset they would leak into
    // whichever test runs next.
    void TearDown() override {
        Dates::ResetFormats();
        Dates::SetNow(QDateTime());
    }
};

// An established patient of a clinic that uses appointment times.
VisitDraft Established() {
    VisitDraft v;
    v.Session.PatientDFN = "100";
    v.Session.ProviderDUZ = "10";
    v.Session.ClinicId = "1;COUMADIN CLINIC";
    // The seventh piece of the second line switches appointment times on. With "0" there, piece 4
    // of the header loses its "@10:30 AM".
    v.Site = SiteParameters::FromLines({"COUMADIN CLINIC", "^^^^^5^1", ""});
    PatientProfile& p = v.Profile;
    p.Goal = "2.0-3.0";
    // Text and code travel together as piece 3, joined by an equals sign: "A Fib=427.31".
    p.IndicationText = "A Fib";
    p.IndicationCode = "427.31";
    p.StartDate = "01/15/20";
    p.StopDate = "Indefinite";
    p.Duration = "indefinite";
    p.SignedAgreementTicked = true;
    p.OrientationDate = "01/20/20";
    p.Complexity = 0;
    p.MessagePermission = "2";
    p.TakesAMMeds = "1";
    p.FeeBasis = 1;
    p.SpecialInstructions = {"Takes warfarin at 5 PM", "Call daughter if no answer"};
    p.Risks = {"History of GI bleed 2019"};
    // This flag governs subscript "4". When it is false the names below are not sent, even though
    // the list still holds them.
    p.PeoplePermitted = true;
    p.People = {"Robert Anderson (husband)", "Linda Anderson (daughter)"};
    // Piece 18 (the date) and subscript "5" (the text) are filled for a held reminder that has
    // text. Cleared, still pending, or held with no lines leaves both empty.
    p.Reminder = ReminderState::Held;
    p.ReminderDate = QDate(2027, 1, 10);
    p.ReminderLines = {"Ask about the dentist"};
    p.BridgingEligible = true;
    // Sent as subscript "7" while BridgingMemo is left unset. A memo that has been set replaces
    // these lines, and an emptied memo sends an empty value instead of falling back to them.
    p.BridgingComments = {"Enoxaparin 1 mg/kg", "Stop 5 days before"};
    // Date and time share piece 4, as "01/05/27@10:30 AM". An invalid time drops the "@" part as
    // well.
    v.Return.NextDraw = QDate(2027, 1, 5);
    v.Return.AppointmentTime = QTime(10, 30);
    return v;
}

TEST_F(HeaderUpdateTest, EstablishedPatientSendsHisProfile) {
    const VisitDraft v = Established();
    // Empty pieces keep their carets, as at 13, 15 and 17. The receiver counts by position, so
    // dropping one would shift all that follow.
    EXPECT_EQ(HeaderLine(v), "100^2.0-3.0^A Fib=427.31^01/05/27@10:30 AM^01/15/20^Indefinite^"
                             "indefinite^Y^01/20/20^0^2^1^^1^^10^^01/10/27^0^0");
    const ListParameter list = HeaderUpdateList(v);
    QStringList subscripts, values;
    for (const auto& [subscript, value] : list) {
        subscripts << subscript;
        values << value;
    }
    EXPECT_EQ(subscripts, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(values[0], "100");
    EXPECT_EQ(values[1], HeaderLine(v));
    // Lines of a multi-line field are joined by carets within one list value.
    EXPECT_EQ(values[2], "Takes warfarin at 5 PM^Call daughter if no answer");
    EXPECT_EQ(values[3], "History of GI bleed 2019");
    EXPECT_EQ(values[4], "Robert Anderson (husband)^Linda Anderson (daughter)");
    EXPECT_EQ(values[5], "Ask about the dentist");
    EXPECT_EQ(values[6], "1");
    EXPECT_EQ(values[7], "Enoxaparin 1 mg/kg^Stop 5 days before");
    EXPECT_EQ(values[8], "1");
}

// One altered snapshot and its expected effect. A piece or subscript not named here must equal the
// baseline, so an unintended side effect of the change fails too.
struct HeaderCase {
    const char* name;
    std::function<void(VisitDraft&)> change;
    QMap<int, QString> pieces;         // header pieces, numbered from 1, that differ
    QMap<QString, QString> subscripts; // list values that differ
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one HeaderUpdateTest already has.
class HeaderCaseTest : public HeaderUpdateTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderCaseTest, DiffersFromTheEstablishedPatientOnlyWhereItShould) {
    const HeaderCase& c = GetParam();
    VisitDraft base = Established();
    VisitDraft v = Established();
    // Runs before either header line is built, so a case that alters the global formats affects
    // the baseline line as well. Such a case must list each piece whose text depends on them.
    c.change(v);
    QStringList want = HeaderLine(base).split('^');
    // Keys count from 1 as the pieces do, while the list counts from 0: key 4 overwrites want[3].
    for (auto it = c.pieces.begin(); it != c.pieces.end(); ++it)
        want[it.key() - 1] = it.value();
    const QStringList got = HeaderLine(v).split('^');
    // Split keeps empty parts, so blank pieces count towards the 20. The assertion stops the test
    // before the loop could index past a shorter list.
    ASSERT_EQ(got.size(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << "piece " << i + 1;

    const ListParameter baseList = HeaderUpdateList(base);
    const ListParameter list = HeaderUpdateList(v);
    ASSERT_EQ(list.size(), 9);
    // Starts at 2 because entry 1 is the header line itself, already compared piece by piece
    // above.
    for (int i = 2; i < 9; ++i) {
        const QString subscript = list[i].first;
        // The second argument is the fallback: a subscript the case does not list is expected to
        // hold its baseline value.
        const QString expected = c.subscripts.value(subscript, baseList[i].second);
        EXPECT_EQ(list[i].second.toStdString(), expected.toStdString()) << "subscript " << i;
    }
}

// Some changes reach further than the field they set. Discharging empties piece 4 and puts "2" in
// piece 10 although Complexity stays 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderCaseTest,
    ::testing::Values(
        HeaderCase{"discharged",
                   [](VisitDraft& v) { v.Profile.Discharged = true; },
                   {{4, ""}, {10, "2"}},
                   {}},
        HeaderCase{"appointment times off",
                   [](VisitDraft& v) {
                       v.Site = SiteParameters::FromLines({"C", "^^^^^5^0"});
                   },
                   {{4, "01/05/27"}},
                   {}},
        HeaderCase{"appointment times on, no time stored or chosen",
                   [](VisitDraft& v) { v.Return.AppointmentTime = QTime(); },
                   {{4, "01/05/27"}},
                   {}},
        HeaderCase{"afternoon appointment on a 12-hour workstation",
                   [](VisitDraft& v) { v.Return.AppointmentTime = QTime(14, 30); },
                   {{4, "01/05/27@2:30 PM"}},
                   {}},
        HeaderCase{"24-hour workstation",
                   [](VisitDraft& v) {
                       // This format has no AM/PM marker, but the blank before the marker stays,
                       // so the expected piece ends in a space: "01/05/27@14:30 ".
                       Dates::SetFormats("MM/dd/yy", "dddd, MMMM d, yyyy", "HH:mm:ss");
                       v.Return.AppointmentTime = QTime(14, 30);
                   },
                   {{4, "01/05/27@14:30 "}},
                   {}},
        HeaderCase{"reminder cleared",
                   [](VisitDraft& v) { v.Profile.Reminder = ReminderState::Cleared; },
                   {{18, ""}},
                   {{"5", ""}}},
        HeaderCase{"reminder held without text",
                   [](VisitDraft& v) { v.Profile.ReminderLines.clear(); },
                   {{18, ""}},
                   {{"5", ""}}},
        HeaderCase{"reminder still to be shown",
                   [](VisitDraft& v) { v.Profile.Reminder = ReminderState::NoticePending; },
                   {{18, ""}},
                   {{"5", ""}}},
        HeaderCase{"complex patient in progress with a callback and no agreement",
                   [](VisitDraft& v) {
                       v.Profile.Complexity = 1;
                       v.Profile.StoredEntryState = "TEMPSAVE";
                       v.Profile.SignedAgreementTicked = false;
                       v.Return.NextDayCallback = true;
                   },
                   {{8, "N"}, {10, "1"}, {13, "TEMPSAVE"}, {20, "1"}},
                   {}},
        HeaderCase{"no people, no bridging",
                   [](VisitDraft& v) {
                       v.Profile.PeoplePermitted = false;
                       v.Profile.BridgingEligible = false;
                       v.Profile.BridgingComments.clear();
                   },
                   {},
                   {{"4", ""}, {"6", "0"}, {"7", ""}}},
        HeaderCase{"bridging dialog's memo edited",
                   [](VisitDraft& v) { v.Profile.BridgingMemo = QStringList{"Dalteparin"}; },
                   {},
                   {{"7", "Dalteparin"}}},
        HeaderCase{"bridging dialog's memo emptied",
                   [](VisitDraft& v) { v.Profile.BridgingMemo = QStringList{}; },
                   {},
                   {{"7", ""}}},
        HeaderCase{"a long instruction wraps as the memo shows it",
                   [](VisitDraft& v) {
                       // The first 80 characters end with "message", and adding "be" would make
                       // 83. The line therefore breaks there, the blank at the break is dropped,
                       // and the two parts are joined by a caret like separately typed lines.
                       v.Profile.SpecialInstructions = {
                           "Patient prefers a call in the late afternoon after work and asks that "
                           "no message be left with the neighbour"};
                   },
                   {},
                   {{"2", "Patient prefers a call in the late afternoon after work and asks that "
                          "no message^be left with the neighbour"}}}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) {
        // GoogleTest accepts letters, digits and underscores in a parameter name, so "24-hour
        // workstation" becomes "24_hour_workstation". Names must still differ after the
        // replacement, because duplicates are rejected.
        QString name = QString::fromLatin1(info.param.name);
        for (QChar& ch : name)
            if (!ch.isLetterOrNumber()) ch = '_';
        return name.toStdString();
    });

} // namespace
