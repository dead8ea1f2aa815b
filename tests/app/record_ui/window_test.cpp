// The real main window opening demo patients of the training server: the record in the
// controls, the flowsheet and chart, the statistics, the clinic queries and the locks.

#include "callhistory.h"
#include "calllayer.h"
#include "clinical/tsComplications.h"
#include "clinicqueries.h"
#include "dates.h"
#include "fKalvera.h"
#include "headerpanel.h"
#include "headerupdate.h"
#include "idle.h"
#include "inrchartview.h"
#include "messagebox.h"
#include "newpatientpanel.h"
#include "qvcombobox.h"
#include "recordloader.h"
#include "signon.h"
#include "simserver.h"
#include "speech.h"
#include "tsDem.h"
#include "tsFlow.h"
#include "tsSTAT.h"
#include "tsUp.h"
#include "unlockpanel.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"
#include "visit/tsNewFSEntry.h"
#include "visit/tsOLD.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

#include <memory>

using testsupport::JournalEntry;
using testsupport::SimServer;

namespace {

// Drives a real main window against a local training server. A test shapes the database or the
// sign-on codes first, calls Start, and then compares the controls, the Session and Visit data and
// the server's journal of calls. Edits and codes must come before Start, because loading takes
// place there. The helpers reach the same server from outside the window: one runs a second client
// process to see whether a record is locked, one writes to the SQLite file, and one reads grid
// cells as text.
class RecordWindowTest : public KalveraWindowTest {
protected:
    // Another workstation opening a patient: what it printed.
    QStringList RunOtherClient(const QString& access, const QString& verify,
                               const QString& dfn) const {
        // The client is a separate process, so it has its own session on the server and meets this
        // window's lock as a second workstation would. The sign-on codes reach it through its
        // environment, while the port and the patient go on the command line.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KALVERA_ACCESS", access);
        env.insert("KALVERA_VERIFY", verify);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(RECORD_UI_CLIENT,
                {"S=127.0.0.1", "P=" + QString::number(server.port()), "D=" + dfn});
        // A client that hangs for two minutes is killed, and whatever it printed until then is
        // still returned. A client that cannot start gives an empty list. In both cases the caller
        // notices by the expected line being absent, so callers print the whole output on failure.
        if (!p.waitForFinished(120000)) p.kill();
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // Runs one statement on the training server's database (to shape a record for a test).
    void EditDatabase(const QString& sql, const QVariantList& values = {}) const {
        {
            // The inner block makes the database handle and the query go out of scope before
            // removeDatabase runs. Qt requires this: a connection removed while objects still
            // refer to it leaves them unusable and prints a warning.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "record-edit");
            db.setDatabaseName(server.dbPath());
            // ASSERT macros need a function returning void, and they leave only this helper. The
            // test is marked as failed, but its own body runs on after the call.
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            q.prepare(sql);
            // Values are bound by position, so their order must match the order of the question
            // marks in the statement.
            for (const QVariant& v : values)
                q.addBindValue(v);
            ASSERT_TRUE(q.exec()) << sql.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase("record-edit");
    }

    // A cell without data for the role comes back as an empty string, so an empty result does not
    // tell a blank value from no value at all. Pass the accessible text role to get what a screen
    // reader is given.
    static QString ItemText(QTableView* grid, int row, int column, int role = Qt::DisplayRole) {
        return grid->model()->index(row, column).data(role).toString();
    }
};

TEST_F(RecordWindowTest, EstablishedPatientOpensWithHisRecord) {
    Start();
    // 99 is the stage of a start that ran to its end; a start that breaks off stays at a lower
    // number, such as 70. The check is fatal because the later lines read controls that loading
    // fills.
    ASSERT_EQ(window->Session.StartupStage, 99);
    EXPECT_TRUE(boxes.shown.isEmpty()) << Captions().join(", ").toStdString();
    THeaderPanel* h = window->pnlTop;
    EXPECT_EQ(h->lblPname->text(), "ANDERSON,MARY ELLEN ");
    EXPECT_EQ(h->lblSSN->text(), "666-12-3456");
    EXPECT_EQ(h->lblSadr1->text(), "1421 Alder Street ");
    EXPECT_EQ(h->lblSadr2->text(), "Apt 3B ");
    EXPECT_EQ(h->lblSadr3->text(), " ");
    EXPECT_EQ(h->lblCSZ->text(), "Kovan,  WA  98001 ");
    EXPECT_EQ(h->lblHfone->text(), "Home Phone: (555) 555-0142 ");
    EXPECT_EQ(h->cbxINRGoal->currentText(), "2.0-3.0");
    // The laboratory INR of today is the newest; 3.4 is above the goal.
    EXPECT_EQ(h->lblINRval->text(), "3.4");
    QDate inrDate;
    // The label is parsed back into a date rather than compared as text, so the check does not
    // depend on how the short date is written.
    ASSERT_TRUE(Dates::ReadShortDate(h->lblINRdt->text(), inrDate));
    EXPECT_EQ(inrDate, Dates::Today());
    EXPECT_EQ(h->pnlINR->palette().color(QPalette::Window), QColor(Qt::red));

    // Statistics and HCT.
    TDemographicsPage* dem = window->tsDem;
    EXPECT_EQ(dem->gbxPC->title(), "Percent in Goal (stable):");
    // Here only the shape of the statistics is checked, a percent sign or fixed words around a
    // number. The time-in-range test further down pins actual figures.
    EXPECT_TRUE(dem->lblPCgoal->text().endsWith('%')) << dem->lblPCgoal->text().toStdString();
    EXPECT_TRUE(dem->lbldenom->text().startsWith("of "));
    EXPECT_TRUE(dem->lbldenom->text().endsWith(" INR values:"));
    EXPECT_TRUE(dem->lblRSR->text().endsWith('%')) << dem->lblRSR->text().toStdString();
    EXPECT_TRUE(dem->lblPctOfVisits->text().endsWith(" visits:"));
    EXPECT_EQ(dem->gbxLastHCT->title(), "Last HCT");
    EXPECT_EQ(dem->lblHCT->text(), "39.1");

    // Chart: 40 laboratory results (two without a visit) and the one recent outside INR.
    EXPECT_EQ(dem->chrtINR->Title(), "INR  (Goal: 2.0-3.0)");
    EXPECT_EQ(dem->chrtINR->Table().Count(), 41);
    EXPECT_EQ(dem->chrtINR->serINR->count(), 41);
    // "<1.0" keeps its sign in the mark and is plotted at 1.0.
    EXPECT_EQ(dem->chrtINR->serINR->at(0).y(), 1.0);
    EXPECT_EQ(dem->chrtINR->Table().serINRGetMarkText(0), "<1.0");

    // Grid: 40 entries, oldest first, then empty rows.
    TFlowsheetPage* flow = window->tsFlow;
    QTableView* grid = flow->stgAC;
    const int rows = grid->model()->rowCount();
    // More than 40 rows are needed, not just 40: row 40 is read below as the first empty one, and
    // with no spare rows the loop over blank cells would pass without checking anything.
    ASSERT_GT(rows, 40);
    EXPECT_EQ(ItemText(grid, 0, 1), "2.4");
    EXPECT_EQ(ItemText(grid, 0, 2), "phone");
    EXPECT_EQ(ItemText(grid, 0, 3), "32.5");
    // An entry with nothing in column 1 still takes up its row, so row numbers count entries and
    // not results.
    EXPECT_EQ(ItemText(grid, 7, 1), "");
    EXPECT_FALSE(ItemText(grid, 39, 0).isEmpty());
    EXPECT_TRUE(ItemText(grid, 40, 0).isEmpty());
    // Every row past the entries has its five cells, which a screen reader reads as blank.
    for (int row = 40; row < rows; ++row)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(ItemText(grid, row, c, Qt::AccessibleTextRole), "blank") << row << " " << c;
    // The mark for a complication is a space and a star, and the comparison is exact. Row 12 has
    // it and row 11 has not, which is why these two rows are selected next.
    EXPECT_EQ(ItemText(grid, 12, 4), " *");
    EXPECT_EQ(ItemText(grid, 11, 4), "");

    // Moving the current cell is what refills the label and the memo. Going from the marked row 12
    // to the unmarked row 11 shows that the label changes back to comments and does not stay on
    // complications.
    grid->setCurrentIndex(grid->model()->index(12, 4));
    EXPECT_EQ(flow->lblFS->text(), "Complications Noted:");
    const QStringList complications = flow->memComm->toPlainText().split('\n');
    // Fatal because the lines are indexed next. The third line is counted but its text is not
    // compared.
    ASSERT_EQ(complications.size(), 3);
    EXPECT_TRUE(complications[0].startsWith("Date of complication: "));
    EXPECT_EQ(complications[1], "Minor Bleed");
    grid->setCurrentIndex(grid->model()->index(11, 4));
    EXPECT_EQ(flow->lblFS->text(), "Comments:");
    grid->setCurrentIndex(grid->model()->index(0, 0));
    EXPECT_EQ(flow->lblFS->text(), "Comments:");
    EXPECT_EQ(flow->memComm->toPlainText().section('\n', 0, 0),
              "INR 2.4, no missed doses, no bleeding.");

    // Profile on the Pt Preferences tab and in the header.
    TPreferencesPage* up = window->tsUp;
    EXPECT_FALSE(up->edtSDate->text().isEmpty());
    EXPECT_TRUE(up->ckbNoStop->isChecked());
    EXPECT_FALSE(up->ckbDC->isChecked());
    EXPECT_TRUE(up->rbStand->isChecked());
    EXPECT_TRUE(h->lblComplex->isHidden());
    EXPECT_TRUE(up->ckbSA->isChecked());
    EXPECT_EQ(h->lblSign->text(), "Pt has a signed agreement.");
    EXPECT_TRUE(up->ckbMsg->isChecked());
    EXPECT_EQ(h->lblMSG->text(), "OK to leave anticoag information on answering machine. ");
    // The permission is a code kept as text, not a yes/no flag: "2" goes with the ticked box, and
    // the test that clears the box expects "1".
    EXPECT_EQ(window->Visit.Profile.MessagePermission, "2");
    EXPECT_TRUE(up->ckbAMmeds->isChecked());
    EXPECT_EQ(window->Visit.Profile.TakesAMMeds, "1");
    EXPECT_TRUE(up->ckbPmsg->isChecked());
    EXPECT_TRUE(up->memPeople->isEnabled());
    EXPECT_EQ(h->lblPMsg->text(), "OK to leave anticoag message with Robert Anderson "
                                  "(husband),  & Linda Anderson (daughter).");
    EXPECT_EQ(up->memSpInE->toPlainText(), "Takes warfarin at 5 PM\nCall daughter if no answer");
    EXPECT_EQ(up->memRisk->toPlainText(), "History of GI bleed 2019\nAge over 75");
    EXPECT_TRUE(up->ckbBridging->isChecked());
    EXPECT_FALSE(up->ckbBridgeComments->isHidden());
    EXPECT_EQ(window->Visit.Profile.BridgingComments.size(), 2);
    // No draws on Wednesday and Friday.
    EXPECT_TRUE(up->ckbRW->isChecked());
    EXPECT_TRUE(up->ckbRF->isChecked());
    EXPECT_FALSE(up->ckbRM->isChecked());
    // The leading space belongs to the expected text, so trimming the label would break this
    // comparison.
    EXPECT_EQ(window->tsExit->lblNoDraw->text(), " Wed Fri");
    EXPECT_FALSE(window->tsExit->pnlNoDraw->isHidden());
    EXPECT_FALSE(up->pnlRestrict->isHidden());
    EXPECT_EQ(up->btnROK->text(), "&Revise");
    // Fee basis "Primary" shows its expiry date.
    TOutsideLabPage* old = window->tsInfo->tsOLD;
    EXPECT_TRUE(old->rbFeePrimary->isChecked());
    EXPECT_FALSE(old->dtpExp->isHidden());
    EXPECT_EQ(window->Visit.Profile.FeeBasis, 1);
    // The next draw keeps its time (appointment times are on in this clinic).
    EXPECT_EQ(window->tsExit->dtpNextApp->date(), Dates::Today());
    EXPECT_EQ(window->tsExit->dtpAppTime->time(), QTime(10, 30));

    // The last entry (a home lab) and its schedule.
    EXPECT_TRUE(old->edtLoc->text().isEmpty());
    TNewEntryPage* entry = window->tsInfo->tsNewFSEntry;
    EXPECT_EQ(entry->gbxDailyDosing->title(), "Current Daily Dosing");
    // The doses agree with each other at strength 5: half a tablet on Saturday is 0.5 x 5 = 2.5,
    // and the week's 6.5 tablets are 6.5 x 5 = 32.5. A change to the demo schedule has to keep
    // both totals in step.
    EXPECT_EQ(entry->edtCMSat->text(), "2.5");
    EXPECT_EQ(entry->edtCTSat->text(), "0.5");
    EXPECT_EQ(entry->edtCTSun->text(), "1");
    EXPECT_EQ(entry->edtTotM->text(), "32.5");
    EXPECT_EQ(entry->edtTotT->text(), "6.5");
    EXPECT_EQ(entry->cboPS->Text(), "5");
    EXPECT_FALSE(entry->lblAM->isHidden());
    EXPECT_EQ(entry->lblNINRval->text(), "3.4");
}

TEST_F(RecordWindowTest, SwitchTogglesBetweenStableAndAllVisits) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    TDemographicsPage* dem = window->tsDem;
    dem->btnSwitch->click();
    EXPECT_EQ(dem->gbxPC->title(), "Percent in Goal (ALL):");
    dem->btnSwitch->click();
    EXPECT_EQ(dem->gbxPC->title(), "Percent in Goal (stable):");
    // Three calls are expected: one from loading the record and one for each click. The second
    // value of the call selects the visits, empty for all and "1" for the stable ones, so the last
    // call must ask for the stable ones again.
    const auto calls = server.calls("QVZT1 PCGOAL");
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[1].Value(0), "100");
    EXPECT_EQ(calls[1].Value(1), "");
    EXPECT_EQ(calls[2].Value(1), "1");
    EXPECT_TRUE(dem->lblPCgoal->text().endsWith('%'));
}

// The established patient's results, worked out by hand against 2.0-3.0: every 18 days from
// day -730 to day -28, the outside result of day -82 among them, and 3.4 today. The 6 months
// from day -182 hold 10 + 18 + 11 + 9 + 18 + 18 + 18 + 7 + 12 + 19 = 140 of 182 days in range
// (day -190 2.0 to -172 2.5 from day -182 on, then 2.5, 2.6, 1.6, 2.4, 2.8, 2.4, 2.8, 3.4, 2.2
// and 28 days up to 3.4); the 12 months from day -365 hold 278 of 365.
TEST_F(RecordWindowTest, EstablishedPatientsTimeInRangeMatchesTheHandFigure) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    TDemographicsPage* dem = window->tsDem;
    // 140 / 182 is 76.9 percent and shows as 77, so the figure is rounded and not cut off. 278 /
    // 365 is 76.2 percent and shows as 76.
    EXPECT_EQ(dem->lblTTR6->text(), "77%");
    EXPECT_EQ(dem->lblTTR12->text(), "76%");
    const QString hint = dem->gbxTTR->toolTip();
    EXPECT_TRUE(hint.contains("Rosendaal")) << hint.toStdString();
    // The hand figure counts the days from one result up to, but not including, the next, with the
    // INR on a straight line between them and both goal limits in range. From 2.8 to 3.4 in 18
    // days the line reaches 3.0 on day 6, so days 0 to 6 give 7. From 3.4 down to 2.2 it is back
    // at 3.0 on day 6, so days 6 to 17 give 12.
    EXPECT_TRUE(hint.contains("140 of 182 days in range")) << hint.toStdString();
    EXPECT_TRUE(hint.contains("278 of 365 days in range")) << hint.toStdString();
    // The longest gap in this record is the 28 days before today's result, well below the 56 days
    // named in the hint.
    EXPECT_TRUE(hint.contains("No interval between results was longer than 56 days"));

