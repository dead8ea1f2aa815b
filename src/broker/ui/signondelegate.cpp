/*
 * Connects the sign-on exchange to real windows. BeginSignon remembers the active window and
 * creates the sign-on window, RunSignonWindow shows it for one session, and EndSignon destroys it
 * and brings the remembered window back to the front. EnvironmentSignon builds a different
 * delegate when the codes come from the environment.
 */
#include "signondelegate.h"

#include "frmerrmsg.h"
#include "frmsignon.h"
#include "frmsignonmsg.h"
#include "messagebox.h"
#include "seldiv.h"
#include "vcedit.h"

#include <QApplication>
#include <QMainWindow>

void RestoreMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(widget);
        if (main && main->isMinimized()) main->showNormal();
    }
}

// Defined here because the unique_ptr member needs the complete TfrmSignon type, which the header
// only declares.
TSignonWindowDelegate::TSignonWindowDelegate() = default;
TSignonWindowDelegate::~TSignonWindowDelegate() = default;

void TSignonWindowDelegate::BeginSignon(TDUVUrizod&) {
    m_previousFront = QApplication::activeWindow();
    m_window = std::make_unique<TfrmSignon>();
    m_window->raise();
    m_window->activateWindow();
}

void TSignonWindowDelegate::EndSignon() {
    // Being a QPointer, this is null if that window was destroyed during the sign-on.
    if (m_previousFront) {
        m_previousFront->raise();
        m_previousFront->activateWindow();
    }
    m_previousFront.clear();
    m_window.reset();
    RestoreMainWindow();
}

bool TSignonWindowDelegate::RunSignonWindow(TSignonSession& session) {
    // Covers a call without BeginSignon before it.
    if (!m_window) m_window = std::make_unique<TfrmSignon>();
    // The window holds the session only around exec, so it keeps no pointer to the caller's
    // session afterwards.
    m_window->SetSession(&session);
    m_window->exec();
    m_window->SetSession(nullptr);
    return m_window->Succeeded() && session.Success();
}

int TSignonWindowDelegate::ChooseDivision(const QList<TDivision>& divisions, int defaultIndex) {
    RestoreMainWindow();
    return SelectDivision(divisions, defaultIndex);
}

bool TSignonWindowDelegate::RunChangeVerifyCode(TDUVUrizod& broker, const QString& oldCode) {
    TVCEdit edit(&broker);
    return edit.ChangeVCKnowOldVC(oldCode);
}

// The leading :: below picks the free function; without it the method would call itself.
void TSignonWindowDelegate::ShowErrorText(const QString& text) {
    ::ShowErrorText(text);
}

void TSignonWindowDelegate::ShowSignonMessage(const QStringList& lines) {
    TfrmSignonMsg window;
    window.SetLines(lines);
    window.exec();
}

void TSignonWindowDelegate::ShowWarning(const QString& text) {
    ShowMessageBox(text, QStringLiteral("Warning"), MB_OK | MB_ICONWARNING);
}

void TEnvironmentSignonDelegate::ShowErrorText(const QString& text) {
    Messages << text;
    // Where messages go to standard error (no message box installed), so does this one.
    if (!CurrentMessageBoxHandler())
        ShowMessageBox(text, QStringLiteral("Error Encountered"), MB_OK | MB_ICONSTOP);
    else
        ::ShowErrorText(text);
}

std::unique_ptr<TEnvironmentSignonDelegate> EnvironmentSignon() {
    // A variable that is set but empty still counts as set.
    if (!qEnvironmentVariableIsSet("KALVERA_ACCESS")) return nullptr;
    return std::make_unique<TEnvironmentSignonDelegate>(qEnvironmentVariable("KALVERA_ACCESS"),
                                                        qEnvironmentVariable("KALVERA_VERIFY"));
}
