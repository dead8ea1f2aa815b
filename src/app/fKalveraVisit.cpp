// The visit between the pages: each page shows the visit's values and reports the user's
// changes, which are written into the visit here; the actions that change several pages
// (Apply, the discharged state, the draw-day restrictions, the reminder) run on the visit and
// the pages show the result.

#include "fKalvera.h"

#include "brokererror.h"
#include "calllayer.h"
#include "clinical/fBridgeComment.h"
#include "clinical/tsComplications.h"
#include "dates.h"
#include "entryedit.h"
#include "headerpanel.h"
#include "headerupdate.h"
#include "messagebox.h"
#include "newpatientpanel.h"
#include "record/tsDem.h"
#include "record/tsFlow.h"
#include "record/tsUp.h"
#include "recordhost.h"
#include "recordloader.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"
#include "visit/tsNewFSEntry.h"
#include "visit/tsOLD.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

// A call with a list parameter (and literals after it) through the broker itself; errors are
// raised.
void CallWithList(const QString& name, const ListParameter& list,
                  const QStringList& literals = {}) {
    // Parameter 0 carries the list and literal i goes to parameter i + 1, so a single literal, as
    // in the "QVZT1 LOG" call, becomes parameter 1. The parameters are cleared first so that none
    // from an earlier call is sent along.
    TDUVUrizod& broker = EnsureBroker();
    broker.Params().Clear();
    broker.SetRemoteProcedure(name);
    TParamRecord& param = broker.Param(0);
    param.Kind = ::list;
    for (const auto& [subscript, value] : list)
        param.Mult.Set(subscript, value);
    for (int i = 0; i < literals.size(); ++i) {
        TParamRecord& literal = broker.Param(i + 1);
        literal.Kind = ::literal;
        literal.Value = literals[i];
    }
    broker.Call();
}

// A server error that carries an action text shows that text; any other error, or a server error
// without one, shows the general message.
QString ErrorText(const EBrokerError& e) {
    return e.Code == kErrServer && !e.Action.isEmpty() ? e.Action : e.Message();
}

} // namespace