    // Another goal is compared with at once: every result of the year lies within 1.5-4.5.
    window->pnlTop->edtMin->setText("1.5");
    window->pnlTop->edtMax->setText("4.5");
    // The record is not loaded again here: the button has to recompute both percentages and the
    // hint from the results already in the window.
    window->pnlTop->btnNGOK->click();
    EXPECT_EQ(dem->lblTTR6->text(), "100%");
    EXPECT_EQ(dem->lblTTR12->text(), "100%");
    EXPECT_TRUE(dem->gbxTTR->toolTip().contains("goal 1.5-4.5"));
}

TEST_F(RecordWindowTest, ClinicQueriesShowTheirHeadingsAndLists) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    TClinicQueries* q = window->tsSTAT->Queries;
    const QString clinic = window->Site.ClinicName;
    ASSERT_FALSE(clinic.isEmpty());

    q->edtXDays->setText("800");
    q->btnXPC->click();
    EXPECT_FALSE(q->sbxXPC->isHidden());
    EXPECT_FALSE(q->pnlPC->isHidden());
    EXPECT_TRUE(q->pnlTWeek->isHidden());
    EXPECT_TRUE(q->lblXPC->text().startsWith(clinic + ": "));
    EXPECT_TRUE(q->lblXPC->text().endsWith(" Last 800 days.")) << q->lblXPC->text().toStdString();
    const auto allgoal = server.calls("QVZT2 ALLGOAL");
    ASSERT_EQ(allgoal.size(), 1);
    EXPECT_EQ(allgoal[0].Value(0), "800");
    // The session's clinic id can carry further parts after a semicolon; the query is sent the
    // first part. Without a semicolon, section returns the whole text.
    EXPECT_EQ(allgoal[0].Value(1), window->Session.ClinicId.section(';', 0, 0));

    // The percent-in-goal panel is still showing from the query above, so this click must be what
    // hides it. The queries therefore have to run in this order.
    q->btnTWeek->click();
    EXPECT_EQ(q->lblBOX->text(), clinic + ": Forty-five Day Clinic Load");
    EXPECT_TRUE(q->pnlPC->isHidden());
    EXPECT_FALSE(q->memTWeek->toPlainText().isEmpty());

    q->edtLTF->setText("1");
    q->btnLost->click();
    EXPECT_EQ(q->lblBOX->text(), clinic + ": Patients Lost to Follow-Up");
    // The first query filled this heading, so an empty text shows that its result was cleared and
    // not merely covered.
    EXPECT_TRUE(q->lblXPC->text().isEmpty());
    // Only this query's heading and list show: the percent-in-goal panel goes.
    EXPECT_TRUE(q->pnlPC->isHidden());
    EXPECT_FALSE(q->pnlTWeek->isHidden());
    const auto noact = server.calls("QVZT2 NOACT");
    ASSERT_EQ(noact.size(), 1);
    EXPECT_EQ(noact[0].Value(0), "1");
}

