// Pt Preferences, the header update and flowsheet entry editing in the real main window
// against the training server: what is sent, and what the next start-up reads back.

#include "clinical/fBridgeComment.h"
#include "dates.h"
#include "fKalvera.h"
#include "headerpanel.h"
#include "headerupdate.h"
#include "tsDem.h"
#include "tsFlow.h"
#include "tsUp.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

using testsupport::JournalEntry;

namespace {

// Drives the main window through its widgets and checks the effect from outside. A test calls
// Restart, works the pages, reads the calls sent from the server's journal, and often calls
// Restart again to see what the next run loads. Scalar and Exec go to the server's database
// directly, past the program.
class PreferencesWindowTest : public KalveraWindowTest {
protected:
    void TearDown() override {
        // The hook is static and captures a test's local variables by reference, so it must be
        // gone before another test can open the dialog.
        TBridgeCommentDlg::SetShowHook({});
        KalveraWindowTest::TearDown();
    }

    // A second run of the program on the same server, as program entry starts it.
    void Restart(const QStringList& extra = {}) {
        // The old window goes first, while the broker its close path may call is still there; only
        // then are the idle timer and the broker removed.
        window.reset();
        RemoveIdleTimer();
        ResetBroker();
        ClearCallLog();
        // From here on Captions() holds only the messages of the new run.
        boxes.shown.clear();
        Start(extra);
        // Stage 99 is what a completed start-up reports. A failed ASSERT leaves this helper only,
        // not the test that called it.
        ASSERT_EQ(window->Session.StartupStage, 99);
        // Made as a separate step after the window; the bridging tests get it through
        // BridgeCommentDlg().
        window->CreateBridgeCommentDlg();
    }

    // One value of the training server's database.
    QVariant Scalar(const QString& sql, const QVariantList& values = {}) const {
        QVariant result;
        {
            // The inner block ends the lives of the query and the database handle before
            // removeDatabase, which Qt requires to drop a connection cleanly. The connection has
            // its own name, so the default connection is left alone.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "prefs-read");
            db.setDatabaseName(server.dbPath());
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            // With no row the result stays an invalid QVariant, which reads as 0 or as empty text.
            if (q.exec() && q.next()) result = q.value(0);
            db.close();
        }
        QSqlDatabase::removeDatabase("prefs-read");
        return result;
    }
    // Used to prepare a record before Restart loads it. It returns nothing because ASSERT works
    // only in a void function; Scalar returns a value and so uses EXPECT.
    void Exec(const QString& sql, const QVariantList& values) const {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "prefs-edit");
            db.setDatabaseName(server.dbPath());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            ASSERT_TRUE(q.exec()) << sql.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase("prefs-edit");
    }

    // The procedures called since start-up ended (the journal's order), from `first` on.
    QStringList CallsFrom(const QString& first) const {
        QStringList names;
        for (const JournalEntry& e : server.journal())
            names << e.procedure;
        // The last occurrence counts: when a save failed and was repeated, the list starts at the
        // repeated call. It is empty if the procedure was never called.
        const qsizetype at = names.lastIndexOf(first);
        return at < 0 ? QStringList() : names.mid(at);
    }

    // Turns a list parameter into a map from subscript to value. The keys sort as text, so "10"
    // comes before "2"; look values up by key instead of relying on the order.
    static QMap<QString, QString> ListOf(const JournalEntry& e, int param = 0) {
        QMap<QString, QString> m;
        for (const auto& [subscript, value] : e.Entries(param))
            m.insert(subscript, value);
        return m;
    }

    static QStringList LogComments(const JournalEntry& e) {
        const QMap<QString, QString> m = ListOf(e);
        QStringList lines;
        // Subscript 7 holds the number of comment lines and the lines follow from 8 on, so a count
        // of 4 reads subscripts 8 to 11. A missing count reads as 0 and gives no lines.
        for (int i = 0; i < m.value("7").toInt(); ++i)
            lines << m.value(QString::number(8 + i));
        return lines;
    }

    // Rows count from 0 at the first entry here, while OpenForEdit counts the header row:
    // OpenForEdit(1) opens the entry that Cell reads as row 0 and the visit holds as Entries[0].
    static QString Cell(QTableView* grid, int row, int column) {
        return grid->model()->index(row, column).data().toString();
    }

    // Edit mode on and grid row `row` (the header row counts as 0) opened.
    void OpenForEdit(int row, int column = 0) {
        TFlowsheetPage* flow = window->tsFlow;
        window->pcMain->setCurrentWidget(flow);
        flow->btnEdit->click();
        // The column comes first in this call. Edit mode must be on already, or the selection
        // would only show the row's comments.
        flow->stgACSelectCell(column, row);
        // isHidden() reads the widget's own state, so the check also works in tests that never
        // show the window.
        ASSERT_FALSE(flow->gbxEdit->isHidden());
    }
};

