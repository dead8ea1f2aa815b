/*
 * Applies the user's choices on the preference, discharge, draw-day and reminder controls to the
 * visit's plain data. Each function changes the stored values together with the header texts that
 * show them, so the two stay in step. SetDischarged also reaches into the orders and the return
 * date, and ApplyPreferences later respects the discharged state it leaves.
 */
#include "visitdraft.h"

#include "dates.h"
#include "recordlogic.h"

namespace {

// The value a box gives: the loaded value while the box still shows what it showed at load
// (a value such as "0" ticks no box), else the box's own value.
QString BoxValue(bool ticked, const QString& tickedValue, const QString& untickedValue,
                 const QString& loaded) {
    // With "2" for ticked and "1" for unticked, a loaded "0" under an unticked box stays "0"
    // instead of becoming "1". A loaded "2" whose box was unticked no longer matches and gives
    // "1".
    if (!loaded.isEmpty() && (loaded == tickedValue) == ticked) return loaded;
    return ticked ? tickedValue : untickedValue;
}

} // namespace

bool HasAppointmentTime(const VisitDraft& visit) {
    return visit.Site.AppointmentTimesOn() && visit.Return.AppointmentTime.isValid();
}

bool ApplyPreferences(PatientProfile& p) {
    p.TakesAMMeds =
        BoxValue(p.MorningMeds, QStringLiteral("1"), QStringLiteral("0"), p.LoadedTakesAMMeds);

    p.MessagePermission = BoxValue(p.MessageMachine, QStringLiteral("2"), QStringLiteral("1"),
                                   p.LoadedMessagePermission);
    if (p.MessageMachine)
        p.Texts.Message = QStringLiteral("OK to leave anticoag information on answering machine. ");
    else
        p.Texts.Message = QStringLiteral(
            "Pt has not given permission to leave anticoag messages on answering machine. ");

    // The level chosen; a discharged patient counts as inactive.
    if (p.Level == ComplexityLevel::Standard) {
        p.Texts.ComplexShown = false;
        p.Complexity = 0;
    } else if (p.Level == ComplexityLevel::Complex) {
        p.Texts.ComplexShown = true;
        p.Complexity = 1;
    }
    // Must follow the choice of level, so that a discharged patient stays at 2 whatever level is
    // set.
    if (p.Discharged) p.Complexity = 2;

    p.SignedAgreement = p.SignedAgreementTicked ? QStringLiteral("Y") : QStringLiteral("N");
    p.Texts.Sign = p.SignedAgreementTicked ? QStringLiteral("Pt has a signed agreement.")
                                           : QStringLiteral("NO signed agreement");

    if (!p.PeoplePermitted) return false;
    p.PeopleText.clear();
    const QStringList lines = MemoTextLines(p.People.join('\n'));
    if (lines.isEmpty()) {
        // Unticking the box empties the list.
        p.PeoplePermitted = false;
        p.People.clear();
        return false;
    }
    p.PeopleText = PeopleSentence(lines);
    // The sentence is already stored here, but the header label keeps its former text until the
    // user has been asked for the people.
    if (lines.first().isEmpty()) return true;
    p.Texts.People = "OK to leave anticoag message with " + PeopleLabelText(p.PeopleText);
    return false;
}

void SetDischarged(VisitDraft& visit, bool discharged) {
    PatientProfile& p = visit.Profile;
    p.Discharged = discharged;
    if (discharged) {
        // A discharge sets a definite stop date, so the "Indefinite" tick cannot remain.
        p.Undetermined = false;
        p.StopDate = Dates::ShortDate(Dates::Today());
        p.Texts.Complex = QStringLiteral("Inactive Patient");
        p.Texts.ComplexShown = true;
        p.Level = ComplexityLevel::Neither;
        p.Complexity = 2;
        visit.Orders.Inr = false;
        visit.Orders.Cbc = false;
        return;
    }
    p.StopDate.clear();
    p.Texts.Complex = QStringLiteral("Complex Patient");
    p.Texts.ComplexShown = false;
    p.Level = ComplexityLevel::Standard;
    // Back in the clinic at once, also without a later Apply.
    p.Complexity = 0;
    // The INR order comes back only where the site has an order item for it; the CBC order stays
    // off until it is ticked.
    visit.Orders.Inr = !visit.Site.InrOrderItem.isEmpty();
    visit.Orders.Cbc = false;
    // The record's stored return date is used again if there is one, otherwise today.
    visit.Return.NextDraw = p.StoredNextDraw.isValid() ? p.StoredNextDraw.date() : Dates::Today();
}

// Rebuilds digits and label from the ticks: Monday and Wednesday give "13" and "Mon Wed". With no
// tick both are empty, yet the restrictions still count as set.
void AcceptDrawRestrictions(PatientProfile& p) {
    static const char* const names[] = {"Mon", " Tues", " Wed", " Thurs", " Fri"};
    p.NoDrawDays.clear();
    p.Texts.NoDraw.clear();
    for (int d = 0; d < 5; ++d) {
        if (!p.NoDrawTicks[size_t(d)]) continue;
        p.NoDrawDays += QString::number(d + 1);
        p.Texts.NoDraw += QLatin1String(names[d]);
    }
    p.RestrictionsSet = true;
    p.Texts.NoDrawShown = true;
}

// Clears the ticks and hides the panel, but leaves NoDrawDays and the label text as they were.
void CancelDrawRestrictions(PatientProfile& p) {
    p.RestrictDrawDays = false;
    p.NoDrawTicks = {};
    p.RestrictionsSet = false;
    p.Texts.NoDrawShown = false;
}

void HoldReminder(PatientProfile& p) {
    p.Reminder = ReminderState::Held;
}

void ClearReminder(PatientProfile& p) {
    p.Reminder = ReminderState::Cleared;
    p.ReminderLines.clear();
    p.ReminderDate = Dates::Today();
}

QString TakeReminderNotice(PatientProfile& p) {
    if (p.Reminder != ReminderState::NoticePending) return {};
    // The state changes before the text is returned, so a second call finds nothing pending and
    // gives an empty text.
    p.Reminder = ReminderState::Held;
    return p.ReminderNotice;
}