TEST_F(RecordWindowTest, TemporarilySavedEntryOpensInProgress) {
    // The codes have to be in place before Start, which signs on with them. No patient is passed
    // here, and this user's start is expected to open patient 102 on its own.
    signon.AccessCode = "NURSE1";
    signon.VerifyCode = "HEPARIN1";
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    EXPECT_EQ(window->Session.PatientDFN, "102");
    EXPECT_EQ(window->Visit.Profile.StoredEntryState, "TEMPSAVE");
    // The stored state sends the user straight to the unfinished entry: both the outer tab and the
    // inner page have to be switched, so both are checked.
    EXPECT_EQ(window->pcMain->currentWidget(), window->tsInfo);
    TNewEntryPage* entry = window->tsInfo->tsNewFSEntry;
    EXPECT_EQ(window->tsInfo->pcInfo->currentWidget(), entry);
    EXPECT_EQ(entry->lblFSentry->text(), "Flow Sheet Entry in Progress:");
    EXPECT_FALSE(window->pnlTop->lblTemp->isHidden());
    EXPECT_EQ(window->pnlTop->lblTemp->text(), "Incomplete Entry");
    // The in-progress stamp line is gone, and with it the empty line it would leave.
    EXPECT_EQ(entry->memNCom->toPlainText(),
              "Patient reports a new antibiotic, recheck in one week.");
    EXPECT_EQ(entry->edtPtNote->text(), "in person");
    EXPECT_EQ(entry->edtCTMon->text(), "2");
    EXPECT_EQ(entry->edtTotM->text(), "35");
}

