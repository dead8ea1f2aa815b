#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TQVComboBox;
struct VisitDraft;

namespace Dosing {
enum class DayKind;
}

// "New Flow Sheet Entry" page of the Enter Information tab: the dosing group and the new-entry
// panel. It shows the visit's schedule and entry and reports the user's changes.
class TNewEntryPage : public QWidget {
    Q_OBJECT
public:
    explicit TNewEntryPage(QWidget* parent = nullptr);

    // Dosing: tablets (edtCT*) and milligrams (edtCM*) per weekday, Sunday to Saturday.
    QGroupBox* gbxDailyDosing;
    QLineEdit* edtCTSun;
    QLineEdit* edtCTMon;
    QLineEdit* edtCTTue;
    QLineEdit* edtCTWed;
    QLineEdit* edtCTThu;
    QLineEdit* edtCTFri;
    QLineEdit* edtCTSat;
    QLineEdit* edtCMSun;
    QLineEdit* edtCMMon;
    QLineEdit* edtCMTue;
    QLineEdit* edtCMWed;
    QLineEdit* edtCMThu;
    QLineEdit* edtCMFri;
    QLineEdit* edtCMSat;
    QLineEdit* edtTotT;
    QLineEdit* edtTotM;
    QLabel* lblPillStrength;
    TQVComboBox* cboPS;      // list items only, at most 4 characters
    QPushButton* btnDD;      // "Change &daily dosing" / "&OK"
    QPushButton* btnCanDose; // "&Cancel", while the schedule is open
    QCheckBox* ckbTWD;
    QLabel* lblAM;

    // The seven tablet fields and the seven milligram fields, Sunday first.
    QList<QLineEdit*> TabletFields() const;
    QList<QLineEdit*> MgFields() const;

    // New entry panel.
    QFrame* pnlNComm;
    QLabel* lblFSentry;
    QLabel* lblNINRval;
    QLabel* lblNidate;
    QLabel* lblNdate;
    QLabel* lblNTWDval;
    QLineEdit* edtPtNote;
    QPlainTextEdit* memNCom;
    QPushButton* btnNEntry;
    QPushButton* btnNoINR;      // "C&lear INR" / "&Undo"
    QPushButton* btnMissedAppt; // "&Missed Appt"
    QPushButton* btnClose;      // "&OK"
    QPushButton* btnCanEnt;     // "&Cancel"

    // The totals are reachable while the schedule is open only with a screen reader.
    bool ScreenReader = false;

    // Shows the schedule, the entry's notice and comments and whether it is in progress;
    // showing reports nothing back.
    void Show(const VisitDraft& visit);
    // Writes the page's values into the visit.
    void Store(VisitDraft& visit) const;
    // "&Update": the INR, its date, the note date and the weekly milligrams the panel shows.
    void ShowEntryValues(const QString& inr, const QString& inrDate, const QString& noteDate,
                         const QString& weeklyMg);
    // A new patient: the pill strength is required.
    void ShowNewPatient();
    // The dosing fields in their tab order (Sunday tablets first, then 1 to 15).
    QList<QWidget*> DosingTabOrder() const;
    // For a screen reader: the panel's texts and the totals become Tab stops.
    void SetTextTabStops();
    // Selects part of a day field (after a warning).
    void SelectDay(Dosing::DayKind kind, int day, int start, int length);
    QLineEdit* DayField(Dosing::DayKind kind, int day) const;
    void FocusStrength();
    void FocusFirstDay();

signals:
    // The user changed a value (Store takes it).
    void Edited();
    // The user typed into a day field (its text as typed; `focused` when it has the focus).
    void DayEdited(Dosing::DayKind kind, int day, const QString& text, bool focused);
    // The focus left a day field of a kind, or the pill strength box.
    void DayLeft(Dosing::DayKind kind);
    void StrengthLeft(const QString& text);
    void DosingChangeClicked();
    void DosingCancelClicked();
    void ClearInrClicked();
    void MissedApptClicked();
    void EntryAccepted();
    void EntryCancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_showing = false;
};
