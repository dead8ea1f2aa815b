/*
 * Lists the pending consults and reports the two button clicks as signals; acting on them is left
 * to whoever connects. ShowConsults() fills the list but does not make the panel visible.
 */
#include "consultpanel.h"

#include "qvlistbox.h"
#include "uikit.h"

#include <QLabel>
#include <QPushButton>

using namespace UiKit;

TConsultPanel::TConsultPanel(QWidget* parent) : QFrame(parent) {
    setObjectName("pnlConsult");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setGeometry(3, 203, 458, 155);
    lblConsult = Label(this, "lblConsult", "Choose the pending consult to resolve:", 8, 6, 400);
    lbxConsult = Named(new TQVListBox(this), "lbxConsult", 8, 24, 440, 92);
    // Of "date^id^service^text" the id, piece 2, is left out of the displayed pieces.
    lbxConsult->SetPieces("1,3,4");
    lbxConsult->SetTabPositions("10,30");
    lbxConsult->setAccessibleDescription(
        "Select the consult request to which the Anticoagulation activities should be linked.");
    btnConsult = Button(this, "btnConsult", "&OK", 282, 122, 80);
    btnConsult->setToolTip("Accept the selected consult linkage.");
    btnConsult->setAccessibleDescription(btnConsult->toolTip());
    btnCanCon = Button(this, "btnCanCon", "&Cancel", 368, 122, 80);
    btnCanCon->setToolTip("Cancel linkage to consult.");
    btnCanCon->setAccessibleDescription(btnCanCon->toolTip());
    connect(btnConsult, &QPushButton::clicked, this, &TConsultPanel::OkClicked);
    connect(btnCanCon, &QPushButton::clicked, this, &TConsultPanel::CancelClicked);
    // An explicit hide() keeps the panel hidden when its parent is shown.
    hide();
}

void TConsultPanel::ShowConsults(const QStringList& lines) {
    // The full lines are kept beside the list, so Consults() still gives the ids.
    m_lines = lines;
    lbxConsult->SetItems(lines);
    // Nothing is preselected, so Highlighted() gives -1 until a consult is chosen.
    lbxConsult->SetItemIndex(-1);
}

int TConsultPanel::Highlighted() const {
    return lbxConsult->ItemIndex();
}
