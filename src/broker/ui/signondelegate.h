#pragma once

#include "signon.h"

#include <QPointer>
#include <memory>

class QWidget;
class TfrmSignon;

// The interactive sign-on: the real windows behind the sign-on exchange.
class TSignonWindowDelegate : public TSignonDelegate {
public:
    TSignonWindowDelegate();
    ~TSignonWindowDelegate() override;

    void BeginSignon(TDUVUrizod& broker) override;
    void EndSignon() override;
    bool RunSignonWindow(TSignonSession& session) override;
    int ChooseDivision(const QList<TDivision>& divisions, int defaultIndex) override;
    bool RunChangeVerifyCode(TDUVUrizod& broker, const QString& oldCode) override;
    void ShowErrorText(const QString& text) override;
    void ShowSignonMessage(const QStringList& lines) override;
    void ShowWarning(const QString& text) override;

    // The sign-on window of the running sign-on (none outside one).
    TfrmSignon* SignonWindow() const { return m_window.get(); }

private:
    std::unique_ptr<TfrmSignon> m_window;
    QPointer<QWidget> m_previousFront;
};

// Restores and shows the application's main window when it is minimised.
void RestoreMainWindow();

// The sign-on with codes taken from the environment (KALVERA_ACCESS, KALVERA_VERIFY) for
// scripted runs: no sign-on window, but the error window shows what the server refuses and
// every uncaught error of the run, as after the interactive sign-on (on standard error when
// the messages go there).
class TEnvironmentSignonDelegate : public TCodesSignonDelegate {
public:
    using TCodesSignonDelegate::TCodesSignonDelegate;
    void ShowErrorText(const QString& text) override;
};

// The environment's sign-on when KALVERA_ACCESS is set; nullptr otherwise.
std::unique_ptr<TEnvironmentSignonDelegate> EnvironmentSignon();
