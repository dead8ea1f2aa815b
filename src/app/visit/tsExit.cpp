/*
 * Builds the exit tab of the visit window and moves values between its controls and the visit
 * draft. Show writes the draft into the controls and Store reads them back, while user input
 * leaves the page as signals. During Show the m_showing flag mutes the handlers that would mistake
 * its writes for user input. Settle places the focus once an action has been dealt with. The
 * captions of btnDC, btnDCsign and btnCVL are state as well as text, because their click handlers
 * compare them to choose an action.
 */
#include "tsExit.h"

#include "clinical/dischargereasons.h"
#include "dates.h"
#include "messagebox.h"
#include "progressnote.h"
#include "uikit.h"
#include "visitdraft.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

using namespace UiKit;

TExitPage::TExitPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsExit");

    gbxReturnForINR =
        Group(this, "gbxReturnForINR", "Return for INR Draw", 4, 4, kReturnGroupNarrowWidth, 106);
    dtpNextApp = DatePicker(gbxReturnForINR, "dtpNextApp", 8, 20, 110);
    dtpAppTime = TimePicker(gbxReturnForINR, "dtpAppTime", 124, 20, 70);
    // Stays hidden and disabled until Show finds that the site uses appointment times.
    dtpAppTime->hide();
    dtpAppTime->setEnabled(false);
    ckbPlusDay = Check(gbxReturnForINR, "ckbPlusDay", "next day callback", 8, 48, 150);
    btnPlus14 = Button(gbxReturnForINR, "btnPlus14", "+ &14 days", 8, 72, 90);
    btnPlus28 = Button(gbxReturnForINR, "btnPlus28", "+ &28 days", 104, 72, 90);

    pnlNoDraw = Named(new QFrame(this), "pnlNoDraw", 4, 112, kReturnGroupNarrowWidth, 36);
    pnlNoDraw->setFrameShape(QFrame::StyledPanel);
    Label(pnlNoDraw, "lblNoDrawCap", "Do NOT draw on:", 6, 2, 200);
    lblNoDraw = Label(pnlNoDraw, "lblNoDraw", {}, 6, 18, 200);
    pnlNoDraw->hide();

    gbxLabs = Group(this, "gbxLabs", "Labs", 4, 150, kReturnGroupNarrowWidth, 62);
    ckbINROrder = Check(gbxLabs, "ckbINROrder", "Order Local &INR draw", 8, 18, 200);
    // Ticked before the signals are connected, so this start value is not reported as an edit.
    ckbINROrder->setChecked(true);
    ckbCBC = Check(gbxLabs, "ckbCBC", "Order Local C&BC", 8, 38, 200);

    pnlLettNote = Named(new QFrame(this), "pnlLettNote", 4, 216, kReturnGroupNarrowWidth, 146);
    Label(pnlLettNote, "lblLetters", "Letters:", 2, 0, 100);
    btnMA = Button(pnlLettNote, "btnMA", "Missed &Appointment ", 2, 16, 210);
    btnCV = Button(pnlLettNote, "btnCV", "Completed &Visit", 2, 44, 210);
    Label(pnlLettNote, "lblNotes", "Notes:", 2, 74, 100);
    btnIntakeNote = Button(pnlLettNote, "btnIntakeNote", "Inta&ke Note", 2, 90, 104);
    btnInterimNote = Button(pnlLettNote, "btnInterimNote", "Inte&rim Note", 108, 90, 104);
    btnDCstart = Button(pnlLettNote, "btnDCstart", "D&/C Note", 2, 118, 104);
    btnDCstart->setToolTip("Click to create a Discharge Note.");

    gbxRDV = Group(this, "gbxRDV", "RDV Data", 232, 4, 366, 250);
    Label(gbxRDV, "lblVisit", "Visit:", 8, 20, 60);
    rbOVisit = Radio(gbxRDV, "rbOVisit", "i&nitial office", 70, 20, 140);
    rbSoffice = Radio(gbxRDV, "rbSoffice", "subse&quent office", 214, 20, 140);
    rbOclass = Radio(gbxRDV, "rbOclass", "&orientation class", 70, 40, 140);
    rbPharm = Radio(gbxRDV, "rbPharm", "inpatient p&harmacy", 214, 40, 140);
    Label(gbxRDV, "lblPhone", "Phone:", 8, 66, 60);
    rbPhoneS = Radio(gbxRDV, "rbPhoneS", "&simple", 70, 66, 140);
    rbPhoneC = Radio(gbxRDV, "rbPhoneC", "co&mplex", 214, 66, 140);
    Label(gbxRDV, "lblLetter", "Letter:", 8, 92, 60);
    rbLetter = Radio(gbxRDV, "rbLetter", "&letter sent", 70, 92, 140);
    ckbAddt = Check(gbxRDV, "ckbAddt", "additional time", 8, 122, 160);
    ckbCBOC = Check(gbxRDV, "ckbCBOC", "CBOC lab scheduled", 8, 144, 160);
    ckbNone = Check(gbxRDV, "ckbNone", "Do not file data for this visit", 8, 166, 260);
    lblICD9 = Label(gbxRDV, "lblICD9", "Primary ICD-9:", 8, 198, 110);
    edtICD9 = Edit(gbxRDV, "edtICD9", 120, 195, 120);

    btnTempSave = Button(this, "btnTempSave", "&Temp Save", 232, 300, 110);
    btnComp = Button(this, "btnComp", "&Complete visit", 352, 300, 130);

    // The flag is tested when the signal fires, not when it is connected, so one handler serves
    // both user input and redraws.
    const auto edited = [this] {
        if (!m_showing) emit Edited();
    };
    connect(dtpNextApp, &QDateEdit::dateChanged, this, edited);
    connect(dtpAppTime, &QTimeEdit::timeChanged, this, edited);
    connect(edtICD9, &QLineEdit::textChanged, this, edited);
    QList<QAbstractButton*> buttons{ckbPlusDay, ckbINROrder, ckbCBC, ckbAddt, ckbCBOC, ckbNone};
    // Moving the choice from one visit button to another toggles both, so Edited is emitted twice
    // for a single click. Receivers have to cope with the repeat.
    for (QRadioButton* r : VisitButtons())
        buttons << r;
    for (QAbstractButton* b : buttons)
        connect(b, &QAbstractButton::toggled, this, edited);

    // The letter and note boxes are created last because Qt stacks a later child above its earlier
    // siblings, and these boxes have to cover the groups beneath them.
    BuildLetters();
    BuildNoteEditor();
}

