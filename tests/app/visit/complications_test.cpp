// Complications: the code of the ticked boxes, the text and what filing it alone sends.

#include "complications.h"
#include "dates.h"
#include "messagebox.h"

#include <gtest/gtest.h>

namespace {

// ComplicationText takes the wording of the major bleeds from this list by position, so the order
// matters. The empty caption keeps the last one in its place; the filed text for the minor bleed
// and the thrombotic event does not repeat the captions.
const QStringList kCaptions{"Death",
                            "Bleed into critical area or organ",
                            "Resulting in hospitalization",
                            "Drop in hemoglobin of 2gm/dl or more",
                            "Requiring transfusion of 2 or more units",
                            "Other (add comment)",
                            "",
                            "Thrombotic event: EXPLAIN"};

// Ticks through TickComplication rather than setting flags, so Code and CommentTicked follow as
// they do for single ticks.
ComplicationEntry Ticked(std::initializer_list<ComplicationBox> boxes) {
    ComplicationEntry c;
    for (ComplicationBox b : boxes)
        TickComplication(c, b, true);
    return c;
}

// Major bleed boxes weigh 1 each, kMinorC 10 and kTT 100. Two major boxes and a minor one give 1 +
// 1 + 10 = 12, and all eight give 6 + 10 + 100 = 116.
TEST(ComplicationsTest, CodeIsTheSumOfTheWeights) {
    struct Case {
        std::initializer_list<ComplicationBox> boxes;
        int code;
    } cases[] = {
        {{kMinorC}, 10},
        {{kMCother}, 1},
        {{kTT}, 100},
        {{kMCDeath, kMCR, kMinorC}, 12},
        {{kMCDeath, kMCR, kMCH, kMChgb, kMCtran, kMCother, kMinorC, kTT}, 116},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ticked(c.boxes).Code, c.code);

    ComplicationEntry minor = Ticked({kMinorC});
    TickComplication(minor, kMinorC, false);
    EXPECT_EQ(minor.Code, 0);
}

TEST(ComplicationsTest, CodeNeverGoesBelowZero) {
    ComplicationEntry c = Ticked({kMCDeath, kTT});
    CancelComplications(c);
    TickComplication(c, kMCDeath, false);
    TickComplication(c, kTT, false);
    EXPECT_EQ(c.Code, 0);
    // A thrombotic event unticked while only a bleed is ticked.
    ComplicationEntry bleed = Ticked({kMCDeath});
    // Sets the flag directly, so Code stays at 1. Unticking then takes off 100, and the result of
    // -99 is held at 0.
    bleed.Ticked[kTT] = true;
    TickComplication(bleed, kTT, false);
    EXPECT_EQ(bleed.Code, 0);
}

TEST(ComplicationsTest, OtherAndThromboticTickTheCommentUntilItHasLines) {
    ComplicationEntry c = Ticked({kMCother});
    EXPECT_TRUE(c.CommentTicked);
    // The box for other complications adds no text of its own; only comment lines would.
    EXPECT_EQ(ComplicationText(c, kCaptions), "");
    TickComplication(c, kMCother, false);
    EXPECT_FALSE(c.CommentTicked);

    ComplicationEntry t = Ticked({kTT});
    t.CommentLines = {"DVT left leg"};
    TickComplication(t, kTT, false);
    // The line already typed keeps the comment ticked, so it is not lost from the filed text.
    EXPECT_TRUE(t.CommentTicked);

    // Must exist before TickComment runs, as it records the message that the refused tick shows.
    ScriptedMessageBox boxes;
    ComplicationEntry none;
    EXPECT_FALSE(TickComment(none, true));
    EXPECT_FALSE(none.CommentTicked);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].caption, "Select Complication");
}

TEST(ComplicationsTest, TextInFixedOrderWithCommentsOnlyWhileTicked) {
    // The boxes are ticked in another order than the text lists them.
    ComplicationEntry c = Ticked({kTT, kMinorC, kMCtran, kMCDeath});
    c.CommentLines = {"Nosebleed", "", "Seen in ED"};
    // Each entry ends with a caret, and an empty comment line is still filed, as "C:".
    EXPECT_EQ(ComplicationText(c, kCaptions),
              "MB:Death^MB:Requiring transfusion of 2 or more units^Minor Bleed^Thrombotic "
              "event^C:Nosebleed^C:^C:Seen in ED^");
    // The lines stay in the entry but are left out of the text while the comment is unticked.
    c.CommentTicked = false;
    EXPECT_EQ(ComplicationText(c, kCaptions),
              "MB:Death^MB:Requiring transfusion of 2 or more units^Minor Bleed^Thrombotic "
              "event^");
    // A long comment line is filed as the memo wraps it, at word boundaries.
    c.CommentTicked = true;
    // Twenty words make 99 characters, which wrap into two comment lines. A cut inside a word
    // could leave "C:ord".
    c.CommentLines = {QString("word ").repeated(20).trimmed()};
    const QString text = ComplicationText(c, kCaptions);
    EXPECT_EQ(text.count("C:"), 2);
    EXPECT_FALSE(text.contains("C:ord"));
}

TEST(ComplicationsTest, FilingAloneSendsTheDoubledCaretAndTheStamp) {
    VisitDraft v;
    v.Session.PatientDFN = "100";
    v.Session.ProviderDUZ = "10";
    v.Session.UserStamp = "dc";
    v.Complications = Ticked({kMCDeath});
    v.Complications.Date = QDate(2024, 5, 10);
    const QDate today(2024, 5, 15);
    // The text already ends with a caret and the stamp brings its own, hence "^^". The stamp
    // carries today's date, 15 May, while the last parameter is the date of the complication, 10
    // May.
    const QStringList params =
        ComplicationFilingParams(v, ComplicationText(v.Complications, kCaptions), today);
    EXPECT_EQ(params,
              (QStringList{"100", "10", "1",
                           "MB:Death^^         entered: " + Dates::ShortDate(today) + " -dc",
                           Dates::ShortDate(QDate(2024, 5, 10))}));
}

} // namespace
