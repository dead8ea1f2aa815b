#pragma once

#include "statistics.h"

#include <QDate>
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

    // Time in therapeutic range over the last 6 and 12 months; the hint tells how.
    QGroupBox* gbxTTR;
    QLabel* lblTTR6;
    QLabel* lblTTR12;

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
    PercentInGoalFigure PercentInGoalShown() const;
    void ShowRateLine(const QString& line);
    // A goal chosen during the visit: the percent in goal no longer refers to it.
    void GreyPercentInGoal();
    // The time in range for the chart's results and the goal, up to `today`.
    void ShowTimeInRange(const QString& goal, const QDate& today);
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
    QString m_percentInGoalLine;
    bool m_percentInGoalOtherGoal = false;
    // What the time in range was last worked out for.
    QString m_ttrGoal;
    QDate m_ttrToday;
    int m_ttrPoints = -1;
    bool m_goalShown = false;
};
