/*
 * Builds the discharge reasons panel and carries values between its fields and a DischargeEntry.
 * The constructor places the controls and turns their changes into ReasonToggled and Edited.
 * Nothing here unticks the other boxes when one is ticked: the receiver of ReasonToggled has to
 * update the entry and call Show, which redraws the panel from it. Store goes the other way and
 * reads the fields back.
 */
#include "dischargereasons.h"

#include "uikit.h"
#include "visitdraft.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace UiKit;

namespace {
// Background of the fields that are disabled because their reason is not ticked.
const QColor kGrey(0xF0, 0xF0, 0xF0);
}

TDischargeReasons::TDischargeReasons(QWidget* parent) : QFrame(parent) {
    setObjectName("pnlDCTop");
    resize(450, kRestHeight);
    lblDCTop =
        Label(this, "lblDCTop",
              "Select the appropriate checkbox for this D/C note. (Must select one)", 4, 2, 440);
    ckbPMove = Check(this, "ckbPMove", "Pt moved from service area; transferring management to:", 4,
                     18, 366);
    ckbPMove->setAccessibleDescription(
        "Check to indicate that the patient moved to a different service area.");
    edtPMove = Edit(this, "edtPMove", 372, 16, 76, 18);
    edtPMove->setAccessibleName("Enter the name of the clinic to which anticoagulation "
                                "management is being transferred.");
    ckbPViol =
        Check(this, "ckbPViol", "Pt violated Anticoagulation Treatment Agreement", 4, 34, 330);
    ckbPViol->setAccessibleDescription("Check to indicate that the patient is being discharged "
                                       "for violating the terms of the treatment agreement.");
    ckbPtDC = Check(this, "ckbPtDC", "D/C'd by", 4, 50, 76);
    ckbPtDC->setAccessibleDescription(
        "Check to indicate that the patient was discharged by a specific person");
    edtPDC = Edit(this, "edtPDC", 82, 48, 140, 18);
    edtPDC->setAccessibleName("Enter the person responsible for discharging the patient.");
    lblDCOn = Label(this, "lblDCOn", "on", 228, 50, 20);
    dtpDC = DatePicker(this, "dtpDC", 250, 48, 100);
    dtpDC->setAccessibleName("Enter the date on which the patient was discharged.");
    lblDCFor = Label(this, "lblDCFor", "for (specify)", 356, 50, 90);
    memDC = Memo(this, "memDC", 4, 66, 442, 18);
    memDC->setAccessibleName("Enter text that will be appended to the body of the discharge "
                             "note.");
    // Shares the row at y = 66 with memDC, so the two must not be visible together; Show displays
    // one or the other.
    ckbOther = Check(this, "ckbOther", "other (Click View/Edit to specify)", 4, 66, 330);
    ckbOther->setAccessibleDescription("Check to indicate any other disposition.");

    const std::pair<QCheckBox*, DischargeReason> boxes[] = {
        {ckbPMove, DischargeReason::Moved},
        {ckbPViol, DischargeReason::Violated},
        {ckbPtDC, DischargeReason::DischargedBy},
        {ckbOther, DischargeReason::Other},
    };
    // The init-capture reason = reason is needed because C++17 lambdas cannot capture a structured
    // binding by name.
    for (const auto& [box, reason] : boxes)
        connect(box, &QCheckBox::toggled, this, [this, reason = reason](bool ticked) {
            if (!m_showing) emit ReasonToggled(reason, ticked);
        });
    const auto edited = [this] {
        if (!m_showing) emit Edited();
    };
    connect(edtPMove, &QLineEdit::textChanged, this, edited);
    connect(edtPDC, &QLineEdit::textChanged, this, edited);
    connect(dtpDC, &QDateEdit::dateChanged, this, edited);
    connect(memDC, &QPlainTextEdit::textChanged, this, edited);
}

// While m_showing is set, the handlers stay silent, so filling the controls is not reported as a
// user's change. It has to be cleared at the end, or later edits would go unreported.
void TDischargeReasons::Show(const DischargeEntry& d) {
    m_showing = true;
    using R = DischargeReason;
    ShowChecked(ckbPMove, d.Reason == R::Moved);
    ShowChecked(ckbPViol, d.Reason == R::Violated);
    ShowChecked(ckbPtDC, d.Reason == R::DischargedBy);
    ShowChecked(ckbOther, d.Reason == R::Other);
    ShowText(edtPMove, d.MovedTo);
    ShowText(edtPDC, d.DischargedBy);
    ShowDate(dtpDC, d.DischargedOn);
    // Refilled only when the lines differ, so a Show that follows the user's own typing leaves the
    // memo and its caret alone.
    if (Paragraphs(memDC) != d.ReasonLines) ShowLines(memDC, d.ReasonLines);

    const bool moved = d.Reason == R::Moved;
    edtPMove->setEnabled(moved);
    SetBase(edtPMove, moved ? QColor(Qt::white) : kGrey);
    const bool by = d.Reason == R::DischargedBy;
    for (QWidget* w : {static_cast<QWidget*>(edtPDC), static_cast<QWidget*>(dtpDC)}) {
        w->setEnabled(by);
        SetBase(w, by ? QColor(Qt::white) : kGrey);
    }
    memDC->setVisible(by);
    ckbOther->setVisible(!by);
    // With the memo showing, the panel shrinks from 102 to 85 pixels, just below the memo's end at
    // 66 + 18 = 84.
    resize(width(), by ? kRestHeight - 17 : kRestHeight);
    m_showing = false;
}

// Takes the four field values whichever box is ticked, disabled or hidden fields included. Reason
// is left as it is, since ticks travel through ReasonToggled.
void TDischargeReasons::Store(DischargeEntry& d) const {
    d.MovedTo = edtPMove->text();
    d.DischargedBy = edtPDC->text();
    d.DischargedOn = dtpDC->date();
    d.ReasonLines = Paragraphs(memDC);
}
