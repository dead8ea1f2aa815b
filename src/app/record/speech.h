#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Speech for screen-reader users: the texts are spoken only while a screen reader runs.
namespace Speech {

// Whether a screen reader is running (asked once per run, unless overridden).
bool ScreenReaderActive();
// Tests: force the answer (std::nullopt-like reset with Reset()).
void OverrideScreenReaderActive(bool active);
void ResetScreenReaderOverride();

// Speaks each text as its own utterance when a screen reader runs; otherwise does nothing.
void Speak(const QStringList& utterances);
inline void Speak(const QString& utterance) {
    Speak(QStringList{utterance});
}

// Tests: receive the utterances instead of the speech engine (empty: the engine).
void SetSpeechSink(std::function<void(const QString&)> sink);

} // namespace Speech
