// The end of the visit: "&Complete visit" and "&Temp Save" run the filing sequence on the visit,
// and the pending consults are offered for linking with the signed intake note.

#include "fKalvera.h"

#include "brokererror.h"
#include "calllayer.h"
#include "clinical/tsComplications.h"
#include "complications.h"
#include "discharge.h"
#include "encounter.h"
#include "filing.h"
#include "headerpanel.h"
#include "messagebox.h"
#include "qvlistbox.h"
#include "record/tsDem.h"
#include "recordloader.h"
#include "visit/consultpanel.h"
#include "visit/fRDV.h"
#include "visit/filevisit.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"

#include <QPushButton>
#include <QTabWidget>

// The window's side of the filing sequence.
class TWindowFilingSteps : public TFilingSteps {
public:
    // The object keeps a reference to the window and copies nothing, so it must not be used after
    // the window is gone. Each step reads the visit and session as they are when the step runs.
    explicit TWindowFilingSteps(TfrmKalvera& w) : w(w) {}

    void StoreVisit() override { w.tsExit->Store(w.Visit); }
    void ShowVisit() override { w.ShowVisit(); }
    // ShowTab gives the focus to the page first, and FocusClinic then moves it to the header. In
    // the other order the page would take the focus away again.
    void FocusClinic() override {
        w.ShowTab(w.tsDem, true);
        w.pnlTop->FocusClinic();
    }
    // The leading :: is needed. Inside this class the plain name finds the member without
    // parameters, which hides the free function.
    void SetVisitCode() override { ::SetVisitCode(w.Visit); }
    void SetEncounterClinic() override { SetEClinic(w.Visit); }
    QString ComplicationText() override {
        return ::ComplicationText(w.Visit.Complications, w.tsInfo->tsComplications->Captions());
    }
    void PlaceLabOrders() override { w.PlaceLabOrders(); }
    // The window must be created before frmRDV is used. When PrepareEncounter returns false there
    // is nothing to ask, and the step counts as answered (true). Otherwise the result of Execute
    // is the answer.
    bool AskEncounter() override {
        w.CreateEncounterWindow();
        const TSessionValues& s = w.Session;
        EncounterEntry& e = w.Visit.Encounter;
        if (!w.frmRDV->PrepareEncounter(s.PatientDFN, s.ApptMatch, e.Location, e.Rdv)) return true;
        return w.frmRDV->Execute(e.Rdv);
    }
    bool UpdateHeader() override { return w.AddTop(); }
    void FilePendingNote() override { w.FilePendingNote(); }
    bool ConsultsPending() override { return w.ConsultsPending(); }
    // m_closed is set before Terminate, so a FilePendingNote that runs from then on skips the
    // offer of pending consults.
    void EndProgram() override {
        w.m_closed = true;
        w.Terminate();
    }

private:
    TfrmKalvera& w;
};

// Needs tsExit, so BuildFrame must have run. The steps object is made before the filer because the
// filer is constructed on it.
void TfrmKalvera::ConnectFiling() {
    m_filingSteps = std::make_shared<TWindowFilingSteps>(*this);
    m_filer = std::make_shared<TVisitFiler>(Visit, *m_filingSteps);
    connect(tsExit->btnComp, &QPushButton::clicked, this, &TfrmKalvera::btnCompClick);
    connect(tsExit->btnTempSave, &QPushButton::clicked, this, &TfrmKalvera::btnTempSaveClick);

    pnlConsult = new TConsultPanel(tsExit);
    connect(pnlConsult, &TConsultPanel::OkClicked, this, &TfrmKalvera::btnConsultClick);
    connect(pnlConsult, &TConsultPanel::CancelClicked, this, &TfrmKalvera::btnCanConClick);
}

void TfrmKalvera::btnCompClick() {
    // "&Complete visit" files a completed visit, also after a temporary save that stopped.
    Session.SaveMode = QStringLiteral("SAVE");
    m_filer->FileVisit();
    // The buttons follow what the filer reports, not the click itself: a filing that stopped early
    // leaves &Complete visit enabled for another try. With Visit.Inr.PastINR set, only that button
    // comes back and &Temp Save stays disabled.
    const bool open = !m_filer->EntryFiled();
    tsExit->btnComp->setEnabled(open);
    tsExit->btnTempSave->setEnabled(open && !Visit.Inr.PastINR);
}

