/*
 * Supplies the accessibility data of the main window as one flat table, from the header through
 * the pages to the utilities. Each entry ties a control's object name to a fixed text, to a label
 * whose caption is spoken, or to the control's own tool tip. The names are plain strings, so a
 * control or label renamed elsewhere still compiles with its old entry here.
 */
#include "windowaccess.h"

#include "accessentries.h"

// Builds the table anew on each call and keeps no state, so a caller may change its copy without
// affecting the next one.
TAccessData MainWindowAccess() {
    TAccessData d;
    // Label entries keep the wording in one place, since the spoken text is the label's caption.
    // Text entries carry their own wording, as for the dosing grid, where each day has a tablets
    // and a milligrams box: "Sunday tablets" and "Sunday milligrams". Hint entries hold no
    // wording, so their controls need a tool tip. The helpers read names and texts as Latin-1, so
    // a character outside ASCII typed here in UTF-8 would come out garbled.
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
        // Exit: return date, encounter, letters, notes, discharge. The letter, discharge and
        // consult controls that describe themselves in their pages have no entry here.
        Text("dtpNextApp", "Return for INR Draw date"),
        Text("dtpAppTime", "Return for INR Draw time"),
        Label("edtICD9", "lblICD9"),
        Hint("btnCA"),
        Text("edtHDays", "Hold dose for number of days"),
        Text("edtTTabs", "Take number of tablets today"),
        Text("memDCnote", "Progress Note"),
        Label("edtSigDC", "lblDCSign"),
        Text("btnDCGClose", "Click to close note entry dialog."),
        Label("lbxConsult", "lblConsult"),
        // Utilities.
        Text("edtXDays", "Percent in Goal last number of days"),
        Label("edtLTF", "lblLTFQuery"),
        Label("memXPC", "lblPtsNotAtGoal"),
        Label("memTWeek", "lblBOX"),
    };
    // Only Entries is filled; whatever else the structure holds keeps its default, as in the
    // dialogs' tables.
    return d;
}
