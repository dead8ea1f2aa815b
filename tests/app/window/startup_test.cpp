// The real main window starting against the training server.

#include "callhistory.h"
#include "calllayer.h"
#include "fKalvera.h"
#include "ftimeout.h"
#include "headerpanel.h"
#include "idle.h"
#include "messagebox.h"
#include "qvcombobox.h"
#include "signon.h"
#include "simserver.h"
#include "visit/notefiling.h"
#include "visit/tsExit.h"
#include "windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using testsupport::JournalEntry;
using testsupport::SimServer;

namespace {

// Adds one thing to the window fixture: a reading of the server's journal cut down to patient
// calls. The server, window, scripted message boxes and sign-on codes used below come from the
// base fixture.
class StartupTest : public KalveraWindowTest {
protected:
    // The patient calls of the run, in order (sign-on and broker calls left out).
    QStringList PatientCalls() const {
        QStringList names;
        // Patient calls are told by prefix, QV or DXN. The sign-on calls of the same run, which
        // begin otherwise, would make the order lists below depend on the broker.
        for (const JournalEntry& e : server.journal())
            if (e.procedure.startsWith("QV") || e.procedure.startsWith("DXN")) names << e.procedure;
        return names;
    }
};

// The seventeen calls of a full start for an established patient. Tests compare the whole list, so
// an added, missing or moved call fails, and its size marks where the calls made after start-up
// begin.
const QStringList kEstablishedOrder = {
    "QVZT PATIENT", "QVZT1 PTCHECK",  "QVWU HASKEY", "QVZT PROVIDER", "QVZTSET GETCLINS",
    "QVZTSET GET",  "QVZTSET INDICS", "QVZT HCT",    "QVZT INR",      "QVZT3 PTADR",
    "QVZT3 PTFONE", "QVZT1 ACDATA",   "QVZT1 LOCK",  "QVZT1 FLOWTT",  "QVZT1 OUTINR",
    "QVZT1 PCGOAL", "QVZT2 SHOWRATE"};

} // namespace

TEST_F(StartupTest, NormalStartCompletesAndClosingUnlocks) {
    Start();
    ASSERT_FALSE(window->Terminated());
    EXPECT_EQ(window->Session.StartupStage, 99);
    EXPECT_EQ(window->Session.PatientDFN, "100");
    EXPECT_EQ(window->Session.SalutationName, "Ms. MARY ELLEN ANDERSON");
    EXPECT_FALSE(window->Session.ProviderDUZ.isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty()) << Captions().join(", ").toStdString();
    EXPECT_EQ(PatientCalls(), kEstablishedOrder);

    const auto lock = server.calls("QVZT1 LOCK");
    // Asserted rather than expected, because the next line indexes the first entry.
    ASSERT_EQ(lock.size(), 1);
    // The lock's argument joins patient and provider with a caret, so for patient 100 it is 100^
    // followed by the session's DUZ.
    EXPECT_EQ(lock[0].Value(0), "100^" + window->Session.ProviderDUZ);
    const auto pcgoal = server.calls("QVZT1 PCGOAL");
    ASSERT_EQ(pcgoal.size(), 1);
    EXPECT_EQ(pcgoal[0].Value(1), "1");

    window->close();
    // Closing adds exactly one call, the release, after the seventeen of the start.
    EXPECT_EQ(PatientCalls(), QStringList(kEstablishedOrder) << "QVZT1 UNLOCK");
}

