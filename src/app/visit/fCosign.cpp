/*
 * Lets the user pick a person and applies the choice to the visit draft. Choose() sets the draft
 * and the order handler, fills in the default person and blocks in exec(); typing searches the
 * server, and TakeEntry() stores the picked id. OK then checks that id and either files the note's
 * cosigner or runs the handler, while Cancel gives up the note. The draft pointer is set only
 * while Choose() runs, so the handlers test it first.
 */
#include "fCosign.h"

#include "calllayer.h"
#include "cosign.h"
#include "messagebox.h"
#include "notefiling.h"
#include "pieces.h"
#include "qvlistbox.h"
#include "uikit.h"
#include "visitdraft.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace UiKit;

namespace {
// Turns null when the owner deletes the window, after which Instance() creates a new one.
QPointer<TfrmCosign> g_window;
}

// The owner counts only in the call that creates the window; later calls return the existing one
// whatever they pass.
TfrmCosign& TfrmCosign::Instance(QWidget* owner) {
    if (!g_window) g_window = new TfrmCosign(owner);
    return *g_window;
}

// Deleting a null pointer does nothing, so this may be called when no window was made.
void TfrmCosign::Destroy() {
    delete g_window.data();
}

TfrmCosign::TfrmCosign(QWidget* owner) : QDialog(owner) {
    setObjectName("frmCosign");
    setWindowTitle("Set Co-signer");
    setModal(true);
    setFixedSize(330, 290);
    pnlTop =
        Label(this, "pnlTop", "You must name a cosigner before signing this document", 8, 8, 314);
    QFont bold = pnlTop->font();
    bold.setBold(true);
    pnlTop->setFont(bold);
    pnlTop->setWordWrap(true);
    pnlTop->resize(314, 36);
    edtCoSign = Edit(this, "edtCoSign", 8, 50, 314);
    edtCoSign->setAccessibleName("Enter the co-signer's name");
    lbCoSign = Named(new TQVListBox(this), "lbCoSign", 8, 78, 314, 170);
    lbCoSign->SetPieces("2,3");
    lbCoSign->setAccessibleName("Select the co-signer");
    butCoSign = Button(this, "butCoSign", "&OK", 160, 256, 78);
    butCoSign->setToolTip("Click to accept the selected cosigner");
    butXCoSign = Button(this, "butXCoSign", "&Cancel", 244, 256, 78);
    butXCoSign->setToolTip("Click to cancel co-signer selection");
    // In a dialog, Enter would otherwise press an auto-default button. Here eventFilter() decides
    // what Enter does in the edit field.
    for (QPushButton* b : {butCoSign, butXCoSign}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // textChanged also fires when code sets the text, so places that must not start a search block
    // the signal.
    connect(edtCoSign, &QLineEdit::textChanged, this, [this] { edtCoSignChange(); });
    edtCoSign->installEventFilter(this);
    connect(lbCoSign, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { TakeEntry(lbCoSign->row(item)); });
    connect(butCoSign, &QPushButton::clicked, this, [this] { butCoSignClick(); });
    connect(butXCoSign, &QPushButton::clicked, this, [this] { butXCoSignClick(); });
}

void TfrmCosign::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    edtCoSign->setFocus();
    // OK starts disabled at each showing, even when Choose() has preselected the default person;
    // TakeEntry() enables it.
    butCoSign->setEnabled(false);
}

bool TfrmCosign::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtCoSign &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // The first Enter takes the top entry, which enables OK, and a second Enter presses OK.
        // The key press is consumed so that the dialog does not act on it too.
        if (enter && event->type() == QEvent::KeyPress) {
            if (butCoSign->isEnabled())
                butCoSign->click();
            else if (lbCoSign->count() > 0)
                TakeEntry(0);
            return true;
        }
        // Releasing another key disables OK until an entry is taken again. Enter is excepted,
        // since its own release would undo the enabling its press has just done.
        if (!enter && event->type() == QEvent::KeyRelease) butCoSign->setEnabled(false);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCosign::edtCoSignChange() {
    // Runs at every change of the text, and the answer replaces the whole list.
    CallRemote("QVWTPP GETCOS", {Cosign::SearchStart(edtCoSign->text()), 1, QString()});
    lbCoSign->SetItems(EnsureBroker().Results());
}

void TfrmCosign::TakeEntry(int index) {
    // Ignores a pick outside Choose() or a row that the list does not have.
    if (!m_visit || index < 0 || index >= lbCoSign->Items().Count()) return;
    const QString entry = lbCoSign->Items().Record(index);
    {
        // Without the blocker, setting the text would start a new search and replace the list in
        // which the index was just found.
        const QSignalBlocker quiet(edtCoSign);
        edtCoSign->setText(GetPiece(entry, '^', 2));
    }
    // From "17^NAME^TITLE" the draft gets "17", while the edit field shows "NAME".
    m_visit->Note.Cosigner = GetPiece(entry, '^', 1);
    lbCoSign->SetItemIndex(index);
    butCoSign->setEnabled(true);
}

