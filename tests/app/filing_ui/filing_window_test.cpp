// Whole visits filed through the real main window on the training server: what the journal
// shows was sent, and what the next start of the program reads back.

#include "clinical/dischargereasons.h"
#include "consultpanel.h"
#include "dates.h"
#include "discharge.h"
#include "filing.h"
#include "filingfixture.h"
#include "headerpanel.h"
#include "qvlistbox.h"
#include "record/tsUp.h"
#include "visit/fRDV.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"
#include "visit/tsNewFSEntry.h"
#include "visit/tsOLD.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using testsupport::JournalEntry;

namespace {

// Files one ordinary visit from end to end: the calls sent, the wire content of the encounter and
// the flowsheet entry, the released lock, and what a second start reads back. The other tests of
// this suite vary one step of this path.
TEST_F(FilingWindowTest, CompleteVisitFilesTheEntryAndEndsTheRun) {
    Open("100");
    // Counted before filing, so the read-back can demand exactly one more entry whatever the demo
    // data holds.
    const int before = Entries("100");
    const QDate next = Dates::Today().addDays(14);
    EnterVisit(next);
    // Has to be arranged before the click: click() runs the whole filing sequence before it
    // returns, and the encounter is asked for inside it.
    AnswerEncounterWhenAsked();
    Exit()->btnComp->click();

    ASSERT_TRUE(window->Terminated()) << Captions().join(", ").toStdString();
    // An exact list, so an extra, missing or reordered call fails. The encounter calls come before
    // the flowsheet entry, and the unlock comes last, so the record stays held until COMPTEST has
    // been sent.
    EXPECT_EQ(Calls(),
              (QStringList{"QVZT ORDER", "QVWRDV SCDIS", "QVWRDV SCSEL", "QVZTX RDVSET",
                           "QVZT1 TERASE", "QVZT1 ADDTOP", "QVZT1 COMPTEST", "QVZT1 UNLOCK"}));
    const JournalEntry rdv = server.calls("QVZTX RDVSET").last();
    // section('|', 2) starts at the third piece, so the first two are not compared here. The first
    // one, with the cosigner, is checked in LabOrdersKeepTheNotesCosignerForTheEncounter.
    EXPECT_EQ(rdv.Value(1).section('|', 2), "99212|" + window->Visit.Profile.IndicationCode +
                                                "|^SC~1^AO~-1^IR~-1^EC~-1^MST~0^HNC~-1^CV~1"
                                                "^SHAD~-1");
    EXPECT_EQ(rdv.Value(2), "32");

    // A reference into the window of the run that just ended. sent and record below are copies,
    // which is why the read-back after the next Open compares against them and not against v.
    const VisitDraft& v = window->Visit;
    const ListParameter sent = ListOf(server.calls("QVZT1 COMPTEST").last());
    // Comparing with FilingList shows that the draft's list went out whole. It says nothing about
    // the values in it, so the checks below pin those one by one.
    EXPECT_EQ(sent, FilingList(v, {}));
    const QStringList record = sent[1].second.split('^');
    // split() keeps empty pieces, so 13 counts the blank fields too and the last index is 12, the
    // visit kind.
    ASSERT_EQ(record.size(), 13);
    EXPECT_EQ(record[0], v.Inr.Last.Date);
    EXPECT_EQ(record[2], v.Inr.Last.Value);
    EXPECT_EQ(record[3], "KovanMC");
    EXPECT_EQ(record[5], v.Schedule.TotM);
    EXPECT_EQ(record[9], "10");
    EXPECT_EQ(sent[2].second, "SAVE");
    EXPECT_EQ(sent[3].second, "35^1^^");
    // The number of comment lines that follow from index 6. Here it is 2: the typed line at 6 and
    // the composed "Next draw" line at 7. What comes after the comments therefore starts at 6 + 2
    // = 8, and moves when a line is added.
    EXPECT_EQ(sent[5].second, "2");
    EXPECT_EQ(sent[6].second, "Stable, no bleeding.");
    EXPECT_EQ(sent[7].second, "Next draw: " + Dates::ShortDate(next) + "@" +
                                  AppointmentTimeText(v.Return.AppointmentTime) + " -DC");
    EXPECT_EQ(sent[8].second, "0");
    EXPECT_FALSE(Locked("100"));

    // A new start reads the record from the server again, so the checks below see what was stored
    // and not what the old draft still held.
    Open("100");
    ASSERT_EQ(Entries("100"), before + 1);
    const FlowsheetEntry* last = window->Visit.Flow.Last();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Comments, (QStringList{sent[6].second, sent[7].second}));
    EXPECT_EQ(last->Inr, record[2]);
    // Only the day is compared, because the filed return date also carries an appointment time.
    EXPECT_EQ(window->Visit.Profile.StoredNextDraw.date(), next);
}

TEST_F(FilingWindowTest, LabOrdersKeepTheNotesCosignerForTheEncounter) {
    Open("100");
    EnterVisit(Dates::Today().addDays(14));
    Exit()->ckbINROrder->setChecked(true);
    // Set directly on the draft, in place of choosing a cosigner for a note. Sending the lab order
    // in between must not overwrite it.
    window->Visit.Note.Cosigner = "20";
    AnswerEncounterWhenAsked();
    Exit()->btnComp->click();
    ASSERT_TRUE(window->Terminated()) << Captions().join(", ").toStdString();
    const QStringList calls = Calls();
    // Needed before the order check: indexOf() gives -1 for a missing call, and -1 is less than
    // any position, so the comparison alone would pass with no order sent.
    ASSERT_TRUE(calls.contains("QVZT ORDER"));
    EXPECT_LT(calls.indexOf("QVZT ORDER"), calls.indexOf("QVZTX RDVSET"));
    // The order carries 10 alone, while the encounter below names cosigner 20 before 10.
    EXPECT_EQ(server.calls("QVZT ORDER").last().Value(1), "10");
    EXPECT_TRUE(server.calls("QVZTX RDVSET").last().Value(1).startsWith("20~10|"));
}

