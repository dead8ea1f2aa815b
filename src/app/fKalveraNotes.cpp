// The Exit tab's progress note and letters: the page reports what the user asked for, the
// visit's values are changed by the model's functions, and the note, its cosigner, the letters
// and the lab orders reach the server and the report engine from here.

#include "fKalvera.h"

#include "calllayer.h"
#include "clinical/tsComplications.h"
#include "cosign.h"
#include "dates.h"
#include "discharge.h"
#include "encounter.h"
#include "exceptions.h"
#include "letters.h"
#include "messagebox.h"
#include "progressnote.h"
#include "reportproject.h"
#include "visit/fCosign.h"
#include "visit/notefiling.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"

#include <QTabWidget>

using Action = TExitPage::ExitAction;

void TfrmKalvera::ConnectNotes() {
    connect(tsExit, &TExitPage::Acted, this, [this](Action action) {
        // Exceptions are caught inside the slot because Qt does not support throwing them through
        // a signal's emission. The user sees the message, and the rest of the action is skipped,
        // including its final ShowVisit and Settle.
        try {
            ExitActed(int(action));
        } catch (const Exception& e) {
            ShowErrorText(e.Message());
        }
    });
    connect(tsExit, &TExitPage::DischargeReasonToggled, this,
            [this](DischargeReason reason, bool ticked) {
                // The page is stored before the tick is applied. Otherwise Show would redraw the
                // page from an older Visit and lose what the user had just typed.
                tsExit->Store(Visit);
                TickDischargeReason(Visit.Discharge, reason, ticked);
                tsExit->Show(Visit);
            });
    // A second listener on the same signal as in BuildFrame. It does not test m_programmaticTab,
    // so the note is refreshed both when the user opens the Exit tab and when ShowTab does.
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int index) {
        if (pcMain->widget(index) == tsExit) RefreshNoteOnExit();
    });
}

TfrmCosign& TfrmKalvera::CosignWindow() {
    return TfrmCosign::Instance(this);
}

// Every action starts by storing the page, so the cases work on what the user sees. A case that
// ends with break goes on to ShowVisit and Settle at the bottom; one that returns skips them and
// has done what it needs itself.
void TfrmKalvera::ExitActed(int code) {
    const Action action = Action(code);
    tsExit->Store(Visit);
    LetterEntry& letter = Visit.Letter;
    switch (action) {
    case Action::IntakeNote:
    case Action::InterimNote:
        // OpenNoteClick does its own ShowVisit and Settle, or stops with a message, hence the
        // return.
        OpenNoteClick(action == Action::IntakeNote ? NoteKind::Intake : NoteKind::Interim);
        return;
    case Action::CancelNote:
        CancelNote(Visit);
        break;
    case Action::SubmitNote:
        if (Visit.Note.Opener == NoteKind::Discharge) Visit.Discharge.SignShown = true;
        SubmitNote();
        break;
    case Action::DischargeNote:
        OpenDischargeNote(Visit, Dates::Today());
        break;
    case Action::ComposeDischarge:
        // Composing applies only to a discharge note that is open in the editor; for another note,
        // or a closed editor, the action is ignored.
        if (Visit.Note.Opener != NoteKind::Discharge || !Visit.Note.EditorOpen) return;
        ComposeDischargeNoteClick();
        break;
    case Action::CloseDischarge:
        CloseDischargeNote(Visit);
        break;
    case Action::DischargeEdited:
        // Typing in the reasons' fields: only the sign button follows.
        DischargeFieldsChanged(Visit.Discharge);
        tsExit->Show(Visit);
        return;
    case Action::SignNote:
        if (Visit.Note.Opener == NoteKind::Discharge) Visit.Discharge.SignShown = true;
        break;
    case Action::CompletedVisitLetter:
    case Action::MissedAppointmentLetter:
        // The date must lie after today: with today 10 March, a next draw on 10 March is refused
        // and 11 March is accepted. On refusal letter.Open is left alone, but Settle still runs
        // for the action.
        if (Visit.Return.NextDraw <= Dates::Today()) {
            ShowMessageBox("You must select a future Return Date to send a Letter.",
                           "Invalid Return Date for Letter", MB_OK | MB_ICONWARNING);
            tsExit->Settle(action, Visit);
            return;
        }
        if (action == Action::CompletedVisitLetter) {
            letter.Open = LetterKind::CompletedVisit;
        } else {
            letter.Open = LetterKind::MissedAppointment;
            // The missed date is the next draw stored in the profile, not the new return date
            // tested above.
            letter.MissedDate = Visit.Profile.StoredNextDraw.date();
        }
        break;
    case Action::MedsChanged:
        Letters::ChooseMedsChanged(letter);
        break;
    case Action::NoMedChange:
        Letters::ChooseNoChange(letter);
        break;
    case Action::HoldTicked:
        Letters::TickDoseBox(letter, Letters::DoseBox::Hold, true);
        break;
    case Action::TakeTicked:
        Letters::TickDoseBox(letter, Letters::DoseBox::Take, true);
        break;
    case Action::WeeklyTicked:
        Letters::TickDoseBox(letter, Letters::DoseBox::WeeklySchedule, true);
        break;
    case Action::DoseBoxUnticked:
        // The page's ticks are stored already.
        break;
    case Action::LetterOk:
        // When a number is missing, the return leaves the page as it is, without redrawing or
        // settling it, so the user can fill in the value and press OK again.
        switch (
            Letters::ComposeDoseInstruction(letter, Visit.Schedule.StrengthText, Dates::Today())) {
        case Letters::DoseProblem::HoldDaysNeeded:
            ShowMessageBox("Please indicate number of days to hold Warfarin (Coumadin).",
                           "Hold Interval Needed", MB_OK | MB_ICONWARNING);
            return;
        case Letters::DoseProblem::TabletsNeeded:
            ShowMessageBox("Please indicate number of tablets to take for adjustment dose.",
                           "Number of Tablets Needed", MB_OK | MB_ICONWARNING);
            return;
        case Letters::DoseProblem::None:
            break;
        }
        break;
    case Action::LetterPreview:
        PrintLetter(LetterKind::CompletedVisit);
        letter.Open = LetterKind::None;
        break;
    case Action::LetterClose:
        Letters::CloseCompletedVisit(letter);
        break;
    case Action::MissedPreview:
        PrintLetter(LetterKind::MissedAppointment);
        letter.Open = LetterKind::None;
        break;
    case Action::MissedClose:
        letter.Open = LetterKind::None;
        break;
    }
    ShowVisit();
    tsExit->Settle(action, Visit);
}

