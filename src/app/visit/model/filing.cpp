/*
 * Turns the visit draft into the values sent for filing: a numbered list for the flowsheet entry
 * and a parameter list for the encounter. FilingList gathers the entry record, the draw and
 * complication items, the comments with their status line and the letter lines. The INR shown, its
 * date and the visit kind are worked out once each in small functions that the record and the
 * status line draw on. Items are recognised by position, so empty ones are still sent, and
 * IsLetterItem depends on the order FilingList uses.
 */
#include "filing.h"

#include "dates.h"
#include "pieces.h"

#include <cstdlib>

namespace {

const char* const kHomeLab = "KovanMC";

QString OutsideLocation(const OutsideLabEntry& lab) {
    return QStringList{lab.Location, lab.Phone, lab.Fax}.join('|');
}

bool TempSave(const VisitDraft& visit) {
    return visit.Session.SaveMode == QLatin1String("TEMPSAVE");
}

QDate DateOf(const QString& text) {
    QDateTime dt;
    if (Dates::ReadDateTime(text, dt)) return dt.date();
    QDate d;
    Dates::ReadShortDate(text, d);
    return d;
}

} // namespace

// The sign is dropped, so a day early and a day late both give 1; the same day gives 0 and 5 days
// give 2.
int VisitKindFromDays(qint64 days) {
    days = std::llabs(days);
    return days == 0 ? 0 : days == 1 ? 1 : 2;
}

int VisitKindAtFiling(const VisitDraft& visit) {
    // Kind 3 is never recomputed from dates, and without a last INR date there is nothing to
    // compare, so the draft's kind stands.
    if (visit.Inr.Last.Date.isEmpty() || visit.VisitKind == 3) return visit.VisitKind;
    const QDate inr = DateOf(visit.Inr.Last.Date);
    const QDateTime& stored = visit.Profile.StoredNextDraw;
    // If either date is missing or unreadable the result is 2, the same as for a gap of more than
    // one day.
    if (!inr.isValid() || !stored.isValid()) return 2;
    return VisitKindFromDays(stored.date().daysTo(inr));
}

FiledInr FiledInrOf(const VisitDraft& visit) {
    FiledInr f;
    const InrEntry& inr = visit.Inr;
    // A past INR takes value, date and location from the outside lab. Otherwise the value is the
    // last INR, and the outside lab gives only the location, once accepted.
    if (inr.PastINR) {
        f.Location = OutsideLocation(visit.OutsideLab);
        f.Date = Dates::ShortDate(visit.OutsideLab.DateDrawn);
        f.Value = visit.OutsideLab.Inr;
    } else {
        f.Value = inr.Last.Value;
        // Without an INR value the entry is dated by the server's today, not by a leftover INR
        // date.
        f.Date = inr.Last.Value.isEmpty() ? visit.Session.ServerToday : inr.Last.Date;
        f.Location = inr.OutsideLabAccepted ? OutsideLocation(visit.OutsideLab)
                                            : QString::fromLatin1(kHomeLab);
    }
    // A missed appointment is dated by the INR it cleared.
    if (VisitKindAtFiling(visit) == 3 && !inr.Cleared.Date.isEmpty()) f.Date = inr.Cleared.Date;
    return f;
}

QString StatusText(const VisitDraft& visit) {
    const TSessionValues& s = visit.Session;
    // The order matters: a discharge replaces the whole text even during a temporary save, and a
    // temporary save hides the next draw.
    if (visit.Profile.Discharged) return "Patient d/c'd from clinic - " + s.UserStamp;
    if (TempSave(visit)) return "ENTRY IN PROGRESS - " + s.UserStamp.toLower();
    const QString prefix =
        VisitKindAtFiling(visit) == 3 ? QStringLiteral("Missed Appt; return: ") : "Next draw: ";
    // The callback is the day after the next draw and sits on a line of its own, so the user stamp
    // added at the end follows it rather than the draw text.
    const QString callback =
        visit.Return.NextDayCallback
            ? "\r\nCallback: " + Dates::ShortDate(visit.Return.NextDraw.addDays(1))
            : QString();
    const QString complex = visit.Profile.Level == ComplexityLevel::Complex
                                ? QStringLiteral("COMPLEX PATIENT\r\n")
                                : QString();
    return complex + prefix + NextDrawText(visit) + callback + " -" + s.UserStamp;
}

QStringList FiledComments(const VisitDraft& visit) {
    return MemoLines(visit.Entry.Comments.join('\n') + "\r\n" + StatusText(visit));
}

// Thirteen fields joined by "^". The second and ninth are empty and keep the later ones in place,
// so a field may be emptied but not dropped. Location and the seven daily doses use "|" inside
// their own field.
QString FlowsheetEntryRecord(const VisitDraft& visit) {
    const FiledInr inr = FiledInrOf(visit);
    const DosingSchedule& d = visit.Schedule;
    return QStringList{inr.Date,
                       QString(),
                       inr.Value,
                       inr.Location,
                       Dosing::FormatGeneral(d.PillStrength),
                       d.RecordWeeklyDose ? d.TotM : QStringLiteral("---"),
                       d.Mg.join('|'),
                       visit.Entry.PatientNotice,
                       QString(),
                       visit.Session.ProviderDUZ,
                       visit.Profile.IndicationText,
                       visit.Profile.Goal,
                       QString::number(VisitKindAtFiling(visit))}
        .join('^');
}

