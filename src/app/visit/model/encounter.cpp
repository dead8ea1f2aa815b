/*
 * Derives the visit code, location and encounter kind from the type of visit, and runs the Yes/No
 * questions about service connection. The parsed questions decide which pairs of boxes are
 * enabled; Load fills them from the stored answers, and Click changes one and applies the rules
 * between them. ReadInto then copies the boxes back to the answers, which AnswersText writes out
 * and FirstMissing checks. The arrays are indexed by ServiceQuestion, so its order ties them
 * together.
 */
#include "encounter.h"

#include "visitdraft.h"

// Changed is only ever raised here: setting an answer back to its earlier value does not clear it.
void TRDVData::Set(ServiceQuestion q, int value) {
    if (Answers[size_t(q)] != value) Changed = true;
    Answers[size_t(q)] = value;
}

QString TRDVData::AnswersText() const {
    // Indexed by ServiceQuestion, so the names must stay in the order of that enum.
    static const char* const names[] = {"SC", "AO", "IR", "EC", "MST", "HNC", "CV", "SHAD"};
    QString text;
    for (int q = 0; q < kServiceQuestions; ++q)
        text += QStringLiteral("^%1~%2").arg(names[q]).arg(Answers[size_t(q)]);
    return text;
}

// "1^0;0^1" makes SC apply and AO not, since only the value before "^" counts. Missing pieces read
// as empty, so their questions do not apply.
ScQuestions ParseScQuestions(const QString& value) {
    ScQuestions s;
    const QStringList pieces = value.split(';');
    for (int q = 0; q < kServiceQuestions; ++q) {
        s.Applies[size_t(q)] = pieces.value(q).section('^', 0, 0).trimmed() == QLatin1String("1");
        s.AnyApplies = s.AnyApplies || s.Applies[size_t(q)];
    }
    return s;
}

void SetVisitCode(VisitDraft& visit) {
    EncounterEntry& e = visit.Encounter;
    const SiteParameters& site = visit.Site;
    // Cleared first, so a type without a code of its own ends with an empty code rather than the
    // one from an earlier choice.
    e.VisitCode.clear();
    switch (e.Type) {
    case VisitType::SimplePhone:
        e.VisitCode = site.SimplePhoneVisitCode;
        visit.Session.EncounterKind = QStringLiteral("T");
        break;
    case VisitType::ComplexPhone:
        e.VisitCode = site.ComplexPhoneVisitCode;
        visit.Session.EncounterKind = QStringLiteral("T");
        break;
    case VisitType::InitialOffice:
        e.VisitCode = site.InitialOfficeVisitCode;
        break;
    case VisitType::SubsequentOffice:
        e.VisitCode = site.SubsequentOfficeVisitCode;
        break;
    case VisitType::OrientationClass:
        e.VisitCode = site.OrientationClassVisitCode;
        break;
    case VisitType::LetterSent:
        e.VisitCode = site.LetterVisitCode;
        break;
    case VisitType::InpatientPharmacy:
    case VisitType::None:
        break;
    }
    // Comes last because it overrides the code of any type; "0" is distinct from the empty code of
    // a visit with no choice.
    if (e.DoNotFile) e.VisitCode = QStringLiteral("0");
}

void SetEClinic(VisitDraft& visit) {
    EncounterEntry& e = visit.Encounter;
    const SiteParameters& site = visit.Site;
    // A letter counts as a telephone contact here and gets kind "T", while SetVisitCode leaves the
    // kind alone for letters. The kind is written for every type, so a "T" from an earlier choice
    // does not linger.
    const bool phone = e.Type == VisitType::SimplePhone || e.Type == VisitType::ComplexPhone ||
                       e.Type == VisitType::LetterSent;
    e.Location = phone ? site.TelephoneLocation : site.ClinicLocation;
    visit.Session.EncounterKind = phone ? QStringLiteral("T") : QStringLiteral("A");
    // Replaces the location only; the kind chosen above stays.
    if (e.DoNotFile) e.Location = site.NoEncounterLocation;
}

// ---- The "Visit Related To" frame ------------------------------------------------------------

namespace {

bool Applies(const VisitRelated& v, ServiceQuestion q) {
    return v.Questions.Applies[size_t(q)];
}

constexpr ServiceQuestion kUnderSC[] = {kAO, kIR, kEC, kSHAD};

} // namespace

void VisitRelated::Load(const ScQuestions& questions, const TRDVData& answers) {
    Questions = questions;
    for (int q = 0; q < kServiceQuestions; ++q) {
        VisitRelatedPair& p = Pairs[size_t(q)];
        p.Enabled = questions.Applies[size_t(q)];
        // A stored -1 ticks neither box, and a question that does not apply shows no tick whatever
        // was stored.
        p.Yes = p.Enabled && answers.Answers[size_t(q)] == 1;
        p.No = p.Enabled && answers.Answers[size_t(q)] == 0;
    }
    ApplyRules();
    // The default shows in the boxes only; the stored answer stays -1 until ReadInto. No rule in
    // ApplyRules depends on this pair's ticks, so the rules need not run again.
    if (Applies(*this, kCV) && answers.Answer(kCV) == -1) {
        Pairs[kCV].Yes = true;
        Pairs[kCV].No = false;
    }
}

