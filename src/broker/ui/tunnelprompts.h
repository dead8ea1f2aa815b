#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Enter SSH username" / "Enter Plink Password": two labels, one field and "OK".
class TfrmTunnelPrompt : public QDialog {
    Q_OBJECT
public:
    enum Kind { UserName, Password };
    explicit TfrmTunnelPrompt(Kind kind, QWidget* parent = nullptr);
    QLabel* lblLine1;
    QLabel* lblLine2;
    QLineEdit* edtValue;
    QPushButton* btnOK;
};

// The prompts, modal; the text typed (empty when closed without typing).
QString AskSshUserName();
QString AskPlinkPassword();
