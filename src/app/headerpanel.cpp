#include "headerpanel.h"

#include "uikit.h"

#include "qvcombobox.h"

#include <QComboBox>
#include <QFont>
#include <QScrollArea>

using namespace UiKit;

QStringList THeaderPanel::DesignIndications() {
    return {"A Fib", "A Flutter", "CVA",          "DVT",        "Hypercoag state",
            "PE",    "TIA",       "Valve-tissue", "Valve-Mech", "other"};
}

QStringList THeaderPanel::GoalItems() {
    return {"1.5-2.5", "2.0-3.0", "2.5-3.5", "Other"};
}

THeaderPanel::THeaderPanel(QWidget* parent) : QFrame(parent) {
    setObjectName("pnlTop");
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(187);

    lblPname = Label(this, "lblPname", {}, 8, 4, 280, 20);
    QFont bold = lblPname->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lblPname->setFont(bold);
    lblSSN = Label(this, "lblSSN", {}, 8, 25, 76);
    lblComplex = Label(this, "lblComplex", "Complex Patient", 86, 25, 92);
    lblComplex->setStyleSheet("color: red;");
    lblComplex->hide();
    lblTemp = Label(this, "lblTemp", "Incomplete Entry", 180, 25, 110);
    lblTemp->setStyleSheet("color: blue;");
    lblTemp->hide();

    lblSiteName = Label(this, "lblSiteName", "Clinic Name:", 8, 48, 112);
    cbxSite = Named(new TQVComboBox(this), "cbxSite", 120, 45, 168, 21);
    cbxSite->SetPieces("1");
    cbxSite->SetSorted(true);
    cbxSite->SetListItemsOnly(true);
    cbxSite->setToolTip("Choose the Clinic which is following the patient");

    lblAutoPrimIndicCap = Label(this, "lblAutoPrimIndicCap", "Primary Indication:", 8, 72, 112);
    lblAutoPrimIndic = Label(this, "lblAutoPrimIndic", {}, 120, 72, 168);
    lblAutoPrimIndicCap->hide();
    lblAutoPrimIndic->hide();

    lblIndication = Label(this, "lblIndication", "Primary Indication:", 8, 95, 112);
    cbxIndic = Named(new TQVComboBox(this), "cbxIndic", 120, 92, 168, 21);
    cbxIndic->SetPieces("1");
    cbxIndic->SetSorted(false);
    cbxIndic->SetItems(DesignIndications());

    lblINRGoal = Label(this, "lblINRGoal", "INR Goal:", 8, 120, 112);
    cbxINRGoal = Named(new QComboBox(this), "cbxINRGoal", 120, 117, 90, 21);
    cbxINRGoal->setEditable(true);
    cbxINRGoal->setInsertPolicy(QComboBox::NoInsert);
    cbxINRGoal->addItems(GoalItems());
    cbxINRGoal->setCurrentIndex(-1);
    cbxINRGoal->setToolTip("Choose the INR range you'd like the patient to achieve");

    pnlINR = Named(new QFrame(this), "pnlINR", 8, 143, 280, 38);
    pnlINR->setFrameShape(QFrame::Panel);
    pnlINR->setFrameShadow(QFrame::Raised);
    pnlINR->setAutoFillBackground(true);
    lblLastINR = Label(pnlINR, "lblLastINR", "Last INR:", 6, 10, 60);
    lblINRval = Label(pnlINR, "lblINRval", {}, 70, 8, 70, 20);
    lblINRval->setFont(bold);
    lblINRdt = Label(pnlINR, "lblINRdt", {}, 150, 10, 120);

    gbxContactInfo =
        Group(this, "gbxContactInfo", "Official Contact Information", 296, 2, 307, 112);
    lblSadr1 = Label(gbxContactInfo, "lblSadr1", {}, 8, 18, 290, 14);
    lblSadr2 = Label(gbxContactInfo, "lblSadr2", {}, 8, 32, 290, 14);
    lblSadr3 = Label(gbxContactInfo, "lblSadr3", {}, 8, 46, 290, 14);
    lblCSZ = Label(gbxContactInfo, "lblCSZ", {}, 8, 60, 290, 14);
    lblHfone = Label(gbxContactInfo, "lblHfone", "Home Phone:", 8, 76, 290, 14);
    lblWfone = Label(gbxContactInfo, "lblWfone", "Work Phone:", 8, 92, 290, 14);

    gbxICD = Group(this, "gbxICD", "New Indication", 296, 2, 307, 112);
    lblNIndic = Label(gbxICD, "lblNIndic", "Indication:", 8, 24, 70);
    edtNIndic = Edit(gbxICD, "edtNIndic", 80, 21, 216);
    edtNIndic->setToolTip("Enter the text for the new indication");
    lblNICD9 = Label(gbxICD, "lblNICD9", "ICD-9 code:", 8, 52, 70);
    edtNICD9 = Edit(gbxICD, "edtNICD9", 80, 49, 90);
    edtNICD9->setToolTip("Enter the ICD-9-CM Code for the new indication");
    btnNIOK = Button(gbxICD, "btnNIOK", "OK", 180, 80, 55);
    btnNIClose = Button(gbxICD, "btnNIClose", "X", 241, 80, 55);
    gbxICD->hide();

    gbxINRset = Group(this, "gbxINRset", "Set Other Goal Range", 296, 2, 307, 112);
    lblMin = Label(gbxINRset, "lblMin", "Minimum:", 8, 24, 70);
    edtMin = Edit(gbxINRset, "edtMin", 80, 21, 60);
    lblMax = Label(gbxINRset, "lblMax", "Maximum:", 8, 52, 70);
    edtMax = Edit(gbxINRset, "edtMax", 80, 49, 60);
    btnNGOK = Button(gbxINRset, "btnNGOK", "OK", 180, 80, 55);
    btnNGClose = Button(gbxINRset, "btnNGClose", "X", 241, 80, 55);
    gbxINRset->hide();

    // The answering-machine text may take two lines.
    lblMSG = Label(this, "lblMSG", {}, 296, 116, 307, 28);
    lblMSG->setWordWrap(true);
    lblMSG->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSign = Label(this, "lblSign", {}, 296, 145, 307, 14);
    sbxPMsg = Named(new QScrollArea(this), "sbxPMsg", 296, 160, 307, 25);
    sbxPMsg->setFrameShape(QFrame::NoFrame);
    lblPMsg = new QLabel(sbxPMsg);
    lblPMsg->setObjectName("lblPMsg");
    lblPMsg->setTextFormat(Qt::PlainText);
    lblPMsg->setWordWrap(true);
    sbxPMsg->setWidget(lblPMsg);
    sbxPMsg->setWidgetResizable(true);
}