// A progress note left unfiled is asked about once on closing; No deletes it on the server.
TEST_F(StartupTest, ClosingWithAPendingNoteAndNoDeletesIt) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    window->Visit.Note.Title = window->Site.InterimNoteTitle;
    window->Visit.Note.Lines = {"Interim note."};
    // The note is created directly through NoteFiling, so the server holds a record before the
    // window is asked to close. Its number goes into the session below, which is what leaves the
    // note pending.
    const QString ien = NoteFiling::CreateNote(window->Visit);
    ASSERT_FALSE(ien.isEmpty());
    window->Session.NoteIEN = ien;
    // The answer has to be queued before close(), since the question comes up inside that call.
    boxes.Answer(IDNO);
    window->close();
    ASSERT_EQ(boxes.shown.size(), 1) << Captions().join(", ").toStdString();
    EXPECT_EQ(boxes.shown[0].text, "You have a progress note, do you want to file it?");
    EXPECT_EQ(boxes.shown[0].caption, "File Progress Note?");
    // Only the low byte is compared. In the Windows values that is 0x04 for Yes/No plus 0x20 for
    // the question icon, 0x24 together; higher bits such as the default button are left open.
    EXPECT_EQ(boxes.shown[0].flags & 0xFF, MB_YESNO | MB_ICONQUESTION);
    // Skipping the seventeen start-up calls leaves the note's creation and the two calls of the
    // close. The lock is released before the note is deleted.
    EXPECT_EQ(PatientCalls().mid(kEstablishedOrder.size()),
              (QStringList{"DXN CREATE RECORD", "QVZT1 UNLOCK", "DXN DELETE RECORD"}));
    const auto deleted = server.calls("DXN DELETE RECORD");
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0].Value(0), ien);
    // A second close must not ask again, so the count of boxes stays at one.
    window->close();
    EXPECT_EQ(boxes.shown.size(), 1);
}

// Every start-up that ends the program, with its message; none of them takes or releases the
// lock and none makes a patient call after the deciding one.
TEST_F(StartupTest, RunsThatEndDuringStartup) {
    // One row per ending. Empty settings leave the server as it is, and an empty text means that
    // only the caption is checked.
    struct Case {
        const char* name;
        QStringList args;
        QStringList settings;
        int answer;
        QString text;
        QString caption;
        QString lastCall;
    };
    const QList<Case> cases = {
        {"no patient",
         {"D=999"},
         {},
         IDOK,
         "No patient selected in your name.\r\nPlease sign into Mendex and then activate this "
         "tool.",
         "No Patient Selected",
         "QVZT PATIENT"},
        {"new patient declined",
         {"D=101"},
         {},
         IDNO,
         "Patient is NOT in Anticoagulation database.\r\nAdd patient to file and continue?",
         "New Anticoagulation Patient",
         "QVZT1 PTCHECK"},
        {"package not configured",
         {},
         {"package.configured=0"},
         IDOK,
         "Kalvera parameters must be set\r\nbefore patient data can be added",
         "Configuration Required",
         "QVZT1 PTCHECK"},
        {"held by another user", {"D=104"}, {}, IDOK, {}, "Chart Unavailable", "QVZT1 ACDATA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Google Test has already run SetUp for this test, so each row first undoes it and sets up
        // anew after the server restart. The last row's SetUp is matched by the framework's own
        // TearDown.
        TearDown();
        // Settings are written while the server is down, and the start that follows runs with
        // them.
        server.stop();
        for (const QString& s : c.settings)
            ASSERT_EQ(server.admin({"--set", s}), 0);
        ASSERT_TRUE(server.start());
        SetUp();
        // Calls made before this row's start are cut off by this count, so the checks below see
        // the row's own calls only.
        const int before = PatientCalls().size();
        boxes.shown.clear();
        boxes.Answer(c.answer);
        Start(c.args);

        EXPECT_TRUE(window->Terminated());
        ASSERT_EQ(boxes.shown.size(), 1) << Captions().join(", ").toStdString();
        EXPECT_EQ(boxes.shown[0].caption, c.caption);
        // The held-record row has no fixed text, because the message names the holder;
        // HeldRecordNamesTheHolder checks its parts.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(boxes.shown[0].text, c.text);
        }
        const QStringList calls = PatientCalls().mid(before);
        ASSERT_FALSE(calls.isEmpty());
        // The last patient call is the one whose answer ended the run, for example QVZT1 PTCHECK
        // when the new patient is declined.
        EXPECT_EQ(calls.last(), c.lastCall);
        EXPECT_FALSE(calls.contains("QVZT1 LOCK"));

        window->close(); // a run that ended releases nothing
        EXPECT_FALSE(PatientCalls().mid(before).contains("QVZT1 UNLOCK"));
        // Puts each changed setting back for the next row: "package.configured=0" is cut at the
        // equals sign and becomes "package.configured=1". The held-record row needs the package
        // configured to get as far as its own message.
        for (const QString& s : c.settings)
            server.admin({"--set", s.section('=', 0, 0) + "=1"});
    }
}

