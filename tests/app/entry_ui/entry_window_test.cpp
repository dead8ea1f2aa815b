// The visit's entries tried through the real main window on the training server's demo
// patients: the dosing schedule, the outside lab, the return date, the encounter window and the
// complications filed alone.

#include "clinical/tsComplications.h"
#include "dates.h"
#include "headerpanel.h"
#include "inrentry.h"
#include "qvcombobox.h"
#include "visit/fRDV.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"
#include "visit/tsNewFSEntry.h"
#include "visit/tsOLD.h"
#include "windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Gives the tests a patient opened in an active window, a short way to the entry page, and typing
// by real key events, so that the fields' own key handling and focus rules take part.
class EntryWindowTest : public KalveraWindowTest {
protected:
    // Opens a patient with the window shown and active, as a user has it.
    void Open(const QString& dfn) {
        // Runs the whole start-up for the patient before returning.
        Start({"D=" + dfn});
        ASSERT_FALSE(window->Terminated());
        window->show();
        // Qt gives keyboard focus only within the active window, and the typing tests check
        // hasFocus().
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        // Forgets the messages of the start-up, so a test can compare Captions() with the exact
        // list its own steps should cause.
        boxes.shown.clear();
    }
    TNewEntryPage* Entry() const { return window->tsInfo->tsNewFSEntry; }
    // Types into a day field that has the focus, as the keyboard does.
    void Type(QLineEdit* field, const QString& keys) {
        // Selecting the old text makes the first key replace it instead of adding to it.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, keys);
    }
};

// Follows one change of the daily dose from opening it, through a refused and a corrected entry,
// to cancelling it.
TEST_F(EntryWindowTest, ChangeDailyDosingTypesWarnsAndCancelRestoresTheStoredMilligrams) {
    Open("100");
    TNewEntryPage* e = Entry();
    // A copy taken before the change, to compare with after the cancel. It must hold seven
    // entries, one for each day.
    const QStringList stored = window->Visit.Schedule.Mg;
    ASSERT_EQ(stored.size(), 7);
    EXPECT_FALSE(e->edtCTMon->isEnabled());

    // The same button opens and confirms a change, so its caption turns to "&OK". While the change
    // is open the day fields can be edited and the strength box cannot.
    e->btnDD->click();
    EXPECT_TRUE(e->edtCTMon->isEnabled());
    EXPECT_FALSE(e->cboPS->isEnabled());
    EXPECT_EQ(e->gbxDailyDosing->title(), "New Daily Dosing");
    EXPECT_EQ(e->btnDD->text(), "&OK");
    EXPECT_TRUE(window->Visit.Schedule.ChangeOpen);

    // Letters and a second separator are refused; "1.2" warns once and selects the "2".
    Type(e->edtCTMon, "1a.2.");
    ASSERT_TRUE(e->edtCTMon->hasFocus());
    EXPECT_EQ(e->edtCTMon->text(), "1.2");
    EXPECT_EQ(Captions(), QStringList{"Unreliable Partial Tablet"});
    EXPECT_EQ(e->edtCTMon->selectedText(), "2");
    // The "2" is still selected, so the "5" replaces it and "1.2" becomes "1.5". A half tablet
    // brings no further warning, which is why the count stays at one.
    QTest::keyClicks(e->edtCTMon, "5");
    EXPECT_EQ(e->edtCTMon->text(), "1.5");
    EXPECT_EQ(Captions().size(), 1);
    const float strength = window->Visit.Schedule.PillStrength;
    // The milligrams are tablets times strength, so 1.5 tablets of strength 5 would show 7.5. The
    // expected text goes through the program's own formatter, and Monday is entry 1 of the week's
    // list.
    EXPECT_EQ(e->edtCMMon->text(), Dosing::FormatGeneral(1.5f * strength));
    EXPECT_EQ(window->Visit.Schedule.Tablets[1], "1.5");

    // Cancelling must undo the model as well as the page: the milligrams return to the copy, and
    // the field and both captions go back to their closed state.
    e->btnCanDose->click();
    EXPECT_EQ(window->Visit.Schedule.Mg, stored);
    EXPECT_FALSE(e->edtCTMon->isEnabled());
    EXPECT_EQ(e->btnDD->text(), "Change &daily dosing");
    EXPECT_EQ(e->gbxDailyDosing->title(), "Current Daily Dosing");
}