// ---- The note -------------------------------------------------------------------------------

void TfrmKalvera::OpenNoteClick(NoteKind kind) {
    // The code has to be set before the test below reads it. An empty code stops the note only if
    // the visit's encounter is to be filed; with DoNotFile set the note opens without one.
    SetVisitCode(Visit);
    if (Visit.Encounter.VisitCode.isEmpty() && !Visit.Encounter.DoNotFile) {
        ShowMessageBox("Please complete RDV Data before entering note.",
                       "Incomplete Encounter Information", MB_OK | MB_ICONWARNING);
        return;
    }
    OpenNote(Visit, kind, tsInfo->tsComplications->Captions());
    ShowVisit();
    tsExit->Settle(kind == NoteKind::Intake ? Action::IntakeNote : Action::InterimNote, Visit);
}

void TfrmKalvera::RefreshNoteOnExit() {
    tsExit->Store(Visit);
    // RefreshNote decides from the stored visit what has to happen. An intake note is opened
    // through OpenNoteClick, so the visit code is checked here as well, and a recomposed note only
    // has to be shown.
    switch (RefreshNote(Visit, tsInfo->tsComplications->Captions())) {
    case NoteRefresh::OpenIntake:
        OpenNoteClick(NoteKind::Intake);
        break;
    case NoteRefresh::Recomposed:
        ShowVisit();
        break;
    case NoteRefresh::None:
        break;
    }
}