// The draft is held by address, so it must outlive the call; it does, because exec() returns only
// when the dialog closes.
void TfrmCosign::Choose(VisitDraft& visit, std::function<void(const QString&)> placeOrders) {
    m_visit = &visit;
    m_placeOrders = std::move(placeOrders);
    const bool note = visit.Note.CosignPurpose == Cosign::kNote;
    lbCoSign->Clear();
    {
        // Empties the field without sending a search for empty text.
        const QSignalBlocker quiet(edtCoSign);
        edtCoSign->clear();
    }
    const QString fallback = CallRemoteValue("QVWTPP GETDCOS");
    const QString id = GetPiece(fallback, '^', 1), name = GetPiece(fallback, '^', 2);
    // Without a default person the list stays empty until the user types.
    if (!fallback.isEmpty() && !name.isEmpty()) {
        CallRemote("QVWTPP GETCOS", {name.toUpper(), 1, QString()});
        lbCoSign->SetItems(EnsureBroker().Results());
        // The signal is not blocked here, so this change searches and refills the list. The
        // selection has to come afterwards, or the refill would replace the selected rows.
        edtCoSign->setText(name);
        lbCoSign->SelectByFirstPiece(id);
    }
    butXCoSign->setText(note ? "&Cancel Note" : "&Cancel Order");
    pnlTop->setText(note ? "You must choose a co-signer before signing this document."
                         : "You must choose a Provider before placing order(s).");
    setWindowTitle(note ? "Choose a Co-signer:" : "Choose a Provider for the Order(s).");
    exec();
    // Both are dropped at once so that no later event reaches the caller's draft or handler.
    m_visit = nullptr;
    m_placeOrders = {};
}

void TfrmCosign::butCoSignClick() {
    if (!m_visit) return accept();
    VisitDraft& visit = *m_visit;
    const int purpose = visit.Note.CosignPurpose;
    // With a purpose other than these two there is nothing to check or file, so the dialog just
    // closes as accepted.
    if (purpose != Cosign::kNote && purpose != Cosign::kLabOrder) return accept();
    const bool note = purpose == Cosign::kNote;
    if (!Cosign::Valid(visit.Note.Cosigner)) {
        if (edtCoSign->text().isEmpty()) {
            if (note)
                ShowMessageBox("No cosigner is selected.", "Select Cosigner",
                               MB_OK | MB_ICONWARNING);
            else
                ShowMessageBox("No Pharmacist selected.", "Need Pharmacist",
                               MB_OK | MB_ICONWARNING);
            return;
        }
        // When the draft holds no valid id, the highlighted row supplies one and is checked again.
        // With no row highlighted the id is empty.
        const int index = lbCoSign->ItemIndex();
        visit.Note.Cosigner =
            index >= 0 ? GetPiece(lbCoSign->Items().Record(index), '^', 1) : QString();
        if (!Cosign::Valid(visit.Note.Cosigner)) {
            if (note)
                ShowMessageBox(
                    "Unrecognized selection.\r\nPlease click on the provider who will cosign your "
                    "note.",
                    "Select Cosigner", MB_OK | MB_ICONWARNING);
            else
                ShowMessageBox("Unrecognized selection.\r\nPlease click on the pharmacist who will "
                               "sign the lab order.",
                               "Select Pharmacist", MB_OK | MB_ICONWARNING);
            return;
        }
    }
    // The id must be in the draft by now, because SetCosigner() receives only the draft. The order
    // handler gets the id directly.
    if (note) {
        if (!NoteFiling::SetCosigner(visit))
            ShowMessageBox("Unrecognized co-signer.\r\nPlease check in Mendex for the status of "
                           "this note.",
                           "Problem Identifying Cosigner", MB_OK | MB_ICONWARNING);
    } else if (m_placeOrders) {
        m_placeOrders(visit.Note.Cosigner);
    }
    accept();
}

void TfrmCosign::butXCoSignClick() {
    // Only a note has something to take back on the server; cancelling the choice for orders just
    // closes the window without running the handler.
    if (m_visit && m_visit->Note.CosignPurpose == Cosign::kNote) {
        QString reason;
        if (!NoteFiling::DeleteNote(*m_visit, &reason))
            ShowMessageBox("Unable to delete note: " + reason, "Deletion not Permitted",
                           MB_OK | MB_ICONWARNING);
        m_visit->Session.NoteIEN.clear();
    }
    // Named with its class on purpose: a plain reject() would call the override below, which calls
    // this method again without end.
    QDialog::reject();
}

// Escape and the close box cancel as the cancel button does.
void TfrmCosign::reject() {
    butXCoSignClick();
}
