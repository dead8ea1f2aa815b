#pragma once

// The warfarin schedule of the visit: seven days, Sunday first, as tablets and as milligrams,
// with their weekly totals, for one pill strength; and the arithmetic that writes its texts.

#include <QString>
#include <QStringList>

// The dosing group's state.
struct DosingSchedule {
    QStringList Tablets; // Sunday to Saturday, the texts of the tablet fields
    QStringList Mg;      // Sunday to Saturday, the texts of the milligram fields
    QString TotT, TotM;  // weekly tablets and weekly milligrams (TWD)
    float PillStrength = 0;
    float PreviousPillStrength = 0;                           // 0 when none
    QString StrengthText;                                     // the pill strength box's text
    QString Caption = QStringLiteral("Current Daily Dosing"); // or "Suggested" / "New"
    QString Stored;               // the last entry's milligrams per weekday ("|" between);
                                  // empty without a stored schedule
    bool RecordWeeklyDose = true; // "Record total weekly dose"
    bool ChangeOpen = false;      // the schedule is open for change ("Change &daily dosing"
                                  // reads "&OK")
};

namespace Dosing {

inline constexpr float kDailyMaximumMg = 30;

// Decimals of a weekly total: 0 for whole numbers, else 1 or 2 by its hundredths.
int DecimalsFor(double x);
// A total written with DecimalsFor decimals.
QString FormatTotal(double x);
// A single-precision value in its shortest general form ("3.75", "7.5", "5").
QString FormatGeneral(float x);
// A day field's text normalised: two or more decimals are rewritten with two, or with none
// when the first decimal is "0"; an empty text is "0".
QString NormaliseDay(const QString& text);
// A text read as a number; 0 when it is not one.
float ReadNumber(const QString& text);

// The schedule shown when the window opens, from the last entry's milligrams per weekday ("|"
// between them; empty when there is no stored schedule) and its pill strength (empty without a
// last entry).
DosingSchedule MakeInitialSchedule(const QString& storedSchedule, const QString& entryStrength,
                                   bool hasLastEntry, float defaultPillStrength);

} // namespace Dosing
