// The visit between the pages: each page shows the visit's values and reports the user's
// changes, which are written into the visit here; the actions that change several pages
// (Apply, the discharged state, the draw-day restrictions, the reminder) run on the visit and
// the pages show the result.

#include "fKalvera.h"

#include "clinical/tsComplications.h"
#include "headerpanel.h"
#include "messagebox.h"
#include "newpatientpanel.h"
#include "record/tsDem.h"
#include "record/tsFlow.h"
#include "record/tsUp.h"
#include "recordhost.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"
#include "visit/tsNewFSEntry.h"
#include "visit/tsOLD.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

void TfrmKalvera::ConnectVisit() {
    // What the record's pages ask about the patient and the clinic.
    TRecordHost& host = RecordHost();
    host.ClinicId = [this] { return Session.ClinicId; };
    host.ClinicName = [this] { return Site.ClinicName; };
    host.PatientDFN = [this] { return Session.PatientDFN; };
    host.NewPatient = [this] { return Session.NewPatient; };
    host.LockedRecord = [this] { return Session.RecordLocked ? Session.PatientDFN : QString(); };

    THeaderPanel* h = pnlTop;
    connect(h, &THeaderPanel::ClinicChosen, this, &TfrmKalvera::cbxSiteSelect);
    connect(h, &THeaderPanel::IndicationChanged, this,
            [this](const QString& text) { Visit.Profile.IndicationText = text; });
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

    connect(tsDem, &TDemographicsPage::Edited, this, [this] { tsDem->Store(Visit); });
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

    tsFlow->SetDosingChangeOpen([this] { return Visit.Schedule.ChangeOpen; });

    // Leaving the Pt Preferences tab applies the preferences.
    m_lastTab = pcMain->currentIndex();
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int index) {
        const int previous = m_lastTab;
        m_lastTab = index;
        if (previous >= 0 && pcMain->widget(previous) == tsUp && index != previous)
            btnCUpdateClick();
    });
}

void TfrmKalvera::ShowVisit() {
    pnlTop->Show(Visit);
    tsDem->Show(Visit);
    tsUp->Show(Visit);
    tsInfo->tsNewFSEntry->Show(Visit);
    tsInfo->tsOLD->Show(Visit);
    tsInfo->tsComplications->Show(Visit);
    tsExit->Show(Visit);
    ShowFlowsheet();
}

void TfrmKalvera::ShowFlowsheet() {
    // The grid is filled once, when the flowsheet has been read.
    if (m_flowShown || Visit.Flow.EntryCount() == 0) return;
    m_flowShown = true;
    tsFlow->ShowFlowsheet(Visit.Flow);
}

void TfrmKalvera::ShowTabQuietly(QWidget* page) {
    const QSignalBlocker block(pcMain);
    pcMain->setCurrentWidget(page);
    m_lastTab = pcMain->currentIndex();
}

// ---- Pt Preferences --------------------------------------------------------------------------

void TfrmKalvera::btnCUpdateClick() {
    tsUp->Store(Visit);
    const bool askForPeople = ApplyPreferences(Visit.Profile);
    ShowVisit();
    if (askForPeople)
        ShowMessageBox("Please enter person(s) allowed to take message", "Identify Person(s)",
                       MB_OK | MB_ICONWARNING);
}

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

void TfrmKalvera::btnRCanClick() {
    tsUp->Store(Visit);
    CancelDrawRestrictions(Visit.Profile);
    ShowVisit();
}

// ---- New patient -----------------------------------------------------------------------------

void TfrmKalvera::ShowNewPatient() {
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
