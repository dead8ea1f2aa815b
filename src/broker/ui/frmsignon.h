#pragma once

#include "kalveraapplication.h"
#include "signonvalues.h"

#include <QDialog>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TKRPRichEdit;
class TSignonSession;

// An edit field for access and verify codes: upper case as typed, each character shown as "*".
class TCodeEdit;

// "NORVANE Sign-on".
class TfrmSignon : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSignon(QWidget* parent = nullptr);
    ~TfrmSignon() override;

    // The exchange the window talks to; the status labels come from its setup.
    void SetSession(TSignonSession* session);
    // Size, position, colours and font of the appearance values (the current ones at creation).
    void ApplySignonValues(const TSignonValues& values);
    // Whether the window closed with the success mark.
    bool Succeeded() const { return m_success; }

    TKRPRichEdit* IntroText;
    QLabel* lblServerCaption;
    QLabel* lblVolumeCaption;
    QLabel* lblUCICaption;
    QLabel* lblPortCaption;
    QLabel* lblServer;
    QLabel* lblVolume;
    QLabel* lblUCI;
    QLabel* lblPort;
    QLabel* lblAccessCode;
    QLabel* lblVerifyCode;
    QLineEdit* accessCode;
    QLineEdit* verifyCode;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QCheckBox* chkChangeVerify;
    QAction* mnuProperties;
    QAction* mnuAbout;
    QMenu* mnuSystem;

public slots:
    void btnOkClick();
    void btnCancelClick();
    void mnuPropertiesClick();
    void mnuAboutClick();
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Centre();
    TSignonSession* m_session = nullptr;
    bool m_success = false;
    bool m_introLoaded = false;
    bool m_finishing = false;
    TBrokerHelpScope m_help;
};