// Creates one box that serves the intake, interim and discharge notes alike. The geometry given
// here is only a start: ShowNote and ShowDischargeNote rearrange the same widgets for the note
// that is open.
void TExitPage::BuildNoteEditor() {
    // Returns a click handler bound to one action, which stays silent while Show is filling the
    // page.
    const auto act = [this](ExitAction a) {
        return [this, a] {
            if (!m_showing) emit Acted(a);
        };
    };
    connect(btnIntakeNote, &QPushButton::clicked, this, act(ExitAction::IntakeNote));
    connect(btnInterimNote, &QPushButton::clicked, this, act(ExitAction::InterimNote));
    connect(btnDCstart, &QPushButton::clicked, this, act(ExitAction::DischargeNote));

    gbxDC = Group(this, "gbxDC", {}, 0, 0, 600, 340);
    pnlDCTop = new TDischargeReasons(gbxDC);
    pnlDCTop->move(4, 16);
    pnlDCTop->hide();
    btnDCGClose = Button(gbxDC, "btnDCGClose", "X", 574, 4, 20);
    btnDCGClose->setAccessibleDescription("Click to close note entry dialog.");
    btnDCGClose->hide();
    connect(btnDCGClose, &QPushButton::clicked, this, act(ExitAction::CloseDischarge));
    connect(pnlDCTop, &TDischargeReasons::ReasonToggled, this,
            [this](DischargeReason reason, bool ticked) {
                if (!m_showing) emit DischargeReasonToggled(reason, ticked);
            });
    connect(pnlDCTop, &TDischargeReasons::Edited, this, act(ExitAction::DischargeEdited));
    pnlDCedt = Named(new QFrame(gbxDC), "pnlDCedt", 0, 16, 600, 290);
    lblNBox = Label(pnlDCedt, "lblNBox", {}, 6, 0, 300);
    memDCnote = Memo(pnlDCedt, "memDCnote", 6, 16, 588, 270);
    memDCnote->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    memDCnote->setFont(fixed);
    // The strip starts at 16 + 290 + 17 - 14 = 309. ShowNote arrives at the same place from the
    // editor's lower edge, so a change to one sum needs the same change in the other.
    pnlDCsign = Named(new QFrame(gbxDC), "pnlDCsign", 0, 16 + 290 + 17 - 14, 600, 30);
    btnDC = Button(pnlDCsign, "btnDC", "&View/Edit", 6, 2, 90);
    lblDCSign = Label(pnlDCsign, "lblDCSign", "Sign:", 110, 6, 34);
    edtSigDC = Edit(pnlDCsign, "edtSigDC", 146, 2, 140);
    edtSigDC->setEchoMode(QLineEdit::Password);
    // Lets eventFilter treat Enter in the signature field as a submit.
    edtSigDC->installEventFilter(this);
    btnDCsign = Button(pnlDCsign, "btnDCsign", "&Sign Note", 296, 2, 110);
    gbxDC->hide();
    // The floating box covers what lies under it, as the letter boxes do.
    gbxDC->setAutoFillBackground(true);

    connect(memDCnote, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing) emit Edited();
    });
    // The caption decides what the click means, ampersand included. A new wording has to be
    // changed here and wherever the caption is set, or the click does nothing.
    connect(btnDC, &QPushButton::clicked, this, [this] {
        if (btnDC->text() == QLatin1String("&Cancel"))
            emit Acted(ExitAction::CancelNote);
        else if (btnDC->text() == QLatin1String("&View/Edit"))
            emit Acted(ExitAction::ComposeDischarge);
    });
    // Chooses by caption as btnDC does, except that an unknown caption moves the focus to the
    // complete button. eventFilter also reaches this handler, through click().
    connect(btnDCsign, &QPushButton::clicked, this, [this] {
        if (btnDCsign->text() == QLatin1String("&Submit Note"))
            emit Acted(ExitAction::SubmitNote);
        else if (btnDCsign->text() == QLatin1String("&Sign Note"))
            emit Acted(ExitAction::SignNote);
        else
            btnComp->setFocus();
    });
}

