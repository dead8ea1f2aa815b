// The real main window against the training server's fault rules.

#include "idle.h"
#include "windowfixture.h"

#include <gtest/gtest.h>

using testsupport::JournalEntry;

namespace {

class WindowFaultsTest : public KalveraWindowTest {};

} // namespace

// The idle time the server gives is used only inside a sane range; outside it the run falls
// back to 300 seconds (0 would bring the countdown back at once, a huge value would overflow
// the timer and a negative one would never fire).
TEST_F(WindowFaultsTest, IdleTimeOutsideASaneRangeFallsBackTo300Seconds) {
    const QList<QPair<QString, int>> cases = {
        {"900", 900000},   {"30", 30000},  {"86400", 86400000}, {"0", 300000},
        {"-5", 300000},    {"29", 300000}, {"86401", 300000},   {"2147484", 300000},
        {"99999999999", 300000}};
    for (const auto& [seconds, ms] : cases) {
        SCOPED_TRACE(seconds.toStdString());
        TearDown();
        ASSERT_EQ(server.admin({"--set", "signon.timeout=" + seconds}), 0);
        SetUp();
        Start();
        ASSERT_EQ(window->Session.StartupStage, 99);
        ASSERT_TRUE(IdleTimer());
        EXPECT_EQ(IdleTimer()->TimeoutInterval, ms);
        EXPECT_EQ(IdleTimer()->interval(), ms);
        EXPECT_TRUE(IdleTimer()->isActive());
        window->close();
    }
}
