/*
 * Exercises a process-wide idle timer and its countdown dialog through the real Qt event loop. A
 * test installs the timer with an action and a condition, sets the interval, and then either sends
 * input or lets the interval run out. On expiry a true condition runs the action at once, while a
 * false one brings up the dialog first, and the action follows only if nobody continues. Timer,
 * dialog hook and dialog timing are shared by the tests, so the fixture resets them after each
 * one.
 */
#include "ftimeout.h"
#include "idle.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Ten minutes in milliseconds, far beyond the waits used here, so the timer cannot expire by
// itself while a test looks for a restart.
constexpr int kLong = 600000;

class IdleTest : public ::testing::Test {
protected:
    // The hook may hold `this`, so it has to be gone before the fixture object is.
    void TearDown() override {
        RemoveIdleTimer();
        TfrmTimeout::SetCreatedHook(nullptr);
        // OnlyTheButtonOrEscContinues reads the 5000 without setting it, so a changed timing must
        // not outlast its test.
        TfrmTimeout::SetTiming(5000, 1000);
    }
    int dialogs = 0;
    int actions = 0;

    void Install(bool condition) {
        InstallIdleTimer([this] { ++actions; }, [condition] { return condition; });
    }
    void CountDialogs(std::function<void(TfrmTimeout&)> then = {}) {
        TfrmTimeout::SetCreatedHook([this, then](TfrmTimeout& d) {
            ++dialogs;
            if (then) then(d);
        });
    }
};

// Lets a long interval run for a while, so that a restart is visible in the remaining time.
void Age(QTimer* timer) {
    const int start = timer->remainingTime();
    // Age leaves less than 599800 ms, and Restarted asks for more than 599900, so an untouched
    // timer cannot pass for a restarted one. An ASSERT that fails here leaves only this helper,
    // not the calling test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer->remainingTime() < start - 200; }, 10000));
}
bool Restarted(QTimer* timer) {
    return timer->remainingTime() > kLong - 100;
}
} // namespace

TEST_F(IdleTest, OnlyKeyReleasesAndMouseButtonsAndWheelCountAsActivity) {
    Install(false);
    SetIdleInterval(kLong);
    QLineEdit main;
    main.show();
    QDialog modal; // input to a modal dialog counts too
    auto* field = new QLineEdit(&modal);
    modal.setModal(true);
    modal.show();

    const QPointF at(5, 5);
    struct Case {
        const char* name;
        QWidget* target;
        std::function<QEvent*()> make;
        bool counts;
    } cases[] = {
        {"mouse move", &main,
         [&] { return new QMouseEvent(QEvent::MouseMove, at, at, Qt::NoButton, {}, {}); }, false},
        {"key press", field, [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_A, {}, "a"); },
         false},
        {"auto-repeat release", field,
         [] { return new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, {}, "a", true); }, false},
        {"key release", field, [] { return new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, {}, "a"); },
         true},
        {"button press", &main,
         [&] {
             return new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton,
                                    Qt::LeftButton, {});
         },
         true},
        {"button release", field,
         [&] {
             return new QMouseEvent(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, {}, {});
         },
         true},
        {"double click", &main,
         [&] {
             return new QMouseEvent(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton,
                                    Qt::LeftButton, {});
         },
         true},
        {"wheel", &main,
         [&] {
             return new QWheelEvent(at, at, {}, QPoint(0, 120), {}, {}, Qt::NoScrollPhase, false);
         },
         true},
    };
    QTimer* timer = IdleTimer();
    for (const Case& c : cases) {
        Age(timer);
        std::unique_ptr<QEvent> e(c.make());
        // sendEvent delivers before it returns and does not take ownership, so the event stays
        // with the unique_ptr and the timer can be read at once.
        QApplication::sendEvent(c.target, e.get());
        EXPECT_EQ(Restarted(timer), c.counts) << c.name;
        EXPECT_TRUE(timer->isActive());
    }
    EXPECT_EQ(timer->interval(), kLong);
}

TEST_F(IdleTest, InstallationDefaultsAndSecondInstallKeepsTheFirst) {
    int first = 0, second = 0;
    InstallIdleTimer([&] { ++first; }, [] { return true; });
    TACTimeoutTimer* timer = IdleTimer();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->TimeoutInterval, 120000);
    EXPECT_EQ(timer->interval(), 120000);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->Hooked);

    // The second call differs in both arguments, so a replaced action would show in `second` and a
    // replaced condition in `dialogs`.
    InstallIdleTimer([&] { ++second; }, [] { return false; });
    EXPECT_EQ(IdleTimer(), timer);
    CountDialogs();
    SetIdleInterval(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first == 1; }, 10000));
    EXPECT_EQ(second, 0);
    EXPECT_EQ(dialogs, 0); // the first condition holds: no dialog
}

TEST_F(IdleTest, ConditionTrueTimesOutWithoutTheDialog) {
    Install(true);
    CountDialogs();
    SetIdleInterval(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions == 1; }, 10000));
    EXPECT_TRUE(GetTimedOut());
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(IdleTimer()->isActive()); // stays stopped
    QLineEdit w;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, {}, "a");
    // A key release restarts a running timer, but must not revive one that has already timed out.
    QApplication::sendEvent(&w, &release);
    EXPECT_FALSE(IdleTimer()->isActive());
}

