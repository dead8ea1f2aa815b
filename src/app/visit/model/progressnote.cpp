/*
 * Composes the intake or interim note of a visit as a list of lines and tracks whether the user
 * has since changed it. Section helpers append to one shared list, and the two line builders call
 * them in reading order. ComposeNote stores the lines with a copy of their joined text, and
 * RefreshNote composes again only while the editor's lines still equal that copy. A later change
 * to the visit can thus reach an open note without overwriting typed text. NoteTextList and
 * NoteVisitText give the form in which the note is filed.
 */
#include "progressnote.h"

#include "complications.h"
#include "discharge.h"
#include "pieces.h"

#include <QRegularExpression>

namespace {

// The number of names sets the number of day columns, and their order must match the dose lists,
// whose first value is printed under Sun.
const QStringList kWeekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Appends a text to the note: each line break starts a new line, and a trailing one leaves an
// empty line.
void Add(QStringList& lines, const QString& text) {
    // The CR LF pair stands first so that it counts as one break: "a\r\nb" gives two lines, not
    // three with an empty one between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    lines << text.split(breaks);
}

// The test ignores case, and a name that already holds the word comes back unchanged; "Heart
// Center" becomes "Heart Center Clinic." with the full stop added.
QString ClinicPhrase(const QString& clinicName) {
    if (clinicName.toUpper().contains(QLatin1String("CLINIC"))) return clinicName;
    return clinicName + " Clinic.";
}

// The site's automatic text, when there is one, takes the primary place and moves the patient's
// own indication to the additional line.
QString IndicationBlock(const VisitDraft& visit) {
    QString text = QStringLiteral("Primary Indication: ");
    const QString& automatic = visit.Site.AutoPrimaryIndicationText;
    if (!automatic.isEmpty())
        text += automatic + "\r\n" + "  Add'l Indication: " + visit.Profile.IndicationText + ".";
    else
        text += visit.Profile.IndicationText + ".";
    // The closing break makes Add leave an empty line below the block, which separates it from the
    // next section.
    return text + "\r\n";
}

void AddRisks(QStringList& lines, const VisitDraft& visit) {
    if (!visit.Profile.IncludeRisksInNote) return;
    Add(lines, " Secondary Indication(s)/Risks:");
    for (const QString& risk : MemoLines(visit.Profile.Risks.join('\n')))
        Add(lines, "  " + risk);
}

// The captions are padded to 20 characters each, so the values start in the same column; a changed
// caption needs its blanks adjusted.
void AddResults(QStringList& lines, const VisitDraft& visit) {
    Add(lines, "  INR Target Range: " + visit.Profile.Goal);
    Add(lines, "       Current INR: " + visit.Inr.Last.Value);
    Add(lines, QString(visit.Hct.HgbShown ? "          Last Hgb: " : "          Last HCT: ") +
                   visit.Hct.Value + " on " + visit.Hct.Date);
}

void AddInstructions(QStringList& lines, const VisitDraft& visit) {
    const LetterEntry& letter = visit.Letter;
    // Either tick is enough, and both print the same list; without instructions the heading is
    // left out too.
    if (!(letter.IncludeInNote || letter.IncludeMissedInNote) || letter.Instructions.isEmpty())
        return;
    Add(lines, "Patient Instructions (from Letter):");
    for (const QString& entry : letter.Instructions)
        Add(lines, entry);
    Add(lines, " ");
}

// Three characters of head and six for each day put Sunday's value at columns 4 to 9,
// right-aligned under "Sun" in the header. The total takes nine columns, as "      Tot" does.
QString DosingRow(const QString& head, const QStringList& days, const QString& total) {
    QString row = head;
    for (int i = 0; i < kWeekdays.size(); ++i) {
        // value() gives an empty text past the end of a short list, so a missing day prints as six
        // blanks and the later columns stay in place.
        const QString v = days.value(i);
        row += ColumnPad(v) + v;
    }
    return row + "   " + ColumnPad(total) + total;
}

void AddDosing(QStringList& lines, const VisitDraft& visit) {
    const DosingSchedule& s = visit.Schedule;
    if (!s.RecordWeeklyDose) return;
    Add(lines, " Total Weekly Dose: " + s.TotM + " mg.");
    Add(lines, " ");
    Add(lines, "Current Dosing is (using a " + s.StrengthText + " mg tablet):");
    QString header = QStringLiteral("      Sun");
    for (int i = 1; i < kWeekdays.size(); ++i)
        header += "   " + kWeekdays[i];
    Add(lines, header + "      Tot");
    Add(lines, DosingRow("tab", s.Tablets, s.TotT));
    Add(lines, DosingRow("mgs", s.Mg, s.TotM));
    Add(lines, " ");
}

void AddComplications(QStringList& lines, const VisitDraft& visit, const QStringList& captions) {
    const QString text = ComplicationText(visit.Complications, captions);
    if (text.isEmpty()) return;
    QStringList items = text.split('^');
    // A closing "^" leaves an empty last item, which would print as a blank complication:
    // "MB:Death^" splits into "MB:Death" and "".
    if (!items.isEmpty() && items.last().isEmpty()) items.removeLast();
    const auto major = [](const QString& item) { return item.startsWith(QLatin1String("MB:")); };
    const auto comment = [](const QString& item) { return item.startsWith(QLatin1String("C:")); };
    Add(lines, "Complication(s):");
    // The heading is printed once, before the loop, and the major bleeds are indented two more
    // blanks than the other items. Comments are held back for a second pass so that they end the
    // block.
    if (std::any_of(items.cbegin(), items.cend(), major)) Add(lines, "  Major Bleed(s):");
    for (const QString& item : items) {
        if (major(item))
            Add(lines, "    " + GetPiece(item, ':', 2));
        else if (!comment(item))
            Add(lines, "  " + item);
    }
    if (std::any_of(items.cbegin(), items.cend(), comment)) {
        Add(lines, "  Comments:");
        for (const QString& item : items)
            if (comment(item)) Add(lines, "    " + GetPiece(item, ':', 2));
    }
    Add(lines, " ");
}

void AddClosing(QStringList& lines) {
    Add(lines, "To see the Kalvera for this patient, go to the Reports");
    Add(lines, "Tab. Click on Kalvera.");
}

} // namespace

