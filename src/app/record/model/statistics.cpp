/*
 * Builds the captions and figures of the clinic statistics from answer lines whose pieces are
 * separated by "^" and counted from 1. The functions share no state, so the caller keeps the
 * current caption and passes it back in to switch it.
 */
#include "statistics.h"

#include "pieces.h"

PercentInGoalTexts PercentInGoal(const QString& line) {
    return {GetPiece(line, '^', 1) + "%", "of " + GetPiece(line, '^', 2) + " INR values:"};
}

GoalSwitch SwitchPercentInGoal(const QString& currentCaption) {
    // Any caption but the stable one, even an empty one, leads to the stable figure; repeated
    // switching then alternates between the two.
    if (currentCaption != QLatin1String(kPercentInGoalStable))
        return {QString::fromLatin1(kPercentInGoalStable), QStringLiteral("1")};
    return {QString::fromLatin1(kPercentInGoalAll), QString()};
}

QStringList PercentInGoalSpeech(const QString& caption, const PercentInGoalTexts& texts) {
    return {caption, texts.Denom, texts.PCgoal};
}

ShowRateTexts ShowRate(const QString& line) {
    const QString rate = GetPiece(line, '^', 1);
    if (rate.isEmpty()) return {QStringLiteral("None"), QString()};
    return {rate + "%", "of " + GetPiece(line, '^', 2) + " visits:"};
}

ClinicPercentTexts ClinicPercentInGoal(const QString& clinicName, const QString& days,
                                       const QStringList& lines) {
    ClinicPercentTexts t;
    // No lines means no result, while an empty first line is a result with a "No Activity"
    // heading. Clinic "North", days "30" and first line "64" give "North: 64% Last 30 days."
    if (lines.isEmpty()) return t;
    t.HasResult = true;
    t.Heading = clinicName + ": ";
    if (!lines.first().isEmpty())
        t.Heading += lines.first() + "% Last " + days + " days.";
    else
        t.Heading += "No Activity Last " + days + " days.";
    t.Patients = lines.mid(1);
    return t;
}

QString ClinicLoadHeading(const QString& clinicName) {
    return clinicName + ": Forty-five Day Clinic Load";
}

QString LostToFollowUpHeading(const QString& clinicName) {
    return clinicName + ": Patients Lost to Follow-Up";
}

QStringList LostToFollowUpLines(const QStringList& lines) {
    if (lines.isEmpty()) return {QStringLiteral("No patient lost to follow-up noted")};
    return lines;
}
