/*
 * Files a visit in three stages over one shared VisitDraft: Checks judges and adjusts the draft,
 * SendBeforeEntry sends what must precede the flowsheet entry, and SendEntryAndEnd sends the
 * entry, then deals with the note, the lock and the end of the program. A stage that returns false
 * keeps the later ones from running. m_done records the orders, the encounter, the new patient and
 * the entry once sent, so a second try picks up where the first one broke off. The discharge step
 * and the header update have no such flag and run again on a second try.
 */
#include "filevisit.h"

#include "brokererror.h"
#include "calllayer.h"
#include "dates.h"
#include "filing.h"
#include "messagebox.h"
#include "pieces.h"
#include "visitdraft.h"

namespace {

// Prefers the server's own Action text, but only for a server error that carries one; other errors
// fall back to Message().
QString ErrorText(const EBrokerError& e) {
    return e.Code == kErrServer && !e.Action.isEmpty() ? e.Action : e.Message();
}

bool IsTempSave(const VisitDraft& visit) {
    return visit.Session.SaveMode == QLatin1String("TEMPSAVE");
}

// A call with one list parameter through the broker itself; errors are raised.
void CallWithList(const QString& name, const ListParameter& list) {
    // The broker keeps parameters and results between calls, so both are emptied before this call
    // is built.
    TDUVUrizod& broker = EnsureBroker();
    broker.Params().Clear();
    broker.Results().clear();
    broker.SetRemoteProcedure(name);
    TParamRecord& param = broker.Param(0);
    // The global qualifier is needed because the function's own parameter is also named list and
    // hides the enumerator.
    param.Kind = ::list;
    for (const auto& [subscript, value] : list)
        param.Mult.Set(subscript, value);
    broker.Call();
}

// The text promises that nothing later was sent, so a caller must return false straight after
// this, as the callers in SendBeforeEntry do.
void NotSent(const QString& what, const EBrokerError& e) {
    ShowMessageBox(what + "\r\n\r\n" + ErrorText(e) +
                       "\r\n\r\nNothing after it was sent; the visit is kept as you entered it.",
                   "Visit Not Filed", MB_OK | MB_ICONSTOP);
}

} // namespace

TVisitFiler::TVisitFiler(VisitDraft& visit, TFilingSteps& steps) : m_visit(visit), m_steps(steps) {}

TVisitFiler::Outcome TVisitFiler::TempSave() {
    // The mode stays in the session, where IsTempSave reads it at each later stage. DoNotFile lets
    // an empty visit code pass the checks and skips the encounter.
    m_visit.Session.SaveMode = QStringLiteral("TEMPSAVE");
    m_visit.Encounter.DoNotFile = true;
    // The pages must show the new values before FileVisit starts, because its first step,
    // StoreVisit, writes the pages back into the visit and could undo them.
    m_steps.ShowVisit();
    return FileVisit();
}

TVisitFiler::Outcome TVisitFiler::FileVisit() {
    // An entry already on the server is never sent twice; the caller simply gets Filed again.
    if (m_done.Entry) return Outcome::Filed;
    m_steps.StoreVisit();
    // SendBeforeEntry leaves the purpose at 2 after placing orders, so each try starts again from
    // 0.
    m_visit.Note.CosignPurpose = 0;
    if (!Checks()) {
        // Checks may have changed the visit kind or the draw date before it stopped, so the pages
        // are brought up to date.
        m_steps.ShowVisit();
        return Outcome::Stopped;
    }
    if (!SendBeforeEntry()) {
        m_steps.ShowVisit();
        return Outcome::Failed;
    }
    return SendEntryAndEnd();
}

