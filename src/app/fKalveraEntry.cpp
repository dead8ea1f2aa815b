// The visit's entries between the pages: the INR and the outside lab, the dosing schedule, the
// return date and time, and the complications. Each action stores the page, runs its rule on
// the visit and shows the result.

#include "fKalvera.h"

#include "brokererror.h"
#include "calllayer.h"
#include "clinical/tsComplications.h"
#include "complications.h"
#include "dates.h"
#include "headerpanel.h"
#include "inrentry.h"
#include "messagebox.h"
#include "record/speech.h"
#include "visit/fRDV.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"
#include "visit/tsNewFSEntry.h"
#include "visit/tsOLD.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

// A second call returns at once, so the run keeps one encounter window. Passing this as parent
// lets Qt delete it together with the main window.
void TfrmKalvera::CreateEncounterWindow() {
    if (frmRDV) return;
    frmRDV = new TfrmRDV(this);
    frmRDV->ScreenReader = Speech::ScreenReaderActive();
}

// Needs tsInfo, its three entry pages and tsExit to exist already, because it dereferences them
// straight away. Run it once per window: Qt does not merge lambda connections, so a second run
// would make each click act twice.
void TfrmKalvera::ConnectEntries() {
    TNewEntryPage* entry = tsInfo->tsNewFSEntry;
    TOutsideLabPage* old = tsInfo->tsOLD;
    TComplicationsPage* comp = tsInfo->tsComplications;
    entry->ScreenReader = Speech::ScreenReaderActive();

    // Any InfoPage value other than these three leaves the current page in place. The lambda is
    // captured by copy below, because the slots outlive this function.
    auto showPage = [this](InfoPage page) {
        if (page == InfoPage::Hidden) tsInfo->ShowPage(tsInfo->tsHidden);
        if (page == InfoPage::OutsideLab) tsInfo->ShowPage(tsInfo->tsOLD);
        if (page == InfoPage::NewEntry) tsInfo->ShowPage(tsInfo->tsNewFSEntry);
    };

    // ---- The Last INR and the new entry ----
    connect(entry, &TNewEntryPage::ClearInrClicked, this, [this] {
        ClearOrUndoInr(Visit.Inr);
        // The order matters: UpdateNewEntryPanel copies the last INR from the header, so the
        // header has to show the changed visit first.
        ShowVisit();
        UpdateNewEntryPanel();
    });
    connect(entry, &TNewEntryPage::MissedApptClicked, this, [this] {
        MissedAppointment(Visit);
        ShowVisit();
        UpdateNewEntryPanel();
    });
    connect(entry, &TNewEntryPage::EntryAccepted, this, [this, entry, showPage] {
        // AcceptEntry works on the visit alone, so the typed fields must be stored before it.
        // ShowVisit then redraws the pages from the visit, and input that was not stored would be
        // lost.
        entry->Store(Visit);
        const InfoPage page = AcceptEntry(Visit);
        ShowVisit();
        showPage(page);
    });
    connect(entry, &TNewEntryPage::EntryCancelled, this, [this] {
        // There is no Store here, unlike on accepting: what was typed is dropped and the pages go
        // back to the visit's values.
        CancelEntry(Visit);
        ShowVisit();
    });

    // ---- The outside lab ----
    connect(old, &TOutsideLabPage::AcceptClicked, this, [this, old, showPage] {
        old->Store(Visit);
        const OutsideLabOutcome out = AcceptOutsideLab(Visit, Dates::Now());
        ShowVisit();
        // A refusal still redraws the visit, but leaves the page open and the entry panel and INR
        // colour as they were.
        if (out.Refused) return;
        if (out.FocusHistoricalYes) old->FocusHistoricalYes();
        if (out.UpdateEntryPanel) UpdateNewEntryPanel();
        showPage(out.Page);
        if (out.Colour) ColourLastINR();
    });
    connect(old, &TOutsideLabPage::CancelClicked, this, [this, old] {
        old->Store(Visit);
        // When this returns false nothing is redrawn and the page stays open, but the fields
        // stored just before remain in the visit.
        if (!CancelOutsideLab(Visit)) return;
        ShowVisit();
        UpdateNewEntryPanel();
        ColourLastINR();
        tsInfo->ShowPage(tsInfo->tsHidden);
    });
    connect(old, &TOutsideLabPage::HistoricalYesClicked, this, [this, old] {
        old->Store(Visit);
        // True moves the user on to the new entry; false keeps the outside lab page open with the
        // cursor in the date drawn.
        const bool past = HistoricalYes(Visit);
        ShowVisit();
        if (past) {
            UpdateNewEntryPanel();
            tsInfo->ShowPage(tsInfo->tsNewFSEntry);
        } else {
            old->FocusDateDrawn();
        }
    });
    connect(old, &TOutsideLabPage::HistoricalNoClicked, this, [this, old] {
        old->Store(Visit);
        // Read before HistoricalNo, which may clear the flag. The page closes on a change from
        // true to false; if no lab was accepted beforehand, the answer just redraws the visit.
        const bool accepted = Visit.Inr.OutsideLabAccepted;
        HistoricalNo(Visit);
        ShowVisit();
        if (accepted && !Visit.Inr.OutsideLabAccepted) {
            UpdateNewEntryPanel();
            ColourLastINR();
            tsInfo->ShowPage(tsInfo->tsHidden);
        }
    });

    // ---- The dosing schedule ----
    connect(entry, &TNewEntryPage::DayEdited, this,
            [this, entry](Dosing::DayKind kind, int day, const QString& text, bool focused) {
                const Dosing::DayEdit edit =
                    Dosing::EditDay(Visit.Schedule, kind, day, text, focused, Session.StartupStage);
                // Redraw before selecting, since the page is refilled from the schedule and a
                // selection made earlier could be lost. A negative SelStart means there is nothing
                // to select.
                entry->Show(Visit);
                UpdateNewEntryPanel();
                if (edit.SelStart >= 0) entry->SelectDay(kind, day, edit.SelStart, edit.SelLength);
                if (edit.PartialTablet)
                    ShowMessageBox(Dosing::kPartialTabletText, Dosing::kPartialTabletCaption,
                                   MB_OK | MB_ICONWARNING);
                // Day 0 is a valid day, so a negative number stands for no day over the maximum.
                // The milligram field is selected even if the edit was made in tablets, and after
                // the message, which takes the focus. A text of "12.5" is selected from 0 with
                // length 4, so typing replaces it whole.
                if (edit.DailyMaximumDay >= 0) {
                    const QString mg = Visit.Schedule.Mg.value(edit.DailyMaximumDay);
                    ShowMessageBox(Dosing::DailyMaximumText(), Dosing::kDailyMaximumCaption,
                                   MB_OK | MB_ICONWARNING);
                    entry->SelectDay(Dosing::DayKind::Mg, edit.DailyMaximumDay, 0, int(mg.size()));
                }
            });
    connect(entry, &TNewEntryPage::DayLeft, this,
            [this](Dosing::DayKind kind) { Dosing::LeaveDay(Visit.Schedule, kind); });
    connect(entry, &TNewEntryPage::StrengthLeft, this, [this, entry](const QString& text) {
        // On false the handler returns before Show, so the page is not redrawn from the schedule,
        // and the focus goes back to the strength once the message is closed.
        if (!Dosing::LeaveStrength(Visit.Schedule, text, Session.NewPatient)) {
            ShowMessageBox(Dosing::kStrengthRequiredText, Dosing::kStrengthRequiredCaption,
                           MB_OK | MB_ICONWARNING);
            entry->FocusStrength();
            return;
        }
        entry->Show(Visit);
        UpdateNewEntryPanel();
    });
    connect(entry, &TNewEntryPage::DosingChangeClicked, this, [this, entry] {
        // One button does both jobs, and ChangeOpen decides which: the first click opens the
        // schedule for editing, and a click while it is open accepts the change.
        if (Visit.Schedule.ChangeOpen) {
            Dosing::AcceptChange(Visit.Schedule);
            entry->Show(Visit);
            return;
        }
        Dosing::OpenChange(Visit.Schedule);
        entry->Show(Visit);
        entry->FocusFirstDay();
    });
    connect(entry, &TNewEntryPage::DosingCancelClicked, this, [this, entry] {
        // A cancel can alter the weekly milligrams, so the entry panel is refreshed as well as the
        // page.
        Dosing::CancelChange(Visit.Schedule, Session.NewPatient, float(Site.DefaultPillStrength));
        entry->Show(Visit);
        UpdateNewEntryPanel();
    });

    // ---- The return date and time ----
    auto plusDays = [this](int days) {
        // Storing first keeps the other Exit tab fields the user has filled in, because Show
        // rewrites the tab from the visit. The new date counts from today, not from the date in
        // the picker.
        tsExit->Store(Visit);
        Visit.Return.NextDraw = PlusDays(Visit, days, Dates::Today());
        CheckDrawDate(Visit);
        tsExit->Show(Visit);
        tsExit->dtpNextApp->setFocus();
    };
    // plusDays is captured by value: it is a local of this function, and a reference would dangle
    // by the time a button is clicked.
    connect(tsExit->btnPlus14, &QPushButton::clicked, this, [plusDays] { plusDays(14); });
    connect(tsExit->btnPlus28, &QPushButton::clicked, this, [plusDays] { plusDays(28); });
    connect(tsExit->dtpNextApp, &QDateEdit::editingFinished, this, [this] {
        // Leaving the picker on a no-draw day puts the stored return date back.
        tsExit->Store(Visit);
        if (CheckDrawDate(Visit)) {
            tsExit->Show(Visit);
            return;
        }
        Visit.Return.NextDraw = DrawDateFallback(Visit, Dates::Today());
        tsExit->Show(Visit);
        // With the focus back in the picker, leaving it again emits editingFinished again, so the
        // next date is checked too.
        tsExit->dtpNextApp->setFocus();
    });
    connect(tsExit->dtpAppTime, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        // Runs on every change of the time, not just on leaving the field. The tab is redrawn only
        // for a time that was not taken, so an accepted one does not disturb the typing.
        if (!TakeAppointmentTime(Visit.Return, time)) tsExit->Show(Visit);
    });

    // ---- Complications ----
    connect(comp, &TComplicationsPage::BoxToggled, this, [this, comp](int box, bool ticked) {
        comp->Store(Visit);
        // Remembered because ticking a box can tick the comment as well. The cursor jumps to the
        // comment text only when this click turned it on; if it was ticked already, the focus
        // stays where it is.
        const bool commented = Visit.Complications.CommentTicked;
        TickComplication(Visit.Complications, ComplicationBox(box), ticked);
        comp->Show(Visit);
        if (!commented && Visit.Complications.CommentTicked) comp->memMCother->setFocus();
    });
    connect(comp, &TComplicationsPage::CommentToggled, this, [this, comp](bool ticked) {
        comp->Store(Visit);
        TickComment(Visit.Complications, ticked);
        comp->Show(Visit);
        if (Visit.Complications.CommentTicked) comp->memMCother->setFocus();
    });
    connect(comp, &TComplicationsPage::FileAndExitClicked, this, &TfrmKalvera::btnFileCClick);
    connect(comp, &TComplicationsPage::FileOnCompletionClicked, this, [this, comp] {
        comp->Store(Visit);
        // A code above 0 means there is something to file. Nothing is sent here: the complications
        // stay in the visit and the page is hidden.
        if (Visit.Complications.Code > 0) {
            tsInfo->ShowPage(tsInfo->tsHidden);
            return;
        }
        ShowMessageBox("Nothing to file.", "No Changes", MB_OK | MB_ICONWARNING);
    });
    connect(comp, &TComplicationsPage::CancelClicked, this, [this, comp] {
        CancelComplications(Visit.Complications);
        comp->Show(Visit);
        tsInfo->ShowPage(tsInfo->tsHidden);
    });
}

