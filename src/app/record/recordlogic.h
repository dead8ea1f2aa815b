#pragma once

// Plain computations the record's windows apply: the people sentence of the preferences, the
// colour of the Last INR panel, and the initial dosing schedule.

#include <QString>
#include <QStringList>

// The lines of a memo as the window's memos count them: none for an empty text, and no extra
// line for a trailing line break.
QStringList MemoTextLines(const QString& text);

// The sentence of the people allowed to take messages ("John, Mary,  && Ann."), every "&"
// doubled as the label needs it.
QString PeopleSentence(const QStringList& lines);
// The sentence as shown on a plain-text label (doubled "&" shown once).
QString PeopleLabelText(const QString& sentence);

// The Last INR panel against the goal range.
enum class InrColour {
    Unchanged, // nothing to paint: no value, a value beginning with two blanks, no goal, or no
               // number
    InGoal,    // money green with black texts
    OutOfGoal, // red with white texts (also any value with ">" or "<")
};
InrColour LastInrColour(const QString& value, const QString& goal);

// The dosing group's numbers.
namespace Dosing {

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

// The schedule shown when the window opens.
struct InitialSchedule {
    QStringList Tablets; // Sunday to Saturday
    QStringList Mg;      // Sunday to Saturday
    QString TotT, TotM;
    float PillStrength = 0;
    float PreviousPillStrength = 0;
    QString Caption; // "Current Daily Dosing" or "Suggested Daily Dosing"
};
// From the last entry's milligrams per weekday ("|" between them; empty when there is no
// stored schedule) and its pill strength (empty without a last entry).
InitialSchedule MakeInitialSchedule(const QString& storedSchedule, const QString& entryStrength,
                                    bool hasLastEntry, float defaultPillStrength);

} // namespace Dosing
