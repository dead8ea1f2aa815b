#include "tsExit.h"

#include "uikit.h"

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
}
