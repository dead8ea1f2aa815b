/*
 * Builds the Complications page and moves its values between the controls and
 * VisitDraft::Complications. User changes leave as signals: a complication box with its index, the
 * comment box by its own signal, the date and comment text as Edited. The page changes neither the
 * visit nor its own layout in response; the receiver calls Store or updates the visit, then Show.
 * Boxes fixes the index order that Show, Store, Captions and BoxToggled share.
 */
#include "tsComplications.h"

#include "uikit.h"
#include "visitdraft.h"

using namespace UiKit;

TComplicationsPage::TComplicationsPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsComplications");

    lblComplications = Label(this, "lblComplications", "Complications", 8, 2, 200);
    lblBleeding = Label(this, "lblBleeding", "Bleeding", 8, 20, 100);
    lblMajor = Label(this, "lblMajor", "Major", 16, 36, 100);
    ckbMCDeath = Check(this, "ckbMCDeath", "Death", 16, 52, 280);
    ckbMCDeath->setToolTip("Major Bleeding Complication: Resulting in Death");
    ckbMCR = Check(this, "ckbMCR", "Bleed into critical area or organ", 16, 70, 280);
    ckbMCR->setToolTip(
        "Major Bleed into critical area or organ (e.g., Intracranial, Retroperitoneal, etc.)");
    ckbMCH = Check(this, "ckbMCH", "Resulting in hospitalization", 16, 88, 280);
    ckbMCH->setToolTip("Major Bleeding Complication: Resulting in Hospitalization");
    ckbMChgb = Check(this, "ckbMChgb", "Drop in hemoglobin of 2gm/dl or more", 16, 106, 280);
    ckbMChgb->setToolTip("Major Bleeding Complication: Drop in Hemoglobin of 2 milligrams per "
                         "deciliter or more");
    ckbMCtran = Check(this, "ckbMCtran", "Requiring transfusion of 2 or more units", 16, 124, 280);
    ckbMCtran->setToolTip(
        "Major Bleeding Complication: Requiring transfusion of 2 or more units of blood");
    ckbMCother = Check(this, "ckbMCother", "Other (add comment)", 16, 142, 280);
    ckbMCother->setToolTip("Other Major Bleeding Complication: add comment");

    lblMinor = Label(this, "lblMinor", "Minor", 16, 164, 100);
    // The caption is empty because the text stands in the memo beside it, so Captions returns an
    // empty string at index 6.
    ckbMinorC = Check(this, "ckbMinorC", {}, 16, 182, 17);
    ckbMinorC->setToolTip(
        "Minor Bleeding Complication: Any other (ecchymosis, epistaxis, hematuria, etc.) without "
        "a definable cause (i.e. hematuria r/t UTI, bruise r/t trauma, epistaxis r/t URI, etc.).");
    memMinorC = Memo(this, "memMinorC", 36, 180, 262, 62);
    // Read-only and frameless, so that the memo reads as a wrapped caption for ckbMinorC.
    memMinorC->setReadOnly(true);
    memMinorC->setFrameShape(QFrame::NoFrame);
    memMinorC->setPlainText("Any other bleeding complication  (ecchymosis, \n"
                            "epistaxis, hematuria, etc.)  without a definable \n"
                            "cause (i.e. hematuria r/t UTI, bruise r/t trauma, \n"
                            "epistaxis r/t URI, etc.).");

    lblThrombosis = Label(this, "lblThrombosis", "Thrombosis", 8, 246, 100);
    ckbTT = Check(this, "ckbTT", "Thrombotic event: EXPLAIN", 16, 262, 280);
    Label(this, "lblRecurrence",
          "Any recurrence of thromobotic event (DVT, PE, TIA, CVA, arterial thrombus)", 16, 280,
          300, 28)
        ->setWordWrap(true);

    Label(this, "lblDtpComp", "Date of complication:", 310, 20, 130);
    dtpComp = DatePicker(this, "dtpComp", 444, 17, 110);
    dtpComp->setToolTip("Enter the date when the complication occurred");
    ckbCC = Check(this, "ckbCC", "Complication Comment:", 310, 48, 200);
    gbxComments = Group(this, "gbxComments", "Comments:", 310, 68, 280, 120);
    memMCother = Memo(gbxComments, "memMCother", 8, 18, 264, 94);
    memMCother->setWordWrapMode(QTextOption::WordWrap);
    memMCother->setAccessibleName("Enter comments pertaining to the compication(s)");
    // Starts hidden; from then on Show decides, by the visit's CommentTicked.
    gbxComments->hide();
    Label(this, "lblRule", QString(46, QLatin1Char('_')), 310, 190, 280);
    lblARTReminder = Label(this, "lblARTReminder",
                           "Reminder: Enter any and all observed adverse events into the Adverse "
                           "Reaction Tracking (ART) package using Mendex.",
                           310, 208, 280, 44);
    lblARTReminder->setWordWrap(true);
    // A label takes no focus by default; this lets the reminder be reached by Tab or a click.
    lblARTReminder->setFocusPolicy(Qt::StrongFocus);

    btnFileC = Button(this, "btnFileC", "File complication and &EXIT", 310, 262, 180);
    btnFileC->setToolTip("Click to file complication and exit program");
    btnCCom = Button(this, "btnCCom", "&File on completion", 310, 292, 130);
    btnCCom->setToolTip("Click to file complication upon completion of the session");
    btnXComp = Button(this, "btnXComp", "&Cancel", 446, 292, 80);
    btnXComp->setToolTip("Click to cancel complication entry");

    // Shared by the date and the comment text, the two values whose changes carry no argument.
    const auto edited = [this] {
        if (!m_showing) emit Edited();
    };
    const QList<QCheckBox*> boxes = Boxes();
    // The index is captured by value, so each box reports its own position: ckbMCDeath sends 0 and
    // ckbTT sends 7.
    for (int i = 0; i < boxes.size(); ++i)
        connect(boxes[i], &QCheckBox::toggled, this, [this, i](bool on) {
            if (!m_showing) emit BoxToggled(i, on);
        });
    connect(ckbCC, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_showing) emit CommentToggled(on);
    });
    connect(btnFileC, &QPushButton::clicked, this, &TComplicationsPage::FileAndExitClicked);
    connect(btnCCom, &QPushButton::clicked, this, &TComplicationsPage::FileOnCompletionClicked);
    connect(btnXComp, &QPushButton::clicked, this, &TComplicationsPage::CancelClicked);
    connect(dtpComp, &QDateEdit::dateChanged, this, edited);
    connect(memMCother, &QPlainTextEdit::textChanged, this, edited);
}

