/*
 * Carries out the actions on a visit's INR, writing straight into the VisitDraft it is given. The
 * INR moves between four copies: Last is the one shown, Cleared serves the undo, Reference is what
 * an outside result is compared with, and ReplacedByOutside is what a cancel restores.
 * AcceptOutsideLab either shows the outside result or raises AskHistorical, which HistoricalYes
 * and HistoricalNo then settle. The remaining functions work out, check and store the next draw
 * date and time.
 */
#include "inrentry.h"

#include "dates.h"
#include "messagebox.h"

namespace {

QDate ReadDate(const QString& text) {
    QDate d;
    return Dates::ReadShortDate(text, d) ? d : QDate();
}

// Each field is copied only when it holds something, so clearing an already blank INR does not
// wipe the copy kept for the undo.
void Clear(InrEntry& inr) {
    if (!inr.Last.Value.isEmpty()) inr.Cleared.Value = inr.Last.Value;
    if (!inr.Last.Date.isEmpty()) inr.Cleared.Date = inr.Last.Date;
    inr.Last = LastInr();
    inr.ClearedNow = true;
}

// The outside fields emptied; an accepted result gives the Last INR panel back what it showed.
void EmptyOutsideLab(VisitDraft& visit) {
    OutsideLabEntry& lab = visit.OutsideLab;
    lab.Inr.clear();
    lab.Location.clear();
    lab.Phone.clear();
    lab.Fax.clear();
    InrEntry& inr = visit.Inr;
    // ReplacedByOutside is meaningful only while OutsideLabAccepted is set. Resetting both
    // together means a second cancel leaves the Last INR alone.
    if (inr.OutsideLabAccepted) {
        inr.Last = inr.ReplacedByOutside;
        inr.ReplacedByOutside = LastInr();
        inr.OutsideLabAccepted = false;
    }
}

} // namespace

QDate LastInrDate(const InrEntry& inr) {
    return ReadDate(inr.Last.Date);
}

// More than a comparison: when x is invalid and a Last INR date is shown, it also overwrites
// inr.Reference, so the order of calls around it matters.
int CompareCalendarDates(InrEntry& inr, QDate x, QDate y) {
    if (!x.isValid() && !inr.Last.Date.isEmpty()) {
        x = LastInrDate(inr);
        inr.Reference = inr.Last;
    }
    // The empty date is the first day of 1899.
    const QDate empty(1899, 12, 30);
    // Equal dates give 1: 4 May against 3 May is 2, 3 May against 3 May is 1. A missing date
    // counts as 30 December 1899, so a present-day x against a missing y gives 2.
    return (x.isValid() ? x : empty) > (y.isValid() ? y : empty) ? 2 : 1;
}

void ClearOrUndoInr(InrEntry& inr) {
    if (!inr.ClearedNow) {
        Clear(inr);
        return;
    }
    inr.Last = inr.Cleared;
    inr.ClearedNow = false;
}

void MissedAppointment(VisitDraft& visit) {
    visit.VisitKind = 3;
    visit.Inr.ClearedNow = false;
    // Pressing this twice is harmless to the undo copy, since the second time the Last INR is
    // blank and Clear copies nothing.
    Clear(visit.Inr);
    ShowMessageBox("Missed appointment flag set.", "Flag Set", MB_OK | MB_ICONINFORMATION);
}

InfoPage AcceptEntry(VisitDraft& visit) {
    visit.Entry.Accepted = 1;
    if (visit.Entry.Comments.isEmpty() ||
        (visit.Entry.Comments.size() == 1 && visit.Entry.Comments.first().isEmpty()))
        visit.Entry.Comments = QStringList{QStringLiteral("NONE")};
    // An outside result already accepted needs no further page. A location typed but not yet
    // accepted leads back to the outside lab page.
    if (visit.Inr.OutsideLabAccepted) return InfoPage::Hidden;
    if (!visit.OutsideLab.Location.isEmpty()) return InfoPage::OutsideLab;
    return InfoPage::Hidden;
}

void CancelEntry(VisitDraft& visit) {
    visit.Entry.Comments.clear();
    visit.Entry.PatientNotice.clear();
    visit.Entry.Accepted = 0;
}

