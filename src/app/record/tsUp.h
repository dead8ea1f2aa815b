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
struct VisitDraft;

// Pt Preferences tab: the patient's standing profile (group "Update Patient Information"). It
// shows the visit's profile and reports the user's changes; Apply, the discharged state and the
// draw-day restrictions are the window's.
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

    // Shows the profile; showing reports nothing back.
    void Show(const VisitDraft& visit);
    // Writes the page's values into the profile.
    void Store(VisitDraft& visit) const;
    // A new patient: the required fields marked; nothing to save alone yet.
    void ShowNewPatient();

signals:
    // The user changed a value (Store takes it).
    void Edited();
    // "&Apply".
    void ApplyClicked();
    // "d/c from clinic" ticked or unticked by the user.
    void DischargedChanged(bool discharged);
    // The restriction panel's "&OK" and "X".
    void RestrictionsAccepted();
    void RestrictionsCancelled();
    // "&Save/Exit".
    void SaveExitClicked();
    // "Eligible for LMWH Bridging" ticked or unticked by the user.
    void BridgingClicked(bool ticked);
    // "View/Edit Bridging Comments" ticked by the user; the box is unticked again afterwards.
    void BridgeCommentsClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The checks on leaving the start date, the orientation date and the duration; false
    // when the focus returned to the field.
    bool edtSDateExit();
    bool edtODateExit();
    bool edtDurExit();
    void ckbPmsgClick(bool ticked);
    void ShowRestrictionsSet(bool set);
    bool m_showing = false;
    bool m_restrictionsShown = false;
};