TEST_F(EntryWindowTest, StrengthBelowOneLeavesTheKeptStrengthInTheBox) {
    Open("100");
    TNewEntryPage* e = Entry();
    const QString kept = e->cboPS->Text();
    ASSERT_FALSE(kept.isEmpty());
    e->cboPS->SetText("0.5");
    // Setting the text from code is not the same as a user leaving the box, so the test raises the
    // signal itself. The kept strength must then return both in the box and in the schedule.
    emit e->StrengthLeft(e->cboPS->Text());
    EXPECT_EQ(e->cboPS->Text(), kept);
    EXPECT_EQ(window->Visit.Schedule.StrengthText, kept);

    // Typing is held to the list: "12345abc" leaves at most a listed strength.
    e->cboPS->Edit()->setFocus();
    e->cboPS->Edit()->selectAll();
    QTest::keyClicks(e->cboPS->Edit(), "12345abc");
    // Checks only that the result is in the list, not which strength it is, so the test does not
    // depend on the order of the list.
    EXPECT_TRUE(Dosing::StrengthItems().contains(e->cboPS->Text()))
        << e->cboPS->Text().toStdString();
}

TEST_F(EntryWindowTest, CancellingAnAcceptedOutsideResultGivesTheLastInrBack) {
    Open("100");
    // Copied by value, because accepting the outside result changes what the window shows as the
    // last INR.
    const LastInr before = window->Visit.Inr.Last;
    ASSERT_FALSE(before.Value.isEmpty());
    TOutsideLabPage* old = window->tsInfo->tsOLD;
    old->edtNewInr->setText("3.9");
    old->edtLoc->setText("Valley Lab");
    // With today's date the result is accepted at once; the next test shows that an old date leads
    // to a question instead.
    old->dtpINR->setDate(Dates::Today());
    old->btnINRClose->click();
    EXPECT_EQ(window->pnlTop->lblINRval->text(), "3.9");
    EXPECT_EQ(window->tsInfo->pcInfo->currentWidget(), window->tsInfo->tsNewFSEntry);
    EXPECT_EQ(Entry()->lblNINRval->text(), "3.9");

    // The answer has to be in place before the click, since the message box is raised and answered
    // while the click is being handled.
    boxes.Answer(IDYES);
    old->btnCancel->click();
    // The exact list also shows that accepting the result raised no message and that cancelling
    // raised just one.
    EXPECT_EQ(Captions(), QStringList{"Update Cancelled"});
    EXPECT_EQ(window->pnlTop->lblINRval->text(), before.Value);
    EXPECT_EQ(window->pnlTop->lblINRdt->text(), before.Date);
    EXPECT_FALSE(window->Visit.Inr.OutsideLabAccepted);
    EXPECT_TRUE(old->edtLoc->text().isEmpty());
    EXPECT_EQ(window->tsInfo->pcInfo->currentWidget(), window->tsInfo->tsHidden);
}

TEST_F(EntryWindowTest, OlderOutsideResultAsksAboutAHistoricalEntry) {
    Open("100");
    TOutsideLabPage* old = window->tsInfo->tsOLD;
    old->edtNewInr->setText("2.2");
    old->edtLoc->setText("Valley Lab");
    // Far enough back to lie before the patient's last INR, which makes the page ask whether this
    // is a historical entry.
    old->dtpINR->setDate(Dates::Today().addDays(-400));
    old->btnINRClose->click();
    // isHidden() reports the panel's own setting, so the check does not need the page to be in
    // front.
    EXPECT_FALSE(old->pnlHx->isHidden());
    EXPECT_TRUE(old->pnlFee->isHidden());

    boxes.Answer(IDOK);
    old->btnYHx->click();
    // A historical result is shown as "Old INR:" and also reaches the Exit tab, where one box is
    // ticked and the temporary save and the visit type are switched off.
    EXPECT_EQ(window->pnlTop->lblLastINR->text(), "Old INR:");
    EXPECT_EQ(window->pnlTop->lblINRval->text(), "2.2");
    EXPECT_TRUE(window->tsExit->ckbNone->isChecked());
    EXPECT_FALSE(window->tsExit->btnTempSave->isEnabled());
    EXPECT_FALSE(window->tsExit->rbSoffice->isEnabled());
}

