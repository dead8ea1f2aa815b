/*
 * Lays out the outside-lab form and copies its values to and from a VisitDraft. Show fills the
 * widgets from the draft and Store writes them back, so the widgets hold the values in between. A
 * change to a text, date or fee field raises Edited, except while Show has m_showing set. The
 * buttons do no work here: their clicks are passed on as signals.
 */
#include "tsOLD.h"

#include "uikit.h"
#include "visitdraft.h"

using namespace UiKit;

TOutsideLabPage::TOutsideLabPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsOLD");

    gbxINREnter = Group(this, "gbxINREnter", "Outside Lab", 8, 4, 420, 240);
    Label(gbxINREnter, "lblNewInr", "INR:", 10, 24, 110);
    edtNewInr = Edit(gbxINREnter, "edtNewInr", 130, 21, 70);
    Label(gbxINREnter, "lblDtpINR", "Date Drawn:", 10, 52, 110);
    dtpINR = DatePicker(gbxINREnter, "dtpINR", 130, 49, 110);
    Label(gbxINREnter, "lblLoc", "Location:", 10, 80, 110);
    edtLoc = Edit(gbxINREnter, "edtLoc", 130, 77, 270);
    Label(gbxINREnter, "lblLPhone", "Lab Phone:", 10, 108, 110);
    edtLPhone = Edit(gbxINREnter, "edtLPhone", 130, 105, 120);
    Label(gbxINREnter, "lblLFax", "Lab Fax:", 10, 136, 110);
    edtLFax = Edit(gbxINREnter, "edtLFax", 130, 133, 120);
    Label(gbxINREnter, "lblNewHCT", "HCT:", 10, 164, 110);
    edtNewHCT = Edit(gbxINREnter, "edtNewHCT", 130, 161, 70);
    Label(gbxINREnter, "lblDtpLAB", "Standing Order Exp:", 10, 192, 118);
    dtpLAB = DatePicker(gbxINREnter, "dtpLAB", 130, 189, 110);

    pnlFee = Named(new QFrame(this), "pnlFee", 436, 4, 160, 130);
    pnlFee->setFrameShape(QFrame::StyledPanel);
    Label(pnlFee, "lblFee", "Fee Basis:", 8, 6, 140);
    rbFeeNo = Radio(pnlFee, "rbFeeNo", "No", 8, 26, 140);
    rbFeePrimary = Radio(pnlFee, "rbFeePrimary", "Primary", 8, 46, 140);
    rbFeeSecondary = Radio(pnlFee, "rbFeeSecondary", "Secondary", 8, 66, 140);
    lblExp = Label(pnlFee, "lblExp", "Expiration Date:", 8, 86, 140);
    dtpExp = DatePicker(pnlFee, "dtpExp", 8, 102, 110);
    // Nothing is checked yet, which counts as basis 0, so the expiry starts hidden; ShowFeeBasis
    // decides from then on.
    lblExp->hide();
    dtpExp->hide();

    btnINRClose = Button(gbxINREnter, "btnINRClose", "&OK", 250, 206, 75);
    btnCancel = Button(gbxINREnter, "btnCancel", "&Cancel", 332, 206, 75);
    pnlHx = Named(new QFrame(this), "pnlHx", 436, 140, 160, 70);
    pnlHx->setFrameShape(QFrame::StyledPanel);
    lblHx = Label(pnlHx, "lblHx", "Add as historical entry?", 8, 6, 150);
    btnYHx = Button(pnlHx, "btnYHx", "&Yes", 8, 32, 65);
    btnNHx = Button(pnlHx, "btnNHx", "&No", 80, 32, 65);
    pnlHx->hide();
    connect(btnINRClose, &QPushButton::clicked, this, &TOutsideLabPage::AcceptClicked);
    connect(btnCancel, &QPushButton::clicked, this, &TOutsideLabPage::CancelClicked);
    connect(btnYHx, &QPushButton::clicked, this, &TOutsideLabPage::HistoricalYesClicked);
    connect(btnNHx, &QPushButton::clicked, this, &TOutsideLabPage::HistoricalNoClicked);

    // Filling a widget from code fires the same change signals as typing does; the flag keeps Show
    // from being reported as an edit.
    const auto edited = [this] {
        if (!m_showing) emit Edited();
    };
    for (QLineEdit* e : {edtNewInr, edtLoc, edtLPhone, edtLFax, edtNewHCT})
        connect(e, &QLineEdit::textChanged, this, edited);
    for (QDateEdit* d : {dtpINR, dtpLAB, dtpExp})
        connect(d, &QDateEdit::dateChanged, this, edited);
    // Choosing a fee basis shows its expiry date for "Primary" and "Secondary".
    for (QRadioButton* r : {rbFeeNo, rbFeePrimary, rbFeeSecondary})
        connect(r, &QRadioButton::toggled, this, [this, edited](bool on) {
            // Moving from one button to another toggles both, one off and one on. Acting on the
            // "on" half alone gives one Edited per choice.
            if (!on) return;
            ShowFeeBasis(FeeBasis());
            edited();
        });
}