TEST_F(RecordWindowTest, NewPatientIsSetUpForHisFirstEntry) {
    Start({"D=101"});
    ASSERT_EQ(window->Session.StartupStage, 99);
    ASSERT_TRUE(window->Session.NewPatient);
    ASSERT_EQ(Captions(), QStringList{"New Anticoagulation Patient"});
    // A new patient has no record to hold, so start-up must skip the lock as well as the reads of
    // stored data. The end of the test relies on this: with no lock taken, closing must not send
    // an unlock.
    EXPECT_TRUE(server.calls("QVZT1 LOCK").isEmpty());
    EXPECT_TRUE(server.calls("QVZT1 ACDATA").isEmpty());
    EXPECT_TRUE(server.calls("QVZT1 FLOWTT").isEmpty());

    THeaderPanel* h = window->pnlTop;
    TPreferencesPage* up = window->tsUp;
    TNewEntryPage* entry = window->tsInfo->tsNewFSEntry;
    for (const QString& label :
         {h->lblIndication->text(), h->lblINRGoal->text(), h->lblSiteName->text(),
          up->lblOrientationDate->text(), up->lblDuration->text(), up->rbComp->text(),
          up->rbStand->text(), entry->lblPillStrength->text(),
          window->tsExit->gbxReturnForINR->title()})
        EXPECT_TRUE(label.startsWith("* ")) << label.toStdString();
    // Guards against the mark being put in front of a label twice.
    EXPECT_FALSE(h->lblIndication->text().startsWith("* * "));
    EXPECT_EQ(up->edtDur->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(entry->cboPS->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_TRUE(up->rbStand->isChecked());
    EXPECT_FALSE(up->btnSExit->isEnabled());
    EXPECT_FALSE(window->tsInfo->tsComplications->btnFileC->isEnabled());
    EXPECT_FALSE(window->pnlNewPt->isHidden());
    EXPECT_TRUE(window->tsDem->chrtINR->isHidden());
    EXPECT_TRUE(window->tsDem->gbxPC->isHidden());
    EXPECT_TRUE(window->tsDem->btnRemind->isHidden());
    EXPECT_TRUE(window->tsFlow->sbxComm->isHidden());
    EXPECT_FALSE(entry->ckbTWD->isChecked());
    // Both dates are filled in from the server's day, not from the workstation's clock.
    EXPECT_EQ(up->edtODate->text(), window->Session.ServerToday);
    EXPECT_EQ(up->edtSDate->text(), window->Session.ServerToday);
    EXPECT_EQ(up->memSpInE->toPlainText(), "Home Phone: (555) 555-0177;  Work Phone:");
    EXPECT_EQ(entry->gbxDailyDosing->title(), "Suggested Daily Dosing");
    // One tablet a day makes 7 a week, and a weekly total of 35 means 5 for each tablet.
    EXPECT_EQ(entry->edtCTWed->text(), "1");
    EXPECT_EQ(entry->edtTotT->text(), "7");
    EXPECT_EQ(entry->edtTotM->text(), "35");
    // The hemoglobin result changes the group's caption.
    EXPECT_EQ(window->tsDem->gbxLastHCT->title(), "Last Hgb");
    EXPECT_TRUE(window->Visit.Hct.HgbShown);

    // Closing the instructions brings the chart and the statistics back.
    window->pnlNewPt->btnCloseInstr->click();
    EXPECT_FALSE(window->tsDem->chrtINR->isHidden());
    EXPECT_FALSE(window->tsDem->gbxShow->isHidden());

    window->close();
    EXPECT_TRUE(server.calls("QVZT1 UNLOCK").isEmpty());
}

TEST_F(RecordWindowTest, DischargedPatientShowsTheInactiveState) {
    Start({"D=103"});
    ASSERT_EQ(window->Session.StartupStage, 99);
    TPreferencesPage* up = window->tsUp;
    EXPECT_TRUE(up->ckbDC->isChecked());
    EXPECT_EQ(window->pnlTop->lblComplex->text(), "Inactive Patient");
    EXPECT_FALSE(window->pnlTop->lblComplex->isHidden());
    EXPECT_EQ(up->edtStop->text(), Dates::ShortDate(Dates::Today()));
    EXPECT_TRUE(up->edtStop->isEnabled());
    EXPECT_FALSE(up->edtDur->isEnabled());
    // Neither level is chosen while the patient is inactive. Complexity then holds 2, a third
    // value beside the 0 for standard and the 1 for complex that the complexity test checks.
    EXPECT_FALSE(up->rbComp->isChecked());
    EXPECT_FALSE(up->rbStand->isChecked());
    EXPECT_TRUE(window->tsExit->gbxReturnForINR->isHidden());
    EXPECT_FALSE(window->tsExit->ckbINROrder->isChecked());
    EXPECT_EQ(window->Visit.Profile.Complexity, 2);

    // Unticking by hand restores the active state.
    up->ckbDC->setChecked(false);
    EXPECT_TRUE(up->rbStand->isChecked());
    EXPECT_TRUE(up->edtStop->text().isEmpty());
    EXPECT_FALSE(window->tsExit->gbxReturnForINR->isHidden());
    EXPECT_TRUE(window->tsExit->ckbINROrder->isChecked());
}

TEST_F(RecordWindowTest, BadTemporaryAddressWarnsAndClosesUp) {
    Start({"D=105"});
    ASSERT_EQ(window->Session.StartupStage, 99);
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(boxes.shown[0].caption, "Bad Address Indicator");
    EXPECT_EQ(boxes.shown[0].text, "Patient has a 'Bad Address Indicator' flag.\r\nPlease "
                                   "confirm his/her contact information and\r\ncorrect it if "
                                   "necessary.");
    // In message box flags the icon sits in bits 4 to 7, so the mask leaves out the choice of
    // buttons in the lowest four bits.
    EXPECT_EQ(boxes.shown[0].flags & 0xF0, MB_ICONWARNING);
    EXPECT_EQ(window->pnlTop->gbxContactInfo->title(), "TEMPORARY address:");
    EXPECT_EQ(window->pnlTop->lblSadr3->text(), "400 Highway 9 ");
    EXPECT_EQ(window->pnlTop->lblComplex->text(), "Complex Patient");
    EXPECT_TRUE(window->tsUp->rbComp->isChecked());
    EXPECT_EQ(window->pnlTop->lblSign->text(), "NO signed agreement.");
}

TEST_F(RecordWindowTest, DueReminderIsShownOnceOnActivation) {
    Start({"D=106"});
    ASSERT_EQ(window->Session.StartupStage, 99);
    EXPECT_EQ(window->tsDem->btnRemind->text(), "View &Reminder");
    EXPECT_EQ(window->tsDem->memRemind->toPlainText(),
              "Check CBC results from hematology\nAsk about upcoming dental work");
    // Loading must leave the notice pending, because taking it is what moves the state on to Held.
    // The first call returns the text, with the reminder's line break turned into a space, and the
    // second returns nothing. That is how the message is kept from appearing twice.
    ASSERT_EQ(window->Visit.Profile.Reminder, ReminderState::NoticePending);
    EXPECT_EQ(TakeReminderNotice(window->Visit.Profile),
              "Anticoagulation Reminder message for GARCIA,MARIA: \r\n Check CBC results from "
              "hematology Ask about upcoming dental work");
    EXPECT_TRUE(TakeReminderNotice(window->Visit.Profile).isEmpty());
    EXPECT_EQ(window->Visit.Profile.Reminder, ReminderState::Held);
}

TEST_F(RecordWindowTest, APieceThatIsNotANumberEndsTheStartUpWhereItStands) {
    {
        // EditDatabase can write but not return a value, and here the stored header must be read
        // first so that a single piece can be replaced and the rest put back unchanged.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "record-edit");
        db.setDatabaseName(server.dbPath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT header FROM records WHERE dfn = '106'") && q.next());
        QStringList pieces = q.value(0).toString().split('^');
        // Pieces count from 0, so this is the tenth. It is the same place the complexity test
        // reads from the header line with section 9.
        pieces[9] = "X"; // complexity
        QSqlQuery u(db);
        u.prepare("UPDATE records SET header = ? WHERE dfn = '106'");
        u.addBindValue(pieces.join('^'));
        ASSERT_TRUE(u.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase("record-edit");

    Start({"D=106"});
    EXPECT_FALSE(window->Terminated());
    // The start breaks off before the lock is requested, so a record that cannot be read is not
    // left locked. The window itself stays open, with the offending piece quoted in the last
    // sign-on message.
    EXPECT_EQ(window->Session.StartupStage, 70);
    ASSERT_FALSE(signon.Messages.isEmpty());
    EXPECT_TRUE(signon.Messages.last().contains("X")) << signon.Messages.join("|").toStdString();
    EXPECT_TRUE(server.calls("QVZT1 LOCK").isEmpty());
    EXPECT_TRUE(server.calls("QVZT1 FLOWTT").isEmpty());
}

TEST_F(RecordWindowTest, SecondWorkstationFindsTheChartUnavailable) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    const QStringList out = RunOtherClient("NURSE1", "HEPARIN1", "100");
    ASSERT_TRUE(out.contains("TERMINATED 1")) << out.join("\n").toStdString();
    // The name of the user holding the record follows this prefix and is left out of the
    // comparison.
    const QString prefix = "MSG Chart Unavailable|Chart for ANDERSON,MARY ELLEN not accessible; "
                           "in use by ";
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](const QString& l) {
        return l.startsWith(prefix);
    })) << out.join("\n").toStdString();
    // Only this window took the lock, and the other one released nothing.
    EXPECT_EQ(server.calls("QVZT1 LOCK").size(), 1);
    EXPECT_TRUE(server.calls("QVZT1 UNLOCK").isEmpty());

    // Closing is what gives the record back. The unlock must name patient 100, and the second
    // client's full start afterwards shows that the server did release it.
    window->close();
    const auto unlock = server.calls("QVZT1 UNLOCK");
    ASSERT_EQ(unlock.size(), 1);
    EXPECT_EQ(unlock[0].Value(0), "100");
    const QStringList after = RunOtherClient("NURSE1", "HEPARIN1", "100");
    EXPECT_TRUE(after.contains("STAGE 99")) << after.join("\n").toStdString();
}

TEST_F(RecordWindowTest, UnlockUtilityReleasesALockedRecord) {
    // Patient 104 is held by another user in the demo site.
    const QStringList before = RunOtherClient("ADAMS1", "PROVIDER1", "104");
    ASSERT_TRUE(before.contains("TERMINATED 1")) << before.join("\n").toStdString();

    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    TUtilitiesPage* stat = window->tsSTAT;
    stat->btnUnlock->click();
    TUnlockPanel* panel = stat->pnlPtLookUp;
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(server.calls("QVZT1 GETPT").size(), 1);
    TQVComboBox* list = panel->orbxPTlU;
    ASSERT_GE(list->Items().Count(), 1);
    // Called directly in place of moving the focus into the list. Entering it selects the first
    // item, so the wanted patient has to be picked after this call.
    panel->orbxPTlUEnter();
    EXPECT_EQ(list->ItemIndex(), 0);
    // The list is searched by the first piece of its items, the patient number, and a negative
    // result means it was not found.
    ASSERT_GE(list->SelectByFirstPiece("104"), 0);
    panel->btnUnlockRec->click();
    EXPECT_TRUE(panel->isHidden());
    const auto unlock = server.calls("QVZT1 UNLOCK");
    // This window holds the lock on its own patient at the same time, so a single unlock naming
    // 104 shows that its own record was left alone.
    ASSERT_EQ(unlock.size(), 1);
    EXPECT_EQ(unlock[0].Value(0), "104");

    const QStringList after = RunOtherClient("ADAMS1", "PROVIDER1", "104");
    EXPECT_TRUE(after.contains("STAGE 99")) << after.join("\n").toStdString();
    EXPECT_TRUE(after.contains("TERMINATED 0"));
}

} // namespace