// Three starts: save temporarily, resume and complete, then read back. The entry count rises once,
// at the temporary save, because completing replaces the unfinished entry and does not add
// another.
TEST_F(FilingWindowTest, TemporarySaveIsResumedAtTheNextStartAndCompleted) {
    Open("100");
    const int before = Entries("100");
    EnterVisit(Dates::Today().addDays(14), "Waiting for the lab.");
    Exit()->btnTempSave->click();
    ASSERT_TRUE(window->Terminated());
    EXPECT_EQ(Captions(), QStringList{"Next Appointment Date"});
    // A temporary save sends neither the encounter nor TERASE; both wait for the completion.
    EXPECT_TRUE(server.calls("QVZTX RDVSET").isEmpty());
    EXPECT_TRUE(server.calls("QVZT1 TERASE").isEmpty());
    const ListParameter temp = ListOf(server.calls("QVZT1 COMPTEST").last());
    EXPECT_EQ(temp[2].second, "TEMPSAVE");
    // The progress mark stands at index 7, where a completed visit has its "Next draw" line.
    EXPECT_EQ(temp[7].second, "ENTRY IN PROGRESS - dc");
    // The date entered was 14 days ahead; a temporary save puts the next draw back to today.
    EXPECT_EQ(window->Visit.Return.NextDraw, Dates::Today());

    Open("100");
    EXPECT_TRUE(window->Visit.Entry.InProgress);
    // The unfinished entry already counts. With 5 entries before, this is 6, and after the
    // completion it is still 6.
    EXPECT_EQ(Entries("100"), before + 1);
    // value(0) gives an empty string for an empty list, so lost comments fail the comparison and
    // do not stop the program.
    EXPECT_EQ(window->Visit.Entry.Comments.value(0), "Waiting for the lab.");
    EnterVisit(Dates::Today().addDays(28), "Lab back, dose unchanged.");
    AnswerEncounterWhenAsked();
    Exit()->btnComp->click();
    ASSERT_TRUE(window->Terminated()) << Captions().join(", ").toStdString();
    EXPECT_EQ(ListOf(server.calls("QVZT1 COMPTEST").last())[2].second, "SAVE");

    Open("100");
    EXPECT_FALSE(window->Visit.Entry.InProgress);
    EXPECT_EQ(Entries("100"), before + 1);
    EXPECT_EQ(window->Visit.Flow.Last()->Comments.first(), "Lab back, dose unchanged.");
}

// Guards the round trip of the comments box: text that is split into lines, stored, joined again
// and filed once more must not gain an empty line.
TEST_F(FilingWindowTest, ResumedTemporarySaveCompletedUnchangedFilesNoBlankLine) {
    Open("100");
    EnterVisit(Dates::Today().addDays(14), "Waiting for the lab.\nCalled the patient.");
    Exit()->btnTempSave->click();
    ASSERT_TRUE(window->Terminated());

    Open("100");
    ASSERT_TRUE(window->Visit.Entry.InProgress);
    // The comments come back without the "ENTRY IN PROGRESS" line the temporary save added;
    // otherwise it would be filed as if the user had typed it.
    EXPECT_EQ(window->tsInfo->tsNewFSEntry->memNCom->toPlainText(),
              "Waiting for the lab.\nCalled the patient.");
    // Completed with the comments as resumed.
    Exit()->dtpNextApp->setDate(Dates::Today().addDays(28));
    // The date and the visit type are set by hand because EnterVisit would also write the
    // comments, and this test needs them exactly as resumed.
    Exit()->rbSoffice->setChecked(true);
    AnswerEncounterWhenAsked();
    Exit()->btnComp->click();
    ASSERT_TRUE(window->Terminated()) << Captions().join(", ").toStdString();
    const ListParameter sent = ListOf(server.calls("QVZT1 COMPTEST").last());
    // Two resumed lines and the composed one make 3. A line break left at the end of the resumed
    // text would make it 4 and push "Next draw" from index 8 to 9.
    EXPECT_EQ(sent[5].second, "3");
    EXPECT_EQ(sent[6].second, "Waiting for the lab.");
    EXPECT_EQ(sent[7].second, "Called the patient.");
    EXPECT_TRUE(sent[8].second.startsWith("Next draw: ")) << sent[8].second.toStdString();

    Open("100");
    EXPECT_EQ(window->Visit.Flow.Last()->Comments,
              (QStringList{"Waiting for the lab.", "Called the patient.", sent[8].second}));
}