OutsideLabOutcome AcceptOutsideLab(VisitDraft& visit, const QDateTime& now) {
    OutsideLabOutcome out;
    OutsideLabEntry& lab = visit.OutsideLab;
    InrEntry& inr = visit.Inr;
    if (lab.Location.isEmpty()) {
        ShowMessageBox("A lab draw location MUST be entered.", "Location Required",
                       MB_OK | MB_ICONWARNING);
        out.Refused = true;
        return out;
    }
    if (lab.Inr.isEmpty() && lab.Hct.isEmpty()) {
        ShowMessageBox("Please enter an outside lab value or cancel.", "Lab Value Needed",
                       MB_OK | MB_ICONWARNING);
        out.Refused = true;
        return out;
    }
    // A sample drawn today compares as 1 and passes.
    if (CompareCalendarDates(inr, lab.DateDrawn, now.date()) == 2) {
        ShowMessageBox("Future dates are not acceptable", "Future Date Entered",
                       MB_OK | MB_ICONWARNING);
        out.Refused = true;
        return out;
    }

    // What the Last INR showed before the first outside result, for a cancel.
    if (!inr.OutsideLabAccepted) inr.ReplacedByOutside = inr.Last;

    // The INR shown is the reference; if it was cleared, the undo copy stands in. With neither,
    // Reference keeps what it held before.
    if (!inr.Last.Date.isEmpty())
        inr.Reference = inr.Last;
    else if (!inr.Cleared.Date.isEmpty())
        inr.Reference = inr.Cleared;

    const LastInr outside{lab.Inr, Dates::ShortDate(lab.DateDrawn)};
    // 1 means the reference is not newer than the outside sample. With a reference of 10 March, a
    // sample of 12 March becomes the Last INR and unsets the INR order; one of 8 March leaves the
    // reference shown and raises the historical question.
    if (CompareCalendarDates(inr, ReadDate(inr.Reference.Date), lab.DateDrawn) == 1) {
        inr.Last = outside;
        visit.Orders.Inr = false;
    } else {
        inr.Last = inr.Reference;
        lab.FeeShown = false;
        lab.AskHistorical = true;
    }
    // Here the outside result is shown whichever way the comparison went, but an AskHistorical
    // raised above stays raised.
    if (visit.Profile.TempSaved()) {
        inr.Last = outside;
        visit.Orders.Inr = false;
    }
    // Set after the copy into ReplacedByOutside, which tests this flag. Setting it earlier would
    // leave a cancel with nothing to restore.
    inr.OutsideLabAccepted = true;

    if (!lab.Hct.isEmpty() && !visit.Hct.Date.isEmpty()) {
        const QDate shown = ReadDate(visit.Hct.Date);
        // The question comes up only for a strictly newer recorded HCT; the same day or an
        // unreadable date passes without it.
        if (shown.isValid() && shown > lab.DateDrawn) {
            const int answer = ShowMessageBox(
                "More recent HCT already recorded for this patient.\r\ndo you want to replace it?",
                "Newer HCT Available", MB_YESNO | MB_ICONQUESTION);
            if (answer != IDYES) {
                lab.Hct.clear();
                return out;
            }
            visit.Hct.Value = lab.Hct;
            visit.Hct.Date = Dates::ShortDate(lab.DateDrawn);
        }
    }

    // A pending historical question comes before any page change, so Page remains Stay until the
    // user has answered.
    if (lab.AskHistorical) {
        out.FocusHistoricalYes = true;
    } else if (visit.Entry.Accepted > 0) {
        out.Page = InfoPage::Hidden;
    } else {
        out.UpdateEntryPanel = true;
        out.Page = InfoPage::NewEntry;
    }
    out.Colour = true;
    return out;
}

