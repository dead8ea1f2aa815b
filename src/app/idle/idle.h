#pragma once

#include <QTimer>
#include <functional>

// The idle time-out: one timer for the program, restarted by the user's key releases and mouse
// button and wheel input in any of its windows. When it runs out, either the condition says to
// time out at once or the countdown dialog asks the user; a time-out runs the action.
class TACTimeoutTimer : public QTimer {
    Q_OBJECT
public:
    explicit TACTimeoutTimer(QObject* owner);

    std::function<bool()> OnCondition; // true: time out without the dialog
    std::function<void()> OnTimeout;
    int TimeoutInterval = 120000; // milliseconds
    bool Hooked = false;          // the input watch is installed

private:
    void Expired();
};

// Installs the timer with its action and condition (120 s); does nothing when one exists.
void InstallIdleTimer(std::function<void()> onTimeout, std::function<bool()> onCondition);
// Stores and sets the interval and (re)starts the timer; nothing without a timer.
void SetIdleInterval(int milliseconds);

// The user's idle time in seconds is taken only within these bounds: shorter would bring the
// countdown (about 24 s) back as soon as it is dismissed, longer leaves a record open for days.
inline constexpr qint64 kMinIdleSeconds = 30;
inline constexpr qint64 kMaxIdleSeconds = 86400;
inline constexpr int kDefaultIdleSeconds = 300;
// The idle time to use for a user's setting: the setting itself within the bounds, otherwise
// the default of 300 seconds.
int SaneIdleSeconds(qint64 seconds);
// SetIdleInterval with the user's idle time in seconds, kept in the bounds above.
void SetIdleSeconds(qint64 seconds);
// Starts the full interval anew.
void RestartIdleTimer();
// Shows the countdown dialog modally; true when the session has timed out.
bool ShowTimeoutDialog();
// The outcome of the last expiry.
bool GetTimedOut();
// Stops the timer, removes the input watch and forgets the timer.
void RemoveIdleTimer();
// The installed timer, or nullptr.
TACTimeoutTimer* IdleTimer();
