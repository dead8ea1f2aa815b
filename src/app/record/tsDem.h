#pragma once

#include <QWidget>

class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TInrChartView;
struct VisitDraft;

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

    // Shows the last HCT, the reminder and the goal in the chart's title; showing reports
    // nothing back.
    void Show(const VisitDraft& visit);
    // Writes the reminder's date and text into the profile.
    void Store(VisitDraft& visit) const;

    // "QVZT1 PCGOAL" and "QVZT2 SHOWRATE" answers.
    void ShowPercentInGoal(const QString& line);
    void ShowRateLine(const QString& line);
    // A goal chosen during the visit: the percent in goal no longer refers to it.
    void GreyPercentInGoal();
    // The groups that share their place with the new-patient instructions show or hide.
    void ToggleGroups();
    void FocusChart();
    // For a screen reader: the static texts become Tab stops.
    void SetTextTabStops();

    void btnSwitchClick();
    void btnRemindClick();
    void btnRemCanClick();
    void btnRemOKClick();
    void btnRemClearClick();

signals:
    // The reminder's date or text changed (Store takes it).
    void Edited();
    // "&OK" accepted the reminder; "C&lear Reminder" cleared it.
    void ReminderHeld();
    void ReminderCleared();

private:
    bool m_showing = false;
    bool m_goalShown = false;
};