// The position in this list is the index into ComplicationEntry::Ticked and the argument of
// BoxToggled. Moving or inserting a box here shifts the meaning of both, so the order has to
// change together with ComplicationBox.
QList<QCheckBox*> TComplicationsPage::Boxes() const {
    return {ckbMCDeath, ckbMCR, ckbMCH, ckbMChgb, ckbMCtran, ckbMCother, ckbMinorC, ckbTT};
}

// Setting the controls fires their change signals; m_showing keeps these from being reported as
// the user's. It must be cleared again at the end, or the page would stop reporting edits.
void TComplicationsPage::Show(const VisitDraft& visit) {
    m_showing = true;
    const ComplicationEntry& c = visit.Complications;
    const QList<QCheckBox*> boxes = Boxes();
    for (int i = 0; i < boxes.size(); ++i)
        ShowChecked(boxes[i], c.Ticked[size_t(i)]);
    ShowDate(dtpComp, c.Date);
    ShowChecked(ckbCC, c.CommentTicked);
    ShowLines(memMCother, c.CommentLines);
    // Ticking ckbCC does not open the group by itself: CommentToggled goes out, and the group
    // appears once the visit holds the tick and Show runs.
    gbxComments->setVisible(c.CommentTicked);
    m_showing = false;
}

// Follows the order of Boxes, so a caption and its tick have the same index.
QStringList TComplicationsPage::Captions() const {
    QStringList captions;
    for (QCheckBox* b : Boxes())
        captions << b->text();
    return captions;
}

// Overwrites all the values that Show displays. The comment lines are stored even when ckbCC is
// unticked and their group is hidden.
void TComplicationsPage::Store(VisitDraft& visit) const {
    ComplicationEntry& c = visit.Complications;
    const QList<QCheckBox*> boxes = Boxes();
    for (int i = 0; i < boxes.size(); ++i)
        c.Ticked[size_t(i)] = boxes[i]->isChecked();
    c.Date = dtpComp->date();
    c.CommentTicked = ckbCC->isChecked();
    c.CommentLines = Paragraphs(memMCother);
}

// Disables only the button that files at once; filing on completion stays available. Nothing on
// this page enables the button again.
void TComplicationsPage::ShowNewPatient() {
    btnFileC->setEnabled(false);
}

// Separate from the constructor so that the headings join the Tab order only when it is called;
// otherwise Tab would stop on plain text for everyone.
void TComplicationsPage::SetTextTabStops() {
    for (QWidget* w : std::initializer_list<QWidget*>{lblComplications, lblBleeding, lblMajor,
                                                      lblMinor, lblThrombosis, lblARTReminder})
        TabStop(w);
}
