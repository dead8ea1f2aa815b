#pragma once

// The discharge note: opening and closing it, the four reason boxes that exclude each other,
// the sentence each reason opens the note with, and the confirmation before it is sent.

#include "visitdraft.h"

#include <QDate>
#include <QString>
#include <QStringList>

inline constexpr const char* kConfirmDischargeText =
    "Sending a Discharge note will also inactivate patient from anticoagulation clinic.  Send "
    "Note?";
inline constexpr const char* kConfirmDischargeCaption = "Confirm Discharge";

// "D&/C Note": the discharge title, today's date for "D/C'd by", the sign button disabled.
void OpenDischargeNote(VisitDraft& visit, const QDate& today);
// "X": no reason, an empty editor, nothing composed, the group closed.
void CloseDischargeNote(VisitDraft& visit);
// The four boxes unticked (each running its unticked rule) and nothing composed; the editor's
// Cancel and "X" both do this.
void UntickDischargeReasons(DischargeEntry& d);

// A reason box ticked or unticked. Ticking one unticks the box ticked before (running its
// unticked rule) and empties the fields of the others; the sign button ends as the ticked box's
// fields allow.
void TickDischargeReason(DischargeEntry& d, DischargeReason reason, bool ticked);
// The destination, the person or the reason lines changed.
void DischargeFieldsChanged(DischargeEntry& d);

// What "&View/Edit" makes of the reason.
enum class DischargeProblem {
    None,
    NoReason,            // "Must check one of the options."
    NoDestination,       // "Please indicate where ... transferred to."
    RequiredInformation, // "Please add required information"
};
struct DischargeComposition {
    DischargeProblem Problem = DischargeProblem::None;
    QString Text;              // DischargeText
    bool ReasonNeeded = false; // "other": the user types the reason into the note
};
DischargeComposition ComposeDischarge(const DischargeEntry& d, const QString& clinicName);

// The editor's lines with the first one replaced by the text (its line breaks make lines).
QStringList PutDischargeText(const QStringList& lines, const QString& text);

// "&View/Edit" on the visit: the composition put into the editor (NoteComposed, the sign button
// enabled) unless a check stopped it; "other" enables the sign button even then.
DischargeComposition ComposeDischargeNote(VisitDraft& visit);

// The note being composed is the discharge note (its submit asks for confirmation first).
bool IsDischargeNote(const VisitDraft& visit);
