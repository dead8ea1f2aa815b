#pragma once

#include <QFrame>

class QComboBox;
class TQVComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// The header of the main window (pnlTop): the patient's identity, clinic, indication and goal,
// contact details, the last INR and the record's flags. The controls are public so that the
// window's coordinators can reach them; behaviour lives in the window.
class THeaderPanel : public QFrame {
    Q_OBJECT
public:
    explicit THeaderPanel(QWidget* parent = nullptr);

    QLabel* lblPname;
    QLabel* lblSSN;
    QLabel* lblComplex;
    QLabel* lblTemp;

    QLabel* lblSiteName;
    TQVComboBox* cbxSite;
    QLabel* lblAutoPrimIndicCap;
    QLabel* lblAutoPrimIndic;
    QLabel* lblIndication;
    TQVComboBox* cbxIndic;
    QLabel* lblINRGoal;
    QComboBox* cbxINRGoal;

    // Last INR.
    QFrame* pnlINR;
    QLabel* lblLastINR;
    QLabel* lblINRval;
    QLabel* lblINRdt;

    // Contact details and, in the same place, the two small entry panels.
    QGroupBox* gbxContactInfo;
    QLabel* lblSadr1;
    QLabel* lblSadr2;
    QLabel* lblSadr3;
    QLabel* lblCSZ;
    QLabel* lblHfone;
    QLabel* lblWfone;

    QGroupBox* gbxICD;
    QLabel* lblNIndic;
    QLineEdit* edtNIndic;
    QLabel* lblNICD9;
    QLineEdit* edtNICD9;
    QPushButton* btnNIOK;
    QPushButton* btnNIClose;

    QGroupBox* gbxINRset;
    QLabel* lblMin;
    QLineEdit* edtMin;
    QLabel* lblMax;
    QLineEdit* edtMax;
    QPushButton* btnNGOK;
    QPushButton* btnNGClose;

    // Flags.
    QLabel* lblMSG;
    QLabel* lblSign;
    QScrollArea* sbxPMsg;
    QLabel* lblPMsg;

    // The indication items the box carries before the server's list replaces them.
    static QStringList DesignIndications();
    static QStringList GoalItems();
};
