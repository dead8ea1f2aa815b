#include "fKalvera.h"

#include "brokererror.h"
#include "callhistory.h"
#include "calllayer.h"
#include "exceptions.h"
#include "fileinfo.h"
#include "headerpanel.h"
#include "idle.h"
#include "messagebox.h"
#include "newpatientpanel.h"
#include "patientrecord.h"
#include "profile.h"
#include "qvcombobox.h"
#include "record/recordloader.h"
#include "record/tsDem.h"
#include "record/tsFlow.h"
#include "record/tsSTAT.h"
#include "record/tsUp.h"
#include "signon.h"
#include "splash.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"
#include "visit/tsNewFSEntry.h"
#include "visit/tsOLD.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdlib>

namespace {

TfrmKalvera* g_instance = nullptr;
std::function<void()> g_terminateHook;
std::function<void()> g_haltHook;

const char* const kContext = "QVZT ANTICOAGULATION CONTEXT";

} // namespace

TfrmKalvera* TfrmKalvera::Instance() {
    return g_instance;
}

void TfrmKalvera::SetTerminateHook(std::function<void()> hook) {
    g_terminateHook = std::move(hook);
}
void TfrmKalvera::SetHaltHook(std::function<void()> hook) {
    g_haltHook = std::move(hook);
}

TfrmKalvera::TfrmKalvera(QWidget* parent) : TfrmKalvera(Options{}, parent) {}

TfrmKalvera::TfrmKalvera(const Options& options, QWidget* parent)
    : QMainWindow(parent), m_loader(std::make_unique<TRecordLoader>(*this)),
      m_arguments(options.Arguments) {
    g_instance = this;
    setObjectName("frmKalvera");
    setWindowTitle("Kalvera");
    BuildFrame();
    BuildMenus();
    ConnectSiteHandlers();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TfrmKalvera::FocusWindowChanged);
    if (options.RunStartup) FormCreate();
}

TfrmKalvera::~TfrmKalvera() {
    // Hiding the window below changes the focus; the handlers must not see it any more.
    disconnect(qApp, nullptr, this, nullptr);
    if (g_instance == this) g_instance = nullptr;
    RemoveIdleTimer();
}

// ---------------------------------------------------------------------------------------------
// Ending the program

void TfrmKalvera::Terminate() {
    m_terminated = true;
    if (g_terminateHook)
        g_terminateHook();
    else
        QCoreApplication::exit(0);
}

void TfrmKalvera::ShowErrorText(const QString& text) {
    if (const TExceptionHandler& handler = ApplicationExceptionHandler())
        handler(text);
    else
        ShowMessageBox(text, "Error Encountered", MB_OK | MB_ICONSTOP);
}

