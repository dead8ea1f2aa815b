#include "fKalvera.h"

#include "access.h"
#include "brokererror.h"
#include "callhistory.h"
#include "calllayer.h"
#include "dates.h"
#include "exceptions.h"
#include "fileinfo.h"
#include "flowsheet.h"
#include "headerpanel.h"
#include "idle.h"
#include "inrchartview.h"
#include "messagebox.h"
#include "newpatientpanel.h"
#include "patientrecord.h"
#include "profile.h"
#include "recordhost.h"
#include "recordloader.h"
#include "screenreader.h"
#include "signon.h"
#include "splash.h"
#include "transport.h"
#include "visit/notefiling.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"
#include "visit/tsNewFSEntry.h"
#include "visit/tsOLD.h"
#include "visitload.h"
#include "windowaccess.h"

#include "record/tsDem.h"
#include "record/tsFlow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QWindow>

#include <cstdlib>
#include <utility>

namespace {

TfrmKalvera* g_instance = nullptr;
std::function<void()> g_terminateHook;
std::function<void()> g_haltHook;

const char* const kContext = "QVZT ANTICOAGULATION CONTEXT";
// The lab INRs plotted in one step of the start-up's spare work: a fraction of a millisecond.
constexpr qsizetype kLabInrsAStep = 500;

// Raised when the run has ended during start-up: no further step runs.
struct TRunEnded {};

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
    : QMainWindow(parent), m_arguments(options.Arguments) {
    g_instance = this;
    RegisterWindowAccess();
    setObjectName("frmKalvera");
    setWindowTitle("Kalvera");
    BuildFrame();
    BuildMenus();
    m_loader = std::make_unique<TRecordLoader>(Visit, *tsDem->chrtINR);
    ConnectVisit();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TfrmKalvera::FocusWindowChanged);
    if (options.RunStartup) FormCreate();
}

TfrmKalvera::~TfrmKalvera() {
    // Hiding the window below changes the focus; the handlers must not see it any more.
    disconnect(qApp, nullptr, this, nullptr);
    // The pages' signals (a field losing the focus as it goes) must not reach the visit, which
    // is gone before the pages.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    if (g_instance == this) g_instance = nullptr;
    // The record's pages ask this window about the patient and the clinic.
    RecordHost() = TRecordHost();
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
    } catch (const TRunEnded&) {
        // A time-out closed the window, or a step ended the program.
    } catch (const Exception& e) {
        ShowErrorText(e.Message());
    } catch (const std::exception& e) {
        ShowErrorText(QString::fromLocal8Bit(e.what()));
    }
    // What was loaded shows, also when the sequence ended early.
    ShowVisit();
}

void TfrmKalvera::GoOn() const {
    if (m_terminated || m_closed) throw TRunEnded();
}

void TfrmKalvera::ShowHoldingPaint() {
    if (isVisible()) return;
    setUpdatesEnabled(false);
    HoldAccessibility(this);
    m_paintHeld = true;
    // A message (a server's error in a later read) is not shown over a window that does not
    // paint: the hold ends first.
    SetBeforeNextMessage([this] { EndPaintHold(); });
    show();
}

void TfrmKalvera::EndPaintHold() {
    if (!std::exchange(m_paintHeld, false)) return;
    SetBeforeNextMessage({});
    ApplyHeldAccessibility(this);
    setUpdatesEnabled(true);
}

void TfrmKalvera::DoSpareWork(bool untilReply) {
    while (!m_spareWork.empty() && !(untilReply && AwaitedReplyHasBegun()))
        if (m_spareWork.front()()) m_spareWork.pop_front();
}

