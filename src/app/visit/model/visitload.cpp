/*
 * Carries the results read at start-up into the visit draft. Profile pieces arrive through a sink
 * that writes straight into the draft, so each value lands as it is read. The steps build on one
 * another: the profile loader is given the patient name that TakePatient stored, and TakeFlowsheet
 * resumes a saved entry only when the profile reports one, so TakeProfile has to run before it.
 * New-patient set-up likewise reads the server's date from the session.
 */
#include "visitload.h"

#include "dates.h"
#include "profile.h"

namespace {

// The profile's effects, written into the visit in the order they are read.
class DraftProfileSink : public ProfileSink {
public:
    // `p` refers to the profile inside the same draft as `v`, so a change made through either is
    // seen through the other. The draft has to outlive the sink.
    explicit DraftProfileSink(VisitDraft& visit) : v(visit), p(visit.Profile) {}

    void ApplyBridgingEligible() override { p.BridgingEligible = true; }
    void ApplyBridgingComments(const QStringList& comments) override {
        p.BridgingComments = comments;
    }
    void ApplyReminderText(const QStringList& lines) override { p.ReminderLines = lines; }
    void ApplyGoal(const QString& goal) override { p.Goal = goal; }
    // The text is replaced on each call, but the first code wins: with code "A" already in the
    // profile, a call bringing "B" changes the text and leaves "A".
    void ApplyIndication(const QString& text, const QString& code) override {
        p.IndicationText = text;
        if (p.IndicationCode.isEmpty()) p.IndicationCode = code;
    }
    // Midnight stands for "no time given": a next draw at 00:00 sets the date alone, while 10:30
    // also sets the appointment time if the site uses appointment times. StoredNextDraw keeps the
    // full value in both cases.
    void ApplyNextDraw(const QDateTime& nextDraw) override {
        p.StoredNextDraw = nextDraw;
        v.Return.NextDraw = nextDraw.date();
        if (v.Site.AppointmentTimesOn() && nextDraw.time() != QTime(0, 0))
            v.Return.AppointmentTime = nextDraw.time();
    }
    void ApplyStartDate(const QString& text) override { p.StartDate = text; }
    void ApplyStopDate(const QString& text, StopDateKind kind) override {
        p.StopDate = text;
        if (kind == StopDateKind::Indefinite) {
            p.Undetermined = true;
        } else if (kind == StopDateKind::Inactive) {
            // Complexity 2 can discharge the patient as well, so a patient already discharged is
            // skipped. The caption is written after SetDischarged and therefore stands whatever
            // that call sets.
            if (!p.Discharged) SetDischarged(v, true);
            p.Texts.Complex = QStringLiteral("Inactive Patient");
        }
    }
    void ApplyDuration(const QString& text) override { p.Duration = text; }
    // Value and label are judged separately: "Y" with an empty label ticks the box, yet leaves the
    // stored value and the caption as they were.
    void ApplySignedAgreement(const QString& value, const QString& label) override {
        if (value == QLatin1String("Y")) p.SignedAgreementTicked = true;
        if (!label.isEmpty()) {
            p.SignedAgreement = value;
            p.Texts.Sign = label;
        }
    }
    void ApplyOrientationDate(const QString& text) override { p.OrientationDate = text; }
    void ApplyComplexity(int complexity) override {
        switch (complexity) {
        case 0:
            p.Texts.ComplexShown = false;
            p.Level = ComplexityLevel::Standard;
            break;
        case 1:
            p.Texts.Complex = QStringLiteral("Complex Patient");
            p.Texts.ComplexShown = true;
            p.Level = ComplexityLevel::Complex;
            break;
        case 2:
            p.Texts.Complex = QStringLiteral("Inactive Patient");
            p.Texts.ComplexShown = true;
            p.Level = ComplexityLevel::Neither;
            if (!p.Discharged) SetDischarged(v, true);
            break;
        // An unknown number, say 7, leaves level and caption alone but is still stored as the
        // complexity below.
        default:
            break;
        }
        p.Complexity = complexity;
    }
    // The loaded and the current permission start out equal. Only 2 ticks the machine box, and the
    // tick has to be set before ApplyPreferences so that the call sees it.
    void ApplyAnsweringMachinePermission(int value) override {
        p.LoadedMessagePermission = p.MessagePermission = QString::number(value);
        if (value != 2) return;
        p.MessageMachine = true;
        ApplyPreferences(p);
    }
    // Works like the message permission, except that here 1 is the value that ticks the box.
    void ApplyMorningMeds(int value) override {
        p.LoadedTakesAMMeds = p.TakesAMMeds = QString::number(value);
        if (value != 1) return;
        p.MorningMeds = true;
        ApplyPreferences(p);
    }
    void ApplyEntryState(const QString& state) override { p.StoredEntryState = state; }
    // The flag is set for a fee basis of 0 too, so it tells "a value was read" apart from the
    // number itself.
    void ApplyFeeBasis(int feeBasis) override {
        p.FeeBasis = feeBasis;
        p.FeeBasisChosen = true;
    }
    void ApplyFeeBasisExpiry(const QDate& date) override { p.FeeBasisExpiry = date; }
    void ApplyStandingOrderExpiry(const QDate& date) override { p.StandingOrderExpiry = date; }
    void ApplyReminder(const QDate& date, ReminderState state, const QString& notice) override {
        p.ReminderDate = date;
        p.Reminder = state;
        p.ReminderNotice = notice;
    }
    void ApplyNoDrawDays(const QString& days, const std::array<bool, 5>& ticked,
                         const QString& label) override {
        p.NoDrawDays = days;
        // Days are only added: a false entry does not clear a tick that is already there.
        for (size_t d = 0; d < 5; ++d)
            if (ticked[d]) p.NoDrawTicks[d] = true;
        p.Texts.NoDraw = label;
        p.Texts.NoDrawShown = true;
        p.RestrictionsSet = true;
    }
    void ApplyPeople(const QStringList& lines) override { p.People = lines; }
    void ApplyRisks(const QStringList& lines) override { p.Risks = lines; }
    void ApplySpecialInstructions(const QStringList& lines) override {
        p.SpecialInstructions = lines;
    }

private:
    VisitDraft& v;
    PatientProfile& p;
};

} // namespace

