#include "windowaccess.h"

namespace {

TAccessEntry Text(const char* component, const char* text) {
    return {QString::fromLatin1(component), QString::fromLatin1(text), {}, {}};
}
TAccessEntry Label(const char* component, const char* label) {
    return {QString::fromLatin1(component), {}, QString::fromLatin1(label), {}};
}
TAccessEntry Hint(const char* component) {
    return {QString::fromLatin1(component), {}, {}, QStringLiteral("Hint")};
}

} // namespace

TAccessData MainWindowAccess() {
    TAccessData d;
    d.Entries = {
        Text("frmKalvera", "Kalvera"),
        // The header.
        Label("cbxSite", "lblSiteName"),
        Label("cbxIndic", "lblIndication"),
        Label("cbxINRGoal", "lblINRGoal"),
        Label("edtNIndic", "lblNIndic"),
        Label("edtNICD9", "lblNICD9"),
        Text("btnNIClose", "Close the new indication"),
        Label("edtMin", "lblMin"),
        Label("edtMax", "lblMax"),
        Text("btnNGClose", "Close the other goal range"),
        // Demographics.
        Label("dtpRemind", "lblRemDate"),
        Label("memRemind", "lblRemText"),
        Label("memNewPt", "lblNewPtHead"),
        Hint("btnCloseInstr"),
        // Pt Preferences.
        Label("edtSDate", "lblStartDate"),
        Label("edtDur", "lblDuration"),
        Label("edtODate", "lblOrientationDate"),
        Label("edtStop", "lblStopDate"),
        Text("ckbDC", "Discharged from Clinic"),
        Text("ckbRM", "No draws on Monday"),
        Text("ckbRT", "No draws on Tuesday"),
        Text("ckbRW", "No draws on Wednesday"),
        Text("ckbRTh", "No draws on Thursday"),
        Text("ckbRF", "No draws on Friday"),
        Text("btnRCan", "Close the draw days"),
        Label("memRisk", "lblRisk"),
        Label("memSpInE", "lblSpInE"),
        Text("memPeople", "Person(s) with whom a message may be left"),
        // Flowsheet.
        Label("stgAC", "lblACAct"),
        Label("memComm", "lblFS"),
        Label("dtpEdit", "lblEditDate"),
        Label("edtEditINR", "lblEditINR"),
        Label("edtTWD", "lblTWD"),
        Label("edtPN", "lblPN"),
        Label("memEDIT", "lblEditComments"),
        // Enter Information: outside lab.
        Label("edtNewInr", "lblNewInr"),
        Label("dtpINR", "lblDtpINR"),
        Label("edtLoc", "lblLoc"),
        Label("edtLPhone", "lblLPhone"),
        Label("edtLFax", "lblLFax"),
        Label("edtNewHCT", "lblNewHCT"),
        Label("dtpLAB", "lblDtpLAB"),
        Label("dtpExp", "lblExp"),
        // Enter Information: the new entry and the dosing.
        Text("edtCTSun", "Sunday tablets"),
        Text("edtCMSun", "Sunday milligrams"),
        Text("edtCTMon", "Monday tablets"),
        Text("edtCMMon", "Monday milligrams"),
        Text("edtCTTue", "Tuesday tablets"),
        Text("edtCMTue", "Tuesday milligrams"),
        Text("edtCTWed", "Wednesday tablets"),
        Text("edtCMWed", "Wednesday milligrams"),
        Text("edtCTThu", "Thursday tablets"),
        Text("edtCMThu", "Thursday milligrams"),
        Text("edtCTFri", "Friday tablets"),
        Text("edtCMFri", "Friday milligrams"),
        Text("edtCTSat", "Saturday tablets"),
        Text("edtCMSat", "Saturday milligrams"),
        Text("edtTotT", "Total weekly tablets"),
        Text("edtTotM", "Total weekly milligrams"),
        Label("cboPS", "lblPillStrength"),
        Label("edtPtNote", "lblPtNote"),
        Label("memNCom", "lblNCom"),
        // Enter Information: complications.
        Hint("ckbMinorC"),
        Text("memMinorC", "Minor bleeding complication comments"),
        Label("dtpComp", "lblDtpComp"),
        Text("memMCother", "Enter comments pertaining to the compication(s)"),
        // Exit: return date, encounter, letters, notes, discharge, consult.
        Text("dtpNextApp", "Return for INR Draw date"),
        Text("dtpAppTime", "Return for INR Draw time"),
        Label("edtICD9", "lblICD9"),
        Text("rbMC", "Click to indicate that Medications have changed with the current visit."),
        Text("rbNoMC", "Click to indicate that no Medication changes were initiated during the "
                       "current visit."),
        Text("memCL", "Enter any additional text that you'd like appended to the letter."),
        Hint("btnCA"),
        Label("memDCnote", "lblNBox"),
        Label("edtSigDC", "lblDCSign"),
        Text("btnDCGClose", "Click to close note entry dialog."),
        Text("ckbPMove", "Check to indicate that the patient moved to a different service area."),
        Text("edtPMove", "Enter the name of the clinic to which anticoagulation management is "
                         "being transferred."),
        Text("ckbPViol", "Check to indicate that the patient is being discharged for violating "
                         "the terms of the treatment agreement."),
        Text("ckbPtDC", "Check to indicate that the patient was discharged by a specific person"),
        Text("edtPDC", "Enter the person responsible for discharging the patient."),
        Text("dtpDC", "Enter the date on which the patient was discharged."),
        Text("memDC", "Enter text that will be appended to the body of the discharge note."),
        Text("ckbOther", "Check to indicate any other disposition."),
        Text("lbxConsult",
             "Select the consult request to which the Anticoagulation activities should be "
             "linked."),
        // Utilities.
        Text("edtXDays", "Percent in Goal last number of days"),
        Label("edtLTF", "lblLTFQuery"),
        Label("memXPC", "lblPtsNotAtGoal"),
        Label("memTWeek", "lblBOX"),
    };
    // The note buttons say what their caption of the moment does.
    d.Captions = {
        {"btnDC", "&View/Edit", "Click to view and edit Progress Note."},
        {"btnDC", "&Cancel", "Click to discard changes to Progress Note."},
        {"btnDCsign", "&Sign Note", "Click to apply your electronic signature to the Progress Note."},
        {"btnDCsign", "&Submit Note", "Click to submit the changes to the Progress Note."},
    };
    return d;
}