TEST_F(EntryWindowTest, PlusFourteenFromAnOldInrAndLeavingThePickerOnANoDrawDay) {
    Open("100"); // no draw on Wednesdays and Fridays
    // Replaces the last INR in memory with one from 20 days ago. Fourteen days from that would be
    // 6 days in the past, so the expected date tells that the button counts from today.
    // ShowVisit() brings the changed data to the page.
    window->Visit.Inr.Last = {"2.4", Dates::ShortDate(Dates::Today().addDays(-20))};
    window->ShowVisit();
    boxes.Answer(IDYES); // a weekend date stays
    window->tsExit->btnPlus14->click();
    EXPECT_EQ(window->tsExit->dtpNextApp->date(), Dates::Today().addDays(14));
    EXPECT_EQ(window->Visit.Return.NextDraw, Dates::Today().addDays(14));

    boxes.shown.clear();
    // Starts tomorrow and steps to the next Wednesday, which Qt numbers 3. The date is therefore 1
    // to 7 days ahead: 1 when today is Tuesday, 7 when today is Wednesday.
    QDate wednesday = Dates::Today().addDays(1);
    while (wednesday.dayOfWeek() != 3)
        wednesday = wednesday.addDays(1);
    window->tsExit->dtpNextApp->setDate(wednesday);
    // setDate() does not emit editingFinished, so leaving the picker has to be signalled by hand.
    emit window->tsExit->dtpNextApp->editingFinished();
    EXPECT_EQ(Captions(), QStringList{"No Draw Day"});
    // The refused day is replaced by the stored next draw, or by today when the patient has none.
    const QDateTime stored = window->Visit.Profile.StoredNextDraw;
    EXPECT_EQ(window->tsExit->dtpNextApp->date(),
              stored.isValid() ? stored.date() : Dates::Today());
}

TEST_F(EntryWindowTest, EncounterWindowAsksTheQuestionsThatApply) {
    Open("100");
    // The encounter window does not come with the start-up here; it has to be created before
    // frmRDV is read.
    window->CreateEncounterWindow();
    TfrmRDV* rdv = window->frmRDV;
    ASSERT_NE(rdv, nullptr);
    EXPECT_EQ(rdv->windowTitle(), "Service Connection");
    TRDVData& answers = window->Visit.Encounter.Rdv;
    // Fills the window for the patient and returns whether there is anything to ask; the last line
    // of this test shows the false case.
    ASSERT_TRUE(rdv->PrepareEncounter("100", window->Session.ApptMatch, "32", answers));
    EXPECT_TRUE(rdv->memSvcConn->toPlainText().startsWith("Service Connected: 30%"));
    TfraVisitRelated* f = rdv->fraVisitRelated;
    // The two answers to one question are separate boxes with tags ten apart, here 7 for Yes and
    // 17 for No.
    EXPECT_EQ(f->BoxWithTag(7)->text(), "Combat Vet (Combat Related)     Yes");
    EXPECT_EQ(f->BoxWithTag(17)->text(), "Combat Vet (Combat Related)    No");
    EXPECT_TRUE(f->BoxWithTag(7)->isChecked());  // Combat Vet unanswered starts at Yes
    EXPECT_FALSE(f->BoxWithTag(2)->isEnabled()); // Agent Orange does not apply

    // Service connection is still unanswered, so the answers are refused with a message and the
    // window can be completed.
    EXPECT_FALSE(rdv->AcceptAnswers(answers));
    EXPECT_EQ(Captions(), QStringList{"Service Connection Required"});
    f->BoxWithTag(1)->click();  // SC Yes
    f->BoxWithTag(15)->click(); // MST No
    EXPECT_TRUE(rdv->AcceptAnswers(answers));
    // One piece per question: 1 is Yes, 0 is No and -1 means that the question does not apply.
    // Combat Vet gives CV~1 from its preset Yes, the click on tag 15 gives MST~0, and the disabled
    // Agent Orange question gives AO~-1.
    EXPECT_EQ(answers.AnswersText(), "^SC~1^AO~-1^IR~-1^EC~-1^MST~0^HNC~-1^CV~1^SHAD~-1");

    // A patient for whom no question applies never sees the window.
    EXPECT_FALSE(rdv->PrepareEncounter("102", "", "32", answers));
}