TEST_F(FilingWindowTest, MissedAppointmentIsDatedByTheClearedInr) {
    Open("100");
    // A copy taken before the button clears the INR; the filed record must still carry this date.
    const LastInr shown = window->Visit.Inr.Last;
    window->tsInfo->tsNewFSEntry->btnMissedAppt->click();
    ASSERT_EQ(window->Visit.VisitKind, 3);
    EnterVisit(Dates::Today().addDays(7), "No show; called patient.");
    // Chosen after EnterVisit, so that the telephone visit is the choice that stands when the
    // visit is completed.
    Exit()->rbPhoneS->setChecked(true);
    AnswerEncounterWhenAsked();
    Exit()->btnComp->click();
    ASSERT_TRUE(window->Terminated()) << Captions().join(", ").toStdString();
    const ListParameter sent = ListOf(server.calls("QVZT1 COMPTEST").last());
    const QStringList record = sent[1].second.split('^');
    // The date of the cleared INR stays as the date of the entry while its value is filed empty.
    // Piece 12 marks the entry as a missed appointment, with the same 3 as VisitKind.
    EXPECT_EQ(record[0], shown.Date);
    EXPECT_EQ(record[2], "");
    EXPECT_EQ(record[12], "3");
    // The missed-appointment wording replaces "Next draw: " in the composed line, but the return
    // date is still part of it.
    EXPECT_TRUE(sent[7].second.startsWith("Missed Appt; return: " +
                                          Dates::ShortDate(Dates::Today().addDays(7))));
    // A telephone visit is filed at the telephone location.
    EXPECT_EQ(server.calls("QVZTX RDVSET").last().Value(2), "33");

    Open("100");
    // Read back from the server, so the kind filed in piece 12 is shown to survive the next start.
    EXPECT_EQ(window->Visit.Flow.Last()->VisitKind(), 3);
}

TEST_F(FilingWindowTest, PastInrFilesTheOutsideResultWithoutEncounter) {
    Open("100");
    TOutsideLabPage* old = window->tsInfo->tsOLD;
    // Far enough back to differ clearly from today and from the INR on record, so a wrong date
    // source shows up in piece 0.
    const QDate drawn = Dates::Today().addDays(-400);
    old->edtNewInr->setText("2.2");
    old->edtLoc->setText("Valley Lab");
    old->dtpINR->setDate(drawn);
    old->btnINRClose->click();
    // Queued before the click, since the message opens and is answered while click() is still
    // running.
    boxes.Answer(IDOK);
    old->btnYHx->click();
    ASSERT_TRUE(window->Visit.Inr.PastINR);
    // No encounter answer is arranged from here on: a visit with a past INR is completed without
    // asking for one, as the missing RDVSET shows.
    EnterVisit(Dates::Today().addDays(14), "Entered from the old chart.");
    Exit()->btnComp->click();
    ASSERT_TRUE(window->Terminated()) << Captions().join(", ").toStdString();
    EXPECT_TRUE(server.calls("QVZTX RDVSET").isEmpty());
    const QStringList record = ListOf(server.calls("QVZT1 COMPTEST").last())[1].second.split('^');
    EXPECT_EQ(record[0], Dates::ShortDate(drawn));
    EXPECT_EQ(record[2], "2.2");
    // The location typed by the user takes the place of "KovanMC", the laboratory filed for an INR
    // from the server, and is followed by two empty parts.
    EXPECT_EQ(record[3], "Valley Lab||");
}

// The discharge is made with the tick box alone, without a note. The test after this one goes
// through the discharge note.
TEST_F(FilingWindowTest, DischargedPatientFilesTheDischargeAndReadsItBack) {
    Open("100");
    window->tsUp->ckbDC->setChecked(true);
    // Three days in the past on purpose. For an active patient a return date before today stops
    // the filing with "Invalid Date"; here it must not matter.
    EnterVisit(Dates::Today().addDays(-3), "Moved out of the area.");
    AnswerEncounterWhenAsked();
    Exit()->btnComp->click();
    ASSERT_TRUE(window->Terminated()) << Captions().join(", ").toStdString();
    // No missed-appointment question and no date check for a patient leaving the clinic.
    EXPECT_FALSE(Captions().contains("Possible No Show"));
    EXPECT_FALSE(Captions().contains("Invalid Date"));
    EXPECT_EQ(server.calls("QVZT1 TERASE").size(), 1);
    EXPECT_EQ(ListOf(server.calls("QVZT1 COMPTEST").last())[7].second,
              "Patient d/c'd from clinic - DC");
    // The tenth piece of the header, the same one as header[9] in the tests below: "2" for a
    // discharged patient and "0" for an active one.
    EXPECT_EQ(ListOf(server.calls("QVZT1 ADDTOP").last())[1].second.section('^', 9, 9), "2");

    Open("100");
    EXPECT_TRUE(window->tsUp->ckbDC->isChecked());
    EXPECT_EQ(window->pnlTop->lblComplex->text(), "Inactive Patient");
    // Unticked by hand: the return date and the INR order come back.
    window->tsUp->ckbDC->setChecked(false);
    // Ticking had switched the order off and hidden the return box. Both are restored by the
    // untick itself, with no other action by the user.
    EXPECT_TRUE(Exit()->ckbINROrder->isChecked());
    EXPECT_FALSE(Exit()->gbxReturnForINR->isHidden());
}