// Creates both letter boxes hidden and at the same place. The draft holds a single open letter
// kind, so ShowLetters shows at most one of them.
void TExitPage::BuildLetters() {
    const auto act = [this](ExitAction a) {
        return [this, a] {
            if (!m_showing) emit Acted(a);
        };
    };
    connect(btnCV, &QPushButton::clicked, this, act(ExitAction::CompletedVisitLetter));
    connect(btnMA, &QPushButton::clicked, this, act(ExitAction::MissedAppointmentLetter));

    // The letter boxes float over the labs and the encounter group and hide what they cover.
    gbxCA = Group(this, "gbxCA", "Completed Visit Letter", 3, 203, 458, 155);
    gbxCA->setAutoFillBackground(true);
    rbMC = Radio(gbxCA, "rbMC", "&Meds Changed", 8, 18, 130);
    rbMC->setAccessibleDescription(
        "Click to indicate that Medications have changed with the current visit.");
    rbNoMC = Radio(gbxCA, "rbNoMC", "&No Med Change", 150, 18, 140);
    rbNoMC->setAccessibleDescription("Click to indicate that no Medication changes were "
                                     "initiated during the current visit.");
    btnCA = Button(gbxCA, "btnCA", "X", 430, 14, 22);
    btnCA->setToolTip("Click to close Completed Visit Letter dialog");
    pnlMChange = Named(new QFrame(gbxCA), "pnlMChange", 4, 38, 450, 44);
    ckbHold = Check(pnlMChange, "ckbHold", "&Hold dose for", 4, 0, 110);
    edtHDays = Edit(pnlMChange, "edtHDays", 116, 0, 24);
    // One character limits the hold to a single digit, 9 days at most.
    edtHDays->setMaxLength(1);
    Label(pnlMChange, "lblHDays", "days", 144, 3, 40);
    ckbTake = Check(pnlMChange, "ckbTake", "&Take", 200, 0, 60);
    edtTTabs = Edit(pnlMChange, "edtTTabs", 262, 0, 36);
    // Three characters leave room for a half tablet such as "1.5".
    edtTTabs->setMaxLength(3);
    Label(pnlMChange, "lblTTabs", "tablets today", 302, 3, 100);
    ckbWS = Check(pnlMChange, "ckbWS", "&Just see weekly dose schedule", 4, 22, 260);
    pnlMChange->hide();
    lblCL = Label(gbxCA, "lblCL", "Edit/Add Text", 8, 40, 120);
    memCL = Memo(gbxCA, "memCL", 8, 56, 442, 64);
    memCL->setAccessibleDescription(
        "Enter any additional text that you'd like appended to the letter.");
    memCL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblCL->hide();
    memCL->hide();
    ckbCAInclInst = Check(gbxCA, "ckbCAInclInst", "Include in Note?", 8, 126, 112);
    ckbCAInclInst->setToolTip("Check to include patient instructions in your clinic note.");
    // ShowLetters enables this box and the OK button once the draft allows them.
    ckbCAInclInst->setEnabled(false);
    btnCVL = Button(gbxCA, "btnCVL", "&OK", 125, 124, 75);
    btnCVL->setToolTip("Click to accept changes");
    btnCVL->setEnabled(false);
    gbxCA->hide();

    gbxMA = Group(this, "gbxMA", "Missed Appointment Letter", 3, 203, 458, 155);
    gbxMA->setAutoFillBackground(true);
    Label(gbxMA, "lblMA", "Missed Appointment Date:", 8, 20, 150);
    dtpMA = DatePicker(gbxMA, "dtpMA", 160, 17, 110);
    Label(gbxMA, "lblNApptCap", "New Appointment:", 280, 20, 100);
    lblNAppt = Label(gbxMA, "lblNAppt", {}, 384, 20, 70);
    Label(gbxMA, "lblMAInst", "Enter/Edit Instructions:", 8, 42, 200);
    memMA = Memo(gbxMA, "memMA", 8, 58, 442, 62);
    memMA->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The filter watches Enter in this memo and the moment it loses the focus.
    memMA->installEventFilter(this);
    ckbMAInclInst = Check(gbxMA, "ckbMAInclInst", "Include Instructions in Note?", 8, 126, 200);
    ckbMAInclInst->setToolTip("Click to include patient instructions in your no-show note.");
    ckbMAInclInst->setEnabled(false);
    btnMAPreview = Button(gbxMA, "btnMAPreview", "&Preview/Print", 250, 124, 100);
    btnMAClose = Button(gbxMA, "btnMAClose", "X", 430, 14, 22);
    gbxMA->hide();

    const auto edited = [this] {
        if (!m_showing) emit Edited();
    };
    connect(edtHDays, &QLineEdit::textChanged, this, edited);
    connect(edtTTabs, &QLineEdit::textChanged, this, edited);
    connect(memCL, &QPlainTextEdit::textChanged, this, edited);
    connect(memMA, &QPlainTextEdit::textChanged, this, edited);
    connect(dtpMA, &QDateEdit::dateChanged, this, edited);
    connect(ckbCAInclInst, &QCheckBox::toggled, this, edited);
    connect(ckbMAInclInst, &QCheckBox::toggled, this, edited);
    // Only the button being ticked reports. Going from "changed" to "no change" therefore emits
    // NoMedChange alone, not a second action for the button that went off.
    connect(rbMC, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_showing) emit Acted(ExitAction::MedsChanged);
    });
    connect(rbNoMC, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_showing) emit Acted(ExitAction::NoMedChange);
    });
    // Ticking names the box, but unticking any of the three sends the same DoseBoxUnticked. The
    // receiver has to look at the stored values to learn which boxes remain.
    const auto box = [this](ExitAction ticked) {
        return [this, ticked](bool on) {
            if (!m_showing) emit Acted(on ? ticked : ExitAction::DoseBoxUnticked);
        };
    };
    connect(ckbHold, &QCheckBox::toggled, this, box(ExitAction::HoldTicked));
    connect(ckbTake, &QCheckBox::toggled, this, box(ExitAction::TakeTicked));
    connect(ckbWS, &QCheckBox::toggled, this, box(ExitAction::WeeklyTicked));
    // The button has two roles, told apart by its caption: "&OK" accepts the choices, and any
    // other text asks for the preview.
    connect(btnCVL, &QPushButton::clicked, this, [this] {
        emit Acted(btnCVL->text() == QLatin1String("&OK") ? ExitAction::LetterOk
                                                          : ExitAction::LetterPreview);
    });
    connect(btnCA, &QPushButton::clicked, this, act(ExitAction::LetterClose));
    connect(btnMAPreview, &QPushButton::clicked, this, act(ExitAction::MissedPreview));
    connect(btnMAClose, &QPushButton::clicked, this, act(ExitAction::MissedClose));
}

