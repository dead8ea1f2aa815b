#pragma once

#include <QWidget>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// Pt Preferences tab: the patient's standing profile (group "Update Patient Information").
// Apply (btnCUpdateClick) turns the controls into the preference values and the header texts.
class TPreferencesPage : public QWidget {
    Q_OBJECT
public:
    explicit TPreferencesPage(QWidget* parent = nullptr);

    QGroupBox* gbxUpdate;
    QLabel* lblStartDate;
    QLineEdit* edtSDate;
    QLabel* lblDuration;
    QLineEdit* edtDur;
    QLabel* lblOrientationDate;
    QLineEdit* edtODate;
    QLabel* lblStopDate;
    QLineEdit* edtStop;
    QCheckBox* ckbNoStop;
    QCheckBox* ckbDC;
    QLabel* lblRisk;
    QPlainTextEdit* memRisk;
    QCheckBox* ckbIncludeRisksInNote;
    QLabel* lblSpInE;
    QPlainTextEdit* memSpInE;
    QCheckBox* ckbMsg;
    QCheckBox* ckbPmsg;
    QPlainTextEdit* memPeople;
    QCheckBox* ckbAMmeds;
    QLabel* lblComplexity;
    QRadioButton* rbComp;
    QRadioButton* rbStand;
    QCheckBox* ckbSA;
    QCheckBox* ckbRestrict;
    QFrame* pnlRestrict;
    QCheckBox* ckbRM;
    QCheckBox* ckbRT;
    QCheckBox* ckbRW;
    QCheckBox* ckbRTh;
    QCheckBox* ckbRF;
    QPushButton* btnROK;
    QPushButton* btnRCan;
    QCheckBox* ckbBridging;
    QCheckBox* ckbBridgeComments;
    QPushButton* btnCUpdate;
    QPushButton* btnSExit;

    // The five no-draw boxes, Monday to Friday.
    QList<QCheckBox*> NoDrawBoxes() const;

    // What Apply writes besides the page's own controls.
    struct Targets {
        QLabel* lblMSG = nullptr;
        QLabel* lblSign = nullptr;
        QLabel* lblComplex = nullptr;
        QLabel* lblPMsg = nullptr;
        QWidget* sbxPMsg = nullptr;
        QLabel* lblAM = nullptr;
        QFrame* pnlNoDraw = nullptr;
        QLabel* lblNoDraw = nullptr;
    };
    void SetTargets(const Targets& targets) { m_targets = targets; }

    // The values Apply keeps.
    QString MessagePermission = QStringLiteral("0");
    QString TakesAMMeds = QStringLiteral("0");
    int Complexity = 0;
    QString SignedAgreement;
    QString PeopleText;
    QString NoDrawDays;

    // The memo lines as the header update sends them.
    QStringList PeopleLines() const;

    void btnCUpdateClick();
    void btnROKClick();
    void btnRCanClick();

signals:
    // Apply has run: the values above are current.
    void PreferencesApplied();

private:
    void ckbPmsgClick(bool ticked);
    Targets m_targets;
};