// A discharge as the user makes it: the discharge note with its reason, edited, signed with
// Return in the signature field, then the visit completed.
TEST_F(FilingWindowTest, DischargeNoteSignedAndVisitCompletedInactivatesThePatient) {
    Open("100");
    window->pcMain->setCurrentWidget(Exit());
    TExitPage* x = Exit();
    TDischargeReasons* reasons = x->pnlDCTop;
    x->btnDCstart->click();
    // isHidden() tells whether the widget itself was hidden, whatever its parents do, so these
    // checks hold even when the window is not on the screen.
    ASSERT_FALSE(x->gbxDC->isHidden());
    EXPECT_EQ(x->gbxDC->title(), "D/C from COUMADIN CLINIC Anticoagulation Clinic note");
    EXPECT_FALSE(reasons->isHidden());
    EXPECT_TRUE(x->pnlLettNote->isHidden());
    EXPECT_FALSE(x->btnComp->isHidden());
    EXPECT_FALSE(x->btnDCsign->isEnabled());
    EXPECT_TRUE(x->edtSigDC->isHidden());

    reasons->ckbPtDC->click();
    reasons->edtPDC->setText("Dr. Lee");
    // "D/C'd by" needs both the person and at least one reason line. The name alone leaves the
    // sign button disabled; the lines entered next enable it.
    EXPECT_FALSE(x->btnDCsign->isEnabled());
    reasons->memDC->setPlainText("Valve surgery\nNow on heparin");
    EXPECT_TRUE(x->btnDCsign->isEnabled());

    x->btnDC->click(); // "&View/Edit"
    const QString opening = "Anticoagulation discontinued on " + Dates::ShortDate(Dates::Today()) +
                            " by Dr. Lee for the following reason: ";
    // The composed text is the opening, the two reason lines and a closing line break. Because of
    // that break, the text appended below starts a line of its own and becomes the fourth line on
    // the server.
    EXPECT_EQ(x->memDCnote->toPlainText(), opening + "\nValve surgery\nNow on heparin\n");
    EXPECT_TRUE(reasons->isHidden());
    EXPECT_FALSE(x->edtSigDC->isHidden());
    EXPECT_EQ(x->lblNBox->text(), "Anticoag Discharge Note:");
    EXPECT_EQ(x->btnDC->text(), "&Cancel");
    EXPECT_EQ(x->btnDCsign->text(), "&Sign Note");
    x->memDCnote->setPlainText(x->memDCnote->toPlainText() + "Patient told by phone.");

    // One button, two steps: the first press only turns it into "&Submit Note". Nothing is created
    // until the note is submitted with a signature and the question is answered Yes.
    x->btnDCsign->click(); // "&Sign Note"
    EXPECT_EQ(x->btnDCsign->text(), "&Submit Note");
    x->edtSigDC->setText("SIGN1");
    boxes.Answer(IDYES);
    // Return in the signature field submits just as the button would. The Yes queued above is used
    // up by the "Confirm Discharge" question during this key press.
    QTest::keyClick(x->edtSigDC, Qt::Key_Return);
    EXPECT_EQ(Captions(), QStringList{"Confirm Discharge"});
    ASSERT_FALSE(window->Session.NoteIEN.isEmpty());
    // Copied because the session's number can be cleared later in a run, as it is once a consult
    // is completed, and the queries below need it after the run has ended.
    const QString ien = window->Session.NoteIEN;
    EXPECT_TRUE(x->gbxDC->isHidden());
    EXPECT_FALSE(x->btnDCstart->isEnabled());
    // Submitting the note ticks "d/c from clinic" by itself, with the same effects as a tick by
    // hand: no return date and no INR order.
    EXPECT_TRUE(window->tsUp->ckbDC->isChecked());
    EXPECT_TRUE(x->gbxReturnForINR->isHidden());
    EXPECT_FALSE(x->ckbINROrder->isEnabled());

    window->tsInfo->tsNewFSEntry->memNCom->setPlainText("Discharged: valve surgery.");
    x->rbSoffice->setChecked(true);
    AnswerEncounterWhenAsked();
    x->btnComp->click();
    ASSERT_TRUE(window->Terminated()) << Captions().join(", ").toStdString();
    // Still the one message from the note: completing the visit of a discharged patient asks
    // nothing further.
    EXPECT_EQ(Captions(), QStringList{"Confirm Discharge"});

    const QStringList calls = Calls();
    // The note is created when it is submitted but signed only after the entry has gone out, so
    // the flowsheet entry lies between the two note calls.
    EXPECT_LT(calls.indexOf("DXN CREATE RECORD"), calls.indexOf("QVZT1 ADDTOP"));
    EXPECT_EQ(calls.count("QVZT1 TERASE"), 1);
    EXPECT_FALSE(calls.contains("QVZT ORDER"));
    EXPECT_LT(calls.indexOf("QVZT1 COMPTEST"), calls.indexOf("DXN SIGN RECORD"));
    const QStringList header = ListOf(server.calls("QVZT1 ADDTOP").last())[1].second.split('^');
    EXPECT_EQ(header[3], "");                               // no next draw
    EXPECT_EQ(header[5], Dates::ShortDate(Dates::Today())); // the stop date
    EXPECT_EQ(header[9], "2");
    const ListParameter sent = ListOf(server.calls("QVZT1 COMPTEST").last());
    EXPECT_EQ(sent[6].second, "Discharged: valve surgery.");
    EXPECT_EQ(sent[7].second, "Patient d/c'd from clinic - DC");

    // The note on the server: signed, with the reason and the user's line.
    EXPECT_EQ(Scalar("SELECT status FROM notes WHERE ien = " + ien).toString(), "SIGNED");
    EXPECT_EQ(Scalar("SELECT title FROM notes WHERE ien = " + ien).toString(),
              window->Site.DischargeNoteTitle);
    QStringList lines;
    // Reads lines from 1 up to the first number without a row. A gap in the numbering would end
    // the loop early and leave the list too short for the comparison below.
    for (int i = 1;; ++i) {
        const QVariant line = Scalar("SELECT text FROM note_lines WHERE ien = " + ien +
                                     " AND seq = " + QString::number(i));
        if (!line.isValid()) break;
        lines << line.toString();
    }
    EXPECT_EQ(lines,
              (QStringList{opening, "Valve surgery", "Now on heparin", "Patient told by phone."}));

    Open("100");
    EXPECT_TRUE(window->tsUp->ckbDC->isChecked());
    EXPECT_EQ(window->pnlTop->lblComplex->text(), "Inactive Patient");
    EXPECT_EQ(window->Visit.Flow.Last()->Comments,
              (QStringList{"Discharged: valve surgery.", "Patient d/c'd from clinic - DC"}));
}