namespace {

// Not run by default: saves a picture of each page of the established patient's window into
// the folder named by RECORD_UI_SHOTS (run with --gtest_also_run_disabled_tests).
TEST_F(RecordWindowTest, DISABLED_Screenshots) {
    const QString folder = qEnvironmentVariable("RECORD_UI_SHOTS", "/tmp");
    const QString dfn = qEnvironmentVariable("RECORD_UI_DFN", "100");
    Start({"D=" + dfn});
    window->show();
    QCoreApplication::processEvents();
    for (int i = 0; i < window->pcMain->count(); ++i) {
        window->pcMain->setCurrentIndex(i);
        if (window->pcMain->widget(i) == window->tsSTAT) {
            // These clicks fill the page with a query result and open the unlock panel, which
            // would otherwise be missing from the picture.
            window->tsSTAT->Queries->btnLost->click();
            window->tsSTAT->btnUnlock->click();
        }
        // Handling events can post new ones, such as layout and repaint requests, so several
        // rounds are run before the picture is taken.
        for (int k = 0; k < 10; ++k)
            QCoreApplication::processEvents();
        // The page's object name goes into the file name to keep the pictures apart. Saving does
        // not create the folder, so it must already exist.
        window->grab().save(QString("%1/kalvera-%2-%3.png")
                                .arg(folder, dfn, window->pcMain->widget(i)->objectName()));
    }
}

} // namespace

