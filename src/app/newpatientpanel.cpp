/*
 * Builds a fixed-size framed panel holding a bold heading, a close button and a read-only memo of
 * instructions for entering a new patient. The constructor joins the lines of
 * NewPatientInstructionLines into the memo's text and leaves the panel hidden until something
 * shows it.
 */
#include "newpatientpanel.h"

#include "uikit.h"

// Each entry becomes one line of the memo and an empty QString a blank one. Sentences run on from
// entry to entry, so rewording one may mean moving its breaks by hand.
QStringList NewPatientInstructionLines() {
    return {
        QString(),
        "Items in Yellow & tagged with an asterisk (*) on each tab should be addressed.",
        QString(),
        "Go to the Pt Preferences tab to enter background information and Special ",
        "Instructions/Risks.",
        QString(),
        "To enter flow sheet data for this visit, complete the fields in the Enter ",
        "Information tab, including the warfarin pill strength/daily dosing.  Then proceed ",
        "to Exit tab to finish the visit.",
        QString(),
        "Exit by choosing either 'Temp Save'  or 'Complete Visit'.  Temp Save will allow for ",
        "the information to be completed/changed at a later time; Complete Visits are ",
        "finished flowsheet entries.",
        QString(),
        "From the EXIT tab you can print letters, order labs, and complete RDV data.  ",
        "Note that lab orders must then be signed in Mendex.",
    };
}

TNewPatientPanel::TNewPatientPanel(QWidget* parent) : QFrame(parent) {
    setObjectName("pnlNewPt");
    setFrameShape(QFrame::StyledPanel);
    setGeometry(4, 4, 590, 330);
    lblNewPtHead =
        UiKit::Label(this, "lblNewPtHead", "New Patient Entry Instructions", 8, 6, 400, 18);
    QFont bold = lblNewPtHead->font();
    bold.setBold(true);
    lblNewPtHead->setFont(bold);
    btnCloseInstr = UiKit::Button(this, "btnCloseInstr", "X", 560, 4, 24, 22);
    btnCloseInstr->setToolTip("Close New Patient Entry Instructions");
    memNewPt = UiKit::Memo(this, "memNewPt", 8, 30, 574, 292);
    memNewPt->setReadOnly(true);
    memNewPt->setPlainText(NewPatientInstructionLines().join('\n'));
    // An explicit hide keeps the panel closed when its parent is shown.
    hide();
}

void TNewPatientPanel::SetTextTabStops() {
    UiKit::TabStop(memNewPt);
    UiKit::TabStop(lblNewPtHead);
}