// The reasons panel's own ways out: the checks of "&View/Edit", "X" and Cancel.
TEST_F(FilingWindowTest, DischargeNoteChecksCloseAndCancel) {
    Open("100");
    TExitPage* x = Exit();
    TDischargeReasons* reasons = x->pnlDCTop;
    x->btnDCstart->click();
    // "&View/Edit" with no reason ticked: it gives a message and keeps the reasons on show, with
    // no note composed.
    x->btnDC->click();
    EXPECT_EQ(Captions(), QStringList{"Information Required"});
    EXPECT_FALSE(reasons->isHidden());

    reasons->ckbPMove->click();
    // Blanks do not count as a destination, so the sign button stays disabled just as it does for
    // an empty field.
    reasons->edtPMove->setText("   ");
    EXPECT_FALSE(x->btnDCsign->isEnabled());
    reasons->edtPMove->clear();
    x->btnDC->click();
    // Messages add up over the run, so from here on only the newest one is compared.
    EXPECT_EQ(Captions().last(), "Destination Needed");
    EXPECT_EQ(x->memDCnote->toPlainText(), "");

    // "X" closes the box and forgets the reason.
    x->btnDCGClose->click();
    EXPECT_TRUE(x->gbxDC->isHidden());
    EXPECT_FALSE(x->pnlLettNote->isHidden());
    EXPECT_EQ(window->Visit.Discharge.Reason, DischargeReason::None);

    // "other": the sign button waits for the composed note; Cancel discards it.
    x->btnDCstart->click();
    // Opening the box again starts with no reason ticked; nothing is carried over from the visit
    // to the box that "X" closed.
    EXPECT_FALSE(reasons->ckbPMove->isChecked());
    reasons->ckbOther->click();
    EXPECT_FALSE(x->btnDCsign->isEnabled());
    x->btnDC->click();
    // Unlike the missing destination, this message does not hold the note back: it is composed all
    // the same, signing becomes possible and the reason can be typed into the editor.
    EXPECT_EQ(Captions().last(), "Discharge Reason Needed");
    EXPECT_TRUE(x->btnDCsign->isEnabled());
    EXPECT_TRUE(x->memDCnote->toPlainText().startsWith(
        "Patient discharged from Anticoagulation Clinic for the following reason(s): "));
    x->btnDC->click(); // "&Cancel"
    EXPECT_TRUE(x->gbxDC->isHidden());
    EXPECT_FALSE(window->Visit.Discharge.Composed);
    EXPECT_EQ(window->Visit.Discharge.Reason, DischargeReason::None);
    EXPECT_TRUE(x->btnDCstart->isEnabled());

    // Submitted without "&View/Edit": the reason's sentence still goes in; No sends nothing.
    x->btnDCstart->click();
    reasons->ckbPViol->click();
    x->btnDCsign->click(); // "&Sign Note"
    x->edtSigDC->setText("SIGN1");
    boxes.Answer(IDNO);
    // Answered No, so nothing is sent and the patient stays active. The signature and the submit
    // step remain, which is why a single press is enough after the Yes below.
    x->btnDCsign->click(); // "&Submit Note"
    EXPECT_EQ(Captions().last(), "Confirm Discharge");
    EXPECT_FALSE(Calls().contains("DXN CREATE RECORD"));
    EXPECT_FALSE(window->tsUp->ckbDC->isChecked());
    boxes.Answer(IDYES);
    x->btnDCsign->click();
    ASSERT_TRUE(Calls().contains("DXN CREATE RECORD"));
    // Joined with '|' so that the line breaks are part of the comparison: the sentence must be cut
    // into lines at exactly these places.
    QStringList text;
    for (const auto& [subscript, line] : server.calls("DXN CREATE RECORD").last().Entries(5))
        text << line;
    EXPECT_EQ(text.join('|').toStdString(),
              "Patient has not maintained conditions of Anticoagulation Treatment "
              "Agreement. |He/she has been notified that they have been "
              "discharged from this clinic, and|will no longer receive "
              "warfarin from this facility.");
    EXPECT_TRUE(window->tsUp->ckbDC->isChecked());
}