namespace {

TEST_F(RecordWindowTest, ReminderSetAndSentOnExit) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    TDemographicsPage* dem = window->tsDem;
    EXPECT_EQ(dem->btnRemind->text(), "Set &Reminder");
    dem->btnRemind->click();
    EXPECT_FALSE(dem->pnlRemind->isHidden());
    EXPECT_EQ(dem->dtpRemind->date(), Dates::Today());

    // The first click has no text and the second has text but today's date, so the two refusals
    // come in this order. Today does not count as a future date. Neither refused click may send
    // anything, which the single REMIND call below confirms.
    dem->btnRemOK->click();
    dem->memRemind->setPlainText("Call about the colonoscopy\nBring the med list");
    dem->btnRemOK->click();
    ASSERT_EQ(Captions(), (QStringList{"Reminder Text Needed", "Future Dates Only"}));

    const QDate date = Dates::Today().addDays(7);
    dem->dtpRemind->setDate(date);
    // The answers are queued before the click because both boxes open while it is being handled.
    // They are used in order: OK for the completion message, then Yes to leaving.
    boxes.Answer(IDOK);
    boxes.Answer(IDYES);
    dem->btnRemOK->click();
    EXPECT_EQ(Captions().mid(2), (QStringList{"Reminder Complete", "Exit Now?"}));
    EXPECT_EQ(window->Visit.Profile.Reminder, ReminderState::Held);
    EXPECT_EQ(dem->btnRemind->text(), "View &Reminder");
    const auto remind = server.calls("QVZT2 REMIND");
    ASSERT_EQ(remind.size(), 1);
    EXPECT_EQ(remind[0].Value(0), "100");
    EXPECT_EQ(remind[0].Value(1), Dates::ShortDate(date));
    // The lines of the reminder are joined with a caret for the server.
    EXPECT_EQ(remind[0].Value(2), "Call about the colonoscopy^Bring the med list");
    // The window closed through its close path, which releases the record.
    EXPECT_EQ(server.calls("QVZT1 UNLOCK").size(), 1);
}