void TfrmKalvera::StartupSequence() {
    // However the start-up ends, a window it showed paints; spare work left then is not needed.
    const auto paint = qScopeGuard([this] { EndPaintHold(); });
    const auto spare = qScopeGuard([this] { m_spareWork.clear(); });
    // Every message box (the call layer's included) runs the idle timer, whose time-out may
    // close the window and end the run meanwhile; every call checks first.
    const auto value = [this](const QString& name, const TRPCArgs& args = {}) {
        GoOn();
        return CallRemoteValue(name, args);
    };
    const auto lines = [this](const QString& name, const TRPCArgs& args = {}) {
        GoOn();
        CallRemote(name, args);
        return EnsureBroker().Results();
    };

    // A clean visit and the idle timer.
    Visit = VisitDraft();
    Session.StartupStage = kStageBegun;
    InstallIdleTimer([this] { TimeOutAction(); }, [this] { return TimeoutCondition(); });

    // The call history keeps the last 50 calls.
    SetMaxCallsRetained(50);
    Session.StartupStage = kStageConnecting;

    // Connect, sign on and select the context.
    if (!OpenSession(kContext, m_arguments) || m_terminated) {
        if (!m_terminated && HasBroker())
            ShowMessageBox(EnsureBroker().BrokerErrorText, "Error", MB_OK | MB_ICONSTOP);
        Terminate();
        return;
    }

    // A patient named on the command line.
    Session.PatientDFN = PatientFromArguments(m_arguments);

    // On top until the first activation; the run's initial values.
    m_stayOnTop = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Session.SetInitialValues();
    pcMain->setCurrentWidget(tsDem);

    // The patient the server names.
    const QString patientLine = value("QVZT PATIENT", {Session.PatientDFN});
    const PatientInfo patient = ParsePatient(patientLine);
    Session.PatientDFN = patient.PatientDFN;
    if (!patient.PatientSelected()) {
        ShowMessageBox("No patient selected in your name.\r\nPlease sign into Mendex and then "
                       "activate this tool.",
                       "No Patient Selected", MB_OK | MB_ICONSTOP);
        Terminate();
        return;
    }

    // The header and the session values from the patient line.
    m_loader->ApplyPatient(patient);
    SetIdleSeconds(Session.IdleSeconds);
    Session.StartupStage = kStagePatient;

    // A patient new to the clinic, or a package without parameters.
    const int check = StrToIntDef(value("QVZT1 PTCHECK", {Session.PatientDFN}), 999);
    GoOn();
    if (check == 1) {
        Session.NewPatient = true;
        const int answer = ShowMessageBox(
            "Patient is NOT in Anticoagulation database.\r\nAdd patient to file and continue?",
            "New Anticoagulation Patient", MB_YESNO | MB_ICONQUESTION);
        GoOn();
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

    // The calls from here to the clinics' list only read and are made whatever each answers:
    // they go out together, as do the reads further on that certainly follow one another.
    SendCallsAhead({{"QVWU HASKEY", {QStringLiteral("KLPROGMODE")}},
                    {"QVZT PROVIDER", {}},
                    {"QVZTSET GETCLINS", {}}});

    // The call-history item for holders of the programmer key.
    GoOn();
    const bool programmer = HasSecurityKey("KLPROGMODE");
    mnuHelpBroker->setVisible(programmer);
    mnuHelpBroker->setEnabled(programmer);

    // The signed-on user.
    const QString provider = value("QVZT PROVIDER");
    Session.ProviderDUZ = provider.section('^', 0, 0);
    Session.ProviderName = provider.section('^', 1, 1);
    Session.UserStamp = provider.section('^', 2, 2);

    // The clinics; without them the window opens with the header only.
    const QStringList clinics = lines("QVZTSET GETCLINS");
    if (clinics.value(0) == QLatin1String("0")) {
        ShowMessageBox("Kalvera Parameters must be set\r\nprior to using this program.",
                       "Configuration Required", MB_OK | MB_ICONSTOP);
        return;
    }
    LoadClinics(clinics);

    // The site parameters of the patient's clinic.
    GoOn();
    Session.StartupStage = kStageClinics;
    // Without them (or when the call fails) the window opens with the header only, unlocked.
    const auto patientReads = [this] {
        QList<TRPCCall> calls = {{"QVZTSET INDICS", {}},
                                 {"QVZT HCT", {Session.PatientDFN}},
                                 {"QVZT INR", {Session.PatientDFN}},
                                 {"QVZT3 PTADR", {Session.PatientDFN}},
                                 {"QVZT3 PTFONE", {Session.PatientDFN}}};
        if (!Session.NewPatient) calls.append({"QVZT1 ACDATA", {Session.PatientDFN}});
        SendCallsAhead(calls);
    };
    if (!LoadSiteParameters(Session.ClinicId, patientReads)) return;
    GoOn();
    Session.StartupStage = kStageSiteParameters;

    // The last hematocrit.
    m_loader->ApplyHct(value("QVZT HCT", {Session.PatientDFN}));

    // An existing patient's window is polished for its showing, and takes its accessibility
    // texts, while the server reads the INRs and then takes the lock; the chart's points follow.
    if (!Session.NewPatient) {
        m_spareWork.push_back([this] {
            ensurePolished();
            return true;
        });
        m_spareWork.push_back([this] {
            AttachAccessibility(this);
            return true;
        });
    }

    // The laboratory INRs.
    try {
        const TWhileAwaitingReply meanwhile([this] { DoSpareWork(true); });
        m_loader->ApplyLabInrs(lines("QVZT INR", {Session.PatientDFN}));
        if (!Session.NewPatient)
            m_spareWork.push_back([this] { return m_loader->PlotSomeLabInrs(kLabInrsAStep); });
    } catch (const EBrokerError&) {
        ShowMessageBox("A problem was encountered communicating with the server.",
                       "Connection Error", MB_OK | MB_ICONSTOP);
    }

    // Address (with its warning) and phones.
    m_loader->ApplyAddress(value("QVZT3 PTADR", {Session.PatientDFN}));
    m_loader->ApplyPhones(value("QVZT3 PTFONE", {Session.PatientDFN}));
    GoOn();

    // From here the broker clears parameters and results between calls.
    {
        TDUVUrizod& broker = EnsureBroker();
        broker.Results().clear();
        broker.SetClearParameters(true);
        broker.SetClearResults(true);
    }
    Session.StartupStage = kStageRecord;

    // An existing patient's profile, lock and flowsheet.
    if (!Session.NewPatient) {
        const QStringList profile = lines("QVZT1 ACDATA", {Session.PatientDFN});
        const QString holder = TRecordLoader::LockHolder(profile);
        if (!holder.isEmpty()) {
            ShowMessageBox(ChartUnavailableText(Session.PatientName, holder),
                           kChartUnavailableTitle, MB_OK | MB_ICONSTOP);
            Terminate();
            return;
        }
        m_loader->ApplyProfile(profile);
        // Another user may have taken the record since the profile was read: the server's
        // answer decides, and only a record taken here is released later.
        GoOn();
        m_lockAsked = true;
        {
            const TWhileAwaitingReply meanwhile([this] { DoSpareWork(true); });
            CallRemote("QVZT1 LOCK", {Session.PatientDFN + "^" + Session.ProviderDUZ});
        }
        m_lockAsked = false;
        GoOn();
        const TRecordLoader::LockAnswer lock =
            TRecordLoader::ReadLockAnswer(EnsureBroker().Results());
        if (!lock.Taken) {
            ShowMessageBox(TRecordLoader::ChartUnavailableMessage(Session.PatientName, lock.Holder),
                           kChartUnavailableTitle, MB_OK | MB_ICONSTOP);
            Terminate();
            return;
        }
        Session.RecordLocked = true;
        if (m_loader->HasMessagePeople()) m_loader->ApplyMessagePermission();
        EnsureBroker().Results().clear();
        // The reads after the flowsheet go out before it is parsed, as soon as its data has
        // come: the outside INRs' query needs only each row's result.
        bool lastReadsSent = false;
        const auto sendLastReads = [&](const QString& outsideQuery) {
            SendCallsAhead({{"QVZT1 OUTINR", {outsideQuery}},
                            {"QVZT1 PCGOAL", {Session.PatientDFN, QStringLiteral("1")}},
                            {"QVZT2 SHOWRATE", {Session.PatientDFN}}});
            lastReadsSent = true;
        };
        QStringList flowsheet;
        {
            // The record as read so far, the chart's points with it, is shown, and the window
            // with it, while the server reads the flowsheet, the longest wait of the start-up:
            // what the flowsheet and the reads after it change is then all that is left to
            // show. Nothing is painted before the start-up ends.
            const TWhileAwaitingReply meanwhile([this] {
                DoSpareWork(false);
                ShowVisit();
                ShowHoldingPaint();
            });
            const TOnReplyData early([&](QByteArrayView data) {
                QString query;
                try {
                    query = OutsideInrQueryOfReply(data, Dates::Now());
                } catch (const EConvertError&) {
                    return; // raised below, from the lines, where the start-up handles it
                }
                sendLastReads(query);
            });
            flowsheet = lines("QVZT1 FLOWTT", {Session.PatientDFN});
        }
        // When no data came to the work above (a server error, no session) they go now; when
        // its query failed, the query of the lines raises here the error it met.
        if (!lastReadsSent) sendLastReads(OutsideInrQueryOfReply(flowsheet, Dates::Now()));
        m_loader->ApplyFlowsheet(flowsheet);
        // The newest entry from an outside lab opens its page; an entry in progress opens the
        // Enter Information tab on the new entry.
        if (const FlowsheetEntry* last = Visit.Flow.Last(); last && last->OutsideLab())
            tsInfo->ShowPage(tsInfo->tsOLD);
        if (Visit.Entry.InProgress) {
            ShowTabQuietly(tsInfo);
            tsInfo->ShowPage(tsInfo->tsNewFSEntry);
        }
    }

    // A new patient's set-up.
    GoOn();
    if (Session.NewPatient) {
        m_loader->SetUpNewPatient();
        ShowNewPatient();
    }

    // The letters' salutation.
    Session.SalutationName = SalutationName(Session.PatientSex, Session.PatientName);

    // The outside INRs.
    try {
        m_loader->ApplyOutsideInrs(lines("QVZT1 OUTINR", {m_loader->OutsideINRQuery()}));
    } catch (const EBrokerError&) {
        ShowMessageBox("A problem was encountered communicating with the servers.",
                       "Connection Error", MB_OK | MB_ICONSTOP);
    }

    // Percent in goal of stable visits. Meanwhile the flowsheet and the outside INRs show, and
    // a window shown early takes the accessibility texts its showing held: nothing after this
    // changes them.
    {
        const TWhileAwaitingReply meanwhile([this] {
            ShowVisit();
            ApplyHeldAccessibility(this);
        });
        tsDem->ShowPercentInGoal(
            value("QVZT1 PCGOAL", {Session.PatientDFN, QStringLiteral("1")}));
    }

    // The new-entry panel takes the header's values.
    ShowVisit();
    UpdateNewEntryPanel();

    // The show rate.
    tsDem->ShowRateLine(value("QVZT2 SHOWRATE", {Session.PatientDFN}));
    GoOn();

    // The Last INR panel against the goal.
    if (!Visit.Profile.Goal.isEmpty()) ColourLastINR();

    // No stored return date: no missed-appointment letter.
    if (!Visit.Profile.StoredNextDraw.isValid()) tsExit->DisableMissedAppointmentLetter();

    // With a screen reader the header's texts are Tab stops.
    if (SystemScreenReaderActive()) SetStaticTextTabStopTrue();
    Access::StartScreenReaderWatch();

    // Start-up complete. A window the start-up showed was raised and activated as it was shown.
    GoOn();
    if (!m_paintHeld) {
        raise();
        activateWindow();
    }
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
    const QString notice = TakeReminderNotice(Visit.Profile);
    if (!notice.isEmpty()) ShowMessageBox(notice, "Reminder", MB_OK | MB_ICONINFORMATION);
    UpdateNewEntryPanel();
    if (IsOutsideLocation(Visit.OutsideLab.Location))
        tsInfo->ShowPage(tsInfo->tsOLD);
    else
        tsInfo->ShowPage(tsInfo->tsNewFSEntry);
}

void TfrmKalvera::FormClose() {
    if (m_closed) return;
    m_closed = true;
    // The lock this run holds is released on every close.
    ReleaseRecordLock();
    // A progress note that was not filed. A time-out asks nobody: the note stays on the server
    // unsigned and the window closes.
    if (!Session.NoteIEN.isEmpty() && !m_closingOnTimeout) {
        const int answer = ShowMessageBox("You have a progress note, do you want to file it?",
                                          "File Progress Note?", MB_YESNO | MB_ICONQUESTION);
        if (answer == IDYES) {
            FilePendingNote();
        } else {
            QString reason;
            if (!NoteFiling::DeleteNote(Visit, &reason))
                ShowMessageBox("Unable to delete note: " + reason +
                                   "\r\nThe unsigned note remains; please check in Mendex for "
                                   "the status of this note.",
                               "Deletion not Permitted", MB_OK | MB_ICONWARNING);
        }
    }
    // The chart's point table is emptied.
    m_loader->ClearChart();
}

void TfrmKalvera::ReleaseRecordLock() {
    if (m_lockAsked) {
        // The lock call failed on its way: the record is this run's unless the profile names
        // another holder.
        m_lockAsked = false;
        CallRemote("QVZT1 ACDATA", {Session.PatientDFN});
        Session.RecordLocked = TRecordLoader::LockHolder(EnsureBroker().Results()).isEmpty();
    }
    if (!Session.RecordLocked) return;
    Session.RecordLocked = false;
    CallRemoteValue("QVZT1 UNLOCK", {Session.PatientDFN});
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
    tsInfo->tsNewFSEntry->ShowEntryValues(Visit.Inr.Last.Value, Visit.Inr.Last.Date,
                                          Session.ServerToday, Visit.Schedule.TotM);
}

void TfrmKalvera::ColourLastINR() {
    pnlTop->ColourLastINR(Visit.Inr.Last.Value, Visit.Profile.Goal);
}