// Call this once, after the pages exist: a second call would connect each handler again and run it
// twice per signal. The lambdas read Session, Site and Visit when they are called, so they follow
// later changes of patient or clinic.
void TfrmKalvera::ConnectVisit() {
    // What the record's pages ask about the patient and the clinic.
    TRecordHost& host = RecordHost();
    host.ClinicId = [this] { return Session.ClinicId; };
    host.ClinicName = [this] { return Site.ClinicName; };
    host.PatientDFN = [this] { return Session.PatientDFN; };
    host.NewPatient = [this] { return Session.NewPatient; };
    // The answer is the patient's DFN only while the lock is held, and an empty string otherwise.
    host.LockedRecord = [this] { return Session.RecordLocked ? Session.PatientDFN : QString(); };

    THeaderPanel* h = pnlTop;
    connect(h, &THeaderPanel::ClinicChosen, this, &TfrmKalvera::cbxSiteSelect);
    connect(h, &THeaderPanel::IndicationChanged, this,
            [this](const QString& text) { Visit.Profile.IndicationText = text; });
    // Only the code is written here; the indication's text arrives separately through
    // IndicationChanged. The exit page is shown again to take up the new code.
    connect(h, &THeaderPanel::IndicationCodeChosen, this, [this](const QString& code) {
        Visit.Profile.IndicationCode = code;
        tsExit->Show(Visit);
    });
    connect(h, &THeaderPanel::GoalChanged, this, [this](const QString& goal) {
        Visit.Profile.Goal = goal;
        tsDem->Show(Visit);
        tsDem->GreyPercentInGoal();
    });
    connect(h, &THeaderPanel::Clicked, this, &TfrmKalvera::ReturnToNormalStacking);

    connect(tsUp, &TPreferencesPage::Edited, this, [this] { tsUp->Store(Visit); });
    connect(tsUp, &TPreferencesPage::ApplyClicked, this, &TfrmKalvera::btnCUpdateClick);
    connect(tsUp, &TPreferencesPage::DischargedChanged, this, &TfrmKalvera::ckbDCClick);
    connect(tsUp, &TPreferencesPage::RestrictionsAccepted, this, &TfrmKalvera::btnROKClick);
    connect(tsUp, &TPreferencesPage::RestrictionsCancelled, this, &TfrmKalvera::btnRCanClick);
    connect(tsUp, &TPreferencesPage::SaveExitClicked, this, &TfrmKalvera::btnSExitClick);
    connect(tsUp, &TPreferencesPage::BridgingClicked, this, &TfrmKalvera::ckbBridgingClick);
    connect(tsUp, &TPreferencesPage::BridgeCommentsClicked, this,
            &TfrmKalvera::ckbBridgeCommentsClick);

    connect(tsFlow, &TFlowsheetPage::EditEntrySelected, this, &TfrmKalvera::stgACEditSelect);
    connect(tsFlow, &TFlowsheetPage::EditApplyClicked, this, &TfrmKalvera::btnEditOKClick);
    connect(tsFlow, &TFlowsheetPage::EditDeleteTicked, this, &TfrmKalvera::ckbEditDelClick);

    connect(tsDem, &TDemographicsPage::Edited, this, [this] { tsDem->Store(Visit); });
    // What the user typed is stored before HoldReminder works on the profile; otherwise the Show
    // at the end would put the older values back over it.
    connect(tsDem, &TDemographicsPage::ReminderHeld, this, [this] {
        tsDem->Store(Visit);
        HoldReminder(Visit.Profile);
        tsDem->Show(Visit);
    });
    connect(tsDem, &TDemographicsPage::ReminderCleared, this, [this] {
        ClearReminder(Visit.Profile);
        tsDem->Show(Visit);
    });

    TNewEntryPage* entry = tsInfo->tsNewFSEntry;
    connect(entry, &TNewEntryPage::Edited, this, [this, entry] { entry->Store(Visit); });
    TOutsideLabPage* old = tsInfo->tsOLD;
    connect(old, &TOutsideLabPage::Edited, this, [this, old] { old->Store(Visit); });
    TComplicationsPage* comp = tsInfo->tsComplications;
    connect(comp, &TComplicationsPage::Edited, this, [this, comp] { comp->Store(Visit); });
    connect(tsExit, &TExitPage::Edited, this, [this] { tsExit->Store(Visit); });

    // The flowsheet page gets a question to ask rather than a value, so it sees the state of the
    // dosing change at the moment it asks.
    tsFlow->SetDosingChangeOpen([this] { return Visit.Schedule.ChangeOpen; });
    ConnectEntries();
    ConnectNotes();

    // Leaving the Pt Preferences tab applies the preferences.
    m_lastTab = pcMain->currentIndex();
    // The signal names only the new tab, so the one being left is kept in m_lastTab. If tsUp is
    // tab 2 and the user goes to tab 0, previous is 2 and the preferences are applied. m_lastTab
    // is updated before that, so it is already right while the update runs.
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int index) {
        const int previous = m_lastTab;
        m_lastTab = index;
        if (previous >= 0 && pcMain->widget(previous) == tsUp && index != previous)
            btnCUpdateClick();
    });

    ConnectFiling();
}

// Every page is overwritten from Visit here, so a handler must store its page's pending edits
// before it calls this, or they are lost.
void TfrmKalvera::ShowVisit() {
    // The chart's points are all there before a page shows figures of them.
    m_loader->PlotLabInrs();
    pnlTop->Show(Visit);
    tsDem->Show(Visit);
    tsUp->Show(Visit);
    tsInfo->tsNewFSEntry->Show(Visit);
    tsInfo->tsOLD->Show(Visit);
    tsInfo->tsComplications->Show(Visit);
    tsExit->Show(Visit);
    ShowFlowsheet();
}

// The grid is filled once only. An empty flowsheet leaves m_flowShown false, so a later call can
// still fill it; after that, an edited entry reaches the grid through ShowEditedRow.
void TfrmKalvera::ShowFlowsheet() {
    // The grid shows the flowsheet once it has been read.
    if (m_flowShown || Visit.Flow.EntryCount() == 0) return;
    m_flowShown = true;
    tsFlow->ShowFlowsheet(Visit.Flow);
}

// With the signals blocked, leaving Pt Preferences this way does not apply the preferences. The
// currentChanged handler does not run either, so m_lastTab has to be set by hand, or the next tab
// change would be judged from the wrong page.
void TfrmKalvera::ShowTabQuietly(QWidget* page) {
    const QSignalBlocker block(pcMain);
    pcMain->setCurrentWidget(page);
    m_lastTab = pcMain->currentIndex();
}

// ---- Pt Preferences --------------------------------------------------------------------------

