#pragma once

// "&Complete visit" and "&Temp Save": the checks, the lab orders, the encounter, the header
// update, the flowsheet entry ("QVZT1 COMPTEST"), the pending note and the end of the run, in
// that order. The steps that belong to other parts of the window are reached through
// TFilingSteps.

#include <QString>

struct VisitDraft;

// What the filing asks of the window.
class TFilingSteps {
public:
    virtual ~TFilingSteps() = default;
    // The pages' values written into the visit, and the visit shown again.
    virtual void StoreVisit() = 0;
    virtual void ShowVisit() = 0;
    // No clinic chosen: the Demographics tab with the focus on the clinic box.
    virtual void FocusClinic() = 0;
    // VisitCode (and a telephone EncounterKind) from the encounter group.
    virtual void SetVisitCode() = 0;
    // EncounterLocation and EncounterKind from the visit choice.
    virtual void SetEncounterClinic() = 0;
    // The complication text of the ticked boxes.
    virtual QString ComplicationText() = 0;
    // The local lab orders, with the check for an ordering provider.
    virtual void PlaceLabOrders() = 0;
    // The encounter window prepared and, while it has questions, shown; false for Cancel.
    virtual bool AskEncounter() = 0;
    // The header update; false, with the user told, when the server did not take it.
    virtual bool UpdateHeader() = 0;
    // The pending note filed and signed (which may list pending consults).
    virtual void FilePendingNote() = 0;
    virtual bool ConsultsPending() = 0;
    // The program ends at once; the window's close steps do not run.
    virtual void EndProgram() = 0;
};

class TVisitFiler {
public:
    TVisitFiler(VisitDraft& visit, TFilingSteps& steps);

    enum class Outcome {
        Stopped, // a check stopped it, or the user answered No or Cancel
        Failed,  // a call failed; the user was told which, the visit stays as entered
        Filed,   // the flowsheet entry is on the server
    };
    // Runs the sequence with the visit's SaveMode.
    Outcome FileVisit();
    // "&Temp Save": the mode, "Do not file data for this visit", then the sequence.
    Outcome TempSave();

    // The flowsheet entry was filed in this run: filing again is refused.
    bool EntryFiled() const { return m_done.Entry; }

private:
    bool Checks();
    bool SendBeforeEntry();
    Outcome SendEntryAndEnd();

    VisitDraft& m_visit;
    TFilingSteps& m_steps;
    // What an earlier try of this run has sent already; a second try does not send it again.
    struct Sent {
        bool Orders = false;
        bool Encounter = false;
        bool PatientEntered = false;
        bool Entry = false;
    } m_done;
};
