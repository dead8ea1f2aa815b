#pragma once

// The patient letters and the local lab orders: the letters' sentences and report parameters,
// and the parameters of "QVZT ORDER", built from a snapshot of the visit.

#include "visitdraft.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

// Report parameters by name.
using LetterParams = QMap<QString, QString>;

namespace Letters {

inline constexpr const char* kNoChangeInstruction =
    "Please do not make any changes in your weekly dosages.  Continue weekly schedule as below.";
inline constexpr const char* kNoChangeClosing =
    "Please contact us if you are taking a different dosage of warfarin or if you have any "
    "questions, concerns, signs of bleeding, or if you need to reschedule this appointment. \r\n";
inline constexpr const char* kHoldClosing =
    "Please contact us if you have any questions, concerns, signs of bleeding, or if you need to "
    "reschedule this appointment. \r\n";
// With the typographic apostrophe (U+2019).
inline constexpr const char16_t* kChangeClosing =
    u"Remember to let us know if you have missed Warfarin (Coumadin) doses, taken extra Warfarin "
    u"(Coumadin) doses, or if you\u2019ve had changes in your other medications, your diet, or "
    u"your health.\r\n";
inline constexpr const char* kWeeklyInstruction =
    "There is a ***CHANGE*** to your weekly Warfarin (Coumadin) dosing, please see the weekly "
    "dosing schedule below.\r\n";

// The hold sentence for `days` days from `today` (a long date).
QString HoldInstruction(int days, const QString& today);
// The extra-dose sentence.
QString TakeInstruction(const QString& strength, const QString& tablets, const QString& today);

// What "&OK" of the completed-visit letter finds missing.
enum class DoseProblem { None, HoldDaysNeeded, TabletsNeeded };

// "&Meds Changed": the three boxes to choose from, no text yet.
void ChooseMedsChanged(LetterEntry& letter);
// The three boxes of "&Meds Changed" exclude each other; ticking one empties the text.
enum class DoseBox { Hold, Take, WeeklySchedule };
void TickDoseBox(LetterEntry& letter, DoseBox box, bool ticked);
// "X" of the completed-visit letter: the kind stays chosen, the boxes and the text are reset.
void CloseCompletedVisit(LetterEntry& letter);

// "&No Med Change": the instruction, the closing note and the letter's text.
void ChooseNoChange(LetterEntry& letter);
// "&OK" of the completed-visit letter: the instruction and the closing note from the ticked
// box, written into the first line of the letter's text. A hold count that is not a whole
// number raises EConvertError.
DoseProblem ComposeDoseInstruction(LetterEntry& letter, const QString& strength,
                                   const QDate& today);

// A day's tablets as the letter prints them: ".5", ".25" and ".75" as the fraction signs ½, ¼
// and ¾, after the whole number unless it is "0"; any other text unchanged.
QString TabletText(const QString& tablets);

// The draw-time mode as a number (empty is 0); EConvertError for any other text.
int DrawTimeMode(const SiteParameters& site);
// The next draw in the long date format, " at " and the time "hh:mm AM" when the clinic uses
// appointment times, then the mode's phrase.
QString NextDrawSentence(const VisitDraft& visit);

// The parameters of the completed-visit letter ("VComp") and the missed-appointment letter
// ("rptNoShow"), for a letter printed on `today`.
LetterParams CompletedVisitParams(const VisitDraft& visit, const QDate& today);
LetterParams MissedAppointmentParams(const VisitDraft& visit, const QDate& today);

// Previewing a letter: its text becomes the letter instructions; the missed-appointment letter
// makes the visit a missed appointment.
void PreviewCompletedVisit(VisitDraft& visit);
void PreviewMissedAppointment(VisitDraft& visit);

// The text of "addtext" (the letter's paragraphs) and "addinfo" (the instructions as the memo
// shows them), lines joined by CR LF.
QString CompletedVisitText(const LetterEntry& letter);
QString MissedAppointmentText(const LetterEntry& letter);

} // namespace Letters

namespace Orders {

// The next draw as an order reads it: the short date, and "@" with the hours and minutes of
// the appointment time in 24-hour form when the clinic uses appointment times.
QString DrawText(const VisitDraft& visit);
// The order item of a test ("INR" or "CBC"); empty when the clinic has none.
QString OrderItem(const SiteParameters& site, const QString& test);
// The five parameters of "QVZT ORDER".
QStringList OrderParams(const VisitDraft& visit, const QString& test, const QString& provider);
// True when the reply's first line refuses the order; its second piece is the reason.
bool OrderRefused(const QString& firstLine, QString* reason);

} // namespace Orders
