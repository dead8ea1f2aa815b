#pragma once

// The header update "QVZT1 ADDTOP": the patient's profile as one list parameter, built from a
// snapshot of the visit.

#include "visitdraft.h"

#include <QList>
#include <QPair>
#include <QString>

// A list parameter as subscript and value, in the order they are sent.
using ListParameter = QList<QPair<QString, QString>>;

// The appointment time as the header writes it: the long time cut to its first two ":" parts,
// a blank, and the text after the first blank of the long time ("2:30 PM", or "14:30 ").
QString AppointmentTimeText(const QTime& time);

// The next draw date in the short date format, with "@" and the appointment time when the
// clinic uses appointment times; empty for a discharged patient.
QString NextDrawText(const VisitDraft& visit);

// The header line, twenty caret pieces.
QString HeaderLine(const VisitDraft& visit);

// The list parameter, subscripts "0" to "8": the patient, the header line, the special
// instructions, the risks, the people (when permitted), the reminder (when held), bridging
// eligibility and the bridging dialog's comments (the loaded ones until the dialog exists), and
// the clinic. Memo lines are sent wrapped as the memo shows them.
ListParameter HeaderUpdateList(const VisitDraft& visit);
