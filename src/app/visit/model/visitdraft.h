#pragma once

// The visit as plain data: every value the run shows, files or composes its note and letters
// from, each held once. The pages show these values and report the user's changes; what the
// server reads is built from a snapshot by pure functions (headerupdate.h and its kin).

#include "dosing.h"
#include "encounter.h"
#include "flowsheet.h"
#include "patientrecord.h"
#include "profile.h"
#include "session.h"
#include "siteparameters.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <optional>

// The level of complexity chosen on Pt Preferences; neither while the patient is discharged.
enum class ComplexityLevel { Standard, Complex, Neither };

// The header's flag texts and the Exit tab's no-draw panel, as loading, Apply, the discharged
// state and the draw-day restrictions leave them.
struct HeaderTexts {
    QString Message;                                     // lblMSG, the answering-machine permission
    QString Sign;                                        // lblSign
    QString Complex = QStringLiteral("Complex Patient"); // lblComplex
    bool ComplexShown = false;
    QString People;           // lblPMsg
    QString NoDraw;           // lblNoDraw
    bool NoDrawShown = false; // pnlNoDraw
};

// The patient's standing profile: the header's indication and goal, Pt Preferences, the
// reminder and the fee basis, as the header update sends them back.
struct PatientProfile {
    QString Goal;                                      // cbxINRGoal, minimum "-" maximum as typed
    QString IndicationText;                            // cbxIndic
    QString IndicationCode;                            // edtICD9 on the Exit tab's encounter group
    QString StartDate;                                 // edtSDate
    QString StopDate;                                  // edtStop
    QString Duration;                                  // edtDur
    QString OrientationDate;                           // edtODate
    bool Undetermined = false;                         // ckbNoStop: the stop date is "Indefinite"
    bool Discharged = false;                           // ckbDC "d/c from clinic"
    ComplexityLevel Level = ComplexityLevel::Standard; // rbStand / rbComp
    bool SignedAgreementTicked = false;                // ckbSA
    bool MessageMachine = false;                       // ckbMsg
    bool PeoplePermitted = false;                      // ckbPmsg
    QStringList People;                                // memPeople, one paragraph a line
    QStringList Risks;                                 // memRisk
    bool IncludeRisksInNote = true;                    // ckbIncludeRisksInNote
    QStringList SpecialInstructions;                   // memSpInE
    bool MorningMeds = false;                          // ckbAMmeds

    // Draw days to avoid.
    bool RestrictDrawDays = false;     // ckbRestrict
    std::array<bool, 5> NoDrawTicks{}; // ckbRM, ckbRT, ckbRW, ckbRTh, ckbRF
    QString NoDrawDays;                // digits "1".."5": as loaded or last set by "&OK"
    bool RestrictionsSet = false;      // loaded or set by "&OK" (the button reads "&Revise")

    // Perioperative bridging.
    bool BridgingEligible = false; // ckbBridging
    QStringList BridgingComments;  // as loaded, then as last accepted from "View/Edit"
    // The bridging comments dialog's memo once the dialog exists; the header update sends it.
    std::optional<QStringList> BridgingMemo;

    // The reminder (Demographics tab).
    ReminderState Reminder = ReminderState::None;
    QDate ReminderDate;
    QStringList ReminderLines;
    QString ReminderNotice; // shown once on activation while NoticePending

    // Outside labs paid by fee basis: 0 no, 1 primary, 2 secondary; and the standing order.
    int FeeBasis = 0;
    bool FeeBasisChosen = false; // a fee basis button is chosen (loaded, or by the user)
    QDate FeeBasisExpiry;
    QDate StandingOrderExpiry;

    // As loaded.
    QDateTime StoredNextDraw; // the profile's return date; invalid when none
    QString StoredEntryState; // "TEMPSAVE" when the latest entry was saved temporarily

    // What Apply makes of Pt Preferences ("0" until the preferences are first applied).
    QString MessagePermission = QStringLiteral("0"); // "1" not permitted, "2" permitted
    QString TakesAMMeds = QStringLiteral("0");
    // The two values as the record held them (empty when it held none): Apply keeps a loaded
    // value while its box still shows it, so that a value the user never changed goes back
    // as loaded.
    QString LoadedMessagePermission;
    QString LoadedTakesAMMeds;
    int Complexity = 0;      // 0 standard, 1 complex, 2 inactive (discharged)
    QString SignedAgreement; // "Y" or "N"
    QString PeopleText;      // the sentence of people, every "&" doubled

