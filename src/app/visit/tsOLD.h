#pragma once

#include <QWidget>

class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// "Enter Outside Lab Data" page of the Enter Information tab.
class TOutsideLabPage : public QWidget {
    Q_OBJECT
public:
    explicit TOutsideLabPage(QWidget* parent = nullptr);

    QGroupBox* gbxINREnter;
    QLineEdit* edtNewInr;
    QDateEdit* dtpINR;
    QLineEdit* edtLoc;
    QLineEdit* edtLPhone;
    QLineEdit* edtLFax;
    QLineEdit* edtNewHCT;
    QDateEdit* dtpLAB;
    QFrame* pnlFee;
    QRadioButton* rbFeeNo;
    QRadioButton* rbFeePrimary;
    QRadioButton* rbFeeSecondary;
    QLabel* lblExp;
    QDateEdit* dtpExp;
};