TEST_F(IdleTest, CountdownShowsTwentyThenCountsToZeroAndTimesOut) {
    TfrmTimeout::SetTiming(60, 10);
    QStringList shown;
    CountDialogs([&](TfrmTimeout& d) {
        EXPECT_EQ(d.windowTitle(), "Kalvera Timeout");
        // Laid out at 247 x 102; a wider font widens it so neither message is cut off.
        EXPECT_GE(d.width(), 247);
        EXPECT_EQ(d.height(), 102);
        for (QLabel* label : {d.Label1, d.Label2}) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            EXPECT_LE(label->geometry().right(), d.width()) << label->text().toStdString();
        }
        EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(d.windowFlags() & Qt::WindowSystemMenuHint);
        EXPECT_EQ(d.Label1->text(), "Norvane Kalvera has been idle and will close!");
        EXPECT_TRUE(d.Label1->font().bold());
        EXPECT_EQ(d.Label2->text(), "Press the button to continue working with Kalvera.");
        EXPECT_EQ(d.lblCount->font().pixelSize(), 24);
        EXPECT_EQ(d.cmdContinue->text(), "Don't Close Kalvera");
        EXPECT_EQ(d.timCountDown->interval(), 60);
        shown << d.lblCount->text();
        // The recorded text is the one after the step, "19" at the first tick, so the dialog must
        // have updated its label before this slot runs; Qt calls slots in the order they were
        // connected.
        QObject::connect(d.timCountDown, &QTimer::timeout, &d, [&] {
            shown << d.lblCount->text() + "@" + QString::number(d.timCountDown->interval());
        });
    });
    Install(false);
    SetIdleInterval(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions == 1; }, 20000));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(GetTimedOut());
    QStringList expected{"20"};
    // One start value plus twenty ticks, 19 down to 0, make 21 entries; the tick that reaches 0 is
    // the last.
    for (int n = 19; n >= 0; --n)
        expected << QString::number(n) + "@10";
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(IdleTimer()->isActive());
}

TEST_F(IdleTest, OnlyTheButtonOrEscContinues) {
    struct Case {
        const char* name;
        std::function<void(TfrmTimeout&)> act;
        bool timedOut;
    } cases[] = {
        {"button", [](TfrmTimeout& d) { QTest::mouseClick(d.cmdContinue, Qt::LeftButton); }, false},
        {"Esc", [](TfrmTimeout& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        {"closed otherwise", [](TfrmTimeout& d) { d.close(); }, true},
    };
    for (const Case& c : cases) {
        TfrmTimeout::SetCreatedHook([&](TfrmTimeout& d) {
            EXPECT_EQ(d.timCountDown->interval(), 5000); // the real first interval
            EXPECT_EQ(d.lblCount->text(), "20");
            // ShowTimeoutDialog returns only when the dialog is over, so the act is queued from
            // the hook and runs in the dialog's event loop.
            QTimer::singleShot(0, &d, [&] { c.act(d); });
        });
        // Closing without the button or Esc counts as timed out, although the count still stands
        // at 20.
        EXPECT_EQ(ShowTimeoutDialog(), c.timedOut) << c.name;
    }
}

TEST_F(IdleTest, ContinuingStartsAFreshFullInterval) {
    // The plus signs turn both lambdas into plain function pointers; without them the list would
    // hold two types and no common one.
    for (auto act : {+[](TfrmTimeout& d) { d.cmdContinue->click(); },
                     +[](TfrmTimeout& d) { QTest::keyClick(&d, Qt::Key_Escape); }}) {
        Install(false);
        bool stoppedMeanwhile = false;
        CountDialogs([&](TfrmTimeout& d) {
            QTimer::singleShot(0, &d, [&d, &stoppedMeanwhile, act] {
                stoppedMeanwhile = !IdleTimer()->isActive();
                // While the countdown shows, the interval becomes long, so that the restart
                // that follows can be told from a fresh expiry.
                IdleTimer()->TimeoutInterval = kLong;
                act(d);
            });
        });
        SetIdleInterval(10);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs == 1; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([] { return IdleTimer()->isActive(); }, 10000));
        EXPECT_TRUE(stoppedMeanwhile);
        EXPECT_FALSE(GetTimedOut());
        EXPECT_EQ(actions, 0);
        EXPECT_EQ(IdleTimer()->interval(), kLong);
        EXPECT_GT(IdleTimer()->remainingTime(), kLong - 5000);
        // A second install is ignored while a timer exists, so the next round needs it removed,
        // and `dialogs` back at zero for its wait.
        RemoveIdleTimer();
        dialogs = 0;
    }
}

TEST_F(IdleTest, AModalMessageBoxSeesInputAndStillGetsTheCountdown) {
    Install(false);
    SetIdleInterval(kLong);
    QMessageBox box(QMessageBox::Information, "Kalvera", "Waiting", QMessageBox::Ok);
    bool restarted = false;
    bool countdownShown = false;
    // box.exec() blocks, so the steps are queued first and run inside the box's own event loop.
    QTimer::singleShot(0, &box, [&] {
        Age(IdleTimer());
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, {});
        QApplication::sendEvent(&box, &release);
        restarted = Restarted(IdleTimer());
        // The interval runs out while the box is still open.
        CountDialogs(
            [](TfrmTimeout& d) { QTimer::singleShot(0, &d, [&d] { d.cmdContinue->click(); }); });
        IdleTimer()->TimeoutInterval = 10;
        // The restart is what puts the new interval into use; the one already running still has
        // minutes to go.
        RestartIdleTimer();
        countdownShown = QTest::qWaitFor([&] { return dialogs == 1; }, 10000);
        // Without this, exec() would never return.
        box.accept();
    });
    box.exec();
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(countdownShown);
    EXPECT_EQ(actions, 0);
}