    HeaderTexts Texts;

    bool TempSaved() const { return StoredEntryState == QLatin1String("TEMPSAVE"); }
};

// The INR the visit refers to (the header's Last INR panel) and its history in the run.
struct InrEntry {
    LastInr Last;                                  // lblINRval, lblINRdt
    QString Caption = QStringLiteral("Last INR:"); // lblLastINR; "Old INR:" for a past INR
    LastInr Cleared;         // ClearedINRValue, ClearedINRDate: before "C&lear INR"
    bool ClearedNow = false; // "C&lear INR" reads "&Undo"
    LastInr Reference;       // ReferenceINRValue, ReferenceINRDate
    bool PastINR = false;    // the outside INR is filed as a historical entry
    bool OutsideLabAccepted = false;
    LastInr ReplacedByOutside; // the Last INR before the outside result was accepted
};

// The "Enter Outside Lab Data" page.
struct OutsideLabEntry {
    QString Inr;                // edtNewInr
    QDate DateDrawn;            // dtpINR
    QString Location;           // edtLoc
    QString Phone;              // edtLPhone
    QString Fax;                // edtLFax
    QString Hct;                // edtNewHCT
    bool AskHistorical = false; // "Add as historical entry?" is showing
    bool FeeShown = true;       // the fee-basis panel (hidden for an older result)
};

// The new flowsheet entry panel.
struct NewEntry {
    QString PatientNotice;   // edtPtNote
    QStringList Comments;    // memNCom, one paragraph a line
    int Accepted = 0;        // EntryAccepted: 1 after the panel's "&OK", 0 after "&Cancel"
    bool InProgress = false; // a temporarily saved entry was resumed
};

// The Exit tab's return group.
struct ReturnVisit {
    QDate NextDraw;               // dtpNextApp
    QTime AppointmentTime;        // dtpAppTime, when the site uses appointment times; invalid: none
    bool NextDayCallback = false; // ckbPlusDay
};

// The encounter group's visit choice.
enum class VisitType {
    None,
    InitialOffice,     // rbOVisit
    SubsequentOffice,  // rbSoffice
    OrientationClass,  // rbOclass
    InpatientPharmacy, // rbPharm
    SimplePhone,       // rbPhoneS
    ComplexPhone,      // rbPhoneC
    LetterSent,        // rbLetter
};

// Encounter data for workload credit.
struct EncounterEntry {
    VisitType Type = VisitType::None;
    bool AdditionalTime = false; // ckbAddt
    bool CbocLab = false;        // ckbCBOC
    bool DoNotFile = false;      // ckbNone "Do not file data for this visit"
    QString VisitCode;           // "0" when not filed
    QString Location;            // EncounterLocation
    // EncounterICD: the ICD field (Profile.IndicationCode, the record's standing code that the
    // header update sends) as filing takes it for the encounter; the indication's text at
    // filing is Session.EncounterIndication.
    QString Icd;
    TRDVData Rdv; // the service-connection answers, kept for the run
};

// The complications page.
enum ComplicationBox {
    kMCDeath,
    kMCR,
    kMCH,
    kMChgb,
    kMCtran,
    kMCother,
    kMinorC,
    kTT,
    kComplicationBoxes
};
struct ComplicationEntry {
    std::array<bool, kComplicationBoxes> Ticked{};
    int Code = 0;               // ComplicationCode, the running sum of the ticked boxes' weights
    QDate Date;                 // dtpComp
    bool CommentTicked = false; // ckbCC "Complication Comment:"
    QStringList CommentLines;   // memMCother
};

// The local lab orders.
struct LabOrders {
    bool Inr = true;  // ckbINROrder
    bool Cbc = false; // ckbCBC
};