QString DrawAndHctItem(const VisitDraft& visit) {
    QString noDraw = visit.Profile.NoDrawDays;
    // A comparison of texts: an empty value and "0" both sort before "1" and are sent as empty.
    if (noDraw < QLatin1String("1")) noDraw.clear();
    const OutsideLabEntry& lab = visit.OutsideLab;
    const QString hct =
        lab.Hct.isEmpty()
            ? QString()
            : QStringList{lab.Hct, Dates::ShortDate(lab.DateDrawn), lab.Location}.join('|');
    // The clinic is the part of its identifier before the first ";". The third piece is always
    // empty and keeps the haematocrit in fourth place.
    return QStringList{noDraw, visit.Session.ClinicId.section(';', 0, 0), QString(), hct}.join('^');
}

QString ComplicationItem(const VisitDraft& visit, const QString& complicationText) {
    const ComplicationEntry& c = visit.Complications;
    // The empty text is still added by FilingList, so the comment count after it keeps subscript
    // 5.
    if (c.Code == 0) return {};
    return QString::number(c.Code) + "|" + Dates::ShortDate(c.Date) + "^" + complicationText;
}

ListParameter FilingList(const VisitDraft& visit, const QString& complicationText) {
    ListParameter list;
    auto add = [&list](const QString& value) {
        // Each subscript is the list's size before the append, so numbering starts at 0 and has no
        // gaps. With two comment lines, 5 holds their count, 6 and 7 the lines, 8 the letter
        // count, and the letter starts at 9.
        list.append({QString::number(list.size()), value});
    };
    add(visit.Session.PatientDFN);
    add(FlowsheetEntryRecord(visit));
    add(visit.Session.SaveMode);
    add(DrawAndHctItem(visit));
    add(ComplicationItem(visit, complicationText));
    const QStringList comments = FiledComments(visit);
    add(QString::number(comments.size()));
    for (const QString& line : comments)
        add(line);
    const QStringList& letter = visit.Letter.Instructions;
    add(QString::number(letter.size()));
    for (const QString& line : letter)
        add(line);
    return list;
}

// A value of exactly kMaxWireValue characters still fits. An empty result means that nothing is
// too long.
QString FirstOverlongValue(const ListParameter& list) {
    for (const auto& [subscript, value] : list)
        if (value.size() > kMaxWireValue) return subscript;
    return {};
}

bool IsLetterItem(const VisitDraft& visit, const QString& subscript) {
    bool ok = false;
    const int item = subscript.toInt(&ok);
    // Six items come before the comments and the letter count follows them: with two comment
    // lines, 8 is the count and 9 the first letter line. The comments are built again here, so the
    // draft must not have changed since FilingList ran.
    return ok && item > 6 + int(FiledComments(visit).size());
}

QString EncounterLocationFor(const VisitDraft& visit) {
    const SiteParameters& site = visit.Site;
    const QString& code = visit.Encounter.VisitCode;
    // The empty check keeps a visit without a code from matching a site code that is itself empty.
    const bool remote =
        !code.isEmpty() && (code == site.SimplePhoneVisitCode ||
                            code == site.ComplexPhoneVisitCode || code == site.LetterVisitCode);
    return remote ? site.TelephoneLocation : site.ClinicLocation;
}

QStringList EncounterFilingParams(const VisitDraft& visit) {
    const TSessionValues& s = visit.Session;
    const EncounterEntry& e = visit.Encounter;
    const QString& cosigner = visit.Note.Cosigner;
    // With cosigner 12 and user 34 this gives "12~34"; without a cosigner the user stands alone.
    const QString provider = cosigner.isEmpty() ? s.ProviderDUZ : cosigner + "~" + s.ProviderDUZ;
    const QString block = QStringList{provider, visit.Site.EncounterParameter, e.VisitCode,
                                      e.Icd.trimmed(), e.Rdv.AnswersText()}
                              .join('|');
    // The seven parameters are told apart by position, so an empty one must still be passed.
    return {s.PatientDFN,
            block,
            e.Location,
            s.ApptMatch,
            s.EncounterKind,
            s.EncounterIndication,
            visit.Site.AutoPrimaryIndicationCode + "^" + visit.Site.AutoPrimaryIndicationText};
}

QString ConsultToComplete(const QStringList& consults, int highlighted) {
    // A single consult is taken whatever is highlighted. With several, the highlighted row
    // decides, and an index outside the list gives an empty text, as does an empty list.
    if (consults.size() == 1) return consults.first().section('^', 1, 1);
    if (highlighted < 0 || highlighted >= consults.size()) return {};
    return consults.at(highlighted).section('^', 1, 1);
}
