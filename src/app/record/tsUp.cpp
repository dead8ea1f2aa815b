/*
 * Lays out the tab that edits a patient's standing profile and carries its values between the
 * widgets and a VisitDraft. Show copies the profile into the widgets, and Store reads them back
 * into the draft. While Show runs, m_showing is true and the change handlers stay silent, so the
 * page's signals stand for actions of the user. Leaving the start date, orientation date or
 * duration starts a delayed check that the field is not empty.
 */
#include "tsUp.h"

#include "messagebox.h"
#include "recordhost.h"
#include "uikit.h"
#include "visitdraft.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QPointer>
#include <QTimer>

using namespace UiKit;

namespace {

// Background for fields that take no input: the people memo without permission, and the stop date
// of a patient who is not discharged.
const QColor kGreyed(0xD4, 0xD0, 0xC8);

// Sets the enabled state, the read-only flag and the background together, so that the three cannot
// disagree. The constructor, Show and ckbPmsgClick all go through here.
void SetMemoEnabled(QPlainTextEdit* memo, bool enabled) {
    memo->setEnabled(enabled);
    memo->setReadOnly(!enabled);
    QPalette p = memo->palette();
    p.setColor(QPalette::Base, enabled ? QColor(Qt::white) : kGreyed);
    memo->setPalette(p);
}

// Also used for the duration, which is no date. The limits leave room for the words the messages
// offer: "pending", "refused" and "unknown" have 7 letters and fit the 8 of the start date, and
// "indefinite" has 10 and fits the 12 of the duration.
QLineEdit* DateField(QWidget* parent, const char* name, int x, int y, int maxLength,
                     const QString& hint) {
    QLineEdit* e = Edit(parent, name, x, y, 86);
    e->setMaxLength(maxLength);
    e->setToolTip(hint);
    return e;
}

} // namespace

