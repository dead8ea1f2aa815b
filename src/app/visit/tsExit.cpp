#include "tsExit.h"

#include "uikit.h"
#include "visitdraft.h"

using namespace UiKit;

TExitPage::TExitPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsExit");

    gbxReturnForINR =
        Group(this, "gbxReturnForINR", "Return for INR Draw", 4, 4, kReturnGroupNarrowWidth, 106);
    dtpNextApp = DatePicker(gbxReturnForINR, "dtpNextApp", 8, 20, 110);
    dtpAppTime = TimePicker(gbxReturnForINR, "dtpAppTime", 124, 20, 70);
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
    ckbINROrder->setChecked(true);
    ckbCBC = Check(gbxLabs, "ckbCBC", "Order Local C&BC", 8, 38, 200);

    pnlLettNote = Named(new QFrame(this), "pnlLettNote", 4, 216, kReturnGroupNarrowWidth, 130);
    Label(pnlLettNote, "lblLetters", "Letters:", 2, 0, 100);
    btnMA = Button(pnlLettNote, "btnMA", "Missed &Appointment ", 2, 16, 210);
    btnCV = Button(pnlLettNote, "btnCV", "Completed &Visit", 2, 44, 210);
    Label(pnlLettNote, "lblNotes", "Notes:", 2, 74, 100);
    btnIntakeNote = Button(pnlLettNote, "btnIntakeNote", "Inta&ke Note", 2, 90, 104);
    btnInterimNote = Button(pnlLettNote, "btnInterimNote", "Inte&rim Note", 108, 90, 104);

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

    const auto edited = [this] {
        if (!m_showing) emit Edited();
    };
    connect(dtpNextApp, &QDateEdit::dateChanged, this, edited);
    connect(dtpAppTime, &QTimeEdit::timeChanged, this, edited);
    connect(edtICD9, &QLineEdit::textChanged, this, edited);
    QList<QAbstractButton*> buttons{ckbPlusDay, ckbINROrder, ckbCBC, ckbAddt, ckbCBOC, ckbNone};
    for (QRadioButton* r : VisitButtons())
        buttons << r;
    for (QAbstractButton* b : buttons)
        connect(b, &QAbstractButton::toggled, this, edited);
}

// The visit choices in the order of VisitType.
QList<QRadioButton*> TExitPage::VisitButtons() const {
    return {rbOVisit, rbSoffice, rbOclass, rbPharm, rbPhoneS, rbPhoneC, rbLetter};
}

void TExitPage::EnableChildControls(QWidget* group, bool enabled) {
    for (QWidget* child : group->findChildren<QWidget*>())
        child->setEnabled(enabled);
    group->setEnabled(enabled);
}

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
    const int chosen = int(visit.Encounter.Type) - 1;
    for (int i = 0; i < visits.size(); ++i)
        if (i == chosen) visits[i]->setChecked(true);
    if (chosen < 0)
        for (QRadioButton* r : visits)
            if (r->isChecked()) {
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
        EnableChildControls(gbxRDV, site.EncountersFiled());
        ckbINROrder->setEnabled(!p.Discharged && !site.InrOrderItem.isEmpty());
        ckbCBC->setEnabled(!p.Discharged && !site.CbcOrderItem.isEmpty());
        const bool times = site.AppointmentTimesOn();
        dtpAppTime->setVisible(times);
        dtpAppTime->setEnabled(times);
        gbxReturnForINR->resize(times ? dtpAppTime->geometry().right() + 1 + 10
                                      : kReturnGroupNarrowWidth,
                                gbxReturnForINR->height());
        ShowText(lblICD9, site.IcdCaption());
    } else if (p.Discharged) {
        ckbINROrder->setEnabled(false);
        ckbCBC->setEnabled(false);
    }
    // A past INR files no encounter and cannot be saved temporarily.
    if (visit.Inr.PastINR) EnableChildControls(gbxRDV, false);
    btnTempSave->setEnabled(!visit.Inr.PastINR);
    m_showing = false;
}

void TExitPage::Store(VisitDraft& visit) const {
    visit.Return.NextDraw = dtpNextApp->date();
    // The appointment time is taken by its own check (07:00 to 17:59).
    visit.Return.NextDayCallback = ckbPlusDay->isChecked();
    visit.Orders.Inr = ckbINROrder->isChecked();
    visit.Orders.Cbc = ckbCBC->isChecked();
    const QList<QRadioButton*> visits = VisitButtons();
    visit.Encounter.Type = VisitType::None;
    for (int i = 0; i < visits.size(); ++i)
        if (visits[i]->isChecked()) visit.Encounter.Type = VisitType(i + 1);
    visit.Encounter.AdditionalTime = ckbAddt->isChecked();
    visit.Encounter.CbocLab = ckbCBOC->isChecked();
    visit.Encounter.DoNotFile = ckbNone->isChecked();
    visit.Profile.IndicationCode = edtICD9->text();
}

void TExitPage::ShowNewPatient() {
    SetBase(dtpNextApp, kRequiredColour);
    gbxReturnForINR->setTitle(RequiredCaption(gbxReturnForINR->title()));
}

void TExitPage::DisableMissedAppointmentLetter() {
    btnMA->setEnabled(false);
}

void TExitPage::SetTextTabStops() {
    TabStopWhenText(lblNoDraw);
}