// qMax keeps the count from going negative for long texts. "2.5" gets three blanks, while a text
// of seven characters gets none and pushes the rest of its row one column to the right.
QString ColumnPad(const QString& s) {
    return QString(qMax(0, 6 - int(s.size())), QLatin1Char(' '));
}

// The position of a caption is its ComplicationBox value, so the empty text must stay: it holds
// the place of kMinorC and keeps the thrombotic event at kTT. The list is static, so the returned
// reference stays valid.
const QStringList& DefaultComplicationCaptions() {
    static const QStringList captions{"Death",
                                      "Bleed into critical area or organ",
                                      "Resulting in hospitalization",
                                      "Drop in hemoglobin of 2gm/dl or more",
                                      "Requiring transfusion of 2 or more units",
                                      "Other (add comment)",
                                      "",
                                      "Thrombotic event: EXPLAIN"};
    return captions;
}

QStringList StartNoteLines(const VisitDraft& visit, const QStringList& captions) {
    QStringList lines;
    Add(lines, "Patient is currently enrolled in the " + ClinicPhrase(visit.Site.ClinicName));
    Add(lines, IndicationBlock(visit));
    AddRisks(lines, visit);
    Add(lines, " ");
    AddResults(lines, visit);
    Add(lines, " ");
    AddInstructions(lines, visit);
    AddDosing(lines, visit);
    AddComplications(lines, visit, captions);
    AddClosing(lines);
    return lines;
}

QStringList InterimNoteLines(const VisitDraft& visit, const QStringList& captions) {
    QStringList lines;
    Add(lines, QStringLiteral("Patient ") +
                   (visit.Session.ClinicChanged ? "will now" : "continues to") +
                   " be followed in the " + ClinicPhrase(visit.Site.ClinicName) + "\r\n" +
                   IndicationBlock(visit));
    AddRisks(lines, visit);
    // Splitting an empty text still yields one empty piece, so this adds an empty line.
    Add(lines, QString());
    Add(lines, "Patient was started on Warfarin (Coumadin): " + visit.Profile.StartDate + ".");
    AddResults(lines, visit);
    Add(lines, " ");
    AddInstructions(lines, visit);
    AddDosing(lines, visit);
    AddComplications(lines, visit, captions);
    AddClosing(lines);
    return lines;
}