// "d/c from clinic" unticked again for a discharged patient: the visit files an active patient.
TEST_F(FilingWindowTest, UntickedDischargeFilesTheActiveForm) {
    // A patient who is already discharged in the demo data; the assertion makes sure the untick
    // below has something to change.
    Open("103");
    ASSERT_TRUE(window->tsUp->ckbDC->isChecked());
    window->tsUp->ckbDC->setChecked(false);
    EXPECT_FALSE(Exit()->gbxReturnForINR->isHidden());
    const QDate next = Dates::Today().addDays(14);
    EnterVisit(next, "Back on warfarin.");
    AnswerEncounterWhenAsked();
    Exit()->btnComp->click();
    ASSERT_TRUE(window->Terminated()) << Captions().join(", ").toStdString();
    const QStringList header = ListOf(server.calls("QVZT1 ADDTOP").last())[1].second.split('^');
    // The opposite of the discharge form: the next draw is filled, the stop date is empty and the
    // state is "0". A stop date left from the earlier discharge would fail the check of piece 5.
    EXPECT_TRUE(header[3].startsWith(Dates::ShortDate(next))) << header[3].toStdString();
    EXPECT_EQ(header[5], "");
    EXPECT_EQ(header[9], "0");
    EXPECT_TRUE(ListOf(server.calls("QVZT1 COMPTEST").last())[7].second.startsWith("Next draw: "));

    Open("103");
    EXPECT_FALSE(window->tsUp->ckbDC->isChecked());
    EXPECT_EQ(window->Visit.Profile.StoredNextDraw.date(), next);
}

TEST_F(FilingWindowTest, ChecksStopTheSequenceBeforeAnythingIsSent) {
    // Each case breaks one condition of an otherwise complete visit. A check that stops the filing
    // has to do so before the first call, because orders and encounters already sent would stay on
    // the server.
    const struct {
        const char* name;
        // A function and not a value, because it has to run after Open: the stored next draw and
        // the fields to change belong to the window started for that case.
        std::function<void()> enter;
        QList<int> answers;
        QStringList captions;
    } cases[] = {
        {"a return date before today",
         [this] { EnterVisit(Dates::Today().addDays(-1)); },
         {},
         {"Invalid Date"}},
        {"the return date unchanged, answered No",
         [this] { EnterVisit(window->Visit.Profile.StoredNextDraw.date()); },
         {IDNO},
         {"Draw Date Not Changed"}},
        {"no comments, answered No",
         [this] { EnterVisit(Dates::Today().addDays(14), ""); },
         {IDNO},
         {"No Comments Listed"}},
        {"no clinic",
         [this] {
             // The visit is entered complete first and then one thing is taken away, so no other
             // check can be the one that stops it.
             EnterVisit(Dates::Today().addDays(14));
             window->Session.ClinicId.clear();
         },
         {},
         {"No Clinic Selected"}},
        {"no visit code",
         [this] {
             EnterVisit(Dates::Today().addDays(14));
             Exit()->rbPharm->setChecked(true);
         },
         {},
         {"Incomplete Encounter Information"}},
        {"a letter too long for the wire",
         [this] {
             // A single line of 1200 characters, put straight into the draft; the length is
             // checked before anything is sent.
             EnterVisit(Dates::Today().addDays(14));
             window->Visit.Letter.Instructions = {QString(1200, 'a')};
         },
         {},
         {"Letter Too Long"}},
    };
    for (const auto& c : cases) {
        Open("100");
        c.enter();
        // Filing adds a composed line to the comments typed. A stopped attempt must leave them as
        // they were, or the next attempt would carry that line as well.
        const QStringList typed = window->Visit.Entry.Comments;
        for (int a : c.answers)
            boxes.Answer(a);
        Exit()->btnComp->click();
        // The whole list is compared, so the first failed check must also be the last: no second
        // message may follow it.
        EXPECT_EQ(Captions(), c.captions) << c.name;
        EXPECT_EQ(Calls(), QStringList{}) << c.name;
        EXPECT_FALSE(window->Terminated()) << c.name;
        EXPECT_EQ(window->Visit.Entry.Comments, typed) << c.name;
    }
    // The missed-appointment question comes with the date check when no INR is shown.
    Open("100");
    // With no INR shown, the past date raises two messages in order. The Yes answers the first and
    // makes the visit a missed appointment, kind 3, which stays set although the date check then
    // stops the filing.
    window->tsInfo->tsNewFSEntry->btnNoINR->click();
    EnterVisit(Dates::Today().addDays(-1));
    boxes.Answer(IDYES);
    Exit()->btnComp->click();
    EXPECT_EQ(Captions(), (QStringList{"Possible No Show", "Invalid Date"}));
    EXPECT_EQ(window->Visit.VisitKind, 3);
}

TEST_F(FilingWindowTest, CallbackOnTheFirstOfAMonthAndNoWeeklyDose) {
    Open("100");
    QDate first = Dates::Today().addMonths(1);
    // addMonths() shortens the day where needed, so 31 January becomes 28 or 29 February; then the
    // day is set to 1. The result is never before today: 22 December gives 1 January.
    first = QDate(first.year(), first.month(), 1);
    EnterVisit(first);
    Exit()->ckbPlusDay->setChecked(true);
    // Without the tick the weekly dose is filed as "---" and not as the total from the schedule.
    window->tsInfo->tsNewFSEntry->ckbTWD->setChecked(false);
    AnswerEncounterWhenAsked();
    Exit()->btnComp->click();
    ASSERT_TRUE(window->Terminated()) << Captions().join(", ").toStdString();
    const ListParameter sent = ListOf(server.calls("QVZT1 COMPTEST").last());
    EXPECT_EQ(sent[1].second.section('^', 5, 5), "---");
    // The typed comment, the next draw and the callback make 3 lines. The callback at index 8 is
    // dated one day after the draw, so here it falls on the second of the month.
    EXPECT_EQ(sent[5].second, "3");
    EXPECT_TRUE(sent[7].second.startsWith("Next draw: " + Dates::ShortDate(first)));
    EXPECT_EQ(sent[8].second, "Callback: " + Dates::ShortDate(first.addDays(1)) + " -DC");
}

