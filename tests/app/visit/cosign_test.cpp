// The cosigner's rules that need no window.

#include "cosign.h"

#include <gtest/gtest.h>

namespace {

// Two characters come off the end of the typed text after upper-casing, so SMITH starts the search
// at SMI. Text of two characters or fewer gives an empty start, not a negative length.
TEST(CosignTest, SearchAsksForNamesAfterTheTextLessTwo) {
    const std::pair<const char*, const char*> cases[] = {
        {"SMITH", "SMI"}, {"smith", "SMI"}, {"AB", ""}, {"A", ""}, {"", ""}};
    for (const auto& [typed, start] : cases)
        EXPECT_EQ(Cosign::SearchStart(typed), start) << typed;
}

TEST(CosignTest, OrderProviderNeededByKeys) {
    struct Case {
        bool qves, qvelse, provider;
        const char* answer;
    } cases[] = {
        {true, false, false, "0"}, {false, true, false, "1"},  {false, true, true, "0"},
        {false, false, true, "1"}, {false, false, false, "1"},
    };
    // The answer is text: "0" for qves, or for qvelse with a provider, and "1" otherwise.
    for (const Case& c : cases)
        EXPECT_EQ(Cosign::OrderProviderNeeded(c.qves, c.qvelse, c.provider), c.answer);
    for (const char* none : {"", "0", "-1"})
        EXPECT_FALSE(Cosign::Valid(none));
    EXPECT_TRUE(Cosign::Valid("20"));
}

} // namespace