// Handles Enter in the signature field and the focus leaving the missed-appointment memo. Events
// not consumed here go on to the base class, so normal typing is unaffected.
bool TExitPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == edtSigDC && enter) {
            // The caption has to change before click(), because the click handler reads it: with
            // "&Sign Note" still in place, Enter would emit SignNote instead of SubmitNote. Qt
            // ignores click() on a disabled button, so Enter submits nothing while signing is
            // disabled.
            btnDCsign->setText("&Submit Note");
            btnDC->setText("&View/Edit");
            btnDC->setAccessibleDescription("Click to view and edit Progress Note.");
            btnDCsign->click();
            // Consumes the key, so neither the line edit nor a parent acts on the same Enter.
            return true;
        }
        if (watched == memMA && enter && memMA->document()->lineCount() > 5)
            ShowMessageBox("Space on letter will not accept more than 5 lines of text.",
                           "Line Limit Exceded", MB_OK | MB_ICONWARNING);
    }
    if (watched == memMA && event->type() == QEvent::FocusOut && !memMA->toPlainText().isEmpty() &&
        memDCnote->toPlainText().isEmpty()) {
        // This is where the include box becomes enabled; ShowLetters only ever disables it. It
        // needs instructions in the memo and an empty note editor, and the focus then goes
        // straight to the box.
        ckbMAInclInst->setEnabled(true);
        ckbMAInclInst->setFocus();
    }
    return QWidget::eventFilter(watched, event);
}

QString TExitPage::SignatureCode() const {
    return edtSigDC->text();
}

// The focus returns to the emptied field so that a code can be typed again at once.
void TExitPage::ClearSignature() {
    edtSigDC->clear();
    edtSigDC->setFocus();
}

