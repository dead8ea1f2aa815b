#pragma once

// The progress note of a visit: the start note and the interim note composed from a snapshot of
// the visit, and the text list the server files the note with.

#include "headerupdate.h"
#include "visitdraft.h"

#include <QString>
#include <QStringList>

// Blanks that right-align a text in a column of six; none for six characters or more.
QString ColumnPad(const QString& s);

// The complication text: caret-terminated items, major bleeds first in the boxes' order, then
// the minor bleed, the thrombotic event and, while the comment box is ticked, "C:" + each
// comment line.
QString ComplicationText(const ComplicationEntry& complications);

// The note's lines (editor paragraphs) for the intake and the interim note.
QStringList StartNoteLines(const VisitDraft& visit);
QStringList InterimNoteLines(const VisitDraft& visit);

// The editor's header label and the group's caption for a note.
QString NoteLabel(NoteKind kind);
QString NoteCaption(NoteKind kind);

// Composes the note of `kind` (Intake or Interim) into the visit: the lines, the title and the
// text right after composition.
void ComposeNote(VisitDraft& visit, NoteKind kind);

// The editor's text joined as it shows it.
QString NoteText(const QStringList& lines);
// True while the editor still holds the text it was composed with.
bool NoteUnedited(const NoteEntry& note);

// The text list of "DXN CREATE RECORD": the editor's lines as the memo wraps them, each cleaned
// with a tab width of 8, under "\"TEXT\",n,0" from 1.
ListParameter NoteTextList(const QStringList& lines);

// The visit string of "DXN CREATE RECORD": location ";" appointment ";" encounter kind.
QString NoteVisitText(const VisitDraft& visit);

// The visit code the encounter group gives: the chosen visit's code ("0" when the visit is not
// filed; empty for inpatient pharmacy or no choice).
QString EncounterVisitCode(const VisitDraft& visit);

// The editor opened on a composed note, and closed by Cancel.
void OpenNote(VisitDraft& visit, NoteKind kind);
void CancelNote(VisitDraft& visit);

// What showing the Exit tab does to the note while none is pending.
enum class NoteRefresh { None, Recomposed, OpenIntake };
NoteRefresh RefreshNote(VisitDraft& visit);

// The encounter location and kind the visit type gives (telephone for the phone and letter
// visits, else the clinic; the no-encounter location when the visit is not filed).
void SetEncounterClinic(VisitDraft& visit);