QString NoteLabel(NoteKind kind) {
    return kind == NoteKind::Intake ? QStringLiteral("Anticoagulation Start Note:")
                                    : QStringLiteral("Anticoagulation Clinic Note:");
}

QString NoteCaption(NoteKind kind) {
    return kind == NoteKind::Intake ? QStringLiteral("Anticoagulation Clinic Start Note")
                                    : QStringLiteral("Interim Progress Note");
}

// Any kind other than Intake takes the interim branch. The title is stored as well because
// RefreshNote later tells from it which note is open.
void ComposeNote(VisitDraft& visit, NoteKind kind, const QStringList& captions) {
    NoteEntry& note = visit.Note;
    if (kind == NoteKind::Intake) {
        note.Lines = StartNoteLines(visit, captions);
        note.Title = visit.Site.IntakeNoteTitle;
    } else {
        note.Lines = InterimNoteLines(visit, captions);
        note.Title = visit.Site.InterimNoteTitle;
    }
    // Taken last, from the finished lines, since NoteUnedited compares against it; changing the
    // lines after this would make a fresh note look edited.
    note.ComposedText = NoteText(note.Lines);
}

QString NoteText(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

// Only the text counts, so an edit that the user has fully reversed reads as unedited again.
bool NoteUnedited(const NoteEntry& note) {
    return NoteText(note.Lines) == note.ComposedText;
}

ListParameter NoteTextList(const QStringList& lines) {
    ListParameter list;
    // The lines are joined and split again so that the numbering follows the wrapped lines rather
    // than the editor's paragraphs.
    const QStringList shown = MemoLines(NoteText(lines));
    for (int i = 0; i < shown.size(); ++i)
        list.append({"\"TEXT\"," + QString::number(i + 1) + ",0", SanitizeLine(shown[i], 8)});
    return list;
}

QString NoteVisitText(const VisitDraft& visit) {
    return visit.Encounter.Location + ";" + visit.Session.ApptMatch + ";" +
           visit.Session.EncounterKind;
}

void OpenNote(VisitDraft& visit, NoteKind kind, const QStringList& captions) {
    visit.Note.Opener = kind;
    ComposeNote(visit, kind, captions);
    visit.Note.EditorOpen = true;
}

// ComposedText and the title stay behind, which is why RefreshNote checks EditorOpen before it
// compares texts.
void CancelNote(VisitDraft& visit) {
    visit.Note.Lines.clear();
    visit.Note.EditorOpen = false;
    UntickDischargeReasons(visit.Discharge);
}

NoteRefresh RefreshNote(VisitDraft& visit, const QStringList& captions) {
    NoteEntry& note = visit.Note;
    // A note that has an identifier or was submitted is final for the run and is neither replaced
    // nor opened again.
    if (!visit.Session.NoteIEN.isEmpty() || note.Submitted) return NoteRefresh::None;
    if (visit.Session.NewPatient) {
        // Only reports that the intake note is due; opening it is left to the caller. After a
        // Cancel this answer comes again, as the editor is then closed.
        if (!note.EditorOpen) return NoteRefresh::OpenIntake;
        if (!NoteUnedited(note)) return NoteRefresh::None;
        ComposeNote(visit, NoteKind::Intake, captions);
        return NoteRefresh::Recomposed;
    }
    if (!note.EditorOpen || !NoteUnedited(note)) return NoteRefresh::None;
    // The title decides which note is composed again, the interim one first if the site gives both
    // the same title. Any other title leaves the text alone.
    if (note.Title == visit.Site.InterimNoteTitle)
        ComposeNote(visit, NoteKind::Interim, captions);
    else if (note.Title == visit.Site.IntakeNoteTitle)
        ComposeNote(visit, NoteKind::Intake, captions);
    else
        return NoteRefresh::None;
    return NoteRefresh::Recomposed;
}