// Moves the focus according to how the action ended. It judges the result from the draft and from
// which boxes are visible, so the page has to be redrawn with Show before this is called.
void TExitPage::Settle(ExitAction done, const VisitDraft& visit) {
    switch (done) {
    case ExitAction::IntakeNote:
    case ExitAction::InterimNote:
        // An editor that did not open leaves the focus where it was.
        if (!visit.Note.EditorOpen) return;
        // An intake note for a patient who is not new goes straight to the signature. For a new
        // patient, and for interim notes, the cursor goes to the start of the text.
        if (done == ExitAction::IntakeNote && !visit.Session.NewPatient) {
            edtSigDC->setFocus();
        } else {
            memDCnote->setFocus();
            memDCnote->moveCursor(QTextCursor::Start);
        }
        return;
    case ExitAction::CancelNote:
    case ExitAction::CloseDischarge:
        // The focus returns to the button that opened the editor, so Opener must still hold its
        // value after the editor has closed.
        if (visit.Note.Opener == NoteKind::Discharge)
            btnDCstart->setFocus();
        else
            (visit.Note.Opener == NoteKind::Intake ? btnIntakeNote : btnInterimNote)->setFocus();
        return;
    case ExitAction::DischargeNote:
        if (visit.Note.EditorOpen) pnlDCTop->ckbPMove->setFocus();
        return;
    case ExitAction::ComposeDischarge:
        // Once composed, the text gets the focus. If not, the one case handled is a move without a
        // destination, where the focus goes to the field still to be filled. Other cases leave it
        // alone.
        if (visit.Discharge.Composed) {
            memDCnote->setFocus();
            memDCnote->moveCursor(QTextCursor::Start);
        } else if (visit.Discharge.Reason == DischargeReason::Moved &&
                   visit.Discharge.MovedTo.isEmpty()) {
            pnlDCTop->edtPMove->setFocus();
        }
        return;
    case ExitAction::SignNote:
        btnComp->setFocus();
        return;
    case ExitAction::SubmitNote:
        // An editor that is still open keeps the focus, so the user can go on with the note.
        if (!visit.Note.EditorOpen) btnComp->setFocus();
        return;
    // If the letter box is open, its first choice gets the focus, otherwise the return date does.
    // The cast gives both branches a common type.
    case ExitAction::CompletedVisitLetter:
        (gbxCA->isVisible() ? static_cast<QWidget*>(rbMC) : dtpNextApp)->setFocus();
        return;
    case ExitAction::MissedAppointmentLetter:
        (gbxMA->isVisible() ? static_cast<QWidget*>(dtpMA) : dtpNextApp)->setFocus();
        return;
    case ExitAction::LetterPreview:
    case ExitAction::LetterClose:
        // The preview may leave the box open, so the focus goes back to the letter button only
        // when the box is gone.
        if (!gbxCA->isVisible()) btnCV->setFocus();
        return;
    case ExitAction::MissedPreview:
    case ExitAction::MissedClose:
        if (!gbxMA->isVisible()) btnMA->setFocus();
        return;
    default:
        return;
    }
}

// Lays out the discharge box for one of two stages: first the reasons with a close button and the
// sign strip below them, then, once composed, the editor with the strip at the bottom. It sets all
// visibility inside the box itself, which is why ShowNote skips those settings for a discharge
// note.
void TExitPage::ShowDischargeNote(const VisitDraft& visit) {
    const DischargeEntry& d = visit.Discharge;
    // A floating box over the tab, like the letter boxes.
    gbxDC->setGeometry(3, 203, 458, 155);
    gbxDC->setTitle("D/C from " + visit.Site.ClinicName + " Anticoagulation Clinic note");
    pnlDCTop->Show(d);
    pnlDCTop->setVisible(!d.Composed);
    // The button was placed for a box 600 wide. In this one, 458 wide, it moves to 458 - 26 = 432.
    btnDCGClose->move(gbxDC->width() - 26, 4);
    btnDCGClose->setVisible(!d.Composed);
    pnlDCedt->setVisible(d.Composed);
    const int w = gbxDC->width();
    if (d.Composed) {
        // The editor between the caption and the sign strip at the bottom.
        pnlDCsign->move(0, gbxDC->height() - pnlDCsign->height() - 2);
        pnlDCedt->setGeometry(0, 14, w, pnlDCsign->y() - 14);
        memDCnote->setGeometry(6, 16, w - 12, pnlDCedt->height() - 18);
        ShowText(lblNBox, "Anticoag Discharge Note:");
        ShowText(btnDC, "&Cancel");
        btnDC->setAccessibleDescription("Click to discard changes to Progress Note.");
    } else {
        // The reasons panel sits at 16, so the strip starts at 106. Raising the strip further down
        // keeps it usable where the two overlap.
        pnlDCsign->move(0, pnlDCTop->y() + 90);
        pnlDCsign->resize(w, pnlDCsign->height());
        ShowText(btnDC, "&View/Edit");
        btnDC->setAccessibleDescription("Click to view and edit Progress Note.");
    }
    pnlDCsign->raise();
    if (d.SignShown) {
        ShowText(btnDCsign, "&Submit Note");
        btnDCsign->setAccessibleDescription("Click to submit the changes to the Progress Note.");
    } else {
        ShowText(btnDCsign, "&Sign Note");
        btnDCsign->setAccessibleDescription(
            "Click to apply your electronic signature to the Progress Note.");
    }
    btnDCsign->setEnabled(d.SignEnabled);
    // The signature field shows in the composed stage, and before that only when signing has been
    // asked for.
    lblDCSign->setVisible(d.Composed || d.SignShown);
    edtSigDC->setVisible(d.Composed || d.SignShown);
    btnDC->setEnabled(true);
    gbxDC->setVisible(true);
    gbxDC->raise();
}

