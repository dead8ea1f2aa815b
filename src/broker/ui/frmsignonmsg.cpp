#include "frmsignonmsg.h"

#include "frmerrmsg.h"
#include "krprichedit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSignonMsg::TfrmSignonMsg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSignonMsg"));
    setWindowTitle(QStringLiteral("Signon Message"));
    // Shown while the sign-on window, which stays on top, is still open.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(766, 630);

    memMessage = new TKRPRichEdit(this);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    QFont font = FixedsysFont();
    font.setBold(true);
    memMessage->setFont(font);

    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // The button stays centred in the bottom strip when the window is resized.
    auto* strip = new QHBoxLayout;
    strip->addStretch();
    strip->addWidget(btnClose);
    strip->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memMessage);
    layout->addLayout(strip);
}

void TfrmSignonMsg::SetLines(const QStringList& lines) {
    memMessage->SetLines(lines);
}
