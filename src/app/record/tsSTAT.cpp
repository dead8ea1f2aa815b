/*
 * Lays out a page whose query group spans the whole area; the unlock label, button and panel are
 * created after it and so lie above it. The button only opens the panel.
 */
#include "tsSTAT.h"

#include "clinicqueries.h"
#include "uikit.h"
#include "unlockpanel.h"

using namespace UiKit;

TUtilitiesPage::TUtilitiesPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsSTAT");
    Queries = Named(new TClinicQueries(this), "gbxClinicQueries", 0, 0, 605, 356);
    lblUnlock = Label(this, "lblUnlock", "Unlock Record:", 242, 108, 90);
    btnUnlock = Button(this, "btnUnlock", "U&nlock", 334, 104, 75);
    pnlPtLookUp = Named(new TUnlockPanel(this), "pnlPtLookUp", 240, 132, 362, 222);
    connect(btnUnlock, &QPushButton::clicked, this, &TUtilitiesPage::btnUnlockClick);
}

void TUtilitiesPage::btnUnlockClick() {
    pnlPtLookUp->Open();
}