TEST_F(StartupTest, HeldRecordNamesTheHolder) {
    Start({"D=104"});
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith("Chart for "));
    EXPECT_TRUE(boxes.shown[0].text.contains(" not accessible; in use by "));
    EXPECT_TRUE(boxes.shown[0].text.endsWith("."));
    // Masking with the icon's own bits tests for the stop icon and leaves the button flags open.
    EXPECT_EQ(boxes.shown[0].flags & MB_ICONSTOP, MB_ICONSTOP);
}

TEST_F(StartupTest, NoClinicParametersOpensWithTheHeaderOnly) {
    server.stop();
    ASSERT_EQ(server.admin({"--set", "clinics.configured=0"}), 0);
    ASSERT_TRUE(server.start());
    Start();
    ASSERT_FALSE(window->Terminated());
    // The run stays at stage 40 instead of 99, yet the window is not terminated: missing clinic
    // parameters stop the loading, not the program.
    EXPECT_EQ(window->Session.StartupStage, 40);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text,
              "Kalvera Parameters must be set\r\nprior to using this program.");
    EXPECT_EQ(boxes.shown[0].caption, "Configuration Required");
    EXPECT_EQ(PatientCalls().last(), "QVZTSET GETCLINS");
    // The patient was read before the clinics, so the header already has the name.
    EXPECT_FALSE(window->pnlTop->lblPname->text().isEmpty());

    // No lock was taken, so none is released: another user's lock stays.
    window->close();
    EXPECT_EQ(PatientCalls().last(), "QVZTSET GETCLINS");
    EXPECT_FALSE(PatientCalls().contains("QVZT1 LOCK"));
}

// Broker errors while loading INRs are reported and start-up goes on; a server-side error is
// shown by the call layer and the call gives no lines.
TEST_F(StartupTest, ErrorsWhileLoadingInrs) {
    struct Case {
        const char* fault;
        QString caption;
        QString text;
    };
    // The first two rows fail in segment one of the reply and differ in the message's last word,
    // "server" against "servers". The third fails on the server itself, and only its caption is
    // fixed here.
    const QList<Case> cases = {
        {"QVZT INR:seg1:lab system down:1", "Connection Error",
         "A problem was encountered communicating with the server."},
        {"QVZT1 OUTINR:seg1:remote lab down:1", "Connection Error",
         "A problem was encountered communicating with the servers."},
        {"QVZT INR:server-error:<UNDEFINED>:1", "Server Error", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TearDown();
        SetUp();
        // Faults of the row before are removed first, so that each start meets one fault and shows
        // one box.
        server.clearFaults();
        server.addFault(c.fault);
        boxes.shown.clear();
        Start();
        EXPECT_EQ(window->Session.StartupStage, 99);
        ASSERT_EQ(boxes.shown.size(), 1) << Captions().join(", ").toStdString();
        EXPECT_EQ(boxes.shown[0].caption, c.caption);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(boxes.shown[0].text, c.text);
        }
        window->close();
    }
}

TEST_F(StartupTest, NewPatientIsNeverLocked) {
    Start({"D=101"});
    ASSERT_FALSE(window->Terminated());
    EXPECT_TRUE(window->Session.NewPatient);
    EXPECT_EQ(window->Session.StartupStage, 99);
    window->close();
    const QStringList calls = PatientCalls();
    // Set against kEstablishedOrder, a new patient's start lacks the lock and also the reads QVZT1
    // ACDATA and QVZT1 FLOWTT.
    EXPECT_FALSE(calls.contains("QVZT1 LOCK"));
    EXPECT_FALSE(calls.contains("QVZT1 UNLOCK"));
    EXPECT_FALSE(calls.contains("QVZT1 ACDATA"));
    EXPECT_FALSE(calls.contains("QVZT1 FLOWTT"));
}