// Positions are relative to each widget's parent, and the Qt parents own the widgets. The default
// ticks are set before any signal is connected, so building the page reports no edit.
TPreferencesPage::TPreferencesPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsUp");
    gbxUpdate = Group(this, "gbxUpdate", "Update Patient Information", 4, 2, 597, 352);
    QWidget* g = gbxUpdate;

    lblStartDate = Label(g, "lblStartDate", "Start Date:", 8, 22, 106);
    edtSDate = DateField(g, "edtSDate", 116, 19, 8,
                         "Enter the date of enrollment in the Anticoagulation Clinic");
    lblDuration = Label(g, "lblDuration", "Duration:", 8, 47, 106);
    edtDur =
        DateField(g, "edtDur", 116, 44, 12, "Enter the expected duration of treatment in days");
    lblOrientationDate = Label(g, "lblOrientationDate", "Orientation Date:", 8, 72, 106);
    edtODate = DateField(g, "edtODate", 116, 69, 8, "Enter the Orientation date");
    lblStopDate = Label(g, "lblStopDate", "Stop Date:", 8, 97, 106);
    edtStop = DateField(g, "edtStop", 116, 94, 8,
                        "Enter the date of discharge from the Anticoagulation Clinic");
    lblStopDate->setEnabled(false);
    edtStop->setEnabled(false);
    ckbNoStop = Check(g, "ckbNoStop", "Undetermined", 8, 120, 96);
    // The hidden box still carries Undetermined from Show to Store, so the stored value survives a
    // round trip through the page.
    ckbNoStop->hide();
    ckbDC = Check(g, "ckbDC", "d/c from clinic", 100, 120, 104);

    lblComplexity = Label(g, "lblComplexity", "Level of complexity:", 8, 146, 190);
    // Radio buttons exclude each other among the children of one parent, so the pair gets a
    // container of its own. A radio button added directly to the group box would not join the
    // pair.
    auto* complexity = Named(new QWidget(g), "pnlComplexity", 8, 162, 190, 20);
    rbComp = Radio(complexity, "rbComp", "Complex", 8, 1, 84);
    rbStand = Radio(complexity, "rbStand", "Standard", 98, 1, 90);
    rbStand->setChecked(true);

    ckbSA = Check(g, "ckbSA", "Signed Agreement", 8, 188, 190);
    ckbAMmeds = Check(g, "ckbAMmeds", "Takes meds in A.M.", 8, 210, 190);
    ckbRestrict = Check(g, "ckbRestrict", "Restrict draw days", 8, 232, 190);
    pnlRestrict = Named(new QFrame(g), "pnlRestrict", 6, 250, 200, 48);
    pnlRestrict->setFrameShape(QFrame::StyledPanel);
    Label(pnlRestrict, "lblNoDraws", "No draws on:", 4, 4, 80);
    btnROK = Button(pnlRestrict, "btnROK", "&OK", 110, 2, 20, 20);
    btnRCan = Button(pnlRestrict, "btnRCan", "X", 174, 2, 20, 20);
    ckbRM = Check(pnlRestrict, "ckbRM", "M", 4, 26, 36);
    ckbRT = Check(pnlRestrict, "ckbRT", "T", 42, 26, 36);
    ckbRW = Check(pnlRestrict, "ckbRW", "W", 80, 26, 38);
    ckbRTh = Check(pnlRestrict, "ckbRTh", "Th", 120, 26, 40);
    ckbRF = Check(pnlRestrict, "ckbRF", "F", 162, 26, 34);
    pnlRestrict->hide();

    ckbBridging = Check(g, "ckbBridging", "Eligible for LMWH Bridging", 8, 304, 196);
    ckbBridging->setToolTip(
        "Patient is eligible for perioperative Low Molecular Weight Heparin Bridging");
    ckbBridgeComments = Check(g, "ckbBridgeComments", "View/Edit Bridging Comments", 8, 324, 196);
    ckbBridgeComments->hide();

    lblRisk = Label(g, "lblRisk", "Secondary Indication(s) / Risks:", 212, 18, 220);
    ckbIncludeRisksInNote = Check(g, "ckbIncludeRisksInNote", "Include in Note?", 470, 17, 120);
    ckbIncludeRisksInNote->setChecked(true);
    memRisk = Memo(g, "memRisk", 212, 36, 376, 58);
    lblSpInE = Label(g, "lblSpInE", "Special  Instructions:", 212, 98, 220);
    memSpInE = Memo(g, "memSpInE", 212, 116, 376, 58);
    ckbMsg = Check(g, "ckbMsg", "Pt has given permission to leave anticoag msg on msg machine", 212,
                   180, 376);
    ckbPmsg =
        Check(g, "ckbPmsg",
              "Pt has given permission to leave msg with person(s) listed below:", 212, 200, 376);
    memPeople = Memo(g, "memPeople", 212, 220, 376, 58);
    // Matches ckbPmsg, which starts unticked: names can be entered only once the permission is
    // ticked.
    SetMemoEnabled(memPeople, false);
    for (QPlainTextEdit* m : {memRisk, memSpInE, memPeople})
        m->setLineWrapMode(QPlainTextEdit::NoWrap);

    btnCUpdate = Button(g, "btnCUpdate", "&Apply", 410, 318, 85);
    btnCUpdate->setToolTip("Apply changes and continue");
    btnSExit = Button(g, "btnSExit", "&Save/Exit", 503, 318, 85);
    btnSExit->setToolTip("Save changes and close the program.  No flowsheet entry is made.");

    // Connected ahead of the Edited connection below, so when the box is unticked the memo is
    // already empty by the time its own Edited goes out.
    connect(ckbPmsg, &QCheckBox::toggled, this, [this](bool ticked) {
        if (!m_showing) ckbPmsgClick(ticked);
    });
    connect(ckbRestrict, &QCheckBox::toggled, this, [this](bool ticked) {
        if (!m_showing) pnlRestrict->setVisible(ticked);
    });
    // This box sends DischargedChanged instead of Edited. The fields that depend on it are not
    // switched here but in Show, from the profile's Discharged.
    connect(ckbDC, &QCheckBox::toggled, this, [this](bool ticked) {
        if (!m_showing) emit DischargedChanged(ticked);
    });
    connect(btnCUpdate, &QPushButton::clicked, this, &TPreferencesPage::ApplyClicked);
    connect(btnSExit, &QPushButton::clicked, this, &TPreferencesPage::SaveExitClicked);
    // The filter casts whatever it watches to QLineEdit, so install it on line edits only. The
    // stop date has no check on leaving.
    for (QLineEdit* e : {edtSDate, edtODate, edtDur})
        e->installEventFilter(this);
    connect(btnROK, &QPushButton::clicked, this, &TPreferencesPage::RestrictionsAccepted);
    connect(btnRCan, &QPushButton::clicked, this, &TPreferencesPage::RestrictionsCancelled);

    // Every other change of a value is reported.
    const auto edited = [this] {
        if (!m_showing) emit Edited();
    };
    for (QLineEdit* e : {edtSDate, edtDur, edtODate, edtStop})
        connect(e, &QLineEdit::textChanged, this, edited);
    for (QPlainTextEdit* m : {memRisk, memSpInE, memPeople})
        connect(m, &QPlainTextEdit::textChanged, this, edited);
    // ckbDC and ckbBridgeComments are left out because they have signals of their own. Moving from
    // one radio button to the other toggles both, so one click there sends Edited twice.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             ckbNoStop, ckbIncludeRisksInNote, ckbMsg, ckbPmsg, ckbAMmeds, rbComp, rbStand, ckbSA,
             ckbRestrict, ckbRM, ckbRT, ckbRW, ckbRTh, ckbRF, ckbBridging})
        connect(b, &QAbstractButton::toggled, this, edited);

    // The bridging boxes act once the value is stored.
    connect(ckbBridging, &QCheckBox::toggled, this, [this](bool ticked) {
        // Qt runs directly connected slots in the order of connection. This connect must therefore
        // stay below the loop that ties ckbBridging to Edited.
        if (!m_showing) emit BridgingClicked(ticked);
    });
    connect(ckbBridgeComments, &QCheckBox::toggled, this, [this](bool ticked) {
        // The box works like a button: unticking it does nothing, and it is reset after each use
        // so that the next click ticks it and sends the signal again.
        if (m_showing || !ticked) return;
        emit BridgeCommentsClicked();
        m_showing = true;
        ckbBridgeComments->setChecked(false);
        m_showing = false;
    });
}

