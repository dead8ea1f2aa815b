/*
 * Checks the completion search without any widget: Search takes the items, the edit's text, the
 * caret and the selected index, and returns the text, selection and index that should follow.
 */
#include "typeahead.h"

#include <gtest/gtest.h>

namespace {
const QStringList kIndications{"A Fib", "A Flutter", "DVT", "Mitral valve"};
}

TEST(TQVTypeAhead, FreeTextWithTheCaretAtTheStartIsLeftAlone) {
    TQVTypeAhead t;
    EXPECT_FALSE(t.Search(kIndications, "DVT", 0, -1).acted);
    t.ListItemsOnly = true;
    EXPECT_TRUE(t.Search(kIndications, "DVT", 0, -1).acted);
}

TEST(TQVTypeAhead, CharsNeedMatchAndUniqueAutoComplete) {
    TQVTypeAhead t;
    t.CharsNeedMatch = 3;
    // Only the part before the caret counts as typed: two characters of the three needed, so the
    // text is cut back to "A ".
    auto r = t.Search(kIndications, "A F", 2, -1); // typed "A " is too short
    EXPECT_EQ(r.itemIndex, -1);
    EXPECT_EQ(r.text, "A ");
    r = t.Search(kIndications, "A F", 3, -1);
    EXPECT_EQ(r.itemIndex, 0);
    // Shorter than needed, but an item is selected: searched anyway.
    r = t.Search(kIndications, "Mi", 2, 0);
    EXPECT_EQ(r.itemIndex, 3);
    EXPECT_EQ(r.text, "Mitral valve");

    t.CharsNeedMatch = 1;
    t.UniqueAutoComplete = true;
    r = t.Search(kIndications, "A F", 3, -1); // begins two items
    EXPECT_EQ(r.itemIndex, -1);
    EXPECT_EQ(r.text, "A F");
    // "A Fl" begins one item only, so it is completed, with the five added letters selected.
    r = t.Search(kIndications, "A Fl", 4, -1);
    EXPECT_EQ(r.itemIndex, 1);
    EXPECT_EQ(r.text.mid(r.selStart, r.selLength), "utter");
}

TEST(TQVTypeAhead, RefusedFirstKeyLeavesTheEditEmpty) {
    TQVTypeAhead t;
    t.ListItemsOnly = true;
    // "9" begins no item and none was selected before, so there is no match to return to.
    const auto r = t.Search({"1", "2"}, "9", 1, -1);
    EXPECT_TRUE(r.refused);
    EXPECT_FALSE(r.fireChange);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.itemIndex, -1);
}