void TfrmKalvera::btnTempSaveClick() {
    m_filer->TempSave();
    const bool open = !m_filer->EntryFiled();
    tsExit->btnComp->setEnabled(open);
    tsExit->btnTempSave->setEnabled(open);
}

// ---- The discharge note ---------------------------------------------------------------------

bool TfrmKalvera::ComposeDischargeNoteClick() {
    // The page is stored first because the note is composed from Visit, and ShowVisit puts the
    // result back on the page. The return value tells SubmitNote whether it may go on.
    tsExit->Store(Visit);
    const DischargeComposition c = ComposeDischargeNote(Visit);
    switch (c.Problem) {
    case DischargeProblem::NoReason:
        ShowMessageBox("Must check one of the options.", "Information Required",
                       MB_OK | MB_ICONWARNING);
        break;
    case DischargeProblem::NoDestination:
        ShowMessageBox("Please indicate where anticoagulation management will be transferred to.",
                       "Destination Needed", MB_OK | MB_ICONWARNING);
        break;
    case DischargeProblem::RequiredInformation:
        ShowMessageBox("Please add required information", "Required Information Needed",
                       MB_OK | MB_ICONWARNING);
        break;
    case DischargeProblem::None:
        // This is only a reminder: the problem is still None, so the method returns true and a
        // submission continues.
        if (c.ReasonNeeded)
            ShowMessageBox("Please add discharge reason to note.", "Discharge Reason Needed",
                           MB_OK | MB_ICONWARNING);
        break;
    }
    ShowVisit();
    return c.Problem == DischargeProblem::None;
}

// ---- Consult linkage -------------------------------------------------------------------------

void TfrmKalvera::CheckPendingConsults() {
    if (Site.ConsultSwitch == 0) return;
    CallRemote("QVZTX CONSULT", {Session.PatientDFN, Site.ConsultService});
    const QStringList lines = EnsureBroker().Results();
    if (!lines.isEmpty()) pnlConsult->ShowConsults(lines);
    // The test is on the consults the panel holds, not on the raw lines, so a reply that yields no
    // consult ends here without a question.
    if (pnlConsult->Consults().isEmpty()) return;
    if (ShowMessageBox("There are pending anticoagulation consults.\r\nDo you want to resolve "
                       "with the same note?",
                       "Pending Consult(s)", MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    // The panel is a child of tsExit and can be seen only while that tab is current. The page gets
    // no focus because the list takes it below.
    ShowTab(tsExit, false);
    pnlConsult->show();
    pnlConsult->raise();
    pnlConsult->lbxConsult->setFocus();
}

bool TfrmKalvera::ConsultsPending() const {
    // The pointer is tested because the panel is created only in ConnectFiling.
    return pnlConsult && !pnlConsult->Consults().isEmpty();
}

void TfrmKalvera::btnConsultClick() {
    const QString id = ConsultToComplete(pnlConsult->Consults(), pnlConsult->Highlighted());
    // Without a highlighted consult the panel stays open, so the user can choose one or cancel.
    if (id.isEmpty()) {
        ShowMessageBox("Please highlight consult to complete", "Choose Consult",
                       MB_OK | MB_ICONWARNING);
        return;
    }
    pnlConsult->hide();
    TDUVUrizod& broker = EnsureBroker();
    // The broker is shared by the calls, so results and parameters left from an earlier one are
    // cleared before this call.
    broker.Results().clear();
    broker.Params().Clear();
    if (CallRemoteValue("QVZT CONCOMP", {id, Session.NoteIEN, Session.ProviderDUZ}) ==
        QLatin1String("1")) {
        ShowMessageBox("Consult completed; alert sent.", "Consult Complete",
                       MB_OK | MB_ICONWARNING);
        // An empty NoteIEN makes a later FilePendingNote return at once. The failure branch keeps
        // the value, and the window closes in both cases.
        Session.NoteIEN.clear();
    } else {
        ShowMessageBox("Unable to complete consult.", "Consult Incomplete", MB_OK | MB_ICONWARNING);
    }
    FormClose();
    close();
}

// Ends the visit like btnConsultClick, but makes no QVZT CONCOMP call, so no consult is completed.
void TfrmKalvera::btnCanConClick() {
    pnlConsult->hide();
    // The note stays signed on the server.
    Session.NoteIEN.clear();
    FormClose();
    close();
}