TEST_F(RecordWindowTest, SwitchIsReadAloudWithAScreenReader) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    QStringList said;
    // The sink writes to a local list by reference, so it has to be taken out again before the
    // test ends. The override makes the program speak although no screen reader is running.
    Speech::SetSpeechSink([&](const QString& s) { said << s; });
    Speech::OverrideScreenReaderActive(true);
    window->tsDem->btnSwitch->click();
    Speech::ResetScreenReaderOverride();
    Speech::SetSpeechSink({});
    ASSERT_EQ(said.size(), 3);
    // The spoken texts are compared with the labels as they stand after the switch, so reading
    // them out before the new figures arrive would fail here.
    EXPECT_EQ(said[0], "Percent in Goal (ALL):");
    EXPECT_EQ(said[1], window->tsDem->lbldenom->text());
    EXPECT_EQ(said[2], window->tsDem->lblPCgoal->text());
}

} // namespace

namespace {

TEST_F(RecordWindowTest, LeavingPtPreferencesAppliesThem) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    // The page must be current first, because it is leaving it that applies the changes. The check
    // before the tab change shows that clearing a box alone does not alter the permission.
    window->pcMain->setCurrentWidget(window->tsUp);
    window->tsUp->ckbMsg->setChecked(false);
    window->tsUp->ckbSA->setChecked(false);
    EXPECT_EQ(window->Visit.Profile.MessagePermission, "2");
    window->pcMain->setCurrentWidget(window->tsDem);
    EXPECT_EQ(window->Visit.Profile.MessagePermission, "1");
    EXPECT_EQ(window->pnlTop->lblMSG->text(),
              "Pt has not given permission to leave anticoag messages on answering machine. ");
    EXPECT_EQ(window->pnlTop->lblSign->text(), "NO signed agreement");
}

} // namespace

