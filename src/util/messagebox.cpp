/*
 * Sends a message to the installed handler, or to standard error while none is installed, after
 * running the work queued for that moment. A scripted handler installs itself when constructed,
 * remembers the one it replaced and puts it back when destroyed, provided it is still the current
 * one.
 */
#include "messagebox.h"

#include <QTextStream>
#include <utility>

namespace {

class StderrMessageBox : public MessageBoxHandler {
public:
    int Show(const QString& text, const QString& caption, int flags) override {
        QTextStream err(stderr);
        err << caption << ": " << QString(text).replace("\r\n", "\n").replace('\r', '\n') << Qt::endl;
        return (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
    }
};

StderrMessageBox g_default;
MessageBoxHandler* g_handler = nullptr;
std::function<void()> g_beforeNext;

} // namespace

int ShowMessageBox(const QString& text, const QString& caption, int flags) {
    // The slot is emptied before the work runs, so a message shown by the work itself does not run
    // it again, and work it queues is kept for the next message.
    if (const auto work = std::exchange(g_beforeNext, nullptr)) work();
    MessageBoxHandler* h = g_handler ? g_handler : &g_default;
    return h->Show(text, caption, flags | MB_TOPMOST);
}

void SetBeforeNextMessage(std::function<void()> work) {
    g_beforeNext = std::move(work);
}

void SetMessageBoxHandler(MessageBoxHandler* handler) { g_handler = handler; }

MessageBoxHandler* CurrentMessageBoxHandler() { return g_handler; }

ScriptedMessageBox::ScriptedMessageBox() : m_previous(g_handler) { g_handler = this; }

ScriptedMessageBox::~ScriptedMessageBox() {
    if (g_handler == this)
        g_handler = m_previous;
}

int ScriptedMessageBox::Show(const QString& text, const QString& caption, int flags) {
    const Shown s{text, caption, flags};
    shown.append(s);
    if (onShow)
        onShow(s);
    // The hook has run by now, so it can still queue the answer that this very call returns.
    if (!answers.isEmpty())
        return answers.takeFirst();
    return (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
}