// Files the complications by themselves and ends the run. Each early return leaves the run going
// with the record still held and the page's values stored in the visit, so the user can try again.
void TfrmKalvera::btnFileCClick() {
    TComplicationsPage* comp = tsInfo->tsComplications;
    comp->Store(Visit);
    if (Visit.Complications.Code < 1) {
        ShowMessageBox("Nothing to file.", "No Changes Made", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (ShowMessageBox("This will file JUST the complications report and exit.\r\nNo other "
                       "information will be saved.",
                       "File Complications Only", MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return;
    const QString text = ComplicationText(Visit.Complications, comp->Captions());
    // A filing the server did not take is shown (by the call, or here) and the run goes on.
    QString reply;
    try {
        TRPCArgs args;
        // Each parameter becomes an argument of its own, in the order ComplicationFilingParams
        // returns them.
        for (const QString& p : ComplicationFilingParams(Visit, text, Dates::Today()))
            args << TRPCArg(p);
        reply = CallRemoteValue("QVZT3 COMPENT", args);
    } catch (const EBrokerError& e) {
        ShowMessageBox(e.Message(), "Error", MB_OK | MB_ICONSTOP);
        return;
    }
    // The run may have ended while the call was waiting, in which case nothing more is done here.
    // An empty reply counts as not filed, so the lock is kept and the program stays open.
    if (m_terminated || reply.isEmpty()) return;
    ReleaseRecordLock();
    // The program ends here: nothing else of the visit is filed and no note is asked about.
    m_closed = true;
    Terminate();
}