namespace {

// The level of complexity chosen on Pt Preferences reaches the header label and the visit on
// Apply, and the header update sends what the label shows.
TEST_F(RecordWindowTest, ComplexityChangedOnPtPreferencesReachesTheHeaderAndTheVisit) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    TPreferencesPage* up = window->tsUp;
    QLabel* label = window->pnlTop->lblComplex;
    // A reference, so the checks below see the profile as it is after each step and not a copy
    // from before.
    const PatientProfile& p = window->Visit.Profile;
    ASSERT_TRUE(label->isHidden());
    window->pcMain->setCurrentWidget(up);

    up->rbComp->setChecked(true);
    // Two fields carry the level: Level follows the radio button at once, while Complexity, the
    // value that goes into the header line, waits for Apply.
    EXPECT_EQ(p.Level, ComplexityLevel::Complex);
    // The header follows on Apply, not on the click.
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(p.Complexity, 0);
    up->btnCUpdate->click();
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), "Complex Patient");
    EXPECT_EQ(p.Complexity, 1);
    EXPECT_EQ(HeaderLine(window->Visit).section('^', 9, 9), "1");

    // Back to standard; leaving the tab applies it.
    up->rbStand->setChecked(true);
    window->pcMain->setCurrentWidget(window->tsDem);
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(p.Complexity, 0);
    EXPECT_TRUE(up->rbStand->isChecked());
    EXPECT_EQ(HeaderLine(window->Visit).section('^', 9, 9), "0");
}

} // namespace

namespace {

TEST_F(RecordWindowTest, NewestEntryFromAnOutsideLabOpensItsPage) {
    // The highest id is the patient's newest entry, the one that loading puts on the entry pages.
    // Its location is one text of three parts split by bars: name, phone and fax.
    EditDatabase("UPDATE entries SET location = 'Valley Lab|(555) 555-0300|(555) 555-0301' "
                 "WHERE id = (SELECT max(id) FROM entries WHERE dfn = '106')");
    Start({"D=106"});
    ASSERT_EQ(window->Session.StartupStage, 99);
    TOutsideLabPage* old = window->tsInfo->tsOLD;
    EXPECT_EQ(old->edtLoc->text(), "Valley Lab");
    EXPECT_EQ(old->edtLPhone->text(), "(555) 555-0300");
    EXPECT_EQ(old->edtLFax->text(), "(555) 555-0301");
    EXPECT_EQ(window->tsInfo->pcInfo->currentWidget(), old);
    // The recent outside row is asked for as an outside INR.
    const auto query = server.calls("QVZT1 OUTINR");
    ASSERT_EQ(query.size(), 1);
    EXPECT_NE(query[0].Value(0), "^");
    // The loader keeps the query it sent, so the journal and the loader must agree on the text.
    EXPECT_EQ(window->Loader().OutsideINRQuery(), query[0].Value(0));
}

} // namespace

namespace {

// The newest entry's lab phone and fax reach the outside-lab page also when its location part
// is empty; the page stays on the new entry.
TEST_F(RecordWindowTest, NewestEntryKeepsItsLabPhoneAndFaxWithoutALocation) {
    // The leading bar leaves the name empty while phone and fax keep their places, so the parts
    // must be read by position and not skipped because the first is blank.
    EditDatabase("UPDATE entries SET location = '|(555) 555-0300|(555) 555-0301' "
                 "WHERE id = (SELECT max(id) FROM entries WHERE dfn = '106')");
    Start({"D=106"});
    ASSERT_EQ(window->Session.StartupStage, 99);
    TOutsideLabPage* old = window->tsInfo->tsOLD;
    EXPECT_TRUE(old->edtLoc->text().isEmpty());
    EXPECT_EQ(old->edtLPhone->text(), "(555) 555-0300");
    EXPECT_EQ(old->edtLFax->text(), "(555) 555-0301");
    // Called directly so that the choice of page is checked after activation too, and not just
    // after loading.
    window->FormActivate();
    EXPECT_EQ(window->tsInfo->pcInfo->currentWidget(), window->tsInfo->tsNewFSEntry);
}

// A temporarily saved entry drawn at the other home lab is resumed as a home-lab entry.
TEST_F(RecordWindowTest, EntryInProgressFromTheOtherHomeLabIsNoOutsideLab) {
    EditDatabase("UPDATE entries SET location = 'PKovanMC|555-0100|555-0101' "
                 "WHERE id = (SELECT max(id) FROM entries WHERE dfn = '102')");
    signon.AccessCode = "NURSE1";
    signon.VerifyCode = "HEPARIN1";
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    ASSERT_EQ(window->Session.PatientDFN, "102");
    TOutsideLabPage* old = window->tsInfo->tsOLD;
    // For a home lab the name is dropped from the outside-lab page although the phone from the
    // same location text is still shown. An empty name is thus what marks the entry as no outside
    // one, and the page check below depends on it.
    EXPECT_TRUE(old->edtLoc->text().isEmpty());
    EXPECT_TRUE(old->edtNewInr->text().isEmpty());
    EXPECT_EQ(old->edtLPhone->text(), "555-0100");
    window->FormActivate();
    EXPECT_EQ(window->tsInfo->pcInfo->currentWidget(), window->tsInfo->tsNewFSEntry);
}

} // namespace
