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
struct VisitDraft;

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
    QComboBox* cboPS;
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

signals:
    // The user changed a value (Store takes it).
    void Edited();

private:
    bool m_showing = false;
};