TEST_F(StartupTest, IdleBeforeTheRecordEndsTheRunWithoutTheCountdown) {
    int dialogs = 0;
    TfrmTimeout::SetCreatedHook([&](TfrmTimeout&) { ++dialogs; });
    // The idle interval runs out while the new-patient question is open.
    boxes.onShow = [&](const ScriptedMessageBox::Shown& shown) {
        if (shown.caption != "New Anticoagulation Patient") return;
        // The interval is shortened only once the question is open, so the time-out cannot come at
        // an earlier step. The wait then holds the box open until the run has ended.
        SetIdleInterval(20);
        WaitFor([&] { return TfrmKalvera::Instance()->Terminated(); });
    };
    Start({"D=101"});
    EXPECT_TRUE(window->Terminated());
    EXPECT_EQ(dialogs, 0);
    // The run must have stopped short of stage 70, and the last call shows that nothing was asked
    // after the check that raised the question.
    EXPECT_LT(window->Session.StartupStage, 70);
    EXPECT_EQ(PatientCalls().last(), "QVZT1 PTCHECK");
}

// A time-out while a later start-up message is open ends the run there: the record is not
// locked after the close has released it.
TEST_F(StartupTest, IdleDuringALaterStartupMessageTakesNoLock) {
    // QVZT INR comes four places before QVZT1 LOCK in the established order, so the error box
    // opens while the lock has not yet been asked for.
    server.addFault("QVZT INR:seg1:lab system down:1");
    boxes.onShow = [&](const ScriptedMessageBox::Shown& shown) {
        if (shown.caption != "Connection Error") return;
        SetIdleInterval(20);
        WaitFor([&] { return TfrmKalvera::Instance()->Terminated(); });
    };
    Start();
    EXPECT_TRUE(window->Terminated());
    const QStringList calls = PatientCalls();
    EXPECT_FALSE(calls.contains("QVZT1 LOCK"));
    EXPECT_FALSE(calls.contains("QVZT1 UNLOCK"));
}

TEST_F(StartupTest, IdleAfterStartupShowsTheCountdownAndContinues) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    int dialogs = 0;
    TfrmTimeout::SetCreatedHook([&](TfrmTimeout& dialog) {
        ++dialogs;
        // The long interval keeps the idle timer from running out again after Continue, which
        // would open a second dialog and break the count of one.
        SetIdleInterval(600000);
        // The click is queued for the event loop instead of being made inside the creation hook,
        // so it arrives after the hook has returned.
        QTimer::singleShot(0, dialog.cmdContinue, &QPushButton::click);
    });
    SetIdleInterval(20);
    // Waits for the whole recovery: one dialog seen, the timed-out mark cleared and the idle timer
    // running again.
    ASSERT_TRUE(WaitFor([&] { return dialogs == 1 && !GetTimedOut() && IdleTimer()->isActive(); }));
    EXPECT_FALSE(window->Terminated());
    EXPECT_FALSE(PatientCalls().contains("QVZT1 UNLOCK"));
}

TEST_F(StartupTest, IdleTimeOutAfterStartupClosesThroughTheClosePath) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    // Shortens the countdown so that it runs out unanswered. The timing belongs to the class, not
    // to one dialog, so it is put back after the wait.
    TfrmTimeout::SetTiming(1, 1);
    SetIdleInterval(20);
    ASSERT_TRUE(WaitFor([&] { return window->Terminated(); }));
    TfrmTimeout::SetTiming(5000, 1000);
    EXPECT_TRUE(GetTimedOut());
    EXPECT_EQ(PatientCalls().last(), "QVZT1 UNLOCK");
}

