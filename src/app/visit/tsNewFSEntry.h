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

// "New Flow Sheet Entry" page of the Enter Information tab: the dosing group and the new-entry
// panel.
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
};