// Brings the note area into one of three states: discharge box, full-page editor for the other
// notes, or closed. It also settles which groups of the page remain visible, so it overrides
// visibility that Show set earlier.
void TExitPage::ShowNote(const VisitDraft& visit) {
    const NoteEntry& note = visit.Note;
    const bool open = note.EditorOpen;
    const bool discharge = open && note.Opener == NoteKind::Discharge;
    if (discharge) {
        ShowDischargeNote(visit);
    } else if (open) {
        // The box takes the size the page has at this moment, and the widgets inside are fitted to
        // that width on each redraw.
        gbxDC->setGeometry(rect());
        pnlDCedt->setGeometry(0, 16, gbxDC->width(), 290);
        memDCnote->setGeometry(6, 16, gbxDC->width() - 12, 290 - 20);
        // QRect's bottom() is the last row inside, hence the + 1: a panel from 16 with height 290
        // ends at 305, which puts the strip at 309.
        pnlDCsign->move(0, pnlDCedt->geometry().bottom() + 1 + 17 - 14);
        pnlDCTop->hide();
        btnDCGClose->hide();
        pnlDCedt->show();
        gbxDC->setTitle(NoteCaption(note.Opener));
        ShowText(lblNBox, NoteLabel(note.Opener));
        ShowText(btnDC, "&Cancel");
        btnDC->setAccessibleDescription("Click to discard changes to Progress Note.");
        ShowText(btnDCsign, "&Submit Note");
        btnDCsign->setAccessibleDescription("Click to submit the changes to the Progress Note.");
        btnDCsign->setEnabled(true);
        gbxDC->raise();
    } else {
        // The captions are reset although the box gets hidden, because the click handlers and the
        // next opening depend on them.
        ShowText(btnDC, "&View/Edit");
        btnDC->setAccessibleDescription("Click to view and edit Progress Note.");
        ShowText(btnDCsign, "&Sign Note");
        btnDCsign->setAccessibleDescription(
            "Click to apply your electronic signature to the Progress Note.");
    }
    if (!discharge) {
        lblDCSign->setVisible(open);
        edtSigDC->setVisible(open);
        gbxDC->setVisible(open);
    }
    // Filled even while the editor is closed, because eventFilter reads this memo to tell whether
    // a note exists.
    ShowLines(memDCnote, note.Lines);
    btnIntakeNote->setEnabled(!note.Submitted);
    btnInterimNote->setEnabled(!note.Submitted);
    btnDCstart->setEnabled(!note.Submitted);

    // The start and interim notes take the place of the return, labs and encounter groups and
    // the two ways out; a letter box and the discharge note that of the letter and note buttons.
    const bool full = open && !discharge;
    pnlLettNote->setVisible(!open && visit.Letter.Open == LetterKind::None);
    // The discharge condition is repeated here. Without it, this line would bring back the group
    // that Show has just hidden for a discharged patient.
    gbxReturnForINR->setVisible(!full && !visit.Profile.Discharged);
    gbxLabs->setVisible(!full);
    gbxRDV->setVisible(!full);
    btnTempSave->setVisible(!full);
    btnComp->setVisible(!full);
}