TEST_F(StartupTest, ChoosingAnotherClinicReloadsItsParameters) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    TQVComboBox* site = window->pnlTop->cbxSite;
    const int before = server.journal().size();
    int north = -1;
    // The caret in the prefix ends the name, so a clinic whose name merely begins the same way is
    // not taken. If none matches, north stays -1 and the assertion below fails.
    for (int i = 0; i < site->Items().Count(); ++i)
        if (site->Items().Record(i).startsWith("WARFARIN CLINIC NORTH^")) north = i;
    ASSERT_GE(north, 0);
    site->SelectIndex(north);
    // The test emits the click itself after setting the index, to run the window's handler as a
    // user's choice would.
    emit site->OnClick();

    EXPECT_EQ(window->Session.ClinicId, "2;WARFARIN CLINIC NORTH");
    EXPECT_TRUE(window->Session.ClinicChanged);
    QStringList calls;
    const QList<JournalEntry> journal = server.journal().mid(before);
    for (const JournalEntry& e : journal)
        calls << e.procedure;
    // The unfiltered journal is compared here, so any further call, even a broker call, would fail
    // the test.
    EXPECT_EQ(calls, (QStringList{"QVZTSET GET", "QVZTSET INDICS", "QVZT APPTMTCH"}));
    EXPECT_EQ(journal[0].Value(0), "2;WARFARIN CLINIC NORTH");
    EXPECT_EQ(journal[2].Value(0), "100");
    EXPECT_EQ(journal[2].Value(1), "2;WARFARIN CLINIC NORTH");
    EXPECT_EQ(window->Site.ClinicName, "WARFARIN CLINIC NORTH");
    // The north clinic files no encounters: the encounter group is switched off.
    EXPECT_EQ(window->tsExit->gbxRDV->isEnabled(), window->Site.EncountersFiled());
    EXPECT_EQ(window->tsExit->ckbNone->isChecked(), !window->Site.EncountersFiled());
    // isVisibleTo tells whether the field would show if its page were shown. isVisible would be
    // false whenever the page itself is hidden.
    EXPECT_EQ(window->tsExit->dtpAppTime->isVisibleTo(window->tsExit),
              window->Site.AppointmentTimesOn());
}

// A broker error in a step without its own handling reaches the error window; the remaining
// steps are skipped and the window opens with what was loaded.
TEST_F(StartupTest, OtherBrokerErrorsEndTheSequenceWhereItStands) {
    server.addFault("QVZT3 PTADR:seg1:address lookup failed:1");
    Start();
    ASSERT_FALSE(window->Terminated());
    EXPECT_EQ(window->Session.StartupStage, 60);
    ASSERT_FALSE(signon.Messages.isEmpty());
    EXPECT_TRUE(signon.Messages.last().contains("address lookup failed"))
        << signon.Messages.join(" | ").toStdString();
    // The server has also answered the reads sent ahead with the failing call, and nothing
    // after them was asked.
    const QStringList fromFailure = {"QVZT3 PTADR", "QVZT3 PTFONE", "QVZT1 ACDATA"};
    // Cuts the list from the failing call on, so only it and the two reads sent with it may
    // appear; QVZT1 LOCK would be next.
    EXPECT_EQ(PatientCalls().mid(PatientCalls().indexOf("QVZT3 PTADR")), fromFailure);
    // The record was never locked: closing releases nothing.
    window->close();
    EXPECT_EQ(PatientCalls().mid(PatientCalls().indexOf("QVZT3 PTADR")), fromFailure);
}

// "&Last Broker Call" only for holders of the programmer key.
TEST_F(StartupTest, ProgrammerKeyShowsTheCallHistoryItem) {
    struct Case {
        const char* access;
        const char* verify;
        bool holder;
    };
    for (const Case& c : {Case{"PHARM1", "COUMADIN1", true}, Case{"NURSE1", "HEPARIN1", false}}) {
        SCOPED_TRACE(c.access);
        // The fixture is rebuilt for each user with that user's codes already in place, since the
        // start below signs on with them.
        TearDown();
        signon.AccessCode = c.access;
        signon.VerifyCode = c.verify;
        SetUp();
        Start();
        ASSERT_EQ(window->Session.StartupStage, 99);
        EXPECT_EQ(window->mnuHelpBroker->isVisible(), c.holder);
        EXPECT_EQ(window->mnuHelpBroker->isEnabled(), c.holder);
        window->close();
    }
}

TEST_F(StartupTest, FailedSignOnEndsTheRunWithTheBrokerError) {
    signon.VerifyCode = "WRONG1";
    Start();
    EXPECT_TRUE(window->Terminated());
    ASSERT_EQ(boxes.shown.size(), 1) << Captions().join(", ").toStdString();
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_EQ(boxes.shown[0].text, EnsureBroker().BrokerErrorText);
    // Without this, the comparison above would also pass if the box and the broker both had no
    // text.
    EXPECT_FALSE(boxes.shown[0].text.isEmpty());
    // Stage 30 lies before the first patient read, which is why the list of patient calls is
    // empty.
    EXPECT_EQ(window->Session.StartupStage, 30);
    EXPECT_TRUE(PatientCalls().isEmpty());
}
