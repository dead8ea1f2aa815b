#pragma once

// The patient summary printed from the File menu: the open record's identity, clinic,
// indication and goal, the percent in goal and the time in range, the INR chart and the newest
// flowsheet entries with their doses, as the parameters of the summary report.

#include <QDate>
#include <QMap>
#include <QString>

#include "statistics.h"

class InrChartTable;
struct VisitDraft;

inline constexpr const char* kSummaryFile = "PSummary.rav";
inline constexpr const char* kSummaryReport = "PSummary";
inline constexpr int kSummaryEntries = 10;
inline constexpr const char* kSummaryNoInrText = "No INR results on record.";

// The SSN as a printed page shows it: its last four digits only ("xxx-xx-3456").
QString PrintedSsn(const QString& ssn);

// The report's parameters. The time in range is worked out from the chart's results against
// the goal, as Demographics does, up to `today`. `chartImage` is the chart drawn into a file;
// empty leaves the chart out. `entries` newest flowsheet entries, newest first, one tab-separated
// line each: INR date, INR, weekly mg, daily mg Sunday to Saturday, lab.
QMap<QString, QString> PatientSummaryParams(const VisitDraft& visit, const InrChartTable& chart,
                                            const PercentInGoalFigure& percentInGoal,
                                            const QString& chartImage, const QDate& today,
                                            int entries = kSummaryEntries);
