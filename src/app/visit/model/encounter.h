#pragma once

// Encounter data for workload credit: the visit code, location and kind the encounter group
// gives, the service-connection answers and the rules of the "Visit Related To" questions.

#include <QString>
#include <QStringList>

#include <array>

struct VisitDraft;

// The eight service-connection questions, in their order.
enum ServiceQuestion { kSC, kAO, kIR, kEC, kMST, kHNC, kCV, kSHAD, kServiceQuestions };

// The visit's service-connection answers, each -1 (not answered), 0 (No) or 1 (Yes).
struct TRDVData {
    std::array<int, kServiceQuestions> Answers{-1, -1, -1, -1, -1, -1, -1, -1};
    bool Changed = false;

    int Answer(ServiceQuestion q) const { return Answers[size_t(q)]; }
    // Stores a value; the changed flag is set when it differs.
    void Set(ServiceQuestion q, int value);
    void SetSC(int v) { Set(kSC, v); }
    void SetAO(int v) { Set(kAO, v); }
    void SetIR(int v) { Set(kIR, v); }
    void SetEC(int v) { Set(kEC, v); }
    void SetMST(int v) { Set(kMST, v); }
    void SetHNC(int v) { Set(kHNC, v); }
    void SetCV(int v) { Set(kCV, v); }
    void SetSHAD(int v) { Set(kSHAD, v); }
    // "^SC~1^AO~-1^..." in the question order.
    QString AnswersText() const;
};

// The questions that apply to this visit ("QVWRDV SCSEL").
struct ScQuestions {
    std::array<bool, kServiceQuestions> Applies{};
    bool AnyApplies = false;
};
// Eight ";"-separated pieces, each two values joined by "^"; a first value of "1" applies.
ScQuestions ParseScQuestions(const QString& value);

// `VisitCode` (and a telephone `EncounterKind`) from the visit choice and "Do not file".
void SetVisitCode(VisitDraft& visit);
// `EncounterLocation` and `EncounterKind` from the visit choice and "Do not file".
void SetEClinic(VisitDraft& visit);

// The Yes and No boxes of the "Visit Related To" frame.
struct VisitRelatedPair {
    bool Yes = false;
    bool No = false;
    bool Enabled = false;
};
struct VisitRelated {
    ScQuestions Questions;
    std::array<VisitRelatedPair, kServiceQuestions> Pairs{};

    // The pairs that apply enabled, showing the stored answers; the rules once; an unanswered
    // Combat Vet question that applies starts at Yes.
    void Load(const ScQuestions& questions, const TRDVData& answers);
    // A box clicked (its new state), then the rules.
    void Click(ServiceQuestion q, bool yesBox, bool checked);
    void ApplyRules();
    // -1; 1 when Yes is enabled and ticked; 0 when No is enabled and ticked.
    int Read(ServiceQuestion q) const;
    void ReadInto(TRDVData& answers) const;
    // The warning of the first missing answer (text and caption); empty when complete.
    QStringList FirstMissing(const TRDVData& answers) const;
};

// The frame's captions ("... Yes" / "... No"), in the frame's top-to-bottom order with their
// question.
struct VisitRelatedCaption {
    ServiceQuestion Question;
    const char* Yes;
    const char* No;
};
const std::array<VisitRelatedCaption, kServiceQuestions>& VisitRelatedCaptions();