// The patient letters of the Exit tab.
enum class LetterKind { None, CompletedVisit, MissedAppointment };
enum class MedicationChange { Unset, Changed, Unchanged };
struct LetterEntry {
    LetterKind Open = LetterKind::None;                // the letter box shown
    MedicationChange Change = MedicationChange::Unset; // rbMC / rbNoMC
    bool Hold = false;                                 // ckbHold
    QString HoldDays;                                  // edtHDays
    bool Take = false;                                 // ckbTake
    QString TakeTablets;                               // edtTTabs
    bool WeeklySchedule = false;                       // ckbWS
    QStringList Text;                                  // memCL
    QString DoseInstruction;
    QString ClosingNote;
    bool IncludeInNote = false;       // ckbCAInclInst
    QDate MissedDate;                 // dtpMA
    QStringList MissedInstructions;   // memMA
    bool IncludeMissedInNote = false; // ckbMAInclInst
    QStringList Instructions;         // LetterInstructions: the text of the letter previewed last
    bool Composed = false;            // memCL shows the letter's text and "&Preview/Print"
};

// The progress note being composed (its server identifier is the session's NoteIEN).
enum class NoteKind { None, Intake, Interim, Discharge };
struct NoteEntry {
    NoteKind Opener = NoteKind::None;
    QString Title;         // NoteTitle
    QStringList Lines;     // the editor's lines
    QString ComposedText;  // the editor's text right after composition
    int CosignPurpose = 0; // 0 none, 1 a note, 2 lab orders
    QString Cosigner;
    bool EditorOpen = false; // gbxDC is showing the note
    bool Submitted = false;  // a note was submitted: no further note in the run
};

// The discharge note's reason.
enum class DischargeReason { None, Moved, Violated, DischargedBy, Other };
struct DischargeEntry {
    DischargeReason Reason = DischargeReason::None;
    QString MovedTo;          // edtPMove
    QString DischargedBy;     // edtPDC
    QDate DischargedOn;       // dtpDC
    QStringList ReasonLines;  // memDC
    bool Composed = false;    // NoteComposed
    bool SignEnabled = false; // btnDCsign, as the reason boxes and their fields leave it
    bool SignShown = false;   // "&Sign Note" pressed: the signature field and "&Submit Note"
};

// A filed flowsheet entry opened for editing on the Flowsheet tab.
struct EntryEditing {
    int Row = 0;     // EditRow: the grid row, counting the header row as 0
    QString EntryId; // the edited entry's identifier
    QString RowDate; // EditRowDate: the entry's INR date as stored
    QString Trailer; // EditTrailer: the closing status line, set aside while editing
};

struct VisitDraft {
    TSessionValues Session;
    SiteParameters Site;

    // The record as the header and the Demographics tab show it.
    QString NameCaption; // lblPname: the name and one blank
    QString SSN;         // lblSSN
    AddressInfo Address;
    PhoneInfo Phones;
    HctInfo Hct; // the last HCT (an accepted outside HCT may replace it)
    Flowsheet Flow;

    PatientProfile Profile;
    InrEntry Inr;
    OutsideLabEntry OutsideLab;
    DosingSchedule Schedule;
    NewEntry Entry;
    ReturnVisit Return;
    int VisitKind = 0; // 0 on the scheduled day, 1 a day away, 2 two or more, 3 missed
    EncounterEntry Encounter;
    ComplicationEntry Complications;
    LabOrders Orders;
    LetterEntry Letter;
    NoteEntry Note;
    DischargeEntry Discharge;
    EntryEditing Edit;
};

// The return date goes with a time of day: the site uses appointment times and one is stored or
// chosen.
bool HasAppointmentTime(const VisitDraft& visit);

// ---- What the user's actions make of the profile ------------------------------------------

// Apply on Pt Preferences: MessagePermission, TakesAMMeds, Complexity, SignedAgreement and the
// people sentence from the page's values, with the header texts. A people box ticked over an
// empty list unticks itself. True when the first line of people is empty and the user is to be
// asked for them.
bool ApplyPreferences(PatientProfile& profile);

// "d/c from clinic" ticked or unticked: the stop date, the level of complexity, the lab orders
// and the return date follow.
void SetDischarged(VisitDraft& visit, bool discharged);

// The draw-day restriction panel's "&OK" (NoDrawDays from the ticks) and "X".
void AcceptDrawRestrictions(PatientProfile& profile);
void CancelDrawRestrictions(PatientProfile& profile);

// The reminder panel's "&OK" holds the reminder; "C&lear Reminder" clears it (no text, the date
// today). A due reminder's notice is taken once: the reminder is then held.
void HoldReminder(PatientProfile& profile);
void ClearReminder(PatientProfile& profile);
QString TakeReminderNotice(PatientProfile& profile);
