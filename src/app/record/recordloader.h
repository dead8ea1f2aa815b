#pragma once

#include "flowsheet.h"
#include "profile.h"
#include "dosing.h"
#include "recordlogic.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TfrmKalvera;
struct PatientInfo;

// Applies the record's start-up results to the main window. The start-up sequence decides the
// order of the calls; each result is handed here as it arrives. Parsing problems raise
// EConvertError, which ends the start-up where it stands. The profile is applied through the
// ProfileSink calls, ticking the window's boxes so that their own actions run.
class TRecordLoader : public ProfileSink {
public:
    explicit TRecordLoader(TfrmKalvera& window);
    ~TRecordLoader() override;

    // Connects the record's cross-page actions (discharged state, fee basis, leaving the Pt
    // Preferences tab) once the window's pages exist. Runs by itself before the first result.
    void Attach();

    // "QVZT PATIENT": the header's identity, the outside-lab and complication dates (the
    // session values are set by the window).
    void ApplyPatient(const PatientInfo& patient);
    // "QVZT HCT".
    void ApplyHct(const QString& value);
    // "QVZT INR": the last INR and the chart points.
    void ApplyLabInrs(const QStringList& lines);
    // "QVZT3 PTADR" (with the bad-address warning) and "QVZT3 PTFONE".
    void ApplyAddress(const QString& value);
    void ApplyPhones(const QString& value);
    // "QVZT1 ACDATA": the user holding the record when another one does, else empty.
    static QString LockHolder(const QStringList& profileLines);
    void ApplyProfile(const QStringList& profileLines);
    // The first line of the people allowed to take messages is not empty.
    bool HasMessagePeople() const;
    // Ticks the message-permission box of the people list and applies the preferences.
    void ApplyMessagePermission();
    // "QVZT1 FLOWTT": the flowsheet, the dosing of the latest entry, a temporary save resumed.
    void ApplyFlowsheet(const QStringList& lines);
    // The new-patient set-up (required fields, instructions, initial schedule).
    void SetUpNewPatient();
    // The query for "QVZT1 OUTINR" ("^" when no flowsheet row qualifies).
    QString OutsideINRQuery() const;
    void ApplyOutsideInrs(const QStringList& lines);
    // "QVZT1 PCGOAL" with "1" and "QVZT2 SHOWRATE".
    void ApplyPercentInGoal(const QString& value);
    void ApplyShowRate(const QString& value);
    // The profile's return date; invalid when none.
    QDateTime StoredNextDraw() const;
    // Empties the chart's point table (closing the window).
    void ClearChart();
    // Paints the Last INR panel against the goal.
    void ColourLastINR();
    // The discharged state of "d/c from clinic", run whenever the box changes.
    void ckbDCClick(bool ticked);

    // Values of the record.
    const Profile& LoadedProfile() const { return m_profile; }
    const Flowsheet& Flow() const;
    const QStringList& BridgingComments() const { return m_profile.BridgingComments; }
    bool HgbShown() const { return m_hgbShown; }
    QString StoredEntryState() const { return m_profile.StoredEntryState; }
    int Complexity() const { return m_complexity; }
    int FeeBasis() const { return m_feeBasis; }
    int VisitKind() const { return m_visitKind; }
    const DosingSchedule& Schedule() const { return m_schedule; }
    // The last entry's milligrams per weekday ("|" between them), empty without one.
    QString StoredSchedule() const { return m_storedSchedule; }

    // ProfileSink.
    void ApplyBridgingEligible() override;
    void ApplyBridgingComments(const QStringList& comments) override;
    void ApplyReminderText(const QStringList& lines) override;
    void ApplyGoal(const QString& goal) override;
    void ApplyIndication(const QString& text, const QString& code) override;
    void ApplyNextDraw(const QDateTime& nextDraw) override;
    void ApplyStartDate(const QString& text) override;
    void ApplyStopDate(const QString& text, StopDateKind kind) override;
    void ApplyDuration(const QString& text) override;
    void ApplySignedAgreement(const QString& value, const QString& label) override;
    void ApplyOrientationDate(const QString& text) override;
    void ApplyComplexity(int complexity) override;
    void ApplyAnsweringMachinePermission(int value) override;
    void ApplyMorningMeds(int value) override;
    void ApplyEntryState(const QString& state) override;
    void ApplyFeeBasis(int feeBasis) override;
    void ApplyFeeBasisExpiry(const QDate& date) override;
    void ApplyStandingOrderExpiry(const QDate& date) override;
    void ApplyReminder(const QDate& date, ReminderState state, const QString& notice) override;
    void ApplyNoDrawDays(const QString& days, const std::array<bool, 5>& ticked,
                         const QString& label) override;
    void ApplyPeople(const QStringList& lines) override;
    void ApplyRisks(const QStringList& lines) override;
    void ApplySpecialInstructions(const QStringList& lines) override;

private:
    void ApplyInitialSchedule(const QString& storedSchedule, const QString& strength,
                              bool hasLastEntry);
    void ApplyPreferences();
    void ShowLastInr(const QString& value, const QString& date);
    void rbFeeClick(int feeBasis, bool checked);

    TfrmKalvera& m_window;
    bool m_attached = false;
    Profile m_profile;
    DosingSchedule m_schedule;
    QString m_storedSchedule;
    QDateTime m_storedNextDraw;
    bool m_hgbShown = false;
    int m_complexity = 0;
    int m_feeBasis = 0;
    int m_visitKind = 0;
    int m_lastTab = -1;
};