void TfrmKalvera::btnCUpdateClick() {
    // The order is store, apply, show: ApplyPreferences works on what was typed, and the pages
    // then show its result. The request for names waits until after ShowVisit, so the user reads
    // it over pages that are up to date.
    tsUp->Store(Visit);
    const bool askForPeople = ApplyPreferences(Visit.Profile);
    ShowVisit();
    if (askForPeople)
        ShowMessageBox("Please enter person(s) allowed to take message", "Identify Person(s)",
                       MB_OK | MB_ICONWARNING);
}

// The page is stored first because ShowVisit refills it, and edits made before the tick would
// otherwise be dropped.
void TfrmKalvera::ckbDCClick(bool discharged) {
    tsUp->Store(Visit);
    SetDischarged(Visit, discharged);
    ShowVisit();
}

void TfrmKalvera::btnROKClick() {
    tsUp->Store(Visit);
    AcceptDrawRestrictions(Visit.Profile);
    ShowMessageBox("Changes will be made upon completion of the visit.",
                   "Changes Applied on Completion", MB_OK | MB_ICONINFORMATION);
    ShowVisit();
}

// Cancelling concerns the draw-day restrictions alone; the page's other edits are stored first and
// stay in the visit.
void TfrmKalvera::btnRCanClick() {
    tsUp->Store(Visit);
    CancelDrawRestrictions(Visit.Profile);
    ShowVisit();
}