void TakePatient(VisitDraft& visit, const PatientInfo& patient) {
    TSessionValues& s = visit.Session;
    s.PatientName = patient.PatientName;
    s.PatientSex = patient.PatientSex;
    s.ServerToday = patient.ServerToday;
    s.ClinicId = patient.ClinicId;
    s.StartClinicId = patient.ClinicId;
    s.IdleSeconds = patient.IdleSeconds;
    s.ApptMatch = patient.ApptMatch;
    visit.NameCaption = patient.NameCaption;
    visit.SSN = patient.SSN;
    QDate today;
    // An unreadable server date leaves the date drawn as it was.
    if (Dates::ReadShortDate(patient.ServerToday, today)) visit.OutsideLab.DateDrawn = today;
    visit.Complications.Date = Dates::Today();
}

// The local `parsed` is dropped on return; what lasts is what the sink wrote into the draft.
void TakeProfile(VisitDraft& visit, const QStringList& profileLines) {
    Profile parsed;
    DraftProfileSink sink(visit);
    LoadProfile(profileLines, visit.Session.PatientName, parsed, sink);
}

bool HasMessagePeople(const VisitDraft& visit) {
    const QStringList& people = visit.Profile.People;
    // Only the first line counts: an empty first line followed by a filled one gives false.
    return !people.isEmpty() && !people.first().isEmpty();
}

void TakeMessagePeople(VisitDraft& visit) {
    visit.Profile.PeoplePermitted = true;
    ApplyPreferences(visit.Profile);
}