// Draws both letter boxes from the draft, including the one that is closed, so a box is up to date
// when it opens.
void TExitPage::ShowLetters(const VisitDraft& visit) {
    const LetterEntry& l = visit.Letter;
    // A note made only of blanks and empty lines counts as empty.
    const bool noteEmpty = visit.Note.Lines.join(QString()).trimmed().isEmpty();
    gbxCA->setVisible(l.Open == LetterKind::CompletedVisit);
    gbxMA->setVisible(l.Open == LetterKind::MissedAppointment);
    if (l.Change == MedicationChange::Unset) {
        // Qt does not let the checked button of an exclusive group simply be unchecked, so
        // clearing both takes the helper.
        UncheckRadios(rbMC, rbNoMC);
    } else {
        ShowChecked(rbMC, l.Change == MedicationChange::Changed);
        ShowChecked(rbNoMC, l.Change == MedicationChange::Unchanged);
    }
    // The dose fields and the letter text share the same area of the box, so the fields give way
    // once the letter is composed.
    pnlMChange->setVisible(l.Change == MedicationChange::Changed && !l.Composed);
    ShowChecked(ckbHold, l.Hold);
    ShowText(edtHDays, l.HoldDays);
    ShowChecked(ckbTake, l.Take);
    ShowText(edtTTabs, l.TakeTablets);
    ShowChecked(ckbWS, l.WeeklySchedule);
    lblCL->setVisible(l.Composed);
    memCL->setVisible(l.Composed);
    ShowLines(memCL, l.Text);
    const bool boxTicked = l.Hold || l.Take || l.WeeklySchedule;
    if (l.Composed) {
        ShowText(btnCVL, "&Preview/Print");
        // The longer caption needs 90 instead of 75. Both branches set the width, because the
        // button switches back when a new letter is begun.
        btnCVL->setGeometry(125, btnCVL->y(), 90, btnCVL->height());
        btnCVL->setEnabled(true);
    } else {
        ShowText(btnCVL, "&OK");
        btnCVL->resize(75, btnCVL->height());
        // OK needs a medication change and at least one ticked box: "changed" with nothing ticked
        // leaves it disabled.
        btnCVL->setEnabled(l.Change == MedicationChange::Changed && boxTicked);
    }
    // Instructions can be included only while the note is still empty, and only when there is a
    // composed letter or a ticked box to include.
    ckbCAInclInst->setEnabled(noteEmpty && (l.Composed || boxTicked));
    ShowChecked(ckbCAInclInst, l.IncludeInNote);

    ShowDate(dtpMA, l.MissedDate);
    ShowText(lblNAppt, Dates::ShortDate(visit.Return.NextDraw));
    ShowLines(memMA, l.MissedInstructions);
    // Does not enable the box in the other case, as that is left to eventFilter.
    if (!noteEmpty) ckbMAInclInst->setEnabled(false);
    ShowChecked(ckbMAInclInst, l.IncludeMissedInNote);
}

// The visit choices in the order of VisitType.
QList<QRadioButton*> TExitPage::VisitButtons() const {
    // Position i stands for VisitType(i + 1): rbPharm at position 3 is value 4. Show and Store
    // both count on this, so a new order here would change the visit type that gets stored.
    return {rbOVisit, rbSoffice, rbOclass, rbPharm, rbPhoneS, rbPhoneC, rbLetter};
}

// Sets the flag on the nested widgets as well as the group. A child disabled on its own would stay
// disabled if only the group were enabled.
void TExitPage::EnableChildControls(QWidget* group, bool enabled) {
    for (QWidget* child : group->findChildren<QWidget*>())
        child->setEnabled(enabled);
    group->setEnabled(enabled);
}

