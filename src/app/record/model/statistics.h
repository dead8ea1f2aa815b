#pragma once

#include <QString>
#include <QStringList>

inline constexpr const char* kPercentInGoalStable = "Percent in Goal (stable):";
inline constexpr const char* kPercentInGoalAll = "Percent in Goal (ALL):";

// "QVZT1 PCGOAL": percentage ^ number of INR values.
struct PercentInGoalTexts {
    QString PCgoal; // lblPCgoal
    QString Denom;  // lbldenom
};
PercentInGoalTexts PercentInGoal(const QString& line);

// The percent in goal as Demographics shows it.
struct PercentInGoalFigure {
    QString Caption;        // kPercentInGoalStable or kPercentInGoalAll
    QString Line;           // the "QVZT1 PCGOAL" line shown
    bool OtherGoal = false; // the goal was changed in this visit: the figure is for the old one
};

// "&Switch": the group's next caption and the second "QVZT1 PCGOAL" parameter.
struct GoalSwitch {
    QString Caption;
    QString Parameter; // "1" for stable visits only, empty for all
};
GoalSwitch SwitchPercentInGoal(const QString& currentCaption);
// What a screen reader says after the switch.
QStringList PercentInGoalSpeech(const QString& caption, const PercentInGoalTexts& texts);

// "QVZT2 SHOWRATE": show rate ^ number of visits.
struct ShowRateTexts {
    QString RSR;         // lblRSR: rate + "%", or "None"
    QString PctOfVisits; // lblPctOfVisits, empty with "None"
};
ShowRateTexts ShowRate(const QString& line);

// Clinic percent in goal ("QVZT2 ALLGOAL"): the heading lblXPC and the memo lines. `HasResult`
// is false when the server gave no lines (the heading stays as it was).
struct ClinicPercentTexts {
    bool HasResult = false;
    QString Heading;
    QStringList Patients; // lines 2 onward
};
ClinicPercentTexts ClinicPercentInGoal(const QString& clinicName, const QString& days,
                                       const QStringList& lines);

QString ClinicLoadHeading(const QString& clinicName);
QString LostToFollowUpHeading(const QString& clinicName);
// The memo lines of "QVZT2 NOACT".
QStringList LostToFollowUpLines(const QStringList& lines);