void SetInitialSchedule(VisitDraft& visit, const QString& storedSchedule,
                        const QString& entryStrength, bool hasLastEntry) {
    DosingSchedule s = Dosing::MakeInitialSchedule(storedSchedule, entryStrength, hasLastEntry,
                                                   float(visit.Site.DefaultPillStrength));
    // The whole schedule is replaced below, so these two flags are carried over from the old one.
    // SetUpNewPatient relies on this, as it clears RecordWeeklyDose before calling here.
    s.RecordWeeklyDose = visit.Schedule.RecordWeeklyDose;
    s.ChangeOpen = visit.Schedule.ChangeOpen;
    visit.Schedule = s;
}

void TakeFlowsheet(VisitDraft& visit, const Flowsheet& flow) {
    visit.Flow = flow;
    OutsideLabEntry& lab = visit.OutsideLab;

    // The newest entry's lab: its phone and fax whenever it has them, its location when that is
    // an outside lab.
    const FlowsheetEntry* last = visit.Flow.Last();
    // `last` points into the draft's own flowsheet, so it holds only until visit.Flow is assigned
    // again. It is null for a flowsheet without entries.
    if (last) {
        if (!last->LabPhone.isEmpty()) lab.Phone = last->LabPhone;
        if (!last->LabFax.isEmpty()) lab.Fax = last->LabFax;
    }
    // Unlike phone and fax, which keep their old values when the entry has none, the location is
    // emptied when the newest entry is not from an outside lab.
    lab.Location = last && last->OutsideLab() ? last->Location : QString();
    SetInitialSchedule(visit, last ? last->DailyMgText : QString(),
                       last ? last->PillStrength : QString(), last != nullptr);

    // Everything below concerns a temporarily saved entry and overrides what the newest entry has
    // just supplied.
    if (!visit.Profile.TempSaved()) return;
    const TempSaveResumption r = ResumeTempSave(visit.Flow);
    visit.Entry.InProgress = true;
    if (r.VisitKind) visit.VisitKind = *r.VisitKind;
    // The emptied stamp line, and any empty line before it, is no comment: completing the
    // entry unchanged puts its status right after the last comment.
    visit.Entry.Comments = r.Comments;
    // Blank lines are removed from the end only: "held", "", " " becomes "held", while a blank
    // line between two comments stays.
    while (!visit.Entry.Comments.isEmpty() && visit.Entry.Comments.last().trimmed().isEmpty())
        visit.Entry.Comments.removeLast();
    if (r.OutsideLab) {
        lab.Location = r.Location;
        if (!r.LabPhone.isEmpty()) lab.Phone = r.LabPhone;
        if (!r.LabFax.isEmpty()) lab.Fax = r.LabFax;
        if (r.HasOutsideInr) {
            lab.Inr = r.OutsideInr;
            QDate drawn;
            // If the saved date does not read, the date drawn set earlier remains beside the
            // resumed INR.
            if (Dates::ReadShortDate(r.OutsideInrDate, drawn)) lab.DateDrawn = drawn;
        }
    }
    visit.Entry.PatientNotice = r.PatientNotice;
}

// The weekly dose flag is cleared before SetInitialSchedule, which carries it into the new
// schedule. With no stored schedule, no strength and no last entry, that call falls back on the
// site's default pill strength.
void SetUpNewPatient(VisitDraft& visit) {
    PatientProfile& p = visit.Profile;
    p.Level = ComplexityLevel::Standard;
    visit.Schedule.RecordWeeklyDose = false;
    const QString today = visit.Session.ServerToday;
    QDate date;
    if (Dates::ReadShortDate(today, date)) visit.Return.NextDraw = date;
    p.OrientationDate = today;
    p.StartDate = today;
    SetInitialSchedule(visit, QString(), QString(), false);
    const QString line = NewPatientPhoneLine(visit.Phones);
    // The phone line takes the first place: an empty list gains it, otherwise the first
    // instruction is overwritten and the later ones stay.
    if (p.SpecialInstructions.isEmpty())
        p.SpecialInstructions << line;
    else
        p.SpecialInstructions[0] = line;
}
