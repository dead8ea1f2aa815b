/*
 * Answers whether a screen reader runs and keeps that answer, so the rest of the run sees one
 * consistent value. If the answer is no, a timer repeats the question directly, past the kept
 * answer, until a reader turns up and the user is told to restart. The override, the kept answer,
 * the probe and the watch state are shared by all callers in the process.
 */
#include "screenreader.h"

#include "fileinfo.h"
#include "messagebox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace Access {
namespace {

// Unset means no override; a forced answer takes precedence over the kept one and does not change
// it.
std::optional<bool> g_override;
std::optional<bool> g_active;
std::function<bool()> g_probe;
bool g_told = false;
// Becomes null by itself when the timer is deleted, so it also serves as the "watch is running"
// flag.
QPointer<QTimer> g_watch;

bool AskSystem() {
    return g_probe ? g_probe() : SystemScreenReaderActive();
}

} // namespace

bool ScreenReaderActive() {
    if (g_override) return *g_override;
    if (!g_active) g_active = AskSystem();
    return *g_active;
}

void OverrideScreenReaderActive(bool active) {
    g_override = active;
}

void ResetScreenReaderOverride() {
    g_override.reset();
}

void SetScreenReaderProbe(std::function<bool()> probe) {
    g_probe = std::move(probe);
    // A new probe starts a fresh run: the next question is really asked, and the watch may start
    // and report again.
    g_active.reset();
    g_told = false;
    delete g_watch;
}

QString RestartText(const QString& program) {
    return QStringLiteral(
               "In an effort to more fully comply with Section 508 of the Rehabilitation\r\n"
               "Act, the software development team has created a special Accessibility\r\n"
               "Framework that directly communicates with screen reader applications.\r\n"
               "\r\n"
               "The Accessibility Framework can only communicate with the screen\r\n"
               "reader if the screen reader is running before you start this application.\r\n"
               "Please restart %1 to take advantage of the enhanced\r\n"
               "accessibility features offered by the Accessibility Framework.")
        .arg(program);
}

void StartScreenReaderWatch() {
    if (g_watch || g_told || ScreenReaderActive()) return;
    // The application owns the timer, which therefore ends with it at the latest.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(kWatchIntervalMs);
    QObject::connect(timer, &QTimer::timeout, timer, [] { CheckScreenReaderAgain(); });
    timer->start();
    g_watch = timer;
}

bool CheckScreenReaderAgain() {
    // Asks the system itself, because ScreenReaderActive would repeat the kept "no". That kept
    // answer is not updated here, so ScreenReaderActive goes on returning it after the box.
    if (g_told || !AskSystem()) return false;
    // The support stays off for this run; the user is told once.
    g_told = true;
    delete g_watch;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    ShowMessageBox(RestartText(program), QString::fromLatin1(kRestartCaption),
                   MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    return true;
}

bool ScreenReaderWatchRunning() {
    return !g_watch.isNull();
}

} // namespace Access
