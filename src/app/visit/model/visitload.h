#pragma once

// The start-up results taken into the visit, one result at a time, in the order the start-up
// sequence reads them. Loading sets the values exactly as ticking the window's boxes would, so
// the actions those boxes run (discharged state, Apply) run here too.

#include "visitdraft.h"

#include <QStringList>

// "QVZT PATIENT": the session values, the header's identity, the outside lab's date drawn
// (the server's today) and the date of complication (today).
void TakePatient(VisitDraft& visit, const PatientInfo& patient);

// "QVZT1 ACDATA", the six profile lines. A number or date piece that does not read throws
// EConvertError; what came before it is in the visit.
void TakeProfile(VisitDraft& visit, const QStringList& profileLines);
// The first line of the people allowed to take messages is not empty.
bool HasMessagePeople(const VisitDraft& visit);
// Ticks the message permission of the people list and applies the preferences.
void TakeMessagePeople(VisitDraft& visit);

// "QVZT1 FLOWTT" parsed: the flowsheet, the newest entry's lab location and schedule, and the
// resumption of a temporarily saved entry. Throws EConvertError when the entry in progress has
// a visit kind that is not a number.
void TakeFlowsheet(VisitDraft& visit, const Flowsheet& flow);

// A patient new to the clinic: today's dates, the suggested schedule, no weekly dose recorded,
// the phones as the first special instruction.
void SetUpNewPatient(VisitDraft& visit);

// The schedule the visit starts from (the last entry's, or the suggested one).
void SetInitialSchedule(VisitDraft& visit, const QString& storedSchedule,
                        const QString& entryStrength, bool hasLastEntry);