bool TPreferencesPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Only the focus moving on within the tab counts, not another window taking it nor the
        // tab being left: the tab control moves the focus before it hides the page, so the
        // field is checked once the move is over, if it is still shown.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The reason is read above, while the event still exists; the timer's function runs after
        // it is gone and keeps only the field, in a QPointer that turns null if the field is
        // destroyed.
        auto* field = static_cast<QLineEdit*>(watched);
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            QTimer::singleShot(0, this, [this, field = QPointer<QLineEdit>(field)] {
                if (!field || !field->isVisible()) return;
                // At most one of the three matches. With an empty start date, pressing Tab first
                // moves the focus on, then this check shows the message and brings the focus back.
                if (field == edtSDate) edtSDateExit();
                if (field == edtODate) edtODateExit();
                if (field == edtDur) edtDurExit();
            });
    }
    // The event is passed on in every case, so the line edit still does its own work on losing the
    // focus.
    return QWidget::eventFilter(watched, event);
}

namespace {

// An empty required field: the message, and the focus back in the field.
bool Required(QLineEdit* field, const QString& text, const QString& title) {
    // Only emptiness is tested. Any text passes, which is what lets words stand in place of a date
    // or a number of days.
    if (!field->text().isEmpty()) return true;
    ShowMessageBox(text, title, MB_OK | MB_ICONWARNING);
    field->setFocus();
    return false;
}

} // namespace

// Applies to every patient, whereas the orientation date and the duration are demanded of new
// patients only.
bool TPreferencesPage::edtSDateExit() {
    return Required(edtSDate,
                    QStringLiteral("You must supply a Start Date.\r\nPlease enter valid date (or "
                                   "\u201Cpending,\u201D \u201Crefused,\u201D or "
                                   "\u201Cunknown\u201D)..."),
                    QStringLiteral("Start Date Required"));
}

bool TPreferencesPage::edtODateExit() {
    if (!RecordHost().IsNewPatient()) return true;
    return Required(edtODate,
                    QStringLiteral("Orientation Date is required for New Patients.\r\nPlease "
                                   "choose a valid date..."),
                    QStringLiteral("Orientation Date Required"));
}

bool TPreferencesPage::edtDurExit() {
    if (!RecordHost().IsNewPatient()) return true;
    return Required(edtDur,
                    QStringLiteral("Duration is required for New Patients.\r\nPlease enter valid "
                                   "number of days (or indefinite)..."),
                    QStringLiteral("Duration Required"));
}

// The order is the index into NoDrawTicks, 0 for M up to 4 for F. Show and Store both rely on it,
// so a change here would shift the stored days.
QList<QCheckBox*> TPreferencesPage::NoDrawBoxes() const {
    return {ckbRM, ckbRT, ckbRW, ckbRTh, ckbRF};
}

// Unticking discards the listed people, and ticking again starts with an empty memo.
void TPreferencesPage::ckbPmsgClick(bool ticked) {
    if (!ticked) memPeople->clear();
    SetMemoEnabled(memPeople, ticked);
}

