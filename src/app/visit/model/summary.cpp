/*
 * Turns a visit, its INR chart and the percent-in-goal figure into the named texts of the printed
 * summary. PatientSummaryParams reads its inputs without changing them and fills one map, while
 * the helpers above it trim values and put a placeholder where one is blank. The chart's result
 * count decides between picture and note, and the number of entries taken decides the heading, the
 * column header and the rows.
 */
#include "summary.h"

#include "dates.h"
#include "inrchart.h"
#include "pieces.h"
#include "timeinrange.h"
#include "visitdraft.h"

#include <QStringList>

#include <algorithm>

namespace {

// Blank text counts as missing. The fallback is returned as given, untrimmed, so calls can be
// nested to try several sources in turn.
QString Or(const QString& text, const QString& otherwise) {
    const QString t = text.trimmed();
    return t.isEmpty() ? otherwise : t;
}

QString WithoutColon(QString text) {
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text;
}

// The line holds the percentage and the number of values: "62^13" with a blank caption gives
// "Percent in Goal: 62% of 13 INR values". No values, or a missing piece, reads "none" rather than
// a percentage of nothing.
QString PercentInGoalText(const PercentInGoalFigure& f) {
    const QString caption = Or(WithoutColon(f.Caption), QStringLiteral("Percent in Goal"));
    const QString percent = GetPiece(f.Line, '^', 1).trimmed();
    const QString values = GetPiece(f.Line, '^', 2).trimmed();
    if (percent.isEmpty() || values.isEmpty() || values == QLatin1String("0"))
        return caption + QStringLiteral(": none");
    // The three texts go in with one arg() call, so a "%" and digit inside the caption is not
    // taken for a place marker.
    QString text = QStringLiteral("%1: %2% of %3 INR values").arg(caption, percent, values);
    if (f.OtherGoal) text += QStringLiteral(" (against the goal before this visit)");
    return text;
}

// The daily milligrams, Sunday first; a day without a dose reads "-".
QString DailyDoses(const FlowsheetEntry& e) {
    QStringList days = e.DailyMg();
    if (days.isEmpty()) return QStringLiteral("---");
    // The placeholder keeps each dose at its weekday's position; dropping a blank Monday would
    // make Tuesday's dose read as Monday's.
    for (QString& d : days)
        d = Or(d, QStringLiteral("-"));
    return days.join(QLatin1Char(' '));
}

} // namespace

QString PrintedSsn(const QString& ssn) {
    QString digits;
    for (const QChar c : ssn)
        if (c.isDigit()) digits += c;
    // With fewer than four digits the result is empty, which the summary prints as "not recorded".
    if (digits.size() < 4) return QString();
    return QStringLiteral("xxx-xx-") + digits.right(4);
}

QMap<QString, QString> PatientSummaryParams(const VisitDraft& visit, const InrChartTable& chart,
                                            const PercentInGoalFigure& percentInGoal,
                                            const QString& chartImage, const QDate& today,
                                            int entries) {
    QMap<QString, QString> p;
    p["Clinic"] = Or(visit.Site.ClinicName,
                     Or(visit.Site.LetterClinicName, QStringLiteral("Anticoagulation Clinic")));
    p["Name"] = Or(visit.Session.PatientName, visit.NameCaption);
    p["SSN"] = Or(PrintedSsn(visit.SSN), QStringLiteral("not recorded"));
    p["Printed"] = Dates::ShortDate(today);
    p["Indication"] = Or(visit.Profile.IndicationText, QStringLiteral("not recorded"));
    p["Goal"] = Or(visit.Profile.Goal, QStringLiteral("not set"));

    p["PercentInGoal"] = PercentInGoalText(percentInGoal);
    const TimeInRangeTexts ttr = TimeInRangeSummary(chart, visit.Profile.Goal, today);
    p["TimeInRange"] =
        QStringLiteral("last 6 months: %1; last 12 months: %2").arg(ttr.Short, ttr.Long);
    p["TimeInRangeNote"] = ttr.Hint;

    // Picture and note exclude each other: without results the image is left out even if the
    // caller supplied one.
    const bool noInr = chart.Count() == 0;
    p["Chart"] = noInr ? QString() : chartImage;
    p["ChartNote"] = noInr ? QString::fromLatin1(kSummaryNoInrText) : QString();

    const QVector<FlowsheetEntry>& all = visit.Flow.Entries;
    // A negative request gives no rows and one beyond the list gives them all.
    const int n = std::clamp(entries, 0, int(all.size()));
    QStringList rows;
    // Walks back from the end, relying on the entries being stored oldest first. With 12 entries
    // and n = 10 it takes indexes 11 down to 2.
    for (int i = int(all.size()) - 1; i >= int(all.size()) - n; --i) {
        const FlowsheetEntry& e = all[i];
        rows << QStringList{Or(e.InrDate, QStringLiteral("---")), Or(e.Inr, QStringLiteral("none")),
                            Or(e.WeeklyMg, QStringLiteral("---")), DailyDoses(e),
                            e.Location.trimmed()}
                    .join(QLatin1Char('\t'));
    }
    if (n == 0)
        p["EntriesHeading"] = QStringLiteral("No flowsheet entries yet.");
    else if (n == 1)
        p["EntriesHeading"] = QStringLiteral("The newest flowsheet entry");
    else
        p["EntriesHeading"] = QStringLiteral("The newest %1 flowsheet entries").arg(n);
    p["EntriesHeader"] =
        n == 0 ? QString() : QStringLiteral("Date\tINR\tWeekly mg\tDaily mg, Sun to Sat\tLab");
    p["Entries"] = rows.join(QStringLiteral("\r\n"));
    return p;
}
