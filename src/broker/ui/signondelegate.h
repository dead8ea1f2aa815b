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
