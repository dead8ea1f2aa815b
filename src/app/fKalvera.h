#pragma once

#include "visitdraft.h"

#include <QMainWindow>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTabWidget;
class QWindow;
class TBridgeCommentDlg;
class TConsultPanel;
class TFilingSteps;
class TVisitFiler;
class TDemographicsPage;
class TEnterInformationPage;
class TExitPage;
class TFlowsheetPage;
class THeaderPanel;
class TNewPatientPanel;
class TPreferencesPage;
class TRecordLoader;
class TUtilitiesPage;
class TfrmRDV;
class TfrmCosign;

// The main window: holds the visit of one patient and coordinates the header, the tab pages and
// the menus: the pages show the visit's values and report the user's changes, which the window
// writes into the visit. Creating it runs the whole start-up sequence (FormCreate).
class TfrmKalvera : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        QStringList Arguments;  // the command line without the program name
        bool RunStartup = true; // false: only the frame (tests of the frame)
    };
    explicit TfrmKalvera(QWidget* parent = nullptr);
    TfrmKalvera(const Options& options, QWidget* parent = nullptr);
    ~TfrmKalvera() override;

    static TfrmKalvera* Instance(); // the window of this run, or nullptr

    // The visit's values; the session values and the clinic's parameters are part of it.
    VisitDraft Visit;
    TSessionValues& Session = Visit.Session;
    SiteParameters& Site = Visit.Site;

    // ---- Frame ----
    THeaderPanel* pnlTop;
    QTabWidget* pcMain;
    TDemographicsPage* tsDem;
    TPreferencesPage* tsUp;
    TFlowsheetPage* tsFlow;
    TEnterInformationPage* tsInfo;
    TExitPage* tsExit;
    TUtilitiesPage* tsSTAT;
    TNewPatientPanel* pnlNewPt;
    TfrmRDV* frmRDV = nullptr; // the encounter window, created once at program entry

    QMenu* mnuFile;
    QAction* mnuSummary;
    QAction* mnuExit;
    QMenu* mnuEdit;
    QAction* mnuUndo;
    QAction* mnuCut;
    QAction* mnuCopy;
    QAction* mnuPaste;
    QMenu* mnuView;
    QAction* mnuDemographics;
    QAction* mnuPtPreferences;
    QAction* mnuFlowSheet;
    QMenu* mnuEnterInformation;
    QAction* mnuEnterOutsideLab;
    QAction* mnuNewFlowSheetEntry;
    QAction* Complications1;
    QAction* mnuExitTab;
    QAction* mnuUtilities;
    QMenu* mnuHelp;
    QAction* mnuKalveraHelp;
    QAction* mnuHelpBroker;
    QAction* mnuAbout;

    TRecordLoader& Loader() { return *m_loader; }

    // Shows the visit's values on the header and every page.
    void ShowVisit();

    // ---- Start-up and closing ----
    void FormCreate();
    void FormActivate();
    void FormClose();
    // "QVZT1 UNLOCK", only for a record this run holds (Session.RecordLocked); every path that
    // ends the run releases the record through here.
    void ReleaseRecordLock();
    // Sets the locations of the progress note of this run and signs it.
    void FilePendingNote();
    // The local lab orders of the visit, with the provider check (visit filing).
    void PlaceLabOrders();
    void OrderLab(const QString& test, const QString& provider);
    // The cosigner window of the run.
    TfrmCosign& CosignWindow();
    bool TimeoutCondition() const;
    void TimeOutAction();

    // The program ends: no further start-up step runs and the message loop stops.
    void Terminate();
    bool Terminated() const { return m_terminated; }
    // What Terminate does besides setting the flag (default: quit the event loop).
    static void SetTerminateHook(std::function<void()> hook);
    // Ending at once without any clean-up (a failing close on time-out). Default: _Exit.
    static void SetHaltHook(std::function<void()> hook);
    bool Halted() const { return m_halted; }
    // Shows an uncaught error in the "Error Encountered" window.
    static void ShowErrorText(const QString& text);

    // The patient number given with D= (the last one wins); empty without one.
    static QString PatientFromArguments(const QStringList& arguments);

    // ---- Site parameters ----
    void LoadClinics(const QStringList& lines);
    // `configured` runs once the clinic is known to have its parameters, before the next call.
    bool LoadSiteParameters(const QString& clinicId, const std::function<void()>& configured = {});
    void LoadIndications();
    // The user chose another clinic in the header.
    void cbxSiteSelect(const QString& clinicId);
    void pcMainChange(int index);

    // ---- The visit's actions ----
    // Apply on Pt Preferences (also on leaving the tab).
    void btnCUpdateClick();
    // "d/c from clinic" ticked or unticked.
    void ckbDCClick(bool discharged);
    void btnROKClick();
    void btnRCanClick();
    // "&Save/Exit": Apply, the header update, the discharge, the unlock and the end of the run.
    void btnSExitClick();
    // The header update "QVZT1 ADDTOP"; false, with the user told, when it failed.
    bool AddTop();
    void ckbBridgingClick(bool ticked);
    void ckbBridgeCommentsClick();
    // The bridging comments dialog, created once the record is loaded (program entry) and
    // reused for the run; nullptr before.
    void CreateBridgeCommentDlg();
    TBridgeCommentDlg* BridgeCommentDlg() const { return m_bridgeDlg; }
    // Flowsheet entry editing: a row chosen in edit mode, "&OK", "&Delete Entire Entry".
    void stgACEditSelect(int row);
    void btnEditOKClick();
    void ckbEditDelClick();

    // ---- Filing the visit (fKalveraFiling.cpp) ----
    // "&Complete visit" and "&Temp Save".
    void btnCompClick();
    void btnTempSaveClick();
    // After the intake note is signed: the pending consults, offered for linking.
    void CheckPendingConsults();
    // The consult panel's "&OK" and "&Cancel".
    void btnConsultClick();
    void btnCanConClick();
    // "&View/Edit" of the discharge note: the reason's sentence put into the note; false, with
    // the user told, when the reason's fields are missing.
    bool ComposeDischargeNoteClick();
    // Pending consults are listed: the program stays open after the filing.
    bool ConsultsPending() const;
    TConsultPanel* pnlConsult = nullptr;

    // ---- Frame operations ----
    void mnuExitClick();
    // The open record's summary through the site's summary report (preview, printer or PDF).
    void mnuSummaryClick();
    void mnuEditClick();
    void mnuUndoClick();
    void mnuCutClick();
    void mnuCopyClick();
    void mnuPasteClick();
    void mnuDemographicsClick();
    void mnuPtPreferencesClick();
    void mnuFlowSheetClick();
    void mnuEnterInformationClick();
    void mnuEnterOutsideLabClick();
    void mnuNewFlowSheetEntryClick();
    void mnuComplicationsClick();
    void mnuExitTabClick();
    void mnuUtilitiesClick();
    void mnuKalveraHelpClick();
    void mnuHelpBrokerClick();
    void mnuAboutClick();
    void pcInfoChange(int index);
    void ToggleDemVisible();
    void btnCloseInstrClick();
    // A new patient's set-up on the header and the pages.
    void ShowNewPatient();
    static void EnableChildControls(QWidget* group, bool enabled);
    void SetStaticTextTabStopTrue();
    void SetDosingTabOrders();
    // The dosing fields in their tab order (Sunday tablets first, then 1 to 15).
    QList<QWidget*> DosingTabOrder() const;
    // The help context of a page (0 for none) and of what is shown now.
    static int HelpContextOf(const QWidget* page);
    int CurrentHelpContext() const;

    // "&Update" of the new-entry panel: the header's last INR, ServerToday and the weekly
    // milligrams copied into the panel.
    void UpdateNewEntryPanel();
    // Colours the Last INR panel against the goal.
    void ColourLastINR();
    // ---- The visit's entries (INR, dosing, return date, complications) ----
    void CreateEncounterWindow();
    void btnFileCClick();

    // Returns the window to normal stacking (it stays on top during start-up).
    void ReturnToNormalStacking();
    bool StaysOnTop() const { return m_stayOnTop; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildFrame();
    void BuildMenus();
    void ConnectVisit();
    void ConnectEntries();
    // The Exit tab's note and letters (fKalveraNotes.cpp).
    void ConnectNotes();
    void ExitActed(int action);
    void OpenNoteClick(NoteKind kind);
    void RefreshNoteOnExit();
    void SubmitNote();
    void PrintLetter(LetterKind kind);
    void ConnectFiling();
    friend class TWindowFilingSteps;
    std::shared_ptr<TFilingSteps> m_filingSteps;
    std::shared_ptr<TVisitFiler> m_filer;
    void StartupSequence();
    // Shows the window while the start-up goes on: it paints once the start-up has ended
    // (EndPaintHold), with everything the start-up read, or before a message is shown.
    void ShowHoldingPaint();
    void EndPaintHold();
    // Start-up work that needs nothing more from the server, in steps (a step returns true when
    // its work is done): steps run while the server works on a call, as many as come before its
    // reply (DoSpareWork(true), within the wait), and the rest before the window shows.
    std::deque<std::function<bool()>> m_spareWork;
    void DoSpareWork(bool untilReply);
    // Raises TRunEnded once the run has ended (a time-out closed the window, the program was
    // ended): the start-up does no further step.
    void GoOn() const;
    void ShowTab(QWidget* page, bool focus);
    // Shows a main tab without the actions of a tab change.
    void ShowTabQuietly(QWidget* page);
    void ShowFlowsheet();
    void FocusWindowChanged(QWindow* window);
    bool m_fromMessageBox = false;
    bool m_activated = false;
    bool m_programmaticTab = false;
    QWidget* m_editTarget = nullptr;

    std::unique_ptr<TRecordLoader> m_loader;
    TBridgeCommentDlg* m_bridgeDlg = nullptr;
    QStringList m_arguments;
    int m_lastTab = -1;
    bool m_flowShown = false;
    bool m_terminated = false;
    bool m_halted = false;
    bool m_closed = false;
    bool m_closingOnTimeout = false;
    bool m_lockAsked = false; // "QVZT1 LOCK" was sent and its answer never came
    bool m_stayOnTop = false;
    bool m_paintHeld = false;
};
