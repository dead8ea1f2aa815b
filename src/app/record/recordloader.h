#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class TfrmKalvera;
struct PatientInfo;

// Applies the record's start-up results to the main window. The start-up sequence decides the
// order of the calls; each result is handed here as it arrives. Parsing problems raise
// EConvertError, which ends the start-up where it stands.
class TRecordLoader {
public:
    explicit TRecordLoader(TfrmKalvera& window);
    ~TRecordLoader();

    // "QVZT PATIENT": the header's identity, the outside-lab and complication dates and the
    // reminder heading (the session values are set by the window).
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
    // The reminder notice due to be shown when the window is first activated; taking it marks
    // the reminder as held. Empty when none is pending.
    QString TakeReminderNotice();
    // Empties the chart's point table (closing the window).
    void ClearChart();

private:
    TfrmKalvera& m_window;
    QStringList m_profile;
    QString m_outsideQuery = QStringLiteral("^");
    QDateTime m_storedNextDraw;
};