TEST_F(FilingWindowTest, NewPatientIsEnteredAndAPendingConsultCompletedWithTheIntakeNote) {
    // With 7002 gone, the consult button below completes 7001 although no row is highlighted.
    Exec("DELETE FROM consults WHERE id = '7002'");
    Exec("INSERT INTO notes(dfn, title, author, created) VALUES ('101', '1001', '10', "
         "'2026-12-22T09:00:00')");
    // Picks up the number of the note just inserted, which is the newest one in the table.
    const QString ien = Scalar("SELECT max(ien) FROM notes").toString();
    Open("101");
    ASSERT_TRUE(window->Session.NewPatient);
    window->Visit.Note.Title = window->Site.IntakeNoteTitle;
    // Puts the session in the state it has after an intake note was written, so that the consult
    // has a note to be completed with.
    window->Session.NoteIEN = ien;
    EnterVisit(Dates::Today().addDays(7), "Started warfarin 5 mg daily.");
    Exit()->rbOVisit->setChecked(true);
    AnswerEncounterWhenAsked();
    Exit()->btnComp->click();

    // Filed; the window stays open for the consult.
    ASSERT_FALSE(window->Terminated()) << Captions().join(", ").toStdString();
    EXPECT_EQ(Captions().last(), "Pending Consult(s)");
    EXPECT_TRUE(Calls().contains("QVZT1 PTENTER"));
    EXPECT_TRUE(Calls().contains("QVZT1 COMPTEST"));
    EXPECT_FALSE(Calls().contains("QVZT1 UNLOCK"));
    EXPECT_FALSE(window->pnlConsult->isHidden());
    // The visit is already filed while the window stays open, so completing is switched off to
    // keep it from being filed twice.
    EXPECT_FALSE(Exit()->btnComp->isEnabled());
    EXPECT_EQ(window->pnlConsult->Highlighted(), -1);

    window->pnlConsult->btnConsult->click();
    EXPECT_EQ(Captions().last(), "Consult Complete");
    const JournalEntry done = server.calls("QVZT CONCOMP").last();
    EXPECT_EQ(done.Value(0), "7001");
    EXPECT_EQ(done.Value(1), ien);
    EXPECT_EQ(done.Value(2), "10");
    // The note went to the consult, so the session lets go of its number and the user is not asked
    // to file it as a progress note.
    EXPECT_TRUE(window->Session.NoteIEN.isEmpty());
    EXPECT_FALSE(Captions().contains("File Progress Note?"));
    EXPECT_EQ(Scalar("SELECT status FROM consults WHERE id = '7001'").toString(), "COMPLETE");
    // A new patient's run takes no record lock, so there is none to release even after the consult
    // is done.
    EXPECT_FALSE(Calls().contains("QVZT1 UNLOCK"));

    Open("101");
    EXPECT_FALSE(window->Session.NewPatient);
    EXPECT_EQ(window->Visit.Flow.EntryCount(), 1);
}

// In the first case the server has stored the entry and only the answer is lost; in the second it
// refuses. The window can report only a failure in either case, and a second press must end with
// one entry.
TEST_F(FilingWindowTest, FailedEntryKeepsTheVisitAndASecondTryFilesItOnce) {
    const struct {
        const char* name;
        const char* fault;
    } cases[] = {
        {"transport failure after the server stored it", "QVZT1 COMPTEST:close-mid-reply:1"},
        {"server error", "QVZT1 COMPTEST:server-error:Filing is closed for maintenance.:1"},
    };
    for (const auto& c : cases) {
        Open("100");
        // Read again in each round, because the case before has already added an entry for the
        // same patient.
        const int before = Entries("100");
        EnterVisit(Dates::Today().addDays(14), "Dose unchanged.");
        server.addFault(c.fault);
        AnswerEncounterWhenAsked();
        Exit()->btnComp->click();
        EXPECT_FALSE(window->Terminated()) << c.name;
        ASSERT_EQ(Captions().last(), "Visit Not Filed") << c.name;
        // The lock is kept after a failure, so no other workstation can take the record between
        // the two tries.
        EXPECT_TRUE(Locked("100")) << c.name;
        EXPECT_EQ(window->tsInfo->tsNewFSEntry->memNCom->toPlainText(), "Dose unchanged.");
        EXPECT_TRUE(Exit()->btnComp->isEnabled()) << c.name;

        // The fault is used up by the first COMPTEST, so this press succeeds without clearing it.
        // The encounter answer is not arranged again, because that step is not repeated.
        Exit()->btnComp->click();
        ASSERT_TRUE(window->Terminated()) << c.name << Captions().join(", ").toStdString();
        const QStringList calls = Calls();
        // Only the failed call is sent twice. The order and the encounter went through the first
        // time and are remembered, so they are not doubled.
        EXPECT_EQ(calls.count("QVZT1 COMPTEST"), 2) << c.name;
        EXPECT_EQ(calls.count("QVZTX RDVSET"), 1) << c.name;
        EXPECT_EQ(calls.count("QVZT ORDER"), 1) << c.name;
        // This is the point of the lost-answer case: COMPTEST reached the server twice, yet the
        // flowsheet holds one new entry.
        EXPECT_EQ(Entries("100"), before + 1) << c.name;
        EXPECT_FALSE(Locked("100")) << c.name;
        server.clearFaults();

        Open("100");
        EXPECT_EQ(window->Visit.Flow.Last()->Comments.first(), "Dose unchanged.") << c.name;
    }
}

