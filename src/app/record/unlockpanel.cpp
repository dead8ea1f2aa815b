/*
 * Lists the locked patient records and releases the one chosen. Open fetches a fresh list on each
 * call, and the Unlock button reads the chosen record, refuses the one this window holds, and
 * otherwise sends its first piece to the server. A refusal leaves the panel open with its message;
 * a sent request or Cancel hides it.
 */
#include "unlockpanel.h"

#include "calllayer.h"
#include "columns.h"
#include "messagebox.h"
#include "pieces.h"
#include "qvcombobox.h"
#include "recordhost.h"
#include "speech.h"
#include "uikit.h"

using namespace UiKit;

TUnlockPanel::TUnlockPanel(QWidget* parent) : QFrame(parent) {
    setObjectName("pnlPtLookUp");
    setFrameShape(QFrame::StyledPanel);
    lblLU = Label(this, "lblLU", "Anticoagulation Clinic Patient List:", 6, 4, 200);
    orbxPTlU = Named(new TQVComboBox(this, TQVComboBox::orcsSimple), "orbxPTlU", 6, 40, 350, 140);
    orbxPTlU->SetSorted(true);
    // Pieces 2 and 3 are for display. Piece 1, which the unlock call needs, is read from the whole
    // record later.
    orbxPTlU->SetPieces("2,3");
    orbxPTlU->SetTabPositions("5,45");
    orbxPTlU->SetCaption("Choose a Patient whose Kalvera Record is locked.");
    orbxPTlU->SetListItemsOnly(false);
    // The heading stands over the second column (tab position 45).
    const int column = 6 + 4 + 45 * QVColumns::AverageCharWidth(orbxPTlU->ListBox()->fontMetrics());
    // The cap keeps the 64 wide label within the list: an average character width of 6 gives 10 +
    // 270 = 280, while 7 gives 325 and is held at 286.
    lblLast4 = Label(this, "lblLast4", "Last 4 SSN", std::min(column, 350 - 64), 22, 64);
    btnUnlockRec = Button(this, "btnUnlockRec", "&Unlock", 6, 188, 75);
    btnCancelUnlock = Button(this, "btnCancelUnlock", "&Cancel", 281, 188, 75);
    hide();

    connect(btnUnlockRec, &QPushButton::clicked, this, &TUnlockPanel::btnUnlockRecClick);
    connect(btnCancelUnlock, &QPushButton::clicked, this, &TUnlockPanel::btnCancelUnlockClick);
    connect(orbxPTlU, &TQVComboBox::OnEnter, this, &TUnlockPanel::orbxPTlUEnter);
}

void TUnlockPanel::Open() {
    show();
    raise();
    CallRemote("QVZT1 GETPT");
    QStringList lines = EnsureBroker().Results();
    // Blank lines would count as records and hide the case of an empty list, which has its own
    // message.
    lines.removeAll(QString());
    orbxPTlU->SetItems(lines);
    // The patient chosen before may be gone from the list.
    orbxPTlU->SelectIndex(-1);
    orbxPTlU->Edit()->setFocus();
}

void TUnlockPanel::orbxPTlUEnter() {
    Speech::Speak("Type patient name, last initial/last 4, or use the up or down cursor keys to "
                  "find the patient whose record you wish to unlock.");
    // An empty list has no first record to select.
    if (orbxPTlU->Items().Count() > 0) orbxPTlU->SelectIndex(0);
}

void TUnlockPanel::btnUnlockRecClick() {
    const int index = orbxPTlU->ItemIndex();
    // Open leaves the index at -1, so pressing the button without a choice ends here. The text
    // depends on whether there was anything to choose.
    if (index < 0 || index >= orbxPTlU->Items().Count()) {
        // Nothing locked, or nothing chosen: say so and leave the panel open.
        ShowMessageBox(orbxPTlU->Items().Count() == 0 ? kNothingToUnlockText : kChooseRecordText,
                       kNothingToUnlockTitle, MB_OK | MB_ICONWARNING);
        return;
    }
    const QString record = orbxPTlU->Items().Record(index);
    const QString dfn = GetPiece(record, '^', 1);
    // The record this window holds stays locked while it is open here.
    if (!dfn.isEmpty() && dfn == RecordHost().HeldRecord()) {
        ShowMessageBox(OwnRecordText(GetPiece(record, '^', 2)), kNothingToUnlockTitle,
                       MB_OK | MB_ICONWARNING);
        return;
    }
    CallRemoteValue("QVZT1 UNLOCK", {dfn});
    // The released record is still in the list, but the next Open replaces it.
    hide();
}

QString TUnlockPanel::OwnRecordText(const QString& patientName) {
    return "The record of " + patientName.trimmed() +
           " is open in this window and stays locked until the window is closed.";
}

void TUnlockPanel::btnCancelUnlockClick() {
    hide();
}
