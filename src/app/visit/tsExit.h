#pragma once

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// "Exit" tab: return date, lab orders, letters and notes, encounter data and the two ways a
// visit ends.
class TExitPage : public QWidget {
    Q_OBJECT
public:
    explicit TExitPage(QWidget* parent = nullptr);

    QGroupBox* gbxReturnForINR;
    QDateEdit* dtpNextApp;
    QTimeEdit* dtpAppTime;
    QCheckBox* ckbPlusDay;
    QPushButton* btnPlus14;
    QPushButton* btnPlus28;
    QFrame* pnlNoDraw;
    QLabel* lblNoDraw;

    QGroupBox* gbxLabs;
    QCheckBox* ckbINROrder;
    QCheckBox* ckbCBC;

    QFrame* pnlLettNote;
    QPushButton* btnMA;
    QPushButton* btnCV;
    QPushButton* btnIntakeNote;
    QPushButton* btnInterimNote;

    QGroupBox* gbxRDV;
    QRadioButton* rbOVisit;
    QRadioButton* rbSoffice;
    QRadioButton* rbOclass;
    QRadioButton* rbPharm;
    QRadioButton* rbPhoneS;
    QRadioButton* rbPhoneC;
    QRadioButton* rbLetter;
    QCheckBox* ckbAddt;
    QCheckBox* ckbCBOC;
    QCheckBox* ckbNone;
    QLabel* lblICD9;
    QLineEdit* edtICD9;

    QPushButton* btnTempSave;
    QPushButton* btnComp;

    // Width of the return group when appointment times are off.
    static constexpr int kReturnGroupNarrowWidth = 220;
};