// Not a test: a picture of the Exit tab with the consult panel.
TEST_F(FilingWindowTest, DISABLED_ConsultPanelScreenshot) {
    // The DISABLED_ prefix makes googletest skip it unless disabled tests are asked for.
    // CheckPendingConsults is called directly, so the panel appears without filing a visit first.
    Open("101");
    window->show();
    window->CheckPendingConsults();
    // Lets waiting layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    window->grab().save(qEnvironmentVariable("FILING_UI_SHOTS", "/tmp") + "/exit-consults.png");
}

// Not a test: pictures of the Exit tab with the discharge note's reasons and its editor.
TEST_F(FilingWindowTest, DISABLED_DischargeNoteScreenshots) {
    Open("100");
    window->show();
    window->pcMain->setCurrentWidget(Exit());
    // The folder comes from the environment, with /tmp as the fallback; save() does not create a
    // missing folder.
    const QString dir = qEnvironmentVariable("FILING_UI_SHOTS", "/tmp");
    Exit()->btnDCstart->click();
    Exit()->pnlDCTop->ckbPtDC->click();
    Exit()->pnlDCTop->edtPDC->setText("Dr. Lee");
    Exit()->pnlDCTop->memDC->setPlainText("Valve surgery");
    QCoreApplication::processEvents();
    window->grab().save(dir + "/exit-discharge-reasons.png");
    // The second picture needs the reason fields filled above, since the editor opens with the
    // text composed from them.
    Exit()->btnDC->click();
    QCoreApplication::processEvents();
    window->grab().save(dir + "/exit-discharge-note.png");
}

} // namespace

namespace {

// The reasons panel with the rules run on a discharge entry, as the window connects them.
TEST(DischargeReasonsPanel, BoxesShowTheFieldsOfTheReasonTicked) {
    TDischargeReasons panel;
    DischargeEntry d;
    d.DischargedOn = QDate(2026, 12, 22);
    panel.Show(d);
    // Store comes first, so the rules work on what is in the fields now; Show comes last and puts
    // their result back on the panel. Without Store, text typed since the last Show would be lost.
    QObject::connect(&panel, &TDischargeReasons::ReasonToggled, &panel,
                     [&](DischargeReason reason, bool ticked) {
                         panel.Store(d);
                         TickDischargeReason(d, reason, ticked);
                         panel.Show(d);
                     });
    QObject::connect(&panel, &TDischargeReasons::Edited, &panel, [&] {
        panel.Store(d);
        DischargeFieldsChanged(d);
        panel.Show(d);
    });
    EXPECT_EQ(panel.height(), TDischargeReasons::kRestHeight);
    EXPECT_FALSE(panel.edtPMove->isEnabled());

    panel.ckbPtDC->setChecked(true);
    EXPECT_FALSE(panel.memDC->isHidden());
    EXPECT_TRUE(panel.ckbOther->isHidden());
    EXPECT_TRUE(panel.edtPDC->isEnabled());
    // The panel is 17 lower in height while "other" is hidden, and returns to the rest height when
    // it is shown again.
    EXPECT_EQ(panel.height(), TDischargeReasons::kRestHeight - 17);
    panel.edtPDC->setText("Dr. Lee");
    EXPECT_FALSE(d.SignEnabled);
    panel.memDC->setPlainText("Valve surgery");
    EXPECT_TRUE(d.SignEnabled);

    // Ticking another reason empties the person and the lines and shows "other" again.
    panel.ckbPViol->setChecked(true);
    EXPECT_FALSE(panel.ckbPtDC->isChecked());
    EXPECT_EQ(panel.edtPDC->text(), "");
    EXPECT_EQ(panel.memDC->toPlainText(), "");
    EXPECT_FALSE(panel.ckbOther->isHidden());
    EXPECT_EQ(panel.height(), TDischargeReasons::kRestHeight);
    // This reason needs no further field, so signing is possible at once. The move ticked next
    // disables it again until a destination is entered.
    EXPECT_TRUE(d.SignEnabled);

    panel.ckbPMove->setChecked(true);
    EXPECT_FALSE(panel.ckbPViol->isChecked());
    EXPECT_TRUE(panel.edtPMove->isEnabled());
    EXPECT_FALSE(d.SignEnabled);
    panel.edtPMove->setText("Seattle VA");
    EXPECT_TRUE(d.SignEnabled);
    // The clinic name is handed in by the caller and the destination comes from the field, so both
    // must appear in the sentence.
    EXPECT_EQ(ComposeDischarge(d, "COUMADIN CLINIC").Text,
              "Patient has moved from the COUMADIN CLINIC service area and will be transferring "
              "anticoagulation management to Seattle VA");
}

// Not a test: a picture of the reasons panel with "D/C'd by" ticked.
TEST(DischargeReasonsPanel, DISABLED_Screenshot) {
    TDischargeReasons panel;
    DischargeEntry d;
    // The entry is filled directly and shown once. No rules are connected here, so the picture
    // depends on Show alone.
    d.Reason = DischargeReason::DischargedBy;
    d.DischargedBy = "Dr. Lee";
    d.DischargedOn = QDate(2026, 12, 22);
    d.ReasonLines = {"Valve surgery"};
    panel.Show(d);
    panel.show();
    QCoreApplication::processEvents();
    panel.grab().save(qEnvironmentVariable("FILING_UI_SHOTS", "/tmp") + "/discharge-reasons.png");
}

} // namespace
