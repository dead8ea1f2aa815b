#pragma once

// Filing the visit: the flowsheet entry record with its comments and status text, the list
// "QVZT1 COMPTEST" sends and the encounter's parameters, each built from a snapshot of the
// visit. Nothing here changes the visit, so a filing that failed can be sent again unchanged.

#include "headerupdate.h"
#include "visitdraft.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The longest value the wire packs (a three-digit length).
inline constexpr int kMaxWireValue = 999;

// 0 on the scheduled day, 1 a day away, 2 two or more days away (days counted either way).
int VisitKindFromDays(qint64 days);

// The visit kind filed: without a Last INR date the visit's own; a missed appointment stays
// missed; otherwise from the calendar days between the stored return date and the Last INR
// date (no stored return date counts as far away).
int VisitKindAtFiling(const VisitDraft& visit);

// The INR the entry files: its date (piece 1), value (piece 3) and lab location (piece 4).
struct FiledInr {
    QString Date;
    QString Value;
    QString Location;
};
FiledInr FiledInrOf(const VisitDraft& visit);

// The status text that closes the comments: discharged, next draw (with the callback and the
// complex patient's line) or a missed appointment's return, or the entry in progress.
QString StatusText(const VisitDraft& visit);

// The comment lines filed: the memo's lines with the status text appended to the last one after
// a line break (an empty first line when there are no comments), as a memo wraps them.
QStringList FiledComments(const VisitDraft& visit);

// The flowsheet entry record, thirteen caret pieces.
QString FlowsheetEntryRecord(const VisitDraft& visit);

// The no-draw days, the clinic, and the typed HCT with its date and outside location.
QString DrawAndHctItem(const VisitDraft& visit);

// The complication block: code "|" date "^" text; empty without a complication.
QString ComplicationItem(const VisitDraft& visit, const QString& complicationText);

// The list parameter of "QVZT1 COMPTEST", subscripts "0", "1", "2", ... in order.
ListParameter FilingList(const VisitDraft& visit, const QString& complicationText);

// The subscript of the first value the wire cannot pack; empty when every value fits.
QString FirstOverlongValue(const ListParameter& list);
// Whether a subscript of the filing list holds the letter's text (after the comment lines).
bool IsLetterItem(const VisitDraft& visit, const QString& subscript);

// The telephone location for a phone or letter visit code, else the clinic location.
QString EncounterLocationFor(const VisitDraft& visit);

// The seven literals of "QVZTX RDVSET".
QStringList EncounterFilingParams(const VisitDraft& visit);

// The pending consult "&OK" completes: the only one listed, highlighted or not; else the
// highlighted one (-1: none). Its identifier (piece 2); empty when there is none to take.
QString ConsultToComplete(const QStringList& consults, int highlighted);