// Returns false at the first check that stops the filing. The order matters: the dates and the
// visit code are settled in the draft before FilingList is built from it at the end.
bool TVisitFiler::Checks() {
    VisitDraft& v = m_visit;
    const bool temp = IsTempSave(v);
    const QDate today = Dates::Today();
    const QDate next = v.Return.NextDraw;
    const QString nextText = Dates::ShortDate(next);

    // A draw date of yesterday stops here, while today's date passes. A null QDate sorts before
    // any valid one, so an empty date stops here too. Temporary saves and discharged patients are
    // exempt.
    if (next < today && !temp && !v.Profile.Discharged) {
        // The no-show question comes up only without a last INR date or when the visit is already
        // kind 3. Yes gives 3 and No gives 0; the answer stays in the draft although the filing
        // stops below.
        if (v.Inr.Last.Date.isEmpty() || v.VisitKind == 3)
            v.VisitKind = ShowMessageBox("Record as missed appointment?", "Possible No Show",
                                         MB_YESNO | MB_ICONQUESTION) == IDYES
                              ? 3
                              : 0;
        ShowMessageBox("The next lab draw date of " + nextText + " is NOT a future date." + "\r\n" +
                           "Please adjust it to complete the update.",
                       "Invalid Date", MB_OK | MB_ICONWARNING);
        return false;
    }
    // A patient leaving the clinic has no return date (hidden, not sent): nothing to ask.
    if (!temp && !v.Profile.Discharged && v.Profile.StoredNextDraw.isValid() &&
        next == v.Profile.StoredNextDraw.date() &&
        ShowMessageBox("The next lab draw date of " + nextText + " has not been changed." + "\r\n" +
                           "If it is incorrect, click NO and change the date" + "\r\n" +
                           "before completing the visit.",
                       "Draw Date Not Changed", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // This corrects and does not stop: a temporary save with a draw date of next week goes on with
    // today's date. The page is refreshed first, so the user sees the new date behind the message.
    if (temp && next > today) {
        v.Return.NextDraw = today;
        m_steps.ShowVisit();
        ShowMessageBox("Next appointment date is set to TODAY on a temporary save.",
                       "Next Appointment Date", MB_OK | MB_ICONWARNING);
    }
    if (MemoLines(v.Entry.Comments.join('\n')).isEmpty() &&
        ShowMessageBox("There are no comments listed.  Do you want to file remaining flowsheet "
                       "data?",
                       "No Comments Listed", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    v.VisitKind = VisitKindAtFiling(v);
    if (v.Session.ClinicId.isEmpty()) {
        ShowMessageBox("Must indicate the Clinic which is following this patient.",
                       "No Clinic Selected", MB_OK | MB_ICONWARNING);
        m_steps.FocusClinic();
        return false;
    }
    v.Encounter.Icd = v.Profile.IndicationCode;
    // Must run before the test below, since it is what fills VisitCode. An empty code is accepted
    // only with DoNotFile.
    m_steps.SetVisitCode();
    if (v.Encounter.VisitCode.isEmpty() && !v.Encounter.DoNotFile) {
        ShowMessageBox("Please complete RDV Data before proceeding",
                       "Incomplete Encounter Information", MB_OK | MB_ICONWARNING);
        return false;
    }
    if (v.Encounter.Location.isEmpty()) m_steps.SetEncounterClinic();

    // A value the wire cannot pack would make the entry fail after the orders, the encounter
    // and the header were sent: it is refused before anything is.
    const ListParameter list = FilingList(v, m_steps.ComplicationText());
    const QString at = FirstOverlongValue(list);
    if (!at.isEmpty()) {
        // FirstOverlongValue gives a subscript, not a length, so the size for the message is
        // looked up in the list.
        qsizetype length = 0;
        for (const auto& [subscript, value] : list)
            if (subscript == at) length = value.size();
        const QString size = QString::number(length);
        if (IsLetterItem(v, at))
            ShowMessageBox("The letter is too long to be filed with the visit: one of its "
                           "paragraphs has " +
                               size + " characters, and at most " + QString::number(kMaxWireValue) +
                               " can be sent.\r\nShorten the letter, preview it again and "
                               "complete the visit. Nothing has been sent.",
                           "Letter Too Long", MB_OK | MB_ICONWARNING);
        else
            ShowMessageBox("A field of the flowsheet entry is too long to be filed (" + size +
                               " characters; at most " + QString::number(kMaxWireValue) +
                               ").\r\nShorten the patient notice and complete the visit. "
                               "Nothing has been sent.",
                           "Entry Too Long", MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// Each send sets its flag only after the call returned without raising, so a failed one is
// repeated on the next try and a finished one is skipped.
bool TVisitFiler::SendBeforeEntry() {
    VisitDraft& v = m_visit;
    TSessionValues& s = v.Session;
    const bool save = !IsTempSave(v);

    // An INR order is reason enough to place orders; a CBC order alone counts only while the
    // patient is not discharged. A temporary save places none.
    if (save && !m_done.Orders && (v.Orders.Inr || (v.Orders.Cbc && !v.Profile.Discharged))) {
        // The check for an ordering provider must not take the note's cosigner with it.
        const QString noteCosigner = v.Note.Cosigner;
        // Purpose 2 is Cosign::kLabOrder. The saved cosigner is put back on both the failing and
        // the normal path.
        v.Note.CosignPurpose = 2;
        try {
            m_steps.PlaceLabOrders();
        } catch (const EBrokerError& e) {
            v.Note.Cosigner = noteCosigner;
            NotSent("The lab orders were not placed.", e);
            return false;
        }
        v.Note.Cosigner = noteCosigner;
        m_done.Orders = true;
    }

    if (!v.Encounter.DoNotFile && !m_done.Encounter) {
        // Settled before AskEncounter, so the encounter window and the filing parameters work with
        // the same location.
        v.Encounter.Location = EncounterLocationFor(v);
        if (!m_steps.AskEncounter()) return false;
        s.EncounterIndication = v.Profile.IndicationText;
        try {
            // The parameters come as a list of strings; the lambda passes each one as an argument
            // of its own.
            CallRemoteValue("QVZTX RDVSET", [&] {
                TRPCArgs args;
                for (const QString& p : EncounterFilingParams(v))
                    args << p;
                return args;
            }());
        } catch (const EBrokerError& e) {
            NotSent("The encounter was not filed.", e);
            return false;
        }
        m_done.Encounter = true;
    }

    // For known patients only, when the draw date lies after today or the patient is discharged. A
    // failure here is reported but does not stop the filing.
    if (save && !s.NewPatient && (v.Return.NextDraw > Dates::Today() || v.Profile.Discharged)) {
        try {
            const QString result =
                CallRemoteValue("QVZT1 TERASE", {s.PatientDFN, v.Site.ClinicName});
            // The reply is split at "^": "0^Some text" shows "Some text" as a warning, and another
            // first piece passes silently.
            if (result.section('^', 0, 0) == QLatin1String("0"))
                ShowMessageBox(result.section('^', 1, 1) + "\r\n" + "Please notify your CAC.",
                               "Clinic Parameter Undefined", MB_OK | MB_ICONWARNING);
        } catch (const EBrokerError& e) {
            // The filing goes on; the user is told what did not reach the server.
            ShowMessageBox("The clinic's discharge step (QVZT1 TERASE) failed; the visit is "
                           "filed without it.\r\n\r\n" +
                               ErrorText(e),
                           "Error Encountered", MB_OK | MB_ICONSTOP);
        }
    }

    // Comes after the encounter block, which works out its own location, and before the entry is
    // built, so a visit without an encounter still has the site's fallback location.
    if (v.Encounter.Location.isEmpty()) v.Encounter.Location = v.Site.NoEncounterLocation;

    // A new patient is added before the header update and the entry; if that fails, neither is
    // sent.
    if (s.NewPatient && !m_done.PatientEntered) {
        try {
            CallRemoteValue("QVZT1 PTENTER", {s.PatientDFN});
        } catch (const EBrokerError& e) {
            NotSent("The patient was not added to the anticoagulation file.", e);
            return false;
        }
        m_done.PatientEntered = true;
    }

    // A header the server did not take keeps the window open; the user was told.
    return m_steps.UpdateHeader();
}

TVisitFiler::Outcome TVisitFiler::SendEntryAndEnd() {
    VisitDraft& v = m_visit;
    TSessionValues& s = v.Session;
    try {
        // The list is built anew instead of kept from Checks, because SendBeforeEntry may since
        // have changed the location and the encounter indication.
        CallWithList("QVZT1 COMPTEST", FilingList(v, m_steps.ComplicationText()));
    } catch (const EBrokerError& e) {
        // Built again from the same visit, a second try sends the same entry.
        const QString button = IsTempSave(v) ? "Temp Save" : "Complete visit";
        ShowMessageBox("The flowsheet entry was NOT filed.\r\n\r\n" + ErrorText(e) +
                           "\r\n\r\nEverything you entered is kept and the record stays "
                           "locked. Click \"" +
                           button + "\" again to file it.",
                       "Visit Not Filed", MB_OK | MB_ICONSTOP);
        m_steps.ShowVisit();
        return Outcome::Failed;
    }
    // From here on the outcome is Filed whatever happens: later errors are shown to the user, but
    // the entry must not be sent again.
    m_done.Entry = true;

    if (!s.NoteIEN.isEmpty()) {
        try {
            m_steps.FilePendingNote();
        } catch (const EBrokerError& e) {
            // The note stays pending: closing the window asks about it and releases the lock.
            ShowMessageBox("The visit is filed, but the progress note was not signed.\r\n\r\n" +
                               ErrorText(e) + "\r\n\r\nClose the window to file the note.",
                           "Note Not Signed", MB_OK | MB_ICONSTOP);
            m_steps.ShowVisit();
            return Outcome::Filed;
        }
    }

    // Asked only after the note was filed, because filing it can itself list pending consults.
    if (m_steps.ConsultsPending()) {
        // The window stays open for the consult; closing it releases the lock.
        m_steps.ShowVisit();
        return Outcome::Filed;
    }
    // Only a lock this run holds is released.
    if (s.RecordLocked) {
        // Cleared before the call, so the flag is down even when the unlock fails; the program
        // then ends all the same.
        s.RecordLocked = false;
        try {
            CallRemoteValue("QVZT1 UNLOCK", {s.PatientDFN});
        } catch (const EBrokerError& e) {
            ShowMessageBox("The visit is filed, but the record lock was not released.\r\n\r\n" +
                               ErrorText(e),
                           "Error Encountered", MB_OK | MB_ICONSTOP);
        }
    }
    // Ending skips the window's close steps, so the lock has to be released before this point.
    m_steps.EndProgram();
    return Outcome::Filed;
}
