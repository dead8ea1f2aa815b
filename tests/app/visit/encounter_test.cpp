// Encounter data: visit code, location and kind, the answers and the questions' rules.

#include "encounter.h"
#include "visitdraft.h"

#include <gtest/gtest.h>

namespace {

// The phone visits and the letter take the telephone location and set the kind to "T"; the other
// types take the clinic location and leave the kind alone. DoNotFile outranks the type: the code
// becomes "0" and the location the one for no encounter.
TEST(EncounterTest, VisitChoiceGivesCodeLocationAndKind) {
    struct Case {
        VisitType type;
        bool doNotFile;
        QString code, location, kind;
    } cases[] = {
        {VisitType::SimplePhone, false, "SP", "TEL", "T"},
        {VisitType::ComplexPhone, false, "CP", "TEL", "T"},
        {VisitType::InitialOffice, false, "IO", "CLIN", "A"},
        {VisitType::SubsequentOffice, false, "SO", "CLIN", "A"},
        {VisitType::OrientationClass, false, "OC", "CLIN", "A"},
        {VisitType::LetterSent, false, "LT", "TEL", "T"},
        {VisitType::InpatientPharmacy, false, "", "CLIN", "A"},
        {VisitType::SubsequentOffice, true, "0", "NONE", "A"},
    };
    for (const Case& c : cases) {
        VisitDraft v;
        // Seeded with "A" so the table can tell a kind that was left untouched from one that was
        // set to "T".
        v.Session.EncounterKind = "A";
        v.Site.SimplePhoneVisitCode = "SP";
        v.Site.ComplexPhoneVisitCode = "CP";
        v.Site.InitialOfficeVisitCode = "IO";
        v.Site.SubsequentOfficeVisitCode = "SO";
        v.Site.OrientationClassVisitCode = "OC";
        v.Site.LetterVisitCode = "LT";
        v.Site.ClinicLocation = "CLIN";
        v.Site.TelephoneLocation = "TEL";
        v.Site.NoEncounterLocation = "NONE";
        v.Encounter.Type = c.type;
        v.Encounter.DoNotFile = c.doNotFile;
        SetVisitCode(v);
        SetEClinic(v);
        EXPECT_EQ(v.Encounter.VisitCode, c.code) << int(c.type);
        EXPECT_EQ(v.Encounter.Location, c.location) << int(c.type);
        EXPECT_EQ(v.Session.EncounterKind, c.kind) << int(c.type);
    }
}

// An answer is -1 when unanswered, 0 for No and 1 for Yes. The text lists all eight questions in a
// fixed order, answered or not.
TEST(EncounterTest, AnswersTextAndTheChangedFlag) {
    TRDVData d;
    EXPECT_EQ(d.AnswersText(), "^SC~-1^AO~-1^IR~-1^EC~-1^MST~-1^HNC~-1^CV~-1^SHAD~-1");
    // Writing the value already stored isn't a change, so Changed stays false until an answer
    // really differs.
    d.SetSC(-1);
    EXPECT_FALSE(d.Changed);
    d.SetSC(1);
    d.SetCV(0);
    EXPECT_TRUE(d.Changed);
    EXPECT_EQ(d.AnswersText(), "^SC~1^AO~-1^IR~-1^EC~-1^MST~-1^HNC~-1^CV~0^SHAD~-1");
}

TEST(EncounterTest, QuestionsThatApply) {
    EXPECT_FALSE(ParseScQuestions("0^0;0^0;0^0;0^0;0^0;0^0;0^0;0^0").AnyApplies);
    EXPECT_FALSE(ParseScQuestions("").AnyApplies);
    // Each of the eight groups between semicolons belongs to one question, and only the part
    // before "^" decides whether it applies. The second group, "0^1", therefore doesn't apply.
    const ScQuestions q = ParseScQuestions("1^0;0^1;0^0;0^0;1^0;0^0;1^0;0^0");
    EXPECT_TRUE(q.AnyApplies);
    EXPECT_EQ(q.Applies,
              (std::array<bool, 8>{true, false, false, false, true, false, true, false}));
}

ScQuestions All() {
    return ParseScQuestions("1^0;1^0;1^0;1^0;1^0;1^0;1^0;1^0");
}

TEST(EncounterTest, ScYesDisablesTheExposuresAndCountsThemAnswered) {
    VisitRelated f;
    TRDVData d;
    f.Load(All(), d);
    EXPECT_TRUE(f.Pairs[kCV].Yes); // an unanswered Combat Vet starts at Yes
    // AO is ticked first so the test can show that a later Yes for SC takes it back. The arguments
    // are the question, whether the Yes box is meant, and whether it is now ticked.
    f.Click(kAO, true, true);
    // Yes for SC clears and disables the four questions in the loop below. MST stays enabled and
    // must still be answered.
    f.Click(kSC, true, true);
    for (ServiceQuestion q : {kAO, kIR, kEC, kSHAD}) {
        EXPECT_FALSE(f.Pairs[q].Enabled) << q;
        EXPECT_FALSE(f.Pairs[q].Yes) << q;
    }
    EXPECT_TRUE(f.Pairs[kMST].Enabled);
    // The clicks change only the boxes; ReadInto carries them over to the answers. A disabled
    // question reads as -1, the same as unanswered, but FirstMissing passes over it and names MST
    // first.
    f.ReadInto(d);
    EXPECT_EQ(d.Answer(kAO), -1);
    EXPECT_EQ(
        f.FirstMissing(d),
        (QStringList{"Need to choose Yes or No for MST to receive RDV credit.", "MST Required"}));
    f.Click(kMST, false, true);
    // Yes for HNC doesn't touch SC: the final text still has SC~1. CV counts as answered through
    // the Yes it was loaded with.
    f.Click(kHNC, true, true);
    f.ReadInto(d);
    EXPECT_TRUE(f.FirstMissing(d).isEmpty());
    EXPECT_EQ(d.AnswersText(), "^SC~1^AO~-1^IR~-1^EC~-1^MST~0^HNC~1^CV~1^SHAD~-1");
}

TEST(EncounterTest, AnExposureYesAnswersScNo) {
    VisitRelated f;
    f.Load(All(), TRDVData());
    // The link between the questions works in both directions. A Yes for this exposure ticks No
    // for SC, just as a Yes for SC clears the exposures.
    f.Click(kAO, true, true);
    EXPECT_TRUE(f.Pairs[kSC].No);
    EXPECT_FALSE(f.Pairs[kSC].Yes);
    f.Click(kAO, false, true); // No unticks Yes
    EXPECT_FALSE(f.Pairs[kAO].Yes);
    EXPECT_TRUE(f.Pairs[kAO].No);
}

TEST(EncounterTest, MissingAnswersInOrderWithTheirCaptions) {
    VisitRelated f;
    TRDVData d;
    f.Load(All(), d);
    // Takes away the Yes that an unanswered CV is loaded with; otherwise CV would never be
    // reported missing and the order could not be checked for all eight.
    f.Pairs[kCV] = {false, false, true};
    const char* const expected[][2] = {
        {"Service Connected Condition", "Service Connection Required"},
        {"Agent Orange Exposure", "Agent Orange Exposure Required"},
        {"Ionizing Radiation", "Ionizing Radiation Required"},
        {"Southwest Asia Condition", "Southwest Asia Condition Required"},
        {"MST", "MST Required"},
        {"Head and/or Neck Cancer", "Head and/or Neck Cancer Required"},
        {"Combat Veteran", "Service Connection Required"},
        {"Shipboard Hazard and Defence", "Shipboard Hazard and Defence Required"},
    };
    const ServiceQuestion order[] = {kSC, kAO, kIR, kEC, kMST, kHNC, kCV, kSHAD};
    // Each round expects the first question still open and then answers it with No, which moves
    // the next one to the front. No for SC leaves the exposures enabled, so they are reported too.
    for (int i = 0; i < 8; ++i) {
        f.ReadInto(d);
        const QStringList missing = f.FirstMissing(d);
        // Stops the test before missing[0] and missing[1] are read, since FirstMissing returns an
        // empty list when nothing is open.
        ASSERT_EQ(missing.size(), 2);
        EXPECT_EQ(
            missing[0],
            QString("Need to choose Yes or No for %1 to receive RDV credit.").arg(expected[i][0]));
        EXPECT_EQ(missing[1], expected[i][1]);
        f.Click(order[i], false, true);
    }
    f.ReadInto(d);
    EXPECT_TRUE(f.FirstMissing(d).isEmpty());
}

TEST(EncounterTest, StoredAnswersShowAgainOnlyWhereTheQuestionApplies) {
    TRDVData d;
    d.SetSC(0);
    d.SetMST(1);
    d.SetCV(0);
    VisitRelated f;
    // Only the first and seventh questions apply. The stored Yes for MST is therefore not shown
    // and its boxes stay disabled, while the stored No for CV outranks the Yes an unanswered CV
    // would start with.
    f.Load(ParseScQuestions("1^0;0^0;0^0;0^0;0^0;0^0;1^0;0^0"), d);
    EXPECT_TRUE(f.Pairs[kSC].No);
    EXPECT_FALSE(f.Pairs[kMST].Yes);
    EXPECT_FALSE(f.Pairs[kMST].Enabled);
    EXPECT_TRUE(f.Pairs[kCV].No);
    EXPECT_FALSE(f.Pairs[kCV].Yes);
}

} // namespace
