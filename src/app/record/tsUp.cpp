#include "tsUp.h"

#include "messagebox.h"
#include "recordlogic.h"
#include "uikit.h"

#include <QFrame>

using namespace UiKit;

namespace {

void SetMemoEnabled(QPlainTextEdit* memo, bool enabled) {
    memo->setEnabled(enabled);
    memo->setReadOnly(!enabled);
    QPalette p = memo->palette();
    p.setColor(QPalette::Base, enabled ? QColor(Qt::white) : QColor(0xD4, 0xD0, 0xC8));
    memo->setPalette(p);
}

QLineEdit* DateField(QWidget* parent, const char* name, int x, int y, int maxLength,
                     const QString& hint) {
    QLineEdit* e = Edit(parent, name, x, y, 86);
    e->setMaxLength(maxLength);
    e->setToolTip(hint);
    return e;
}

} // namespace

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
    ckbNoStop->hide();
    ckbDC = Check(g, "ckbDC", "d/c from clinic", 100, 120, 104);

    lblComplexity = Label(g, "lblComplexity", "Level of complexity:", 8, 146, 190);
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
    SetMemoEnabled(memPeople, false);
    for (QPlainTextEdit* m : {memRisk, memSpInE, memPeople})
        m->setLineWrapMode(QPlainTextEdit::NoWrap);

    btnCUpdate = Button(g, "btnCUpdate", "&Apply", 410, 318, 85);
    btnCUpdate->setToolTip("Apply changes and continue");
    btnSExit = Button(g, "btnSExit", "&Save/Exit", 503, 318, 85);
    btnSExit->setToolTip("Save changes and close the program.  No flowsheet entry is made.");

    connect(ckbPmsg, &QCheckBox::toggled, this, &TPreferencesPage::ckbPmsgClick);
    connect(ckbRestrict, &QCheckBox::toggled, pnlRestrict, &QWidget::setVisible);
    connect(btnCUpdate, &QPushButton::clicked, this, &TPreferencesPage::btnCUpdateClick);
    connect(btnROK, &QPushButton::clicked, this, &TPreferencesPage::btnROKClick);
    connect(btnRCan, &QPushButton::clicked, this, &TPreferencesPage::btnRCanClick);
}

QList<QCheckBox*> TPreferencesPage::NoDrawBoxes() const {
    return {ckbRM, ckbRT, ckbRW, ckbRTh, ckbRF};
}

QStringList TPreferencesPage::PeopleLines() const {
    return MemoTextLines(memPeople->toPlainText());
}

void TPreferencesPage::ckbPmsgClick(bool ticked) {
    if (!ticked) memPeople->clear();
    SetMemoEnabled(memPeople, ticked);
}

void TPreferencesPage::btnCUpdateClick() {
    const Targets& t = m_targets;
    // Morning medication.
    TakesAMMeds = ckbAMmeds->isChecked() ? "1" : "0";
    if (t.lblAM) t.lblAM->setVisible(ckbAMmeds->isChecked());
    // Answering-machine permission.
    if (ckbMsg->isChecked()) {
        MessagePermission = "2";
        if (t.lblMSG) t.lblMSG->setText("OK to leave anticoag information on answering machine. ");
    } else {
        MessagePermission = "1";
        if (t.lblMSG)
            t.lblMSG->setText(
                "Pt has not given permission to leave anticoag messages on answering machine. ");
    }
    // Level of complexity; discharged counts as 2.
    if (rbStand->isChecked()) {
        if (t.lblComplex) t.lblComplex->hide();
        Complexity = 0;
    } else if (rbComp->isChecked()) {
        if (t.lblComplex) t.lblComplex->show();
        Complexity = 1;
    }
    if (ckbDC->isChecked()) Complexity = 2;
    // Signed agreement.
    SignedAgreement = ckbSA->isChecked() ? "Y" : "N";
    if (t.lblSign)
        t.lblSign->setText(ckbSA->isChecked() ? "Pt has a signed agreement."
                                              : "NO signed agreement");
    // The people allowed to take messages.
    if (ckbPmsg->isChecked()) {
        if (t.sbxPMsg) t.sbxPMsg->show();
        if (t.lblPMsg) t.lblPMsg->show();
        PeopleText.clear();
        const QStringList lines = PeopleLines();
        if (lines.isEmpty()) {
            ckbPmsg->setChecked(false);
        } else {
            PeopleText = PeopleSentence(lines);
            if (!lines.first().isEmpty()) {
                if (t.lblPMsg)
                    t.lblPMsg->setText("OK to leave anticoag message with " +
                                       PeopleLabelText(PeopleText));
            } else {
                ShowMessageBox("Please enter person(s) allowed to take message",
                               "Identify Person(s)", MB_OK | MB_ICONWARNING);
            }
        }
    }
    emit PreferencesApplied();
}

void TPreferencesPage::btnROKClick() {
    btnROK->resize(50, btnROK->height());
    btnROK->setText("&Revise");
    NoDrawDays.clear();
    const QList<QCheckBox*> boxes = NoDrawBoxes();
    for (int d = 0; d < 5; ++d)
        if (boxes[d]->isChecked()) NoDrawDays += QString::number(d + 1);
    ShowMessageBox("Changes will be made upon completion of the visit.",
                   "Changes Applied on Completion", MB_OK | MB_ICONINFORMATION);
    static const char* const names[] = {"Mon", " Tues", " Wed", " Thurs", " Fri"};
    QString label;
    for (int d = 0; d < 5; ++d)
        if (NoDrawDays.contains(QString::number(d + 1))) label += QString::fromLatin1(names[d]);
    if (m_targets.lblNoDraw) m_targets.lblNoDraw->setText(label);
    if (m_targets.pnlNoDraw) m_targets.pnlNoDraw->show();
}

void TPreferencesPage::btnRCanClick() {
    ckbRestrict->setChecked(false);
    for (QCheckBox* box : NoDrawBoxes())
        box->setChecked(false);
    btnROK->resize(20, btnROK->height());
    btnROK->setText("&OK");
    pnlRestrict->hide();
    if (m_targets.pnlNoDraw) m_targets.pnlNoDraw->hide();
}
