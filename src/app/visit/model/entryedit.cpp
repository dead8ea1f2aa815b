/*
 * Reopens a filed entry, stamps the edited comments and builds the list that logs the change.
 * OpenEntryForEdit sets the status line aside in visit.Edit, and EditedComments puts it back after
 * the new stamp. The resulting comments feed both EntryLogList and ApplyEntryEdit, which finds the
 * entry again through the row kept in visit.Edit.
 */
#include "entryedit.h"

#include "dates.h"

namespace {

QString FirstWord(const QString& line) {
    return line.section(' ', 0, 0);
}

bool BeginsWithStatus(const QString& line) {
    return line.startsWith(QLatin1String("Next")) || line.startsWith(QLatin1String("Missed"));
}

// Row 1 is Entries[0]. The header row and rows past the end give null. The pointer refers into the
// list and must not be kept across a change to its size.
FlowsheetEntry* EntryAt(VisitDraft& visit, int row) {
    const int index = row - 1;
    return index >= 0 && index < visit.Flow.EntryCount() ? &visit.Flow.Entries[index] : nullptr;
}

} // namespace

QStringList OpenEntryForEdit(VisitDraft& visit, int row) {
    EntryEditing& edit = visit.Edit;
    const FlowsheetEntry* entry = EntryAt(visit, row);
    // Reset before the lookup, so a row without an entry or comments cannot carry the status line
    // of the one opened before.
    edit = EntryEditing();
    edit.Row = row;
    if (!entry) return {QString()};
    edit.EntryId = entry->Id;
    edit.RowDate = entry->InrDate;

    QStringList lines = entry->Comments;
    if (lines.isEmpty()) return {QString()};
    const QString last = lines.last();
    const QString word = FirstWord(last);
    if (word == QLatin1String("Next") || word == QLatin1String("Missed")) {
        edit.Trailer = last;
        lines.removeLast();
    } else if (word == QLatin1String("Edited")) {
        // An earlier edit: the status line stands before its stamp.
        if (lines.size() > 1 && BeginsWithStatus(lines[lines.size() - 2])) {
            // Only the status line is taken out; the earlier stamp stays last among the lines to
            // edit, as part of the history.
            edit.Trailer = lines[lines.size() - 2];
            lines.removeAt(lines.size() - 2);
        }
    } else {
        // A last line starting with none of these words is taken as the draw text without its
        // label, so the label is added.
        edit.Trailer = "Next draw: " + last;
        lines.removeLast();
    }
    return lines;
}

QStringList EditedComments(const EntryEditForm& form, const QString& userStamp,
                           const QDateTime& now, const QString& trailer) {
    QStringList lines = form.Comments;
    const QString today = Dates::ShortDate(now.date());
    if (form.RemoveComplications)
        lines << "Complication entry deleted by: " + userStamp + " on " + today;
    if (form.DeleteEntry) {
        lines << "Entry deleted by: " + userStamp + " on " + today;
    } else {
        lines << "Edited by: " + userStamp + " - " + today + " " + Dates::LongTime(now.time());
        // The status line goes after the stamp so that the next opening finds it in last place. A
        // deleted entry gets none.
        if (!trailer.isEmpty()) lines << trailer;
    }
    return lines;
}

ListParameter EntryLogList(const VisitDraft& visit, const EntryEditForm& form,
                           const QStringList& comments) {
    ListParameter list = {
        {"0", visit.Session.PatientDFN},
        {"1", visit.Edit.EntryId},
        {"2", Dates::ShortDate(form.Date)},
        {"3", form.Inr},
        {"4", form.Notice},
        {"5", form.Twd},
        {"6", visit.Session.ProviderDUZ},
        {"7", QString::number(comments.size())},
    };
    // Three comment lines take subscripts 8 to 10, and item 7 holds the 3. The count and the lines
    // must come from the same list.
    for (qsizetype i = 0; i < comments.size(); ++i)
        list.append({QString::number(8 + i), comments[i]});
    return list;
}

QString EntryLogOption(const EntryEditForm& form) {
    return form.RemoveComplications ? QStringLiteral("0") : QString();
}

void ApplyEntryEdit(VisitDraft& visit, const EntryEditForm& form, const QStringList& comments) {
    FlowsheetEntry* entry = EntryAt(visit, visit.Edit.Row);
    if (!entry) return;
    entry->InrDate = Dates::ShortDate(form.Date);
    entry->Inr = form.Inr;
    entry->PatientNotice = form.Notice;
    entry->WeeklyMg = form.Twd;
    entry->Comments = comments;
    if (form.RemoveComplications) entry->Complications.clear();
    // Comes last because it is worked out from all the entries, including the date and INR just
    // replaced.
    visit.Flow.OutsideINRQuery = OutsideInrQueryOf(visit.Flow.Entries, Dates::Now());
}