bool CancelOutsideLab(VisitDraft& visit) {
    // The flag is tested first, so the question is not shown when no result was accepted.
    if (visit.Inr.OutsideLabAccepted &&
        ShowMessageBox("Cancel outside INR data?", "Update Cancelled",
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    EmptyOutsideLab(visit);
    return true;
}

bool HistoricalYes(VisitDraft& visit) {
    const int answer = ShowMessageBox(
        "Flow sheet data will be for a past INR. All information will refer to that past "
        "INR.\r\n\r\nBe sure to COMPLETE (not temp save) the entry before exiting.\r\nNo RDV data "
        "will be sent.",
        "Past INR", MB_OKCANCEL | MB_ICONINFORMATION);
    OutsideLabEntry& lab = visit.OutsideLab;
    InrEntry& inr = visit.Inr;
    // AcceptOutsideLab may have left the newer reference as the Last INR, so confirming puts the
    // outside value and its draw date there.
    if (answer == IDOK) {
        inr.PastINR = true;
        visit.Encounter.DoNotFile = true;
        inr.Caption = QStringLiteral("Old INR:");
        inr.Last = LastInr{lab.Inr, Dates::ShortDate(lab.DateDrawn)};
        lab.AskHistorical = false;
        return true;
    }
    // Backing out also resets the two flags, in case an earlier Yes had set them.
    lab.Inr.clear();
    inr.PastINR = false;
    visit.Encounter.DoNotFile = false;
    lab.AskHistorical = false;
    lab.FeeShown = false;
    return false;
}

void HistoricalNo(VisitDraft& visit) {
    CancelOutsideLab(visit);
    visit.Encounter.DoNotFile = false;
    visit.OutsideLab.AskHistorical = false;
}

void ChooseFeeBasis(PatientProfile& profile, int feeBasis) {
    profile.FeeBasis = feeBasis;
    // Set for 0 as well, so an explicit "no" counts as a choice.
    profile.FeeBasisChosen = true;
}

QDate PlusDays(const VisitDraft& visit, int days, const QDate& today) {
    const QDate last = LastInrDate(visit.Inr);
    const QDate next = (last.isValid() ? last : today).addDays(days);
    // Counting from an old INR can land in the past. With an INR of 1 March and 14 days, today
    // being 20 March, 15 March has gone by and the result is 3 April. Were today 10 March, 15
    // March would stand, fewer than 14 days ahead.
    return next < today ? today.addDays(days) : next;
}

bool CheckDrawDate(VisitDraft& visit) {
    // A reference, so moving the date below changes the visit itself.
    QDate& date = visit.Return.NextDraw;
    const int weekday = date.dayOfWeek();
    // Qt numbers Monday 1 to Sunday 7, hence two days on from Saturday and one from Sunday to
    // reach Monday.
    if (weekday == 6 || weekday == 7) {
        const bool saturday = weekday == 6;
        const QString text =
            QStringLiteral("You've selected a %1. Are you sure?\r\n\r\n(If not, we'll increment "
                           "the draw date to Monday).")
                .arg(saturday ? "Saturday" : "Sunday");
        if (ShowMessageBox(text, saturday ? "Saturday Draw Date" : "Sunday Draw Date",
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            date = date.addDays(saturday ? 2 : 1);
    }
    PatientProfile& p = visit.Profile;
    if (!p.Texts.NoDrawShown) return true;
    p.NoDrawDays.clear();
    // Ticks 0 to 4 become the digits 1 to 5 for Monday to Friday; ticks 0 and 2 give "13". The
    // digits match dayOfWeek, which the test below relies on.
    for (int d = 0; d < 5; ++d)
        if (p.NoDrawTicks[size_t(d)]) p.NoDrawDays += QString::number(d + 1);
    if (!p.NoDrawDays.contains(QString::number(weekday))) return true;
    ShowMessageBox("This is a \"no draw\" day, please use calender to adjust it.", "No Draw Day",
                   MB_OK | MB_ICONWARNING);
    return false;
}

QDate DrawDateFallback(const VisitDraft& visit, const QDate& today) {
    // Uses the profile's stored draw, because Return.NextDraw still holds the date CheckDrawDate
    // turned down.
    const QDateTime& stored = visit.Profile.StoredNextDraw;
    return stored.isValid() ? stored.date() : today;
}

bool TakeAppointmentTime(ReturnVisit& ret, const QTime& time) {
    if (!time.isValid() || time.hour() < 7 || time.hour() > 17) return false;
    ret.AppointmentTime = time;
    return true;
}
