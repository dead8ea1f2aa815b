#pragma once

// Editing a filed flowsheet entry: the comments opened for editing with their status line set
// aside, the stamps "&OK" adds, the log call "QVZT1 LOG" and the entry as it then stands.

#include "headerupdate.h"
#include "visitdraft.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The edit group's values when "&OK" is pressed.
struct EntryEditForm {
    QDate Date;                       // dtpEdit
    QString Inr;                      // edtEditINR
    QString Notice;                   // edtPN
    QString Twd;                      // edtTWD
    QStringList Comments;             // memEDIT, its lines as sent
    bool DeleteEntry = false;         // ckbEditDel
    bool RemoveComplications = false; // ckbEditCompR
};

// Opens grid row `row` (the header row counts as 0) for editing: the entry's identifier, date
// and status line go into `visit.Edit`; returns the comments to edit, without the status line
// (one empty line for an entry without comments). Each opening sets the status line afresh.
QStringList OpenEntryForEdit(VisitDraft& visit, int row);

// The comments "&OK" sends: the edited lines, then the complication stamp when complications
// are removed, then the deletion stamp, or else the edit stamp followed by the status line.
QStringList EditedComments(const EntryEditForm& form, const QString& userStamp,
                           const QDateTime& now, const QString& trailer);

// "QVZT1 LOG"'s list: the patient, the entry, date, INR, notice, weekly dose, the user, the
// number of comment lines and the lines from subscript "8" on.
ListParameter EntryLogList(const VisitDraft& visit, const EntryEditForm& form,
                           const QStringList& comments);
// Its second parameter: "0" when the complications are removed, else empty.
QString EntryLogOption(const EntryEditForm& form);

// The edited entry after a successful log call: its cells and comments, and no complications
// once they are removed.
void ApplyEntryEdit(VisitDraft& visit, const EntryEditForm& form, const QStringList& comments);