QString TfrmKalvera::PatientFromArguments(const QStringList& arguments) {
    static const QRegularExpression pattern(QStringLiteral("^[dD]=(\\d+)$"));
    QString dfn;
    for (const QString& arg : arguments) {
        const QRegularExpressionMatch m = pattern.match(arg.trimmed());
        if (m.hasMatch()) dfn = m.captured(1);
    }
    return dfn;
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TfrmKalvera::FormCreate() {
    // Errors nothing else catches end the sequence where it stands; the window opens with what
    // has been loaded.
    try {
        StartupSequence();
    } catch (const Exception& e) {
        m_loading = false;
        ShowErrorText(e.Message());
    } catch (const std::exception& e) {
        m_loading = false;
        ShowErrorText(QString::fromLocal8Bit(e.what()));
    }
    m_loading = false;
}

void TfrmKalvera::StartupSequence() {
    // 1.
    Session.Clear();
    Session.StartupStage = kStageBegun;
    InstallIdleTimer([this] { TimeOutAction(); }, [this] { return TimeoutCondition(); });

    // 2.
    SetMaxCallsRetained(50);
    Session.StartupStage = kStageConnecting;

    // 3.
    if (!OpenSession(kContext, m_arguments) || m_terminated) {
        if (!m_terminated && HasBroker())
            ShowMessageBox(EnsureBroker().BrokerErrorText, "Error", MB_OK | MB_ICONSTOP);
        Terminate();
        return;
    }

    // 4.
    Session.PatientDFN = PatientFromArguments(m_arguments);

    // 5.
    m_stayOnTop = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Session.SetInitialValues();
    pcMain->setCurrentWidget(tsDem);

    // 6.
    m_loading = true;
    const QString patientLine = CallRemoteValue("QVZT PATIENT", {Session.PatientDFN});
    const PatientInfo patient = ParsePatient(patientLine);
    Session.PatientDFN = patient.PatientDFN;
    if (!patient.PatientSelected()) {
        ShowMessageBox("No patient selected in your name.\r\nPlease sign into Mendex and then "
                       "activate this tool.",
                       "No Patient Selected", MB_OK | MB_ICONSTOP);
        Terminate();
        return;
    }

    // 7.
    Session.PatientName = patient.PatientName;
    Session.PatientSex = patient.PatientSex;
    Session.ServerToday = patient.ServerToday;
    Session.ClinicId = patient.ClinicId;
    Session.StartClinicId = patient.ClinicId;
    Session.IdleSeconds = patient.IdleSeconds;
    Session.ApptMatch = patient.ApptMatch;
    m_loader->ApplyPatient(patient);
    SetIdleSeconds(Session.IdleSeconds);
    Session.StartupStage = kStagePatient;

    // 8.
    const int check = StrToIntDef(CallRemoteValue("QVZT1 PTCHECK", {Session.PatientDFN}), 999);
    if (m_terminated) return;
    if (check == 1) {
        Session.NewPatient = true;
        const int answer = ShowMessageBox(
            "Patient is NOT in Anticoagulation database.\r\nAdd patient to file and continue?",
            "New Anticoagulation Patient", MB_YESNO | MB_ICONQUESTION);
        if (m_terminated) return;
        if (answer != IDYES) {
            Terminate();
            return;
        }
    } else if (check == 99) {
        ShowMessageBox("Kalvera parameters must be set\r\nbefore patient data can be added",
                       "Configuration Required", MB_OK | MB_ICONSTOP);
        Terminate();
        return;
    }

    // 9.
    const bool programmer = HasSecurityKey("KLPROGMODE");
    mnuHelpBroker->setVisible(programmer);
    mnuHelpBroker->setEnabled(programmer);

    // 10.
    const QString provider = CallRemoteValue("QVZT PROVIDER");
    Session.ProviderDUZ = provider.section('^', 0, 0);
    Session.ProviderName = provider.section('^', 1, 1);
    Session.UserStamp = provider.section('^', 2, 2);

    // 11.
    CallRemote("QVZTSET GETCLINS");
    const QStringList clinics = EnsureBroker().Results();
    if (clinics.value(0) == QLatin1String("0")) {
        ShowMessageBox("Kalvera Parameters must be set\r\nprior to using this program.",
                       "Configuration Required", MB_OK | MB_ICONSTOP);
        return;
    }
    LoadClinics(clinics);

    // Every message box (the call layer's included) runs the idle timer, whose time-out may
    // have closed the window and ended the run meanwhile: no further step then.
    // 12.
    Session.StartupStage = kStageClinics;
    LoadSiteParameters(Session.ClinicId);
    if (m_terminated) return;
    Session.StartupStage = kStageSiteParameters;

    // 13.
    m_loader->ApplyHct(CallRemoteValue("QVZT HCT", {Session.PatientDFN}));
    if (m_terminated) return;

    // 14.
    try {
        CallRemote("QVZT INR", {Session.PatientDFN});
        m_loader->ApplyLabInrs(EnsureBroker().Results());
    } catch (const EBrokerError&) {
        ShowMessageBox("A problem was encountered communicating with the server.",
                       "Connection Error", MB_OK | MB_ICONSTOP);
    }
    if (m_terminated) return;

    // 15, 16.
    m_loader->ApplyAddress(CallRemoteValue("QVZT3 PTADR", {Session.PatientDFN}));
    m_loader->ApplyPhones(CallRemoteValue("QVZT3 PTFONE", {Session.PatientDFN}));
    if (m_terminated) return;

    // 17.
    {
        TDUVUrizod& broker = EnsureBroker();
        broker.Results().clear();
        broker.SetClearParameters(true);
        broker.SetClearResults(true);
    }
    Session.StartupStage = kStageRecord;

    // 18.
    if (!Session.NewPatient) {
        CallRemote("QVZT1 ACDATA", {Session.PatientDFN});
        const QStringList profile = EnsureBroker().Results();
        const QString holder = TRecordLoader::LockHolder(profile);
        if (!holder.isEmpty()) {
            ShowMessageBox(ChartUnavailableText(Session.PatientName, holder),
                           kChartUnavailableTitle, MB_OK | MB_ICONSTOP);
            Terminate();
            return;
        }
        m_loader->ApplyProfile(profile);
        if (m_terminated) return;
        CallRemote("QVZT1 LOCK", {Session.PatientDFN + "^" + Session.ProviderDUZ});
        if (m_loader->HasMessagePeople()) m_loader->ApplyMessagePermission();
        EnsureBroker().Results().clear();
        CallRemote("QVZT1 FLOWTT", {Session.PatientDFN});
        m_loader->ApplyFlowsheet(EnsureBroker().Results());
        if (m_terminated) return;
    }

    // 19.
    if (Session.NewPatient) m_loader->SetUpNewPatient();

    // 20.
    Session.SalutationName = SalutationName(Session.PatientSex, Session.PatientName);

    // 21.
    try {
        CallRemote("QVZT1 OUTINR", {m_loader->OutsideINRQuery()});
        m_loader->ApplyOutsideInrs(EnsureBroker().Results());
    } catch (const EBrokerError&) {
        ShowMessageBox("A problem was encountered communicating with the servers.",
                       "Connection Error", MB_OK | MB_ICONSTOP);
    }
    if (m_terminated) return;

    // 22.
    m_loader->ApplyPercentInGoal(
        CallRemoteValue("QVZT1 PCGOAL", {Session.PatientDFN, QStringLiteral("1")}));

    // 23.
    UpdateNewEntryPanel();

    // 24.
    m_loader->ApplyShowRate(CallRemoteValue("QVZT2 SHOWRATE", {Session.PatientDFN}));
    if (m_terminated) return;

    // 25.
    if (!pnlTop->cbxINRGoal->currentText().isEmpty()) ColourLastINR();

    // 26.
    if (!m_loader->StoredNextDraw().isValid()) tsExit->btnMA->setEnabled(false);

    // 27.
    if (SystemScreenReaderActive()) SetStaticTextTabStopTrue();

    // 28.
    m_loading = false;
    raise();
    activateWindow();
    Session.StartupStage = kStageComplete;
}

bool TfrmKalvera::TimeoutCondition() const {
    return Session.StartupStage < kStageRecord;
}

void TfrmKalvera::TimeOutAction() {
    // A second attempt, or a close that fails, halts at once.
    auto halt = [this] {
        m_halted = true;
        if (g_haltHook)
            g_haltHook();
        else
            std::_Exit(1);
    };
    if (m_closingOnTimeout) {
        halt();
        return;
    }
    m_closingOnTimeout = true;
    try {
        // The close path runs here rather than inside the close event, where the application
        // would catch and show its error.
        FormClose();
        close();
        if (!m_terminated) Terminate();
    } catch (...) {
        halt();
    }
}

void TfrmKalvera::FormActivate() {
    HideSplash();
    ReturnToNormalStacking();
    const QString notice = PendingReminderNotice ? PendingReminderNotice() : QString();
    if (!notice.isEmpty()) ShowMessageBox(notice, "Reminder", MB_OK | MB_ICONINFORMATION);
    UpdateNewEntryPanel();
    const QString location = tsInfo->tsOLD->edtLoc->text();
    if (!location.isEmpty() && location != QLatin1String("KovanMC"))
        tsInfo->ShowPage(tsInfo->tsOLD);
    else
        tsInfo->ShowPage(tsInfo->tsNewFSEntry);
}

void TfrmKalvera::FormClose() {
    // A run that ended during start-up has nothing to release (no lock was taken).
    if (m_closed || m_terminated) return;
    m_closed = true;
    // 1. The lock is released on every close of an existing patient.
    if (!Session.NewPatient && HasBroker() && !Session.PatientDFN.isEmpty() &&
        Session.StartupStage >= kStagePatient)
        CallRemoteValue("QVZT1 UNLOCK", {Session.PatientDFN});
    // 2. A progress note that was not filed.
    if (!Session.NoteIEN.isEmpty()) {
        const int answer = ShowMessageBox("You have a progress note, do you want to file it?",
                                          "File Progress Note?", MB_YESNO | MB_ICONQUESTION);
        if (answer == IDYES)
            FilePendingNote();
        else
            CallRemoteValue("DXN DELETE RECORD", {Session.NoteIEN});
    }
    // 3.
    m_loader->ClearChart();
}

void TfrmKalvera::FilePendingNote() {
    // Filing and signing a pending note belongs to the note workflow; until it exists the
    // note stays unsigned on the server.
}

void TfrmKalvera::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TfrmKalvera::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    // Coming back from a message box is not an activation of the window (the system's message
    // boxes are not windows of the program); the first activation always counts.
    const bool fromMessageBox = m_fromMessageBox;
    m_fromMessageBox = false;
    if (fromMessageBox && m_activated) return;
    m_activated = true;
    FormActivate();
}

void TfrmKalvera::FocusWindowChanged(QWindow* window) {
    if (!window) return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window) {
            if (qobject_cast<QMessageBox*>(top)) m_fromMessageBox = true;
            return;
        }
    }
}

void TfrmKalvera::ReturnToNormalStacking() {
    if (!m_stayOnTop) return;
    m_stayOnTop = false;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (visible) show();
}

void TfrmKalvera::UpdateNewEntryPanel() {
    TNewEntryPage* page = tsInfo->tsNewFSEntry;
    page->lblNINRval->setText(pnlTop->lblINRval->text());
    page->lblNidate->setText(pnlTop->lblINRdt->text());
    page->lblNdate->setText(Session.ServerToday);
    page->lblNTWDval->setText(page->edtTotM->text());
}

void TfrmKalvera::ColourLastINR() {
    m_loader->ColourLastINR();
}
