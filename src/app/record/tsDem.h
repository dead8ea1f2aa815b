#pragma once

#include "profile.h"

#include <QWidget>

class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TInrChartView;

// Demographics tab: percent in goal, show rate, last HCT, reminder, INR chart and, in their
// place for a new patient, the new-patient instructions.
class TDemographicsPage : public QWidget {
    Q_OBJECT
public:
    explicit TDemographicsPage(QWidget* parent = nullptr);

    TInrChartView* chrtINR;

    QGroupBox* gbxPC;
    QLabel* lbldenom;
    QLabel* lblPCgoal;
    QPushButton* btnSwitch;

    QGroupBox* gbxShow;
    QLabel* lblPctOfVisits;
    QLabel* lblRSR;

    QGroupBox* gbxLastHCT;
    QLabel* lblHCT;
    QLabel* lblHCTdate;

    QPushButton* btnRemind;
    QFrame* pnlRemind;
    QDateEdit* dtpRemind;
    QPlainTextEdit* memRemind;
    QPushButton* btnRemClear;
    QPushButton* btnRemOK;
    QPushButton* btnRemCan;

    // The patient's reminder as loaded (and as the reminder panel leaves it).
    ReminderState Reminder = ReminderState::None;
    QString ReminderNotice;

    // "QVZT1 PCGOAL" and "QVZT2 SHOWRATE" answers.
    void ShowPercentInGoal(const QString& line);
    void ShowRateLine(const QString& line);
    void btnSwitchClick();
    void btnRemindClick();
    void btnRemCanClick();
    void btnRemOKClick();
    void btnRemClearClick();
};
