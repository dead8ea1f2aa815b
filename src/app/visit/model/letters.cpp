/*
 * Composes the text and parameters of the completed visit and missed appointment letters, and the
 * parameters of lab orders. The dose choices act on a LetterEntry: ticking a box discards the
 * text, and ComposeDoseInstruction or ChooseNoChange writes a new instruction at its top and marks
 * it composed. CompletedVisitParams and MissedAppointmentParams then add their own entries to the
 * shared CommonParams. The order functions build the parameters for a test and read the first line
 * of the reply.
 */
#include "letters.h"

#include "dates.h"
#include "exceptions.h"
#include "pieces.h"

#include <QRegularExpression>

namespace Letters {
namespace {

QStringList SplitText(const QString& text) {
    // The two-character break is listed first so that it counts as one; otherwise each would leave
    // an empty line behind.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

// The first line of the letter's text becomes the instruction (which may be several lines).
void SetFirstLine(QStringList& text, const QString& instruction) {
    if (!text.isEmpty()) text.removeFirst();
    // An instruction that ends in a line break splits into a last empty item, which puts a blank
    // line between it and the text that follows.
    text = SplitText(instruction) + text;
}

// A date as the header shows it, in the long date format; the text itself when it is no date.
QString LongDateOf(const QString& shown) {
    QDateTime dt;
    // The header date is kept as text, so it has to be read back before it can be reformatted.
    if (Dates::ReadDateTime(shown, dt)) return Dates::LongDate(dt.date());
    return shown;
}

// The parameters both letters carry.
LetterParams CommonParams(const VisitDraft& visit, const QDate& today) {
    const SiteParameters& site = visit.Site;
    LetterParams p;
    p["Heading1"] = site.LetterHeading;
    p["siteadr1"] = site.SiteAddress1;
    p["FAX"] = "FAX:      " + site.LetterFax;
    // Without a second address line the third moves up into siteadr2, so the letterhead shows no
    // gap, and siteadr3 is not set.
    if (!site.SiteAddress2.isEmpty()) {
        p["siteadr2"] = site.SiteAddress2;
        p["siteadr3"] = site.SiteAddress3;
    } else {
        p["siteadr2"] = site.SiteAddress3;
    }
    p["X"] = visit.Session.SalutationName;
    p["Date"] = visit.Inr.Last.Date;
    p["adr1"] = visit.Address.Sadr1;
    p["adr2"] = visit.Address.Sadr2;
    p["adr3"] = visit.Address.Sadr3;
    p["adr4"] = visit.Address.CSZ;
    p["TDate"] = today.toString(QStringLiteral("MMMM dd, yyyy"));
    p["NextAppt"] = NextDrawSentence(visit);
    p["clinic"] = site.LetterClinicName;
    p["phone"] = site.LetterPhone;
    p["TollFreeTag"] = site.TollFreePhone.isEmpty() ? QString() : "or call Toll-free:";
    p["TollFree"] = site.TollFreePhone;
    p["sig"] = site.LetterSignatureName;
    p["title"] = site.LetterSignatureTitle;
    return p;
}

} // namespace

QString HoldInstruction(int days, const QString& today) {
    const QString start =
        "Please HOLD (do not take any Warfarin (Coumadin)) as you were directed on " + today;
    if (days <= 1) return start + ".  Then continue with the schedule below.\r\n";
    if (days == 2) return start + " and the next day.  Then continue with the schedule below.\r\n";
    // Today is counted among the days, so 4 reads "and for the next 3 days". Zero or less is
    // worded like a single day above.
    return start + " and for the next " + QString::number(days - 1) + " days.  \r\n\r\n" +
           "Then continue with the schedule below.\r\n";
}

QString TakeInstruction(const QString& strength, const QString& tablets, const QString& today) {
    return "Using a " + strength + "mg tablet please take " + tablets + " tablets on " + today +
           ".  Then continue with the schedule below.\r\n";
}

void ChooseMedsChanged(LetterEntry& letter) {
    letter.Change = MedicationChange::Changed;
    // The letter counts as unfinished again until an instruction is composed.
    letter.Composed = false;
}

void TickDoseBox(LetterEntry& letter, DoseBox box, bool ticked) {
    // Indexed by the enum's value, so the order here must follow that of DoseBox.
    bool* const boxes[] = {&letter.Hold, &letter.Take, &letter.WeeklySchedule};
    *boxes[int(box)] = ticked;
    // Unticking stops here and keeps the typed amounts and the text.
    if (!ticked) return;
    // The boxes exclude one another: ticking one unticks the other two and drops their amounts, so
    // a stale number cannot reach the next instruction.
    if (box != DoseBox::Hold) {
        letter.Hold = false;
        letter.HoldDays.clear();
    }
    if (box != DoseBox::Take) {
        letter.Take = false;
        letter.TakeTablets.clear();
    }
    if (box != DoseBox::WeeklySchedule) letter.WeeklySchedule = false;
    letter.Text.clear();
    letter.Composed = false;
}

void CloseCompletedVisit(LetterEntry& letter) {
    letter.Open = LetterKind::None;
    // Only Unchanged is reset; a choice of Changed outlives the closing of the letter.
    if (letter.Change == MedicationChange::Unchanged) letter.Change = MedicationChange::Unset;
    letter.Hold = letter.Take = letter.WeeklySchedule = false;
    letter.HoldDays.clear();
    letter.TakeTablets.clear();
    letter.DoseInstruction.clear();
    letter.Text.clear();
    letter.Composed = false;
}

void ChooseNoChange(LetterEntry& letter) {
    letter.Change = MedicationChange::Unchanged;
    letter.DoseInstruction = kNoChangeInstruction;
    letter.ClosingNote = kNoChangeClosing;
    // Emptied first, so the standard instruction is all that remains and earlier additions are
    // dropped.
    letter.Text.clear();
    SetFirstLine(letter.Text, letter.DoseInstruction);
    letter.Composed = true;
}

DoseProblem ComposeDoseInstruction(LetterEntry& letter, const QString& strength,
                                   const QDate& today) {
    // Both checks run before anything is written, so a refusal leaves the letter as it was.
    if (letter.Hold && letter.HoldDays.isEmpty()) return DoseProblem::HoldDaysNeeded;
    if (letter.Take && letter.TakeTablets.isEmpty()) return DoseProblem::TabletsNeeded;
    const QString day = Dates::LongDate(today);
    if (letter.Hold) {
        letter.DoseInstruction = HoldInstruction(StrToInt(letter.HoldDays), day);
        letter.ClosingNote = kHoldClosing;
    }
    if (letter.Take) {
        letter.DoseInstruction = TakeInstruction(strength, letter.TakeTablets, day);
        letter.ClosingNote = QString::fromUtf16(kChangeClosing);
    }
    if (letter.WeeklySchedule) {
        letter.DoseInstruction = kWeeklyInstruction;
        letter.ClosingNote = QString::fromUtf16(kChangeClosing);
    }
    // Replaces the first line and keeps those after it. With no box ticked, the DoseInstruction
    // already held is used again.
    SetFirstLine(letter.Text, letter.DoseInstruction);
    letter.Composed = true;
    return DoseProblem::None;
}

// Turns decimal quarters into fraction signs: "1.5" gives 1½ and "0.25" gives ¼, without the zero.
// The fraction is compared as text, so "1.50" comes back unchanged.
QString TabletText(const QString& tablets) {
    const int dot = int(tablets.indexOf('.'));
    if (dot < 0) return tablets;
    const QString whole = tablets.left(dot);
    const QString fraction = tablets.mid(dot + 1);
    QString sign;
    if (fraction == QLatin1String("5"))
        sign = QChar(0xBD);
    else if (fraction == QLatin1String("25"))
        sign = QChar(0xBC);
    else if (fraction == QLatin1String("75"))
        sign = QChar(0xBE);
    else
        return tablets;
    return (whole == QLatin1String("0") ? QString() : whole) + sign;
}

int DrawTimeMode(const SiteParameters& site) {
    // A site without the setting gets mode 0, which ends the sentence with a plain full stop.
    return site.DrawTimeMode.isEmpty() ? 0 : StrToInt(site.DrawTimeMode);
}

QString NextDrawSentence(const VisitDraft& visit) {
    QString s = Dates::LongDate(visit.Return.NextDraw);
    if (HasAppointmentTime(visit)) {
        const QTime t = visit.Return.AppointmentTime;
        // Twelve-hour clock: hours 0 and 12 both show as 12, and 13:05 becomes "01:05 " before the
        // designator.
        const int hour = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        s += " at " +
             QStringLiteral("%1:%2 ")
                 .arg(hour, 2, 10, QLatin1Char('0'))
                 .arg(t.minute(), 2, 10, QLatin1Char('0')) +
             (t.hour() < 12 ? Dates::AmDesignator() : Dates::PmDesignator());
    }
    switch (DrawTimeMode(visit.Site)) {
    case 0:
    case 1:
        return s + ".";
    case 2:
        return s + " in the morning.";
    case 3:
        return s + " in the afternoon.";
    case 4:
        return s + " per Lab procedures as directed.";
    default:
        // An unlisted mode leaves the sentence without a full stop.
        return s;
    }
}

QString CompletedVisitText(const LetterEntry& letter) {
    return letter.Text.join(QStringLiteral("\r\n"));
}

QString MissedAppointmentText(const LetterEntry& letter) {
    return MemoLines(letter.MissedInstructions.join('\n')).join(QStringLiteral("\r\n"));
}

LetterParams CompletedVisitParams(const VisitDraft& visit, const QDate& today) {
    static const QStringList kDays{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    LetterParams p = CommonParams(visit, today);
    const DosingSchedule& s = visit.Schedule;
    // The date decides: without one the sentence is left out, even if a value is present.
    p["INR"] = visit.Inr.Last.Date.isEmpty() ? QString()
                                             : "Your last INR was " + visit.Inr.Last.Value +
                                                   " taken on " + LongDateOf(visit.Inr.Last.Date);
    // Day 0 is Sunday, and the schedule's lists must run in the same order. Each day fills two
    // keys, such as SUNT for tablets and SUNM for milligrams.
    for (int i = 0; i < kDays.size(); ++i) {
        p[kDays[i] + "T"] = TabletText(s.Tablets.value(i));
        p[kDays[i] + "M"] = s.Mg.value(i);
    }
    p["addtext"] = CompletedVisitText(visit.Letter);
    p["ProvN"] = visit.Session.ProviderName;
    p["MNote"] = visit.Letter.ClosingNote;
    p["Dose"] =
        "Your weekly Warfarin (Coumadin) dose is (using a " + s.StrengthText + " mg tablet):";
    return p;
}

LetterParams MissedAppointmentParams(const VisitDraft& visit, const QDate& today) {
    LetterParams p = CommonParams(visit, today);
    p["MAppt"] = Dates::LongDate(visit.Letter.MissedDate);
    p["addinfo"] = MissedAppointmentText(visit.Letter);
    return p;
}

void PreviewCompletedVisit(VisitDraft& visit) {
    // The whole letter is stored as one item with line breaks inside it, not as one item per line.
    visit.Letter.Instructions = {CompletedVisitText(visit.Letter)};
}

void PreviewMissedAppointment(VisitDraft& visit) {
    // Previewing is not read-only: it turns the visit into a missed appointment, as the flag
    // button does, but without clearing the INR.
    visit.VisitKind = 3;
    // The lines are joined as they stand, whereas MissedAppointmentText wraps them for the letter.
    visit.Letter.Instructions = {visit.Letter.MissedInstructions.join(QStringLiteral("\r\n"))};
}

} // namespace Letters

namespace Orders {

// Unlike the header's NextDrawText, this writes a 24-hour time, such as "@14:30", and does not
// test for a discharged patient.
QString DrawText(const VisitDraft& visit) {
    QString text = Dates::ShortDate(visit.Return.NextDraw);
    if (HasAppointmentTime(visit))
        text += "@" + visit.Return.AppointmentTime.toString(QStringLiteral("HH:mm"));
    return text;
}

QString OrderItem(const SiteParameters& site, const QString& test) {
    if (test == QLatin1String("INR")) return site.InrOrderItem;
    if (test == QLatin1String("CBC")) return site.CbcOrderItem;
    // An unknown test yields an empty item, which OrderParams passes on in fourth place.
    return {};
}

QStringList OrderParams(const VisitDraft& visit, const QString& test, const QString& provider) {
    return {visit.Session.PatientDFN, provider, visit.Encounter.Location,
            OrderItem(visit.Site, test), DrawText(visit)};
}

bool OrderRefused(const QString& firstLine, QString* reason) {
    // Only a first piece of exactly "0" is a refusal: "0^No provider" returns true with "No
    // provider" as the reason. Otherwise reason is left untouched, and a caller that does not need
    // it may pass null.
    if (GetPiece(firstLine, '^', 1) != QLatin1String("0")) return false;
    if (reason) *reason = GetPiece(firstLine, '^', 2);
    return true;
}

} // namespace Orders