int TOutsideLabPage::FeeBasis() const {
    // With no button checked the result is 0, the same as for "No", so Store has to test the
    // buttons before it relies on this value.
    return rbFeePrimary->isChecked() ? 1 : rbFeeSecondary->isChecked() ? 2 : 0;
}

void TOutsideLabPage::ShowFeeBasis(int feeBasis) {
    const bool expiry = feeBasis != 0;
    lblExp->setVisible(expiry);
    dtpExp->setVisible(expiry);
}

void TOutsideLabPage::Show(const VisitDraft& visit) {
    // Must stay set until the last widget is filled; an early return would leave the page unable
    // to report edits.
    m_showing = true;
    const OutsideLabEntry& lab = visit.OutsideLab;
    ShowText(edtNewInr, lab.Inr);
    ShowDate(dtpINR, lab.DateDrawn);
    ShowText(edtLoc, lab.Location);
    ShowText(edtLPhone, lab.Phone);
    ShowText(edtLFax, lab.Fax);
    ShowText(edtNewHCT, lab.Hct);
    const PatientProfile& p = visit.Profile;
    ShowDate(dtpLAB, p.StandingOrderExpiry);
    ShowDate(dtpExp, p.FeeBasisExpiry);
    if (p.FeeBasisChosen) {
        // A stored basis other than 1 or 2 selects "No".
        QRadioButton* fee = p.FeeBasis == 1   ? rbFeePrimary
                            : p.FeeBasis == 2 ? rbFeeSecondary
                                              : rbFeeNo;
        fee->setChecked(true);
    }
    // Needed besides the toggled handler, which does not run when the button was already checked
    // or when no basis has been chosen.
    ShowFeeBasis(p.FeeBasis);
    pnlFee->setVisible(lab.FeeShown);
    pnlHx->setVisible(lab.AskHistorical);
    m_showing = false;
}

void TOutsideLabPage::FocusHistoricalYes() {
    btnYHx->setFocus();
}

void TOutsideLabPage::FocusDateDrawn() {
    dtpINR->setFocus();
}

void TOutsideLabPage::Store(VisitDraft& visit) const {
    OutsideLabEntry& lab = visit.OutsideLab;
    lab.Inr = edtNewInr->text();
    lab.DateDrawn = dtpINR->date();
    lab.Location = edtLoc->text();
    lab.Phone = edtLPhone->text();
    lab.Fax = edtLFax->text();
    lab.Hct = edtNewHCT->text();
    PatientProfile& p = visit.Profile;
    p.StandingOrderExpiry = dtpLAB->date();
    p.FeeBasisExpiry = dtpExp->date();
    // With no button checked the draft keeps its FeeBasis and FeeBasisChosen. Without this test,
    // an unanswered question would be stored as a chosen "No".
    if (rbFeeNo->isChecked() || rbFeePrimary->isChecked() || rbFeeSecondary->isChecked()) {
        p.FeeBasis = FeeBasis();
        p.FeeBasisChosen = true;
    }
}
