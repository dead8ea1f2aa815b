#pragma once

#include <QList>
#include <QString>
#include <functional>

// Flag values of the message box (Windows values).
enum MessageBoxFlags : int {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_TASKMODAL = 0x2000,
    MB_TOPMOST = 0x40000,
};
// Button identifiers returned.
enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Where messages go. The application installs a Qt implementation; tests install a scripted one.
class MessageBoxHandler {
public:
    virtual ~MessageBoxHandler() = default;
    virtual int Show(const QString& text, const QString& caption, int flags) = 0;
};

// Every message to the user goes through here; the always-on-top flag is added.
int ShowMessageBox(const QString& text, const QString& caption, int flags);

// Work run once, just before the next message is shown; empty drops it. A window that holds its
// painting ends the hold there, so that no box stands over a window that does not paint.
void SetBeforeNextMessage(std::function<void()> work);

// Installs a handler (not owned); nullptr returns to the default, which writes the message to
// standard error and answers OK (or Yes).
void SetMessageBoxHandler(MessageBoxHandler* handler);
MessageBoxHandler* CurrentMessageBoxHandler();

// Records each message and returns queued answers; without a queued answer it gives the first
// button of the box (OK or Yes). An optional hook runs on every message (tests use it to act
// while a box is "open").
class ScriptedMessageBox : public MessageBoxHandler {
public:
    struct Shown {
        QString text;
        QString caption;
        int flags = 0;
    };
    ScriptedMessageBox();
    ~ScriptedMessageBox() override;
    int Show(const QString& text, const QString& caption, int flags) override;

    void Answer(int button) { answers.append(button); }
    QList<Shown> shown;
    QList<int> answers;
    std::function<void(const Shown&)> onShow;

private:
    MessageBoxHandler* m_previous;
};