// The steps are confirm, apply, file the heading, report a discharge, release the lock and end.
// Any answer but Yes returns before anything has changed.
void TfrmKalvera::btnSExitClick() {
    if (ShowMessageBox("This will update heading information in the file and exit the program. "
                       "No flow sheet entry will be made. OK?",
                       "Update Preferences & Exit", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Applying first brings the page's values into Visit, which HeaderUpdateList reads in AddTop.
    btnCUpdateClick();
    // A profile the server did not take keeps the window open and the record locked.
    if (!AddTop()) return;
    // This runs only once the profile is filed. The reply is split at '^' with pieces counted from
    // 0: "0^text" has "0" in piece 0, so the text is shown as a warning. Neither that reply nor a
    // broker error stops the exit.
    if (Visit.Profile.Discharged) {
        try {
            const QString result =
                CallRemoteValue("QVZT1 TERASE", {Session.PatientDFN, Site.ClinicName});
            if (result.section('^', 0, 0) == QLatin1String("0"))
                ShowMessageBox(result.section('^', 1, 1) + "\r\n" + "Please notify your CAC.",
                               "Clinic Parameter Undefined", MB_OK | MB_ICONWARNING);
        } catch (const EBrokerError& e) {
            ShowErrorText(e.Message());
        }
    }
    // An error in releasing the lock is shown and the exit goes on, since the profile has been
    // filed by then.
    try {
        ReleaseRecordLock();
    } catch (const EBrokerError& e) {
        ShowErrorText(e.Message());
    }
    // The program ends here; the close path (note, unlock) does not run.
    m_closed = true;
    Terminate();
}

// The result is true when the call raised no EBrokerError. On false the user has already been
// told, so the caller only has to stop.
bool TfrmKalvera::AddTop() {
    try {
        CallWithList("QVZT1 ADDTOP", HeaderUpdateList(Visit));
        return true;
    } catch (const EBrokerError& e) {
        ShowMessageBox("The patient's preferences and heading information were NOT saved."
                       "\r\n\r\n" +
                           ErrorText(e),
                       "Update Not Saved", MB_OK | MB_ICONSTOP);
        return false;
    }
}

// ---- Bridging comments -----------------------------------------------------------------------

void TfrmKalvera::CreateBridgeCommentDlg() {
    // The dialog is created once and belongs to this window. Until it exists, both bridging
    // handlers return without doing anything. The memo is read back from the dialog, so it starts
    // with the same lines the dialog holds.
    if (m_bridgeDlg) return;
    m_bridgeDlg = new TBridgeCommentDlg(this);
    m_bridgeDlg->SetLines(Visit.Profile.BridgingComments);
    Visit.Profile.BridgingMemo = m_bridgeDlg->Lines();
}

// Cancelling the dialog and removing the tick have the same effect: the lines are emptied.
// BridgingMemo then takes whatever the dialog holds, while BridgingComments is left alone.
void TfrmKalvera::ckbBridgingClick(bool ticked) {
    if (!m_bridgeDlg) return;
    tsUp->Store(Visit);
    if (ticked) {
        if (!m_bridgeDlg->ShowModalOK()) m_bridgeDlg->SetLines({});
    } else {
        m_bridgeDlg->SetLines({});
    }
    Visit.Profile.BridgingMemo = m_bridgeDlg->Lines();
}

void TfrmKalvera::ckbBridgeCommentsClick() {
    if (!m_bridgeDlg) return;
    PatientProfile& p = Visit.Profile;
    // With no comments kept, the dialog opens with the lines it already has. OK makes its lines
    // the kept comments; Cancel puts the kept ones back, so the memo copied afterwards matches
    // them either way.
    if (!p.BridgingComments.isEmpty()) m_bridgeDlg->SetLines(p.BridgingComments);
    if (m_bridgeDlg->ShowModalOK())
        p.BridgingComments = m_bridgeDlg->Lines();
    else
        m_bridgeDlg->SetLines(p.BridgingComments);
    p.BridgingMemo = m_bridgeDlg->Lines();
    tsUp->Show(Visit);
}

// ---- Flowsheet entry editing -----------------------------------------------------------------

void TfrmKalvera::stgACEditSelect(int row) {
    const QStringList comments = OpenEntryForEdit(Visit, row);
    // Rows count from 1 while Entries counts from 0, so row 1 is Entries[0]. With 5 entries, rows
    // 0 and 6 stop here.
    if (row < 1 || row > Visit.Flow.EntryCount()) return;
    tsFlow->ShowEditEntry(row, Visit.Flow.Entries[row - 1], comments);
}

// The server is written first and the visit only after it succeeds, so a failed call leaves the
// visit and the grid as they were.
void TfrmKalvera::btnEditOKClick() {
    if (ShowMessageBox("This will change the file NOW.  OK?", "Apply Changes",
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    TDUVUrizod& broker = EnsureBroker();
    broker.Results().clear();
    broker.SetClearParameters(true);
    broker.SetClearResults(true);
    // Form and comments are taken once and used both for filing and for ApplyEntryEdit, so the
    // file and the visit receive the same text and time stamp.
    const EntryEditForm form = tsFlow->EditForm();
    const QStringList comments =
        EditedComments(form, Session.UserStamp, Dates::Now(), Visit.Edit.Trailer);
    try {
        CallWithList("QVZT1 LOG", EntryLogList(Visit, form, comments), {EntryLogOption(form)});
    } catch (const EBrokerError& e) {
        // Not filed: the row and the open entry stay as they are.
        ShowErrorText(e.Message());
        return;
    }
    // ApplyEntryEdit may change the query, so the old one is kept for comparison; an unchanged
    // query means the chart needs no new call.
    const QString outsideQuery = Visit.Flow.OutsideINRQuery;
    ApplyEntryEdit(Visit, form, comments);
    tsFlow->ShowEditedRow(Visit.Edit.Row);
    // The chart follows an edit of a recent outside INR.
    if (Visit.Flow.OutsideINRQuery != outsideQuery) {
        try {
            // The reply is left in the broker's results, which RedrawOutsideInrs reads straight
            // afterwards. An error here is only shown, because the entry is already filed, and the
            // edit still closes.
            CallRemote("QVZT1 OUTINR", {Visit.Flow.OutsideINRQuery});
            m_loader->RedrawOutsideInrs(EnsureBroker().Results());
        } catch (const EBrokerError& e) {
            ShowErrorText(e.Message());
        }
    }
    tsFlow->btnEditCanClick();
}

// A deletion is filed as an edit: PrepareDelete sets up the form, then btnEditOKClick asks its own
// question and files it. The tick is removed whatever the answers were, so the box can be ticked
// again.
void TfrmKalvera::ckbEditDelClick() {
    if (ShowMessageBox(
            "This will delete the flow sheet entry associated with this specific date.  OK?",
            "Delete Flowsheet Entry", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        QDate date;
        Dates::ReadShortDate(Visit.Edit.RowDate, date);
        tsFlow->PrepareDelete(date);
        btnEditOKClick();
    }
    tsFlow->UntickDelete();
}

// ---- New patient -----------------------------------------------------------------------------

void TfrmKalvera::ShowNewPatient() {
    // The quiet change keeps the preferences from being applied to a record that is still being
    // set up. The pages are marked before ShowVisit fills them at the end.
    ShowTabQuietly(tsDem);
    tsFlow->ShowNewPatient();
    // Required fields: yellow, and "* " before their labels.
    pnlTop->MarkRequiredFields();
    tsUp->ShowNewPatient();
    tsInfo->tsNewFSEntry->ShowNewPatient();
    tsExit->ShowNewPatient();
    tsInfo->tsComplications->ShowNewPatient();
    // The instructions in the place of the chart and the statistics.
    pnlNewPt->show();
    pnlNewPt->raise();
    ToggleDemVisible();
    ShowVisit();
}
