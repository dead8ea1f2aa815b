/*
 * Builds a small always-on-top window that shows one read-only text, and wraps it in two calls
 * that block until the user dismisses it. ShowErrorText goes through ShowErrorWindow, which
 * creates a window without a parent on the stack, fills it and runs it modally.
 */
#include "frmerrmsg.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QFont FixedsysFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Families are tried in order. The system font's own family is read before the list replaces
    // it, so it remains as the fallback.
    font.setFamilies({QStringLiteral("Fixedsys"), font.family()});
    font.setStyleHint(QFont::Monospace);
    return font;
}

TfrmErrMsg::TfrmErrMsg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmErrMsg"));
    setWindowTitle(QStringLiteral("Error Encountered"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(480, 220);

    memMessage = new QPlainTextEdit(this);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    memMessage->setReadOnly(true);
    memMessage->setFont(FixedsysFont());
    memMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memMessage);
    layout->addLayout(buttons);
}

void TfrmErrMsg::SetText(const QString& text) {
    // Set as plain text, so markup characters in a message appear literally.
    memMessage->setPlainText(text);
}

void ShowErrorWindow(const QString& caption, const QString& text) {
    TfrmErrMsg window;
    window.setWindowTitle(caption);
    window.SetText(text);
    // Returns only once the window is closed, so the local object lives long enough.
    window.exec();
}

void ShowErrorText(const QString& text) {
    ShowErrorWindow(QStringLiteral("Error Encountered"), text);
}