// The questions come first and the changes after them: signature, then the discharge confirmation
// and its text, and only then the note on the server. A refusal at any of these points returns
// before CreateNote.
void TfrmKalvera::SubmitNote() {
    {
        // The code is read here and handed on; it is kept only by the signature field.
        const QString code = tsExit->SignatureCode();
        if (!code.isEmpty()) {
            // Only the reply "1" accepts the code. Any other reply clears the field, so the next
            // attempt starts empty.
            if (CallRemoteValue("QVZT SIGCHECK", {code}) != QLatin1String("1")) {
                ShowMessageBox("Please retype your signature code", "Invalid Signature Code",
                               MB_OK | MB_ICONWARNING);
                tsExit->ClearSignature();
                return;
            }
        } else if (ShowMessageBox("Would you like to save your note without signing?",
                                  "Save Without Signature?", MB_YESNO | MB_ICONQUESTION) != IDYES) {
            tsExit->ClearSignature();
            return;
        }
    }
    // A discharge note inactivates the patient: confirmed first, and its reason's text goes in.
    if (IsDischargeNote(Visit)) {
        if (ShowMessageBox(kConfirmDischargeText, kConfirmDischargeCaption,
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // A note that is already composed is not composed again. If composing fails for lack of a
        // reason, destination or other information, its message has been shown and the submission
        // stops.
        if (!Visit.Discharge.Composed && !ComposeDischargeNoteClick()) return;
    }
    // The clinic is set on the visit before CreateNote, which works from that visit.
    SetEClinic(Visit);
    Session.NoteIEN = NoteFiling::CreateNote(Visit);
    // CheckCosigner serves both notes and lab orders, so the purpose is set before each call;
    // PlaceLabOrders sets the other value. The empty last argument means that nothing is to be run
    // for a note, whereas lab orders hand over a function.
    Visit.Note.CosignPurpose = Cosign::kNote;
    NoteFiling::CheckCosigner(Visit, Visit.Note.Title, CosignWindow(), {});
    Visit.Note.EditorOpen = false;
    Visit.Note.Submitted = true;
    // The patient is marked as discharged only if the server returned a note number. With an empty
    // NoteIEN the status stays as it was.
    if (IsDischargeNote(Visit) && !Session.NoteIEN.isEmpty()) SetDischarged(Visit, true);
}

void TfrmKalvera::FilePendingNote() {
    // Without a note number there is nothing to file. The consult handlers use this by clearing
    // NoteIEN before they close the window.
    if (Session.NoteIEN.isEmpty()) return;
    NoteFiling::FilePendingNote(Visit, tsExit->SignatureCode());
    // A signed intake note may complete a pending consult (not while the window closes).
    if (!m_closed && !Visit.Note.Title.isEmpty() && Visit.Note.Title == Site.IntakeNoteTitle)
        CheckPendingConsults();
}

// ---- Letters and orders ---------------------------------------------------------------------

void TfrmKalvera::PrintLetter(LetterKind kind) {
    // This one flag picks the parameters, the project file and the report name, which belong
    // together: MAppt.rav with rptNoShow, or CVisit.rav with VComp.
    const bool missed = kind == LetterKind::MissedAppointment;
    LetterParams params;
    if (missed) {
        Letters::PreviewMissedAppointment(Visit);
        params = Letters::MissedAppointmentParams(Visit, Dates::Today());
    } else {
        Letters::PreviewCompletedVisit(Visit);
        params = Letters::CompletedVisitParams(Visit, Dates::Today());
    }
    ReportProject project(this);
    if (missed) project.ClearParams();
    project.SetProjectFile(Site.ReportFolder + (missed ? "MAppt.rav" : "CVisit.rav"));
    // Parameters are set on the open project, before the report runs. If the project does not
    // open, no report is run; Close is called either way.
    if (project.Open()) {
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            project.SetParam(it.key(), it.value());
        project.ExecuteReport(missed ? "rptNoShow" : "VComp");
    }
    project.Close();
}

void TfrmKalvera::OrderLab(const QString& test, const QString& provider) {
    NoteFiling::OrderLab(Visit, test, provider);
}

void TfrmKalvera::PlaceLabOrders() {
    // Takes over the order boxes as they are ticked now, because the test below reads
    // Visit.Orders.
    tsExit->Store(Visit);
    const LabOrders& orders = Visit.Orders;
    // An INR order goes on whether or not the patient is discharged. A CBC order alone goes on
    // only while the patient is not discharged; with neither ticked nothing happens, not even the
    // cosigner check.
    if (!(orders.Inr || (orders.Cbc && !Visit.Profile.Discharged))) return;
    // The function captures only the window and reads Visit.Orders when it runs, so it does not
    // depend on locals of this method. The provider is a parameter because the caller supplies it.
    const auto place = [this](const QString& provider) {
        if (Visit.Orders.Inr) OrderLab("INR", provider);
        if (Visit.Orders.Cbc) OrderLab("CBC", provider);
    };
    Visit.Note.CosignPurpose = Cosign::kLabOrder;
    // On the reply "0" the orders are placed here under the session's own provider. On any other
    // reply nothing is placed at this point: the function was handed to CheckCosigner, to be
    // called with a provider. Calling it here as well would risk placing the orders twice.
    if (NoteFiling::CheckCosigner(Visit, QString(), CosignWindow(), place) == QLatin1String("0"))
        place(Session.ProviderDUZ);
}
