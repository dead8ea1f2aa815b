#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

enum class ReminderState { None, Held, NoticePending, Cleared };

// How the stop date piece is to be shown.
enum class StopDateKind {
    Date,       // an ordinary text
    Indefinite, // ticks "Undetermined"
    Inactive,   // ticks "d/c from clinic" (its action runs) and shows "Inactive Patient"
};

// The profile of "QVZT1 ACDATA" as far as it has been applied.
struct Profile {
    // Line 6.
    bool BridgingEligible = false;
    QStringList BridgingComments;
    // Line 5.
    QStringList ReminderLines;
    // Line 4, the profile header.
    QString Goal;
    QString IndicationText, IndicationCode;
    QDateTime StoredNextDraw; // invalid when there is none (the record's "0")
    QString StartDate;
    QString StopDate;
    StopDateKind StopKind = StopDateKind::Date;
    QString Duration;
    QString SignedAgreement;
    QString OrientationDate;
    std::optional<int> Complexity;
    std::optional<int> AnsweringMachinePermission;
    std::optional<int> MorningMeds;
    QString StoredEntryState;
    int FeeBasis = 0;
    QDate FeeBasisExpiry;
    QDate StandingOrderExpiry;
    QDate ReminderDate;
    ReminderState Reminder = ReminderState::None;
    QString ReminderNotice;
    QString LockHolder; // the other user holding the record; empty when none
    bool Locked = false;
    QString NoDrawDays;
    // Lines 3, 2, 1.
    QStringList People;
    QStringList Risks;
    QStringList SpecialInstructions;

    bool TempSaved() const { return StoredEntryState == QLatin1String("TEMPSAVE"); }
};

// Receives the profile's effects in the order the window applies them: line 6, line 5, the
// header's pieces 2 to 21 (each only when the piece is not empty, the fee basis always), then
// lines 3, 2 and 1. A window ticks its check boxes and chooses its radio buttons from these
// calls so that their own actions run. Every method does nothing by default.
class ProfileSink {
public:
    virtual ~ProfileSink() = default;

    // Line 6: piece 1 is "1" (tick "Eligible for LMWH Bridging").
    virtual void ApplyBridgingEligible() {}
    // Line 6: the comments; "View/Edit Bridging Comments" is visible when there is one.
    virtual void ApplyBridgingComments(const QStringList& /*comments*/) {}
    // Line 5: the reminder memo's lines.
    virtual void ApplyReminderText(const QStringList& /*lines*/) {}
    // Piece 2: the goal box text; the chart title is ChartTitle(goal).
    virtual void ApplyGoal(const QString& /*goal*/) {}
    // Piece 3: the indication box shows `text`; `code` goes into the ICD field unless that
    // already holds one.
    virtual void ApplyIndication(const QString& /*text*/, const QString& /*code*/) {}
    // Piece 4: StoredNextDraw and the next draw picker; the time picker takes the time when
    // appointment times are on and the time is not midnight.
    virtual void ApplyNextDraw(const QDateTime& /*nextDraw*/) {}
    virtual void ApplyStartDate(const QString& /*text*/) {}
    // Piece 6: the stop date field takes `text`; then the kind's box is ticked.
    virtual void ApplyStopDate(const QString& /*text*/, StopDateKind /*kind*/) {}
    virtual void ApplyDuration(const QString& /*text*/) {}
    // Piece 8: "Y" ticks "Signed Agreement"; `label` is lblSign's text (empty: unchanged).
    virtual void ApplySignedAgreement(const QString& /*value*/, const QString& /*label*/) {}
    virtual void ApplyOrientationDate(const QString& /*text*/) {}
    // Piece 10: 0 standard, 1 complex, 2 inactive.
    virtual void ApplyComplexity(int /*complexity*/) {}
    // Piece 11: 2 ticks the answering-machine box and applies the preferences.
    virtual void ApplyAnsweringMachinePermission(int /*value*/) {}
    // Piece 12: 1 ticks "Takes meds in A.M." and applies the preferences.
    virtual void ApplyMorningMeds(int /*value*/) {}
    virtual void ApplyEntryState(const QString& /*state*/) {}
    // Piece 14: 0 "No", 1 "Primary", 2 "Secondary"; 0 when the piece is empty.
    virtual void ApplyFeeBasis(int /*feeBasis*/) {}
    virtual void ApplyFeeBasisExpiry(const QDate& /*date*/) {}
    virtual void ApplyStandingOrderExpiry(const QDate& /*date*/) {}
    // Piece 18: the reminder date; the button reads "View &Reminder". `state` is Held or
    // NoticePending (then `notice` is the text to show on activation).
    virtual void ApplyReminder(const QDate& /*date*/, ReminderState /*state*/,
                               const QString& /*notice*/) {}
    // Piece 19: another user holds the record.
    virtual void ApplyLockedBy(const QString& /*user*/) {}
    // Piece 21: `ticked` are Monday to Friday; `label` is lblNoDraw's text; the no-draw panels
    // show and the restriction button reads "&Revise".
    virtual void ApplyNoDrawDays(const QString& /*days*/, const std::array<bool, 5>& /*ticked*/,
                                 const QString& /*label*/) {}
    // Lines 3, 2 and 1: the people, risks and special instruction memos.
    virtual void ApplyPeople(const QStringList& /*lines*/) {}
    virtual void ApplyRisks(const QStringList& /*lines*/) {}
    virtual void ApplySpecialInstructions(const QStringList& /*lines*/) {}
};

// Applies the six profile lines to `profile` and `sink` in order. A number or date piece that
// does not read throws EConvertError; what came before it has been applied.
void LoadProfile(const QStringList& lines, const QString& patientName, Profile& profile,
                 ProfileSink& sink);
// As above without a window.
Profile ParseProfile(const QStringList& lines, const QString& patientName);

// The user in piece 19 of the header when another user holds the record, else empty.
QString LockHolderOf(const QStringList& profileLines);
QString ChartUnavailableText(const QString& patientName, const QString& user);
inline constexpr const char* kChartUnavailableTitle = "Chart Unavailable";

// lblSign's text for a loaded signed-agreement value; empty for anything but "Y" and "N".
QString SignedAgreementLabel(const QString& value);
// lblNoDraw's text for the no-draw days: "Mon", " Tues", " Wed", " Thur", " Fri".
QString NoDrawLabel(const QString& days);
std::array<bool, 5> NoDrawTicks(const QString& days);
// The notice of a due reminder.
QString ReminderNoticeText(const QString& patientName, const QStringList& reminderLines);