void TPreferencesPage::Show(const VisitDraft& visit) {
    const PatientProfile& p = visit.Profile;
    // Stays set to the end of the function. An early return in between would leave the page mute,
    // with later edits unreported.
    m_showing = true;
    ShowText(edtSDate, p.StartDate);
    ShowText(edtDur, p.Duration);
    ShowText(edtODate, p.OrientationDate);
    ShowText(edtStop, p.StopDate);
    ShowChecked(ckbNoStop, p.Undetermined);
    ShowChecked(ckbDC, p.Discharged);
    // The stop date is for a discharged patient; the duration and the level for the others.
    edtDur->setEnabled(!p.Discharged);
    lblStopDate->setEnabled(p.Discharged);
    edtStop->setEnabled(p.Discharged);
    SetBase(edtStop, p.Discharged ? QColor(Qt::white) : kGreyed);
    rbComp->setEnabled(!p.Discharged);
    rbStand->setEnabled(!p.Discharged);
    // Qt ignores setChecked(false) on the checked button of an exclusive pair, so showing neither
    // level needs the helper.
    if (p.Level == ComplexityLevel::Neither)
        UncheckRadios(rbComp, rbStand);
    else
        (p.Level == ComplexityLevel::Complex ? rbComp : rbStand)->setChecked(true);

    ShowChecked(ckbSA, p.SignedAgreementTicked);
    ShowChecked(ckbAMmeds, p.MorningMeds);
    ShowChecked(ckbMsg, p.MessageMachine);
    ShowChecked(ckbPmsg, p.PeoplePermitted);
    ShowLines(memPeople, p.People);
    // The handler of ckbPmsg is silent during Show, so the memo has to be switched here to agree
    // with the box.
    SetMemoEnabled(memPeople, p.PeoplePermitted);
    ShowLines(memRisk, p.Risks);
    ShowChecked(ckbIncludeRisksInNote, p.IncludeRisksInNote);
    ShowLines(memSpInE, p.SpecialInstructions);

    // The panel is touched only when the tick really changes. If the box is already ticked and the
    // panel has been hidden since, showing the same profile again does not reopen it.
    if (ckbRestrict->isChecked() != p.RestrictDrawDays) {
        ckbRestrict->setChecked(p.RestrictDrawDays);
        pnlRestrict->setVisible(p.RestrictDrawDays);
    }
    const QList<QCheckBox*> boxes = NoDrawBoxes();
    for (int d = 0; d < 5; ++d)
        ShowChecked(boxes[d], p.NoDrawTicks[size_t(d)]);
    // Comes after ckbRestrict is updated, because ShowRestrictionsSet reads that box to decide
    // whether the panel stays visible.
    if (p.RestrictionsSet != m_restrictionsShown) ShowRestrictionsSet(p.RestrictionsSet);

    ShowChecked(ckbBridging, p.BridgingEligible);
    // Shown once there are comments; it stays for the run.
    if (!p.BridgingComments.isEmpty()) ckbBridgeComments->show();
    m_showing = false;
}

void TPreferencesPage::ShowRestrictionsSet(bool set) {
    // Set restrictions show their panel, whose button then revises them.
    m_restrictionsShown = set;
    // The wider button ends at 110 + 50 = 160, still clear of btnRCan at 174.
    btnROK->resize(set ? 50 : 20, btnROK->height());
    btnROK->setText(set ? "&Revise" : "&OK");
    pnlRestrict->setVisible(set || ckbRestrict->isChecked());
}

// Values of disabled and hidden fields are stored as well. RestrictionsSet and BridgingComments
// are not written, so the draft keeps what it had.
void TPreferencesPage::Store(VisitDraft& visit) const {
    PatientProfile& p = visit.Profile;
    p.StartDate = edtSDate->text();
    p.Duration = edtDur->text();
    p.OrientationDate = edtODate->text();
    p.StopDate = edtStop->text();
    p.Undetermined = ckbNoStop->isChecked();
    p.Discharged = ckbDC->isChecked();
    // With no button checked the level is Neither, which Show turns back into two unchecked
    // buttons.
    p.Level = rbComp->isChecked()    ? ComplexityLevel::Complex
              : rbStand->isChecked() ? ComplexityLevel::Standard
                                     : ComplexityLevel::Neither;
    p.SignedAgreementTicked = ckbSA->isChecked();
    p.MorningMeds = ckbAMmeds->isChecked();
    p.MessageMachine = ckbMsg->isChecked();
    p.PeoplePermitted = ckbPmsg->isChecked();
    p.People = Paragraphs(memPeople);
    p.Risks = Paragraphs(memRisk);
    p.IncludeRisksInNote = ckbIncludeRisksInNote->isChecked();
    p.SpecialInstructions = Paragraphs(memSpInE);
    p.RestrictDrawDays = ckbRestrict->isChecked();
    const QList<QCheckBox*> boxes = NoDrawBoxes();
    for (int d = 0; d < 5; ++d)
        p.NoDrawTicks[size_t(d)] = boxes[d]->isChecked();
    p.BridgingEligible = ckbBridging->isChecked();
}

// Marks the fields that edtODateExit and edtDurExit demand, and the level. Nothing in this class
// takes the marks off or enables btnSExit again, and Show leaves both alone.
void TPreferencesPage::ShowNewPatient() {
    SetBase(edtODate, kRequiredColour);
    MarkRequired(lblOrientationDate);
    SetBase(edtDur, kRequiredColour);
    MarkRequired(lblDuration);
    MarkRequired(rbComp);
    MarkRequired(rbStand);
    btnSExit->setEnabled(false);
}
