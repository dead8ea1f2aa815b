#pragma once

// The visit's INR: the Last INR panel's clearing and restoring, the missed appointment, the
// new-entry panel's OK and Cancel, the outside and historical results, and the next draw date
// and time. Each action runs on the visit; its questions and warnings go through ShowMessageBox.

#include "visitdraft.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

// The pages of the Enter Information tab an action goes on to.
enum class InfoPage { Stay, Hidden, OutsideLab, NewEntry };

// 2 when the calendar date of `x` is after that of `y`, else 1. An empty `x` with a Last INR
// date shown is that date, and the reference INR becomes the Last INR.
int CompareCalendarDates(InrEntry& inr, QDate x, QDate y);
// The Last INR date as a date; invalid when empty.
QDate LastInrDate(const InrEntry& inr);

// "C&lear INR" blanks the Last INR (keeping a copy); "&Undo" brings the copy back.
void ClearOrUndoInr(InrEntry& inr);
// "&Missed Appt": visit kind 3 and the INR cleared, then "Flag Set".
void MissedAppointment(VisitDraft& visit);

// The new-entry panel's "&OK" (comments "NONE" when empty) and "&Cancel".
InfoPage AcceptEntry(VisitDraft& visit);
void CancelEntry(VisitDraft& visit);

// What accepting an outside result leaves to the window.
struct OutsideLabOutcome {
    bool Refused = false; // a check failed; nothing changed
    bool FocusHistoricalYes = false;
    InfoPage Page = InfoPage::Stay;
    bool UpdateEntryPanel = false; // "&Update" runs
    bool Colour = false;           // ColourLastINR runs
};
// The outside lab's "&OK": the checks, the Last INR, the HCT question, the next page. `now` is
// the workstation's time.
OutsideLabOutcome AcceptOutsideLab(VisitDraft& visit, const QDateTime& now);
// The outside lab's "&Cancel": asks first when a result was accepted; an accepted result is
// taken back (the Last INR it replaced returns). False when the user answered No.
bool CancelOutsideLab(VisitDraft& visit);
// "Add as historical entry?" answered "&Yes": true when the user confirmed the past INR.
bool HistoricalYes(VisitDraft& visit);
// "&No": the outside result is cancelled (with its question) and the visit files as usual.
void HistoricalNo(VisitDraft& visit);

// The fee basis chosen: 0 no, 1 primary, 2 secondary.
void ChooseFeeBasis(PatientProfile& profile, int feeBasis);

// "+ &14 days" / "+ &28 days": from the Last INR date (or today), not before today + days.
QDate PlusDays(const VisitDraft& visit, int days, const QDate& today);
// The weekend questions (No moves the date to Monday) and the no-draw day warning. False when
// the chosen weekday is a no-draw day.
bool CheckDrawDate(VisitDraft& visit);
// The date put back when the picker is left on a no-draw day.
QDate DrawDateFallback(const VisitDraft& visit, const QDate& today);
// A time from 07:00 to 17:59 is taken; another leaves the previous time. True when taken.
bool TakeAppointmentTime(ReturnVisit& ret, const QTime& time);
