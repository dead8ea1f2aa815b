/*
 * Shows a small modal dialog with one text field, in a user name or a password variant, and hands
 * back what was typed. Both public functions go through Ask, which builds the dialog on the stack,
 * runs it and reads the field before the dialog is destroyed. The kind passed to the constructor
 * decides object names, title, labels and echo mode; the text itself is not checked here.
 */
#include "tunnelprompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTunnelPrompt::TfrmTunnelPrompt(Kind kind, QWidget* parent) : QDialog(parent) {
    const bool user = kind == UserName;
    setObjectName(user ? QStringLiteral("frmSSHUsername") : QStringLiteral("frmPlinkPassword"));
    setWindowTitle(user ? QStringLiteral("Enter SSH username")
                        : QStringLiteral("Enter Plink Password"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(300, 151);

    lblLine1 = new QLabel(user ? QStringLiteral("Enter the username for the SSH connection:")
                               : QStringLiteral("Enter your Plink Password - or enter it on the "),
                          this);
    lblLine1->setObjectName(QStringLiteral("lblLine1"));
    lblLine2 =
        new QLabel(user ? QStringLiteral("Or Enter it on the  command line as  SSHUser=username")
                        : QStringLiteral("Command Line as  SSHpw=password"),
                   this);
    lblLine2->setObjectName(QStringLiteral("lblLine2"));
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(user ? QStringLiteral("edtUsername") : QStringLiteral("edtPassword"));
    if (!user) edtValue->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter in the field presses this button, so the prompt can be finished from the keyboard.
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblLine1);
    layout->addWidget(lblLine2);
    layout->addWidget(edtValue);
    layout->addLayout(buttons);
}

namespace {
// The result of exec is not looked at: text typed before closing with Escape comes back just as it
// does after OK.
QString Ask(TfrmTunnelPrompt::Kind kind) {
    TfrmTunnelPrompt prompt(kind);
    prompt.exec();
    return prompt.edtValue->text();
}
} // namespace

QString AskSshUserName() {
    return Ask(TfrmTunnelPrompt::UserName);
}
QString AskPlinkPassword() {
    return Ask(TfrmTunnelPrompt::Password);
}
