#pragma once

// The progress note of a visit: the start note and the interim note composed from a snapshot of
// the visit, and the text list the server files the note with.

#include "headerupdate.h"
#include "visitdraft.h"

#include <QString>
#include <QStringList>

// Blanks that right-align a text in a column of six; none for six characters or more.
QString ColumnPad(const QString& s);

// The complication boxes' captions as the page shows them, in ComplicationBox order; the note's
// complication block names the major bleeds by them.
const QStringList& DefaultComplicationCaptions();

// The note's lines (editor paragraphs) for the intake and the interim note.
QStringList StartNoteLines(const VisitDraft& visit,
                           const QStringList& captions = DefaultComplicationCaptions());
QStringList InterimNoteLines(const VisitDraft& visit,
                             const QStringList& captions = DefaultComplicationCaptions());

// The editor's header label and the group's caption for a note.
QString NoteLabel(NoteKind kind);
QString NoteCaption(NoteKind kind);

// Composes the note of `kind` (Intake or Interim) into the visit: the lines, the title and the
// text right after composition.
void ComposeNote(VisitDraft& visit, NoteKind kind,
                 const QStringList& captions = DefaultComplicationCaptions());

// The editor's text joined as it shows it.
QString NoteText(const QStringList& lines);
// True while the editor still holds the text it was composed with.
bool NoteUnedited(const NoteEntry& note);

// The text list of "DXN CREATE RECORD": the editor's lines as the memo wraps them, each cleaned
// with a tab width of 8, under "\"TEXT\",n,0" from 1.
ListParameter NoteTextList(const QStringList& lines);

// The visit string of "DXN CREATE RECORD": location ";" appointment ";" encounter kind.
QString NoteVisitText(const VisitDraft& visit);

// The editor opened on a composed note, and closed by Cancel.
void OpenNote(VisitDraft& visit, NoteKind kind,
              const QStringList& captions = DefaultComplicationCaptions());
void CancelNote(VisitDraft& visit);

// What showing the Exit tab does to the note while none is pending.
enum class NoteRefresh { None, Recomposed, OpenIntake };
NoteRefresh RefreshNote(VisitDraft& visit,
                        const QStringList& captions = DefaultComplicationCaptions());
