/*
 * Runs the dialog for changing a verify code and leaves the decisions to a TVerifyCodeChange
 * object. The fields' text goes to Submit on OK, and the reply says which message to show, which
 * fields to clear, where to put the focus and whether to close. Leaving the new-code field after
 * typing is reported to the same object. Errors raised by Submit or HelpText are kept in m_error
 * while the dialog closes, and TVCEdit::ChangeVCKnowOldVC rethrows them once the modal loop has
 * ended.
 */
#include "vcedit.h"

#include "messagebox.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Change NORVANE Verify Code");

QLineEdit* MaskedEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// The buddy makes the letter after "&" in the label a shortcut that moves the focus to the field,
// which has no caption of its own.
QLabel* BuddyLabel(const QString& name, const QString& text, QLineEdit* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TfrmVCEdit::TfrmVCEdit(TDUVUrizod& broker, const QString& oldCode, QWidget* parent)
    : QDialog(parent), m_rules(std::make_unique<TVerifyCodeChange>(broker, oldCode)) {
    setObjectName(QStringLiteral("frmVCEdit"));
    setWindowTitle(kCaption);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    edtOldVC = MaskedEdit(QStringLiteral("edtOldVC"), this);
    edtNewVC = MaskedEdit(QStringLiteral("edtNewVC"), this);
    edtConfirmVC = MaskedEdit(QStringLiteral("edtConfirmVC"), this);
    lblOldVC =
        BuddyLabel(QStringLiteral("lblOldVC"), QStringLiteral("&Old verify code:"), edtOldVC, this);
    lblNewVC =
        BuddyLabel(QStringLiteral("lblNewVC"), QStringLiteral("&New verify code:"), edtNewVC, this);
    lblConfirmVC = BuddyLabel(QStringLiteral("lblConfirmVC"),
                              QStringLiteral("Con&firm new verify code:"), edtConfirmVC, this);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them even with fields still empty. With this off, UpdateDefault alone decides whether
    // Enter submits.
    for (QPushButton* b : {btnOK, btnCancel, btnHelp})
        b->setAutoDefault(false);

    // A code the caller already knows is filled in and locked. It still counts as a filled field
    // for UpdateDefault and is still read from the field on OK.
    if (m_rules->OldCodeGiven()) {
        edtOldVC->setText(m_rules->OldCode());
        edtOldVC->setEnabled(false);
    }

    auto* fields = new QGridLayout;
    fields->addWidget(lblOldVC, 0, 0);
    fields->addWidget(edtOldVC, 0, 1);
    fields->addWidget(lblNewVC, 1, 0);
    fields->addWidget(edtNewVC, 1, 1);
    fields->addWidget(lblConfirmVC, 2, 0);
    fields->addWidget(edtConfirmVC, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmVCEdit::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmVCEdit::btnHelpClick);
    for (QLineEdit* e : {edtOldVC, edtNewVC, edtConfirmVC})
        connect(e, &QLineEdit::textChanged, this, &TfrmVCEdit::UpdateDefault);
    // textEdited reports typing but not setText, unlike textChanged above, so the flag stands for
    // a change made by the user.
    connect(edtNewVC, &QLineEdit::textEdited, this, [this] { m_newEdited = true; });
    edtNewVC->installEventFilter(this);
    // The old code may have been filled in before the signals were connected, so the state of the
    // default button is worked out once by hand.
    UpdateDefault();

    if (m_rules->OldCodeGiven())
        edtNewVC->setFocus();
    else
        edtOldVC->setFocus();
}

TfrmVCEdit::~TfrmVCEdit() = default;

bool TfrmVCEdit::Changed() const {
    return m_rules->Changed();
}

void TfrmVCEdit::UpdateDefault() {
    // "&OK" is the default button only while all three fields hold text.
    btnOK->setDefault(!edtOldVC->text().isEmpty() && !edtNewVC->text().isEmpty() &&
                      !edtConfirmVC->text().isEmpty());
}

// Reports to the rules once per edit, when the focus really moves on. Tabbing through the field
// without typing reports nothing, and the event is passed on in each case, so the line edit still
// handles its own loss of focus.
bool TfrmVCEdit::eventFilter(QObject* watched, QEvent* event) {
    // Another window or a popup taking the focus is no leaving of the field.
    if (watched == edtNewVC && event->type() == QEvent::FocusOut && m_newEdited) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_newEdited = false;
            m_rules->NewCodeEdited();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Without Close in the reply the dialog stays open, and the user can correct the fields and submit
// again.
void TfrmVCEdit::btnOKClick() {
    TVerifyCodeChange::Reply reply;
    try {
        reply = m_rules->Submit(edtOldVC->text(), edtNewVC->text(), edtConfirmVC->text());
    } catch (...) {
        // An exception must not travel through Qt's event loop, so it is parked here and the
        // dialog ended with reject.
        m_error = std::current_exception();
        reject();
        return;
    }
    if (!reply.Message.isEmpty()) ShowMessageBox(reply.Message, kCaption, MB_OK | MB_ICONWARNING);
    if (reply.Close) {
        accept();
        return;
    }
    if (reply.ClearNew) edtNewVC->clear();
    if (reply.ClearConfirm) edtConfirmVC->clear();
    // Dropped before the focus moves: when OK was triggered by Enter from within edtNewVC, the
    // setFocus below makes that field lose the focus, and eventFilter would report an edit that
    // Submit has already judged.
    m_newEdited = false;
    if (reply.FocusField == TVerifyCodeChange::FocusNew) edtNewVC->setFocus();
    if (reply.FocusField == TVerifyCodeChange::FocusConfirm) edtConfirmVC->setFocus();
}

void TfrmVCEdit::btnHelpClick() {
    QString text;
    try {
        text = m_rules->HelpText();
    } catch (...) {
        m_error = std::current_exception();
        reject();
        return;
    }
    ShowMessageBox(text, kCaption, MB_OK | MB_ICONINFORMATION);
}

// Without a broker nothing is shown and the answer is false.
bool TVCEdit::ChangeVCKnowOldVC(const QString& oldCode) {
    if (!DUVUrizod) return false;
    TfrmVCEdit dialog(*DUVUrizod, oldCode);
    dialog.raise();
    dialog.activateWindow();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Comes before the result is used, so a failure reaches the caller as an exception and not as
    // a plain false.
    if (dialog.Error()) std::rethrow_exception(dialog.Error());
    // Accepted means that the rules asked to close; Changed is asked separately, so closing alone
    // does not count as a change.
    return accepted && dialog.Changed();
}
