#pragma once

// The warfarin schedule of the visit: seven days, Sunday first, as tablets and as milligrams,
// with their weekly totals, for one pill strength; and the arithmetic that writes its texts.

#include <QChar>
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
    // Each warning is given once until the user leaves a field of its kind.
    bool PartialTabletWarned = false;
    bool DailyMaximumWarned = false;
};

namespace Dosing {

inline constexpr float kDailyMaximumMg = 30;

inline constexpr const char* kPartialTabletText =
    "Fractions of tablets other than one half are not reliable.\r\nYou may wish to reconsider.";
inline constexpr const char* kPartialTabletCaption = "Unreliable Partial Tablet";
inline constexpr const char* kDailyMaximumCaption = "Excessive Dosage Entered";
QString DailyMaximumText();
inline constexpr const char* kStrengthRequiredText =
    "Pill Strength is required for New Patients.\r\nPlease enter a valid strenght in milligrams "
    "(e.g., 5)...";
inline constexpr const char* kStrengthRequiredCaption = "Pill Strength Required";
inline constexpr const char* kAcceptChangesText = "Please ACCEPT or CANCEL changes to daily dosing";
inline constexpr const char* kAcceptChangesCaption = "Accept Changes";

// The strengths the pill strength box lists.
QStringList StrengthItems();

// Decimals of a weekly total: 0 for whole numbers, else 1 or 2 by its hundredths.
int DecimalsFor(double x);
// A total written with DecimalsFor decimals.
QString FormatTotal(double x);
// A single-precision value in its shortest general form ("3.75", "7.5", "5").
QString FormatGeneral(float x);
// A day field's text normalised: two or more decimals are rewritten with two, or with none
// when the first decimal is "0"; an empty text is "0".
QString NormaliseDay(const QString& text);
// A text read as a number ("." or "," as the separator); 0 when it is not one.
float ReadNumber(const QString& text);

// The weekly totals, summed in single precision.
void SumTablets(DosingSchedule& s);
void SumMg(DosingSchedule& s);
// Each day converted at the pill strength, in single precision, normalised; then the total.
void TabletsToMg(DosingSchedule& s);
void MgToTablets(DosingSchedule& s);

// The key filter of the day fields: Backspace, digits and one decimal separator.
bool AcceptDayKey(const QString& text, const QString& selected, QChar key, QChar separator);
// Pasted text filtered the same way: the digits, and the first separator when the field (less
// its selection) has none.
QString FilterDayPaste(const QString& textWithoutSelection, const QString& pasted, QChar separator);

// What an edit of a day field leaves to the window: the selection in that field and the
// warnings due (each once, after start-up, as the flags allow).
enum class DayKind { Tablets, Mg };
struct DayEdit {
    int SelStart = -1; // -1: the caret at the end
    int SelLength = 0;
    bool PartialTablet = false; // warn "Unreliable Partial Tablet"
    int DailyMaximumDay = -1;   // warn "Excessive Dosage Entered" and select that mg field
};

// The user changed day `day` of `kind` to `text` (the field `focused`): the field normalised,
// the totals and the other row converted.
DayEdit EditDay(DosingSchedule& s, DayKind kind, int day, const QString& text, bool focused,
                int startupStage);
// Leaving a field of a kind lets its warning be given again.
void LeaveDay(DosingSchedule& s, DayKind kind);

// Leaving the pill strength box with `text`. False for a new patient's empty box (warn
// "Pill Strength Required"; the focus stays). A strength below 1 or not a number is not taken:
// the box shows the strength kept.
bool LeaveStrength(DosingSchedule& s, const QString& text, bool newPatient);
// A new patient's clinic changed: its default strength unless one was remembered.
void ClinicStrength(DosingSchedule& s, float defaultPillStrength);

// "Change &daily dosing" opens the schedule, its "&OK" accepts it, "&Cancel" restores the last
// entry's milligrams (or, for a new patient, the suggested schedule).
void OpenChange(DosingSchedule& s);
void AcceptChange(DosingSchedule& s);
void CancelChange(DosingSchedule& s, bool newPatient, float defaultPillStrength);

// The schedule shown when the window opens, from the last entry's milligrams per weekday ("|"
// between them; empty when there is no stored schedule) and its pill strength (empty without a
// last entry).
DosingSchedule MakeInitialSchedule(const QString& storedSchedule, const QString& entryStrength,
                                   bool hasLastEntry, float defaultPillStrength);

} // namespace Dosing
