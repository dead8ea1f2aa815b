#pragma once

#include <QString>

#include <functional>

// Whether a screen reader runs, asked of the accessibility bus once per run. When none runs at
// start, a watch asks again every 30 seconds and, the first time it finds one, tells the user
// once to restart the program to use it.
namespace Access {

bool ScreenReaderActive();

// Tests: force the answer, or go back to asking.
void OverrideScreenReaderActive(bool active);
void ResetScreenReaderOverride();
// Tests: the question asked instead of the bus (empty: the bus); forgets the kept answer.
void SetScreenReaderProbe(std::function<bool()> probe);

// The information box's text for the program file `program` (without extension).
QString RestartText(const QString& program);
inline constexpr const char* kRestartCaption = "Accessibility Component Information";
inline constexpr int kWatchIntervalMs = 30000;

// Starts the watch when no screen reader was found at start (once per run).
void StartScreenReaderWatch();
// One step of the watch: true when it found a screen reader now and showed the box (only once).
bool CheckScreenReaderAgain();
bool ScreenReaderWatchRunning();

} // namespace Access
