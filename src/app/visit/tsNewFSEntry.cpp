#include "tsNewFSEntry.h"

#include "uikit.h"

#include <QComboBox>
#include <QFrame>

using namespace UiKit;

TNewEntryPage::TNewEntryPage(QWidget* parent) : QWidget(parent) {
    setObjectName("tsNewFSEntry");

    gbxDailyDosing = Group(this, "gbxDailyDosing", "Current Daily Dosing", 4, 2, 330, 170);
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    QLineEdit** tablets[] = {&edtCTSun, &edtCTMon, &edtCTTue, &edtCTWed,
                             &edtCTThu, &edtCTFri, &edtCTSat};
    QLineEdit** mg[] = {&edtCMSun, &edtCMMon, &edtCMTue, &edtCMWed,
                        &edtCMThu, &edtCMFri, &edtCMSat};
    Label(gbxDailyDosing, "lblTabs", "Tablets", 6, 58, 44);
    Label(gbxDailyDosing, "lblMgs", "mg", 6, 86, 44);
    for (int d = 0; d < 7; ++d) {
        const int x = 50 + d * 34;
        Label(gbxDailyDosing, QByteArray("lblDay").append(days[d]).constData(), days[d], x, 36, 32);
        *tablets[d] =
            Edit(gbxDailyDosing, QByteArray("edtCT").append(days[d]).constData(), x, 55, 32);
        *mg[d] = Edit(gbxDailyDosing, QByteArray("edtCM").append(days[d]).constData(), x, 83, 32);
        (*tablets[d])->setEnabled(false);
        (*mg[d])->setEnabled(false);
    }
    Label(gbxDailyDosing, "lblTotal", "Total", 290, 36, 34);
    edtTotT = Edit(gbxDailyDosing, "edtTotT", 290, 55, 34);
    edtTotM = Edit(gbxDailyDosing, "edtTotM", 290, 83, 34);
    edtTotT->setEnabled(false);
    edtTotM->setEnabled(false);
    lblPillStrength = Label(gbxDailyDosing, "lblPillStrength", "Pill Strength (mg):", 6, 19, 100);
    cboPS = Named(new QComboBox(gbxDailyDosing), "cboPS", 108, 15, 70, 21);
    cboPS->setEditable(true);
    cboPS->addItems({"1", "2", "2.5", "3", "4", "5", "6", "7.5", "10"});
    cboPS->setCurrentIndex(-1);
    lblAM = Label(gbxDailyDosing, "lblAM", "Takes AM meds", 200, 19, 110);
    lblAM->hide();
    ckbTWD = Check(gbxDailyDosing, "ckbTWD", "Record total weekly dose", 6, 114, 200);
    ckbTWD->setChecked(true);

    pnlNComm = Named(new QFrame(this), "pnlNComm", 338, 2, 260, 330);
    pnlNComm->setFrameShape(QFrame::StyledPanel);
    lblFSentry = Label(pnlNComm, "lblFSentry", "New Flow Sheet Entry:", 6, 4, 200);
    Label(pnlNComm, "lblNINR", "INR:", 6, 24, 70);
    lblNINRval = Label(pnlNComm, "lblNINRval", {}, 80, 24, 80);
    Label(pnlNComm, "lblNidateCap", "INR Date:", 6, 42, 70);
    lblNidate = Label(pnlNComm, "lblNidate", {}, 80, 42, 100);
    Label(pnlNComm, "lblNdateCap", "Note Date:", 6, 60, 70);
    lblNdate = Label(pnlNComm, "lblNdate", {}, 80, 60, 100);
    Label(pnlNComm, "lblNTWD", "TWD:", 6, 78, 70);
    lblNTWDval = Label(pnlNComm, "lblNTWDval", {}, 80, 78, 100);
    Label(pnlNComm, "lblPtNote", "Patient Notice:", 6, 98, 100);
    edtPtNote = Edit(pnlNComm, "edtPtNote", 6, 114, 246);
    Label(pnlNComm, "lblNCom", "Comments:", 6, 140, 100);
    memNCom = Memo(pnlNComm, "memNCom", 6, 156, 246, 136);
    btnNEntry = Button(pnlNComm, "btnNEntry", "&Update", 177, 298, 75);
}

QList<QLineEdit*> TNewEntryPage::TabletFields() const {
    return {edtCTSun, edtCTMon, edtCTTue, edtCTWed, edtCTThu, edtCTFri, edtCTSat};
}

QList<QLineEdit*> TNewEntryPage::MgFields() const {
    return {edtCMSun, edtCMMon, edtCMTue, edtCMWed, edtCMThu, edtCMFri, edtCMSat};
}