TEST_F(PreferencesWindowTest, SaveExitForADischargedPatientFilesTheProfileAndReadsItBack) {
    Restart();
    TPreferencesPage* up = window->tsUp;
    window->pcMain->setCurrentWidget(up);
    up->memSpInE->setPlainText("Takes warfarin at 6 PM");
    up->ckbSA->setChecked(false);
    // Discharge is what makes this save different: complexity becomes 2, the next draw is left out
    // and TERASE is called as well.
    up->ckbDC->setChecked(true);

    up->btnSExit->click();
    ASSERT_TRUE(window->Terminated());
    ASSERT_FALSE(Captions().isEmpty());
    EXPECT_EQ(Captions().first(), "Update Preferences & Exit");
    // The order matters: the header is filed first, and the lock is released only after the last
    // write.
    EXPECT_EQ(CallsFrom("QVZT1 ADDTOP"),
              (QStringList{"QVZT1 ADDTOP", "QVZT1 TERASE", "QVZT1 UNLOCK"}));
    const JournalEntry top = server.calls("QVZT1 ADDTOP").last();
    const QMap<QString, QString> list = ListOf(top);
    EXPECT_EQ(list.keys(), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
    const QStringList header = list.value("1").split('^');
    // An ASSERT, because the lines below index into the pieces.
    ASSERT_EQ(header.size(), 20);
    EXPECT_EQ(header[3], ""); // no next draw for a discharged patient
    // The unticked agreement goes out as N; the 2 checked next is the complexity of a discharged
    // patient.
    EXPECT_EQ(header[7], "N");
    EXPECT_EQ(header[9], "2");
    EXPECT_EQ(list.value("2"), "Takes warfarin at 6 PM");
    // Neither bridging box was used: the comments go back as loaded.
    EXPECT_EQ(list.value("7"), "Hold warfarin 5 days before colonoscopy.^Enoxaparin 1 mg/kg "
                               "twice a day, last dose 24 hours before the procedure.");
    const JournalEntry terase = server.calls("QVZT1 TERASE").last();
    EXPECT_EQ(terase.Value(0), "100");
    EXPECT_EQ(terase.Value(1), "COUMADIN CLINIC");
    // The program ended directly: no second unlock from the close path.
    EXPECT_EQ(server.calls("QVZT1 UNLOCK").size(), 1);
    // The count has to be 0: the lock row is gone from the database, not just asked to go.
    EXPECT_FALSE(Scalar("SELECT count(*) FROM locks WHERE dfn = '100'").toInt());

    // A new run proves that the values were stored and are read back from the server, not kept in
    // the window.
    Restart();
    up = window->tsUp;
    EXPECT_TRUE(up->ckbDC->isChecked());
    EXPECT_FALSE(up->ckbSA->isChecked());
    EXPECT_EQ(up->memSpInE->toPlainText(), "Takes warfarin at 6 PM");
    EXPECT_EQ(window->pnlTop->lblComplex->text(), "Inactive Patient");
    EXPECT_EQ(window->Visit.Profile.Complexity, 2);
    // Subscript 7 went out as two comments joined by a caret and comes back as two lines.
    EXPECT_EQ(window->BridgeCommentDlg()->Lines().size(), 2);
}

TEST_F(PreferencesWindowTest, SaveExitKeepsTheWindowAndTheLockUnlessTheHeaderIsSaved) {
    Restart();
    TPreferencesPage* up = window->tsUp;

    // The No answers the confirmation, so nothing is sent and the window stays open.
    boxes.Answer(IDNO);
    up->btnSExit->click();
    EXPECT_TRUE(server.calls("QVZT1 ADDTOP").isEmpty());
    EXPECT_FALSE(window->Terminated());

    // The fault takes effect for one call: the next click fails and the click after it goes
    // through.
    server.addFault("QVZT1 ADDTOP:server-error:The record is locked by another process.:1");
    boxes.shown.clear();
    up->btnSExit->click();
    EXPECT_FALSE(window->Terminated());
    ASSERT_EQ(Captions(), (QStringList{"Update Preferences & Exit", "Update Not Saved"}));
    EXPECT_TRUE(boxes.shown[1].text.contains("NOT saved"));
    EXPECT_TRUE(boxes.shown[1].text.contains("The record is locked by another process."));
    // A failed save must not give up the lock, since the user is still editing the record.
    EXPECT_TRUE(server.calls("QVZT1 UNLOCK").isEmpty());
    EXPECT_EQ(Scalar("SELECT count(*) FROM locks WHERE dfn = '100'").toInt(), 1);

    // Tried again, it saves and ends.
    up->btnSExit->click();
    EXPECT_TRUE(window->Terminated());
    // No TERASE here, unlike the discharged patient's save.
    EXPECT_EQ(CallsFrom("QVZT1 ADDTOP"), (QStringList{"QVZT1 ADDTOP", "QVZT1 UNLOCK"}));
}

TEST_F(PreferencesWindowTest, ApplyShowsThePeopleSentenceInTheHeader) {
    Restart();
    TPreferencesPage* up = window->tsUp;
    const struct {
        const char* lines;
        const char* label;
    } cases[] = {
        {"Ann", "OK to leave anticoag message with Ann."},
        {"John\nMary", "OK to leave anticoag message with John,  & Mary."},
        {"John\nMary\nAnn", "OK to leave anticoag message with John, Mary,  & Ann."},
    };
    // The cases run in one window, so each Apply also has to replace the sentence of the case
    // before.
    for (const auto& c : cases) {
        up->memPeople->setPlainText(c.lines);
        up->btnCUpdate->click();
        EXPECT_EQ(window->pnlTop->lblPMsg->text(), c.label);
    }
    // The profile keeps the ampersand doubled, though the label checked above shows it once.
    EXPECT_EQ(window->Visit.Profile.PeopleText, "John, Mary,  && Ann.");
}

TEST_F(PreferencesWindowTest, ClearedReminderIsSavedWithoutTextOrDate) {
    // The argument opens patient 106 in place of the default patient.
    Restart({"D=106"});
    TDemographicsPage* dem = window->tsDem;
    dem->btnRemind->click();
    dem->btnRemClear->click();
    EXPECT_EQ(Captions().last(), "Reminder Cleared");
    window->tsUp->btnSExit->click();
    ASSERT_TRUE(window->Terminated());
    const QMap<QString, QString> list = ListOf(server.calls("QVZT1 ADDTOP").last());
    EXPECT_EQ(list.value("5"), "");
    // The pieces count from 0, so this is the eighteenth, the reminder's date; subscript 5 is its
    // text.
    EXPECT_EQ(list.value("1").section('^', 17, 17), "");

    Restart({"D=106"});
    EXPECT_EQ(window->tsDem->btnRemind->text(), "Set &Reminder");
    EXPECT_EQ(window->Visit.Profile.Reminder, ReminderState::None);
}

TEST_F(PreferencesWindowTest, LoadedPermissionThatTicksNoBoxGoesBackAsLoaded) {
    QStringList header =
        Scalar("SELECT header FROM records WHERE dfn = '106'").toString().split('^');
    header[10] = "1";
    header[11] = "0";
    // Written before Restart, so that start-up loads this pair of values.
    Exec("UPDATE records SET header = ? WHERE dfn = '106'", {header.join('^')});
    Restart({"D=106"});
    EXPECT_FALSE(window->tsUp->ckbMsg->isChecked());
    // The unticked box alone cannot tell this pair from other values, so the line has to carry
    // what was loaded. It is built here without being sent.
    const QStringList line = HeaderLine(window->Visit).split('^');
    EXPECT_EQ(line[10], "1");
    EXPECT_EQ(line[11], "0");
}

TEST_F(PreferencesWindowTest, LeavingAnEmptyStartDateIsRefused) {
    Restart();
    window->show();
    TPreferencesPage* up = window->tsUp;
    window->pcMain->setCurrentWidget(up);
    up->edtODate->clear();
    QFocusEvent leaveOrientation(QEvent::FocusOut, Qt::TabFocusReason);
    // The event is sent by hand, so the test does not depend on where the focus really is.
    // Processing events afterwards lets a check that was posted to the event loop run before the
    // messages are read.
    QCoreApplication::sendEvent(up->edtODate, &leaveOrientation);
    QCoreApplication::processEvents();
    // An established patient needs no orientation date.
    EXPECT_TRUE(boxes.shown.isEmpty());

    up->edtSDate->clear();
    QFocusEvent leaveStart(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(up->edtSDate, &leaveStart);
    QCoreApplication::processEvents();
    ASSERT_EQ(Captions(), QStringList{"Start Date Required"});
    EXPECT_EQ(boxes.shown[0].text,
              QString::fromUtf8("You must supply a Start Date.\r\nPlease enter valid date (or "
                                "\u201Cpending,\u201D \u201Crefused,\u201D or "
                                "\u201Cunknown\u201D)..."));
    // The mask keeps the icon bits of the flags and drops the buttons.
    EXPECT_EQ(boxes.shown[0].flags & 0xF0, MB_ICONWARNING);
}

TEST_F(PreferencesWindowTest, BridgingCancelRestoresTheLastAcceptedLines) {
    Restart();
    TPreferencesPage* up = window->tsUp;
    TBridgeCommentDlg* dlg = window->BridgeCommentDlg();
    ASSERT_TRUE(dlg);
    ASSERT_FALSE(up->ckbBridgeComments->isHidden());

    QStringList typed = {"Enoxaparin 40 mg daily"};
    bool ok = true;
    // The hook works the dialog in place of a user. It reads typed and ok by reference, so
    // changing them below steers the next opening.
    TBridgeCommentDlg::SetShowHook([&](TBridgeCommentDlg& d) {
        d.SetLines(typed);
        (ok ? d.btnOK : d.btnCancel)->click();
    });
    up->ckbBridgeComments->setChecked(true);
    // The box unticks itself once the dialog is done, so ticking it again opens the dialog again.
    EXPECT_FALSE(up->ckbBridgeComments->isChecked());
    EXPECT_EQ(window->Visit.Profile.BridgingComments, typed);

    typed = {"Discarded"};
    ok = false;
    up->ckbBridgeComments->setChecked(true);
    // Cancel throws away "Discarded" and puts the accepted line back in the memo.
    EXPECT_EQ(dlg->Lines(), QStringList{"Enoxaparin 40 mg daily"});
    EXPECT_EQ(HeaderUpdateList(window->Visit)[7].second, "Enoxaparin 40 mg daily");

    // Unticking eligibility empties the memo, not the accepted comments.
    up->ckbBridging->setChecked(false);
    EXPECT_TRUE(dlg->Lines().isEmpty());
    EXPECT_EQ(window->Visit.Profile.BridgingComments, QStringList{"Enoxaparin 40 mg daily"});
    // Ticking it again and cancelling keeps the tick and an empty memo.
    up->ckbBridging->setChecked(true);
    EXPECT_TRUE(up->ckbBridging->isChecked());
    EXPECT_TRUE(dlg->Lines().isEmpty());

    up->btnSExit->click();
    const QMap<QString, QString> list = ListOf(server.calls("QVZT1 ADDTOP").last());
    EXPECT_EQ(list.value("6"), "1");
    // The emptied memo decides what is sent: the tick is back as "1" in subscript 6, but the
    // comments go out empty.
    EXPECT_EQ(list.value("7"), "");
}

TEST_F(PreferencesWindowTest, EditingAnEntryTwiceKeepsItsNextLineLast) {
    Restart();
    TFlowsheetPage* flow = window->tsFlow;
    // A copy, because the edit changes the entry in the visit and the test still needs the old
    // texts.
    const FlowsheetEntry entry = window->Visit.Flow.Entries[0];
    const QString next = entry.Comments.last();
    ASSERT_TRUE(next.startsWith("Next draw: "));

    OpenForEdit(1);
    EXPECT_EQ(Captions().last(), "Select Row");
    EXPECT_EQ(flow->lblACAct->text(), "EDIT MODE");
    EXPECT_FALSE(flow->stgAC->isEnabled());
    EXPECT_EQ(flow->gbxEdit->title(), "EDIT MODE - " + entry.InrDate);
    EXPECT_EQ(flow->edtEditINR->text(), "2.4");
    // The memo offers only the comment. The next-draw line stays out of it, so that it can be put
    // back at the end.
    EXPECT_EQ(flow->memEDIT->toPlainText(), entry.Comments.first());
    EXPECT_TRUE(flow->ckbEditCompR->isHidden());
    flow->edtEditINR->setText("2.5");
    flow->memEDIT->appendPlainText("Lab redrawn");
    flow->btnEditOK->click();

    const QList<JournalEntry> logs = server.calls("QVZT1 LOG");
    ASSERT_EQ(logs.size(), 1);
    const QMap<QString, QString> list = ListOf(logs[0]);
    EXPECT_EQ(list.value("0"), "100");
    EXPECT_EQ(list.value("1"), entry.Id);
    EXPECT_EQ(list.value("3"), "2.5");
    EXPECT_EQ(list.value("6"), "10");
    // Empty for an edit; the deletion test below expects "0" in this place.
    EXPECT_EQ(logs[0].Value(1), "");
    QStringList first = LogComments(logs[0]);
    // The comment, the added line, the stamp and the next-draw line: the stamp goes in before the
    // last line, not after it.
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[1], "Lab redrawn");
    EXPECT_TRUE(first[2].startsWith("Edited by: DC - " + Dates::ShortDate(Dates::Today())));
    EXPECT_EQ(first[3], next);
    // Updated in place, edit mode left.
    EXPECT_EQ(Cell(flow->stgAC, 0, 1), "2.5");
    EXPECT_EQ(flow->lblACAct->text(), "Anticoagulation Activity (in order of INR entry)");
    EXPECT_TRUE(flow->stgAC->isEnabled());
    EXPECT_TRUE(flow->gbxEdit->isHidden());

    // Saved again without a change: one more stamp and nothing else. The first three lines stay,
    // the new stamp is fourth and the next-draw line is again last, five in all.
    OpenForEdit(1);
    flow->btnEditOK->click();
    const QStringList second = LogComments(server.calls("QVZT1 LOG").last());
    ASSERT_EQ(second.size(), 5);
    EXPECT_EQ(second.mid(0, 3), first.mid(0, 3));
    EXPECT_TRUE(second[3].startsWith("Edited by: DC - "));
    EXPECT_EQ(second[4], next);

    Restart();
    EXPECT_EQ(window->Visit.Flow.Entries[0].Comments, second);
    EXPECT_EQ(Cell(window->tsFlow->stgAC, 0, 1), "2.5");
}

TEST_F(PreferencesWindowTest, RemovingComplicationsAndDeletingGiveBothStampsInOrder) {
    Restart();
    TFlowsheetPage* flow = window->tsFlow;
    // Taken before the deletion, to compare with the count after the next start-up.
    const int count = window->Visit.Flow.EntryCount();
    const FlowsheetEntry entry = window->Visit.Flow.Entries[12];
    ASSERT_FALSE(entry.Complications.isEmpty());

    // Grid row 13 is Entries[12], because the header row counts; column 4 holds the complications
    // mark.
    OpenForEdit(13, 4);
    EXPECT_FALSE(flow->ckbEditCompR->isHidden());
    flow->ckbEditCompR->setChecked(true);
    boxes.shown.clear();
    // Ticking the box starts the deletion at once, without btnEditOK. Two messages follow and the
    // box unticks itself. The complication tick set before is still on, which is why both stamps
    // are sent.
    flow->ckbEditDel->setChecked(true);
    EXPECT_EQ(Captions(), (QStringList{"Delete Flowsheet Entry", "Apply Changes"}));
    EXPECT_FALSE(flow->ckbEditDel->isChecked());

    const JournalEntry log = server.calls("QVZT1 LOG").last();
    EXPECT_EQ(log.Value(1), "0");
    const QString today = Dates::ShortDate(Dates::Today());
    // Just the two stamps, the complication's first; the entry's own comments are not sent.
    EXPECT_EQ(LogComments(log), (QStringList{"Complication entry deleted by: DC on " + today,
                                             "Entry deleted by: DC on " + today}));
    // The entry's own date is sent, and the row keeps only its date until the next run.
    QDate stored, sent, shown;
    // Compared as dates, so that two ways of writing the same day still match.
    ASSERT_TRUE(Dates::ReadShortDate(entry.InrDate, stored));
    ASSERT_TRUE(Dates::ReadShortDate(ListOf(log).value("2"), sent));
    ASSERT_TRUE(Dates::ReadShortDate(Cell(flow->stgAC, 12, 0), shown));
    EXPECT_EQ(sent, stored);
    EXPECT_EQ(shown, stored);
    EXPECT_EQ(Cell(flow->stgAC, 12, 1), "");
    EXPECT_EQ(Cell(flow->stgAC, 12, 4), "");

    Restart();
    // The deleted entry is missing only now, since the row stayed in the grid until the restart.
    EXPECT_EQ(window->Visit.Flow.EntryCount(), count - 1);
}

// Not a test: pictures of Pt Preferences and of an entry open for editing.
TEST_F(PreferencesWindowTest, DISABLED_Screenshots) {
    // Runs only when disabled tests are asked for. RECORD_UI_SHOTS names the folder, which must
    // exist for the pictures to be saved.
    const QString folder = qEnvironmentVariable("RECORD_UI_SHOTS", "/tmp");
    Restart();
    window->show();
    window->pcMain->setCurrentWidget(window->tsUp);
    QCoreApplication::processEvents();
    window->grab().save(folder + "/kalvera-prefs.png");
    OpenForEdit(13, 4);
    QCoreApplication::processEvents();
    window->grab().save(folder + "/kalvera-flow-edit.png");
}

} // namespace