TEST_F(EntryWindowTest, FileComplicationAndExitSendsTheEntryAndReleasesTheLock) {
    Open("100");
    TComplicationsPage* c = window->tsInfo->tsComplications;
    c->ckbMinorC->click();
    c->ckbMCDeath->click();
    // Both ticks are held in one code, and the same number is expected in the filed entry below.
    EXPECT_EQ(window->Visit.Complications.Code, 11);
    c->btnFileC->click(); // "File Complications Only" answered OK
    EXPECT_EQ(Captions(), QStringList{"File Complications Only"});
    const auto filed = server.calls("QVZT3 COMPENT");
    // Exactly one entry must have been sent, and this is made sure of before the first one is
    // read.
    ASSERT_EQ(filed.size(), 1);
    EXPECT_EQ(filed[0].Value(0), "100");
    EXPECT_EQ(filed[0].Value(1), window->Session.ProviderDUZ);
    EXPECT_EQ(filed[0].Value(2), "11");
    // The comment text names the complications first, then who entered them and when. The parts
    // are separated by carets and the blanks count, so a change in spacing fails here.
    EXPECT_EQ(filed[0].Value(3),
              "MB:Death^Minor Bleed^^         entered: " + Dates::ShortDate(Dates::Today()) + " -" +
                  window->Session.UserStamp);
    EXPECT_EQ(filed[0].Value(4), Dates::ShortDate(window->Visit.Complications.Date));
    // After a successful filing the patient's lock is released once and the run ends. The
    // fixture's terminate hook does nothing, so the window is still there to be asked.
    EXPECT_EQ(server.calls("QVZT1 UNLOCK").size(), 1);
    EXPECT_TRUE(window->Terminated());
}

TEST_F(EntryWindowTest, AFailedComplicationFilingIsShownAndTheRunGoesOn) {
    Open("100");
    // Makes the training server answer this one call with an error. It has to be set before the
    // click that files the entry.
    server.addFault("QVZT3 COMPENT:server-error:Entry not filed");
    TComplicationsPage* c = window->tsInfo->tsComplications;
    c->ckbTT->click();
    EXPECT_FALSE(c->gbxComments->isHidden());
    c->btnFileC->click();
    // Uses contains() because other messages may appear on the way to the error.
    EXPECT_TRUE(Captions().contains("Server Error"));
    // After a failure the lock is kept and the window stays open, so the user still has the
    // patient and the entry.
    EXPECT_TRUE(server.calls("QVZT1 UNLOCK").isEmpty());
    EXPECT_FALSE(window->Terminated());

    // Nothing ticked: nothing to file.
    boxes.shown.clear();
    // Clears the ticks, which brings the code back to 0. Filing then only tells that nothing was
    // changed.
    c->btnXComp->click();
    EXPECT_EQ(window->Visit.Complications.Code, 0);
    c->btnFileC->click();
    EXPECT_EQ(Captions(), QStringList{"No Changes Made"});
}

} // namespace

namespace {

// Not a check: pictures of the entry pages and the encounter window for a look by eye
// (run with --gtest_also_run_disabled_tests; KALVERA_SHOTS names the folder).
TEST_F(EntryWindowTest, DISABLED_Screenshots) {
    Open("100");
    const QString folder = qEnvironmentVariable("KALVERA_SHOTS", "/tmp");
    // A fixed size keeps the pictures comparable from run to run.
    window->resize(1000, 760);
    window->pcMain->setCurrentWidget(window->tsInfo);
    window->tsInfo->ShowPage(window->tsInfo->tsNewFSEntry);
    // Opens the dosing change so that the picture shows the day fields ready for input.
    Entry()->btnDD->click();
    QCoreApplication::processEvents();
    window->grab().save(folder + "/entry-dosing.png");
    window->tsInfo->ShowPage(window->tsInfo->tsComplications);
    window->tsInfo->tsComplications->ckbTT->click();
    QCoreApplication::processEvents();
    window->grab().save(folder + "/entry-complications.png");
    window->CreateEncounterWindow();
    // Fills in the patient's questions before the window is shown; without this the picture would
    // lack them.
    window->frmRDV->PrepareEncounter("100", "", "32", window->Visit.Encounter.Rdv);
    window->frmRDV->show();
    QCoreApplication::processEvents();
    window->frmRDV->grab().save(folder + "/entry-encounter.png");
    window->frmRDV->hide();
}

} // namespace
