/*
 * Runs the discharge note on the visit's DischargeEntry, where Reason holds the one ticked box and
 * SignEnabled says whether the note may be signed. OpenDischargeNote resets the sign state and
 * opens the editor, the tick and field handlers keep SignEnabled in step with the reason, and
 * ComposeDischargeNote puts the reason's sentence into the editor. ComposeDischarge itself changes
 * nothing and reports a problem instead of a text when required fields are empty.
 */
#include "discharge.h"

#include "dates.h"
#include "pieces.h"

#include <QRegularExpression>

namespace {

bool HasText(const QString& s) {
    return !s.trimmed().isEmpty();
}

QStringList ReasonMemoLines(const DischargeEntry& d) {
    return MemoLines(d.ReasonLines.join('\n'));
}

bool DischargedByComplete(const DischargeEntry& d) {
    return HasText(d.DischargedBy) && HasText(d.ReasonLines.join('\n'));
}

// The rule a box runs when it becomes unticked.
void Untick(DischargeEntry& d, DischargeReason reason) {
    // Only the reason lines go here; the person's name stays until another reason is ticked.
    if (reason == DischargeReason::DischargedBy) d.ReasonLines.clear();
    d.SignEnabled = false;
}

} // namespace

void OpenDischargeNote(VisitDraft& visit, const QDate& today) {
    DischargeEntry& d = visit.Discharge;
    d.SignEnabled = false;
    d.SignShown = false;
    d.Composed = false;
    d.DischargedOn = today;
    visit.Note.Opener = NoteKind::Discharge;
    visit.Note.Title = visit.Site.DischargeNoteTitle;
    visit.Note.EditorOpen = true;
}

void UntickDischargeReasons(DischargeEntry& d) {
    // Untick needs the old reason to know what to clear, so it runs before Reason is reset.
    if (d.Reason != DischargeReason::None) Untick(d, d.Reason);
    d.Reason = DischargeReason::None;
    d.Composed = false;
    d.SignShown = false;
}

void CloseDischargeNote(VisitDraft& visit) {
    UntickDischargeReasons(visit.Discharge);
    visit.Note.Lines.clear();
    visit.Note.EditorOpen = false;
}

void TickDischargeReason(DischargeEntry& d, DischargeReason reason, bool ticked) {
    if (reason == DischargeReason::None) return;
    if (!ticked) {
        // An untick for a box that is no longer the current reason is ignored, so a late signal
        // from the former box cannot clear the new choice.
        if (d.Reason != reason) return;
        Untick(d, reason);
        d.Reason = DischargeReason::None;
        return;
    }
    // Ticking the current reason again does not run its unticked rule, so its reason lines
    // survive.
    if (d.Reason != DischargeReason::None && d.Reason != reason) Untick(d, d.Reason);
    d.Reason = reason;
    // The fields of the other boxes are emptied.
    if (reason != DischargeReason::Moved) d.MovedTo.clear();
    if (reason != DischargeReason::DischargedBy) {
        d.DischargedBy.clear();
        d.ReasonLines.clear();
    }
    switch (reason) {
    case DischargeReason::Moved:
        d.SignEnabled = HasText(d.MovedTo);
        break;
    case DischargeReason::Violated:
        d.SignEnabled = true;
        break;
    case DischargeReason::DischargedBy:
        d.SignEnabled = HasText(d.DischargedBy) && !ReasonMemoLines(d).isEmpty();
        break;
    // "Other" has no field to judge, so the button keeps its state here; ComposeDischargeNote
    // enables it.
    case DischargeReason::Other:
    case DischargeReason::None:
        break;
    }
}

// Only these two reasons depend on typed fields; for the others a change leaves the button as it
// is.
void DischargeFieldsChanged(DischargeEntry& d) {
    if (d.Reason == DischargeReason::Moved) d.SignEnabled = HasText(d.MovedTo);
    if (d.Reason == DischargeReason::DischargedBy) d.SignEnabled = DischargedByComplete(d);
}

DischargeComposition ComposeDischarge(const DischargeEntry& d, const QString& clinicName) {
    DischargeComposition c;
    switch (d.Reason) {
    case DischargeReason::Moved:
        // An empty destination is refused; one of blanks is taken.
        if (d.MovedTo.isEmpty()) {
            c.Problem = DischargeProblem::NoDestination;
            break;
        }
        c.Text = "Patient has moved from the " + clinicName +
                 " service area and will be transferring anticoagulation management to " +
                 d.MovedTo;
        break;
    case DischargeReason::Violated:
        c.Text = "Patient has not maintained conditions of Anticoagulation Treatment Agreement.  "
                 "He/she has been notified that they have been discharged from this clinic, and "
                 "will no longer receive warfarin from this facility.";
        break;
    case DischargeReason::DischargedBy: {
        const QStringList lines = ReasonMemoLines(d);
        if (d.DischargedBy.isEmpty() || lines.isEmpty()) {
            c.Problem = DischargeProblem::RequiredInformation;
            break;
        }
        QString reasons;
        // Each line is preceded by a break, so the reasons "a" and "b" become "\r\na\r\nb",
        // starting below the sentence.
        for (const QString& line : lines)
            reasons += "\r\n" + line;
        c.Text = "Anticoagulation discontinued on " + Dates::ShortDate(d.DischargedOn) + " by " +
                 d.DischargedBy + " for the following reason: " + reasons + "\r\n";
        break;
    }
    case DischargeReason::Other:
        c.Text = "Patient discharged from Anticoagulation Clinic for the following reason(s): \r\n";
        c.ReasonNeeded = true;
        break;
    case DischargeReason::None:
        c.Problem = DischargeProblem::NoReason;
        break;
    }
    return c;
}

QStringList PutDischargeText(const QStringList& lines, const QString& text) {
    // "\r\n" stands first in the pattern so that the pair counts as one break and leaves no empty
    // line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    // With the lines "old" and "x", the text "A\r\nB" gives "A", "B" and "x". An empty editor
    // simply receives the text.
    return text.split(breaks) + lines.mid(1);
}

DischargeComposition ComposeDischargeNote(VisitDraft& visit) {
    DischargeEntry& d = visit.Discharge;
    const DischargeComposition c = ComposeDischarge(d, visit.Site.ClinicName);
    if (c.ReasonNeeded) d.SignEnabled = true;
    // No reason: the sign button reads "&Sign Note" again, its field hidden.
    if (c.Problem == DischargeProblem::NoReason) d.SignShown = false;
    // A refused composition returns before the editor's lines are touched, so the note stays as it
    // was.
    if (c.Problem != DischargeProblem::None) return c;
    visit.Note.Lines = PutDischargeText(visit.Note.Lines, c.Text);
    visit.Note.ComposedText = visit.Note.Lines.join("\r\n");
    d.SignEnabled = true;
    d.Composed = true;
    return c;
}

bool IsDischargeNote(const VisitDraft& visit) {
    // Without the first test, an untitled note would count as a discharge note at a site that has
    // no discharge title.
    return !visit.Note.Title.isEmpty() && visit.Note.Title == visit.Site.DischargeNoteTitle;
}
