/*
 * Turns a snapshot of the visit into the subscripted list that carries the patient's header.
 * HeaderUpdateList wraps the memo texts through MemoLines, joins their lines with carets and puts
 * the caret-joined HeaderLine under subscript 1. HeaderLine takes its next draw piece from
 * NextDrawText, which appends AppointmentTimeText when a time applies.
 */
#include "headerupdate.h"

#include "dates.h"
#include "pieces.h"

namespace {

// The memo's lines as they are sent, joined by "^".
QString SentLines(const QStringList& paragraphs) {
    return MemoLines(paragraphs.join('\n')).join('^');
}

bool ReminderHeld(const PatientProfile& p) {
    return p.Reminder == ReminderState::Held;
}

} // namespace

QString AppointmentTimeText(const QTime& time) {
    const QString longTime = Dates::LongTime(time);
    const qsizetype blank = longTime.indexOf(' ');
    // A long time of "2:30:00 PM" is cut to "2:30" and gets "PM" back; one without a blank ends in
    // the added blank.
    return longTime.section(':', 0, 1) + " " + (blank < 0 ? QString() : longTime.mid(blank + 1));
}

QString NextDrawText(const VisitDraft& visit) {
    if (visit.Profile.Discharged) return {};
    QString text = Dates::ShortDate(visit.Return.NextDraw);
    if (HasAppointmentTime(visit)) text += "@" + AppointmentTimeText(visit.Return.AppointmentTime);
    return text;
}

QString HeaderLine(const VisitDraft& visit) {
    const PatientProfile& p = visit.Profile;
    // A held reminder whose memo yields no lines goes out without its date.
    const bool reminderDated = ReminderHeld(p) && !MemoLines(p.ReminderLines.join('\n')).isEmpty();
    // The receiver can tell pieces apart by position alone, so the empty strings keep places 15
    // and 17. A discharged patient has 2 in piece 10 whatever the stored complexity.
    const QStringList pieces = {
        visit.Session.PatientDFN,
        p.Goal,
        p.IndicationText + "=" + p.IndicationCode,
        NextDrawText(visit),
        p.StartDate,
        p.StopDate,
        p.Duration,
        p.SignedAgreementTicked ? QStringLiteral("Y") : QStringLiteral("N"),
        p.OrientationDate,
        QString::number(p.Discharged ? 2 : p.Complexity),
        p.MessagePermission,
        p.TakesAMMeds,
        p.StoredEntryState,
        QString::number(p.FeeBasis),
        QString(),
        visit.Session.ProviderDUZ,
        QString(),
        reminderDated ? Dates::ShortDate(p.ReminderDate) : QString(),
        QStringLiteral("0"),
        visit.Return.NextDayCallback ? QStringLiteral("1") : QStringLiteral("0"),
    };
    return pieces.join('^');
}

ListParameter HeaderUpdateList(const VisitDraft& visit) {
    const PatientProfile& p = visit.Profile;
    // A subscript is kept even when its value is empty, so withheld people still leave a blank
    // "4".
    return {
        {"0", visit.Session.PatientDFN},
        {"1", HeaderLine(visit)},
        {"2", SentLines(p.SpecialInstructions)},
        {"3", SentLines(p.Risks)},
        {"4", p.PeoplePermitted ? SentLines(p.People) : QString()},
        {"5", ReminderHeld(p) ? SentLines(p.ReminderLines) : QString()},
        {"6", p.BridgingEligible ? QStringLiteral("1") : QStringLiteral("0")},
        {"7", SentLines(p.BridgingMemo.value_or(p.BridgingComments))},
        {"8", visit.Session.ClinicId.section(';', 0, 0)},
    };
}
