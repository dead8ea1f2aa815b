/*
 * Speaks texts when a screen reader is active, either through an installed sink or through the
 * text-to-speech engine. Speak checks for the reader first, then hands over the texts in order;
 * the queue holds back those that arrive while the engine is speaking.
 */
#include "speech.h"

#include "screenreader.h"

#include <QTextToSpeech>

namespace Speech {
namespace {

std::function<void(const QString&)> g_sink;

// Utterances wait for the engine to finish the one before.
struct Queue {
    // Created by the first Say, so a run that uses the sink or has no reader starts no engine.
    QTextToSpeech* engine = nullptr;
    QStringList pending;

    void Say(const QString& text) {
        if (!engine) {
            engine = new QTextToSpeech();
            // The handler captures this, so the queue must stay at one address; the static in
            // Engine() ensures that.
            QObject::connect(engine, &QTextToSpeech::stateChanged, [this](QTextToSpeech::State s) {
                if (s == QTextToSpeech::Ready && !pending.isEmpty())
                    engine->say(pending.takeFirst());
            });
        }
        // Waiting texts are checked as well, so a new one cannot overtake them.
        if (engine->state() == QTextToSpeech::Speaking || !pending.isEmpty())
            pending << text;
        else
            engine->say(text);
    }
};

Queue& Engine() {
    static Queue queue;
    return queue;
}

} // namespace

bool ScreenReaderActive() {
    return Access::ScreenReaderActive();
}

void OverrideScreenReaderActive(bool active) {
    Access::OverrideScreenReaderActive(active);
}
void ResetScreenReaderOverride() {
    Access::ResetScreenReaderOverride();
}

// An empty function removes the sink and sends later texts to the engine.
void SetSpeechSink(std::function<void(const QString&)> sink) {
    g_sink = std::move(sink);
}

void Speak(const QStringList& utterances) {
    if (!ScreenReaderActive()) return;
    for (const QString& text : utterances) {
        if (g_sink)
            g_sink(text);
        else
            Engine().Say(text);
    }
}

} // namespace Speech