void VisitRelated::Click(ServiceQuestion q, bool yesBox, bool checked) {
    VisitRelatedPair& p = Pairs[size_t(q)];
    (yesBox ? p.Yes : p.No) = checked;
    // Ticking one box clears its partner, but unticking leaves both clear, which Read reports as
    // -1.
    if (checked) (yesBox ? p.No : p.Yes) = false;
    ApplyRules();
}

void VisitRelated::ApplyRules() {
    // Service connection is looked at before the exposures. A Yes there wipes and disables the
    // four exposure pairs, so none can be Yes further down; without it, an exposure at Yes forces
    // service connection to No.
    const bool scYes = Pairs[kSC].Yes;
    if (scYes) {
        for (ServiceQuestion q : kUnderSC)
            Pairs[size_t(q)] = VisitRelatedPair{};
    } else {
        // Only Enabled is restored; ticks wiped by an earlier Yes do not come back.
        for (ServiceQuestion q : {kSC, kAO, kIR, kEC, kSHAD})
            Pairs[size_t(q)].Enabled = Applies(*this, q);
    }
    for (ServiceQuestion q : {kMST, kHNC, kCV})
        Pairs[size_t(q)].Enabled = Applies(*this, q);
    bool exposure = false;
    for (ServiceQuestion q : kUnderSC)
        exposure = exposure || Pairs[size_t(q)].Yes;
    // When the service connection question does not apply, its pair is left alone, so an exposure
    // cannot give it an answer.
    if (exposure && Applies(*this, kSC)) {
        Pairs[kSC].Yes = false;
        Pairs[kSC].No = true;
    }
}

// Ticks in a disabled pair are ignored. If both boxes were ticked, No would win because it is
// tested last.
int VisitRelated::Read(ServiceQuestion q) const {
    const VisitRelatedPair& p = Pairs[size_t(q)];
    int answer = -1;
    if (p.Enabled && p.Yes) answer = 1;
    if (p.Enabled && p.No) answer = 0;
    return answer;
}

// Goes through Set, so Changed is raised only if some box differs from the stored answer.
void VisitRelated::ReadInto(TRDVData& answers) const {
    for (int q = 0; q < kServiceQuestions; ++q)
        answers.Set(ServiceQuestion(q), Read(ServiceQuestion(q)));
}

// Checks the stored answers, not the boxes, so ReadInto has to run first; only the service
// connection exemption is taken from the boxes.
QStringList VisitRelated::FirstMissing(const TRDVData& answers) const {
    const bool scYes = Pairs[kSC].Yes;
    struct Check {
        ServiceQuestion q;
        bool underSC;
        const char* text;
        const char* caption;
    };
    // The order of the rows decides which missing answer is reported first.
    static const Check checks[] = {
        {kSC, false, "Service Connected Condition", "Service Connection Required"},
        {kAO, true, "Agent Orange Exposure", "Agent Orange Exposure Required"},
        {kIR, true, "Ionizing Radiation", "Ionizing Radiation Required"},
        {kEC, true, "Southwest Asia Condition", "Southwest Asia Condition Required"},
        {kMST, false, "MST", "MST Required"},
        {kHNC, false, "Head and/or Neck Cancer", "Head and/or Neck Cancer Required"},
        {kCV, false, "Combat Veteran", "Service Connection Required"},
        {kSHAD, true, "Shipboard Hazard and Defence", "Shipboard Hazard and Defence Required"},
    };
    for (const Check& c : checks) {
        if (!Applies(*this, c.q) || answers.Answer(c.q) != -1) continue;
        // With service connection at Yes these pairs are disabled and read as -1, which must not
        // count as missing.
        if (c.underSC && scYes) continue;
        return {
            QStringLiteral("Need to choose Yes or No for %1 to receive RDV credit.").arg(c.text),
            QString::fromLatin1(c.caption)};
    }
    return {};
}

// The rows are not in enum order, so a row's question must be taken from its Question field and
// not from its index.
const std::array<VisitRelatedCaption, kServiceQuestions>& VisitRelatedCaptions() {
    static const std::array<VisitRelatedCaption, kServiceQuestions> captions{{
        {kSC, "Service Connected Condition     Yes", "Service Connected Condition    No"},
        {kCV, "Combat Vet (Combat Related)     Yes", "Combat Vet (Combat Related)    No"},
        {kAO, "Agent Orange Exposure     Yes", "Agent Orange Exposure    No"},
        {kIR, "Ionizing Radiation Exposure     Yes", "Ionizing Radiation Exposure    No"},
        {kEC, "Southwest Asia Conditions     Yes", "Southwest Asia Conditions     No"},
        {kSHAD, "Shipboard Hazard and Defense     Yes", "Shipboard Hazard and Defense     No"},
        {kMST, "MST     Yes", "MST     No"},
        {kHNC, "Head and/or Neck Cancer    Yes", "Head and/or Neck Cancer    No"},
    }};
    return captions;
}