// Redraws the whole page from the draft. The flag stays set until the last line, so that the
// writes made here and in ShowLetters and ShowNote are not reported as edits. A return added in
// between would have to clear it.
void TExitPage::Show(const VisitDraft& visit) {
    m_showing = true;
    const SiteParameters& site = visit.Site;
    const PatientProfile& p = visit.Profile;

    ShowDate(dtpNextApp, visit.Return.NextDraw);
    ShowTime(dtpAppTime, visit.Return.AppointmentTime);
    ShowChecked(ckbPlusDay, visit.Return.NextDayCallback);
    // A discharged patient does not return.
    gbxReturnForINR->setVisible(!p.Discharged);
    dtpNextApp->setVisible(!p.Discharged);
    ShowText(lblNoDraw, p.Texts.NoDraw);
    pnlNoDraw->setVisible(p.Texts.NoDrawShown);

    ShowChecked(ckbINROrder, visit.Orders.Inr);
    ShowChecked(ckbCBC, visit.Orders.Cbc);

    const QList<QRadioButton*> visits = VisitButtons();
    // The reverse of the numbering in VisitButtons: value 4 gives position 3. A negative result
    // means that no visit type is chosen.
    const int chosen = int(visit.Encounter.Type) - 1;
    for (int i = 0; i < visits.size(); ++i)
        if (i == chosen) visits[i]->setChecked(true);
    if (chosen < 0)
        for (QRadioButton* r : visits)
            if (r->isChecked()) {
                // An exclusive radio button refuses to be unchecked, so the exclusivity is lifted
                // just for this change.
                r->setAutoExclusive(false);
                r->setChecked(false);
                r->setAutoExclusive(true);
            }
    ShowChecked(ckbAddt, visit.Encounter.AdditionalTime);
    ShowChecked(ckbCBOC, visit.Encounter.CbocLab);
    ShowChecked(ckbNone, visit.Encounter.DoNotFile);
    ShowText(edtICD9, p.IndicationCode);

    // What the clinic's parameters switch on and off, once they are loaded.
    if (site.Configured()) {
        // A past INR disables this group again further down, so that step has to stay after this
        // one.
        EnableChildControls(gbxRDV, site.EncountersFiled());
        // A local order needs an order item from the site and a patient who is not discharged.
        // Only the enabled state changes here; the tick keeps the draft's value.
        ckbINROrder->setEnabled(!p.Discharged && !site.InrOrderItem.isEmpty());
        ckbCBC->setEnabled(!p.Discharged && !site.CbcOrderItem.isEmpty());
        const bool times = site.AppointmentTimesOn();
        dtpAppTime->setVisible(times);
        dtpAppTime->setEnabled(times);
        // The time field starts at 124 and is 70 wide, so its right edge is 193 and the group
        // becomes 193 + 1 + 10 = 204 wide.
        gbxReturnForINR->resize(times ? dtpAppTime->geometry().right() + 1 + 10
                                      : kReturnGroupNarrowWidth,
                                gbxReturnForINR->height());
        ShowText(lblICD9, site.IcdCaption());
    } else if (p.Discharged) {
        // Before the site's parameters are loaded, the discharge alone is enough to turn the
        // orders off.
        ckbINROrder->setEnabled(false);
        ckbCBC->setEnabled(false);
    }
    // A past INR files no encounter and cannot be saved temporarily.
    if (visit.Inr.PastINR) EnableChildControls(gbxRDV, false);
    btnTempSave->setEnabled(!visit.Inr.PastINR);
    ShowLetters(visit);
    // Runs after the visibility settings above, because it has the final say on the groups an open
    // note replaces.
    ShowNote(visit);
    m_showing = false;
}

// Copies the controls into the draft. The medication change and the open letter are not read here:
// the page reports them as actions instead. Fields that are shown only at some stages are read
// only at those stages, so leftover control text does not replace the draft's.
void TExitPage::Store(VisitDraft& visit) const {
    visit.Return.NextDraw = dtpNextApp->date();
    // The appointment time is taken by its own check (07:00 to 17:59).
    visit.Return.NextDayCallback = ckbPlusDay->isChecked();
    visit.Orders.Inr = ckbINROrder->isChecked();
    visit.Orders.Cbc = ckbCBC->isChecked();
    const QList<QRadioButton*> visits = VisitButtons();
    // Reset first, so that the type is None when no button is checked.
    visit.Encounter.Type = VisitType::None;
    for (int i = 0; i < visits.size(); ++i)
        if (visits[i]->isChecked()) visit.Encounter.Type = VisitType(i + 1);
    visit.Encounter.AdditionalTime = ckbAddt->isChecked();
    visit.Encounter.CbocLab = ckbCBOC->isChecked();
    visit.Encounter.DoNotFile = ckbNone->isChecked();
    visit.Profile.IndicationCode = edtICD9->text();

    // With the editor closed, the draft's own lines stay as they are.
    if (visit.Note.EditorOpen) visit.Note.Lines = Paragraphs(memDCnote);
    if (visit.Note.EditorOpen && visit.Note.Opener == NoteKind::Discharge)
        pnlDCTop->Store(visit.Discharge);
    LetterEntry& l = visit.Letter;
    l.Hold = ckbHold->isChecked();
    l.Take = ckbTake->isChecked();
    l.WeeklySchedule = ckbWS->isChecked();
    l.HoldDays = edtHDays->text();
    l.TakeTablets = edtTTabs->text();
    // Before the letter is composed the memo is hidden, and its content is not taken over.
    if (l.Composed) l.Text = Paragraphs(memCL);
    l.IncludeInNote = ckbCAInclInst->isChecked();
    l.MissedDate = dtpMA->date();
    l.MissedInstructions = Paragraphs(memMA);
    l.IncludeMissedInNote = ckbMAInclInst->isChecked();
}

// Marks the return date as required by field colour and group title. Show changes neither, so the
// marking survives later redraws.
void TExitPage::ShowNewPatient() {
    SetBase(dtpNextApp, kRequiredColour);
    gbxReturnForINR->setTitle(RequiredCaption(gbxReturnForINR->title()));
}

// Nothing in this class enables the button again, so the letter stays unavailable across redraws.
void TExitPage::DisableMissedAppointmentLetter() {
    btnMA->setEnabled(false);
}

void TExitPage::SetTextTabStops() {
    TabStopWhenText(lblNoDraw);
}
