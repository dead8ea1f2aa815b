/*
 * Prepares texts and numbers for the record's windows: memo lines, the people sentence, the INR
 * colour and the opening dosing schedule. The functions are stateless. In the dosing part, day
 * values travel as text and are read back with ReadNumber for each sum or division, so the totals
 * add up the normalised values and not the raw ones. A stored schedule fixes the milligrams and
 * the tablets are derived from it; without one, the tablets are fixed and the milligrams derived.
 */
#include "recordlogic.h"

#include "exceptions.h"
#include "inrchart.h"

#include <cmath>

QStringList MemoTextLines(const QString& text) {
    if (text.isEmpty()) return {};
    QStringList lines = text.split('\n');
    // "a\r\nb\r\n" splits into "a\r", "b\r" and ""; the empty tail goes here and the carriage
    // returns below.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    return lines;
}

QString PeopleSentence(const QStringList& lines) {
    QString sentence;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Must come before the " && " joiner is added, which is already doubled and would
        // otherwise be doubled again.
        line.replace("&", "&&");
        if (i + 1 < lines.size()) {
            if (!line.endsWith(',')) line += ',';
            line += ' ';
        } else {
            if (lines.size() > 1 && !line.startsWith('&')) line = " && " + line;
            if (!line.endsWith('.')) line += '.';
        }
        sentence += line;
    }
    return sentence;
}

QString PeopleLabelText(const QString& sentence) {
    QString text = sentence;
    text.replace("&&", "&");
    return text;
}

InrColour LastInrColour(const QString& value, const QString& goal) {
    if (value.isEmpty() || value.startsWith(QLatin1String("  ")) || goal.isEmpty())
        return InrColour::Unchanged;
    double v = 0;
    // A value that does not read as a number is left unpainted, even when it holds ">" or "<".
    if (!TryStrToFloat(InrValueText(value).trimmed(), v)) return InrColour::Unchanged;
    if (value.contains('>') || value.contains('<')) return InrColour::OutOfGoal;
    double lo = 0, hi = 0;
    if (!TryStrToFloat(goal.section('-', 0, 0).trimmed(), lo) ||
        !TryStrToFloat(goal.section('-', 1, 1).trimmed(), hi))
        return InrColour::Unchanged;
    const float single = float(v);
    return single >= float(lo) && single <= float(hi) ? InrColour::InGoal : InrColour::OutOfGoal;
}

namespace Dosing {

// Decided on the rounded text: 37.5 becomes "37.50", so h is 50 and one decimal is enough, while
// 26.25 gives h = 25 and needs two.
int DecimalsFor(double x) {
    const QString text = QString::number(x, 'f', 2);
    const int h = text.right(2).toInt();
    if (h == 0) return 0;
    if (h < 10) return 1;
    return h % 10 == 0 ? 1 : 2;
}

QString FormatTotal(double x) {
    return QString::number(x, 'f', DecimalsFor(x));
}

QString FormatGeneral(float x) {
    return QString::number(double(x), 'g', 7);
}

QString NormaliseDay(const QString& text) {
    if (text.isEmpty()) return QStringLiteral("0");
    const qsizetype dot = text.indexOf('.');
    // Whole numbers and single decimals pass through as typed, so "7.5" stays "7.5" while
    // "1.666667" becomes "1.67".
    if (dot < 0 || text.size() - dot - 1 < 2) return text;
    const float v = ReadNumber(text);
    // A first decimal of "0" drops the fraction: "2.04" becomes "2".
    if (text.at(dot + 1) == '0') return QString::number(double(v), 'f', 0);
    return QString::number(double(v), 'f', 2);
}

float ReadNumber(const QString& text) {
    double v = 0;
    return TryStrToFloat(text.trimmed(), v) ? float(v) : 0.0f;
}

namespace {

float SumOf(const QStringList& values) {
    float sum = 0;
    for (const QString& v : values)
        sum += ReadNumber(v);
    return sum;
}

} // namespace

InitialSchedule MakeInitialSchedule(const QString& storedSchedule, const QString& entryStrength,
                                    bool hasLastEntry, float defaultPillStrength) {
    InitialSchedule s;
    if (!storedSchedule.isEmpty()) {
        const QStringList parts = storedSchedule.split('|');
        // Always fills seven days; missing pieces come back from value(d) as empty texts and
        // surplus ones are ignored.
        for (int d = 0; d < 7; ++d) {
            const QString v = parts.value(d);
            // This compares text, not numbers: an empty piece or one beginning with "-" sorts
            // before "0" and becomes "0".
            s.Mg << (v < QLatin1String("0") ? QStringLiteral("0") : NormaliseDay(v));
        }
        s.TotM = FormatGeneral(SumOf(s.Mg));
        const float strength = ReadNumber(entryStrength);
        s.PillStrength = strength > 0 ? strength : defaultPillStrength;
        // Milligrams divided by strength, with a strength of 0 giving "0" instead of a division by
        // zero. "5|5|2.5|5|5|5|5" at strength 5 gives tablets 1, 1, 0.5, 1, 1, 1, 1 and the totals
        // 32.5 mg and 6.5 tablets.
        for (const QString& mg : s.Mg)
            s.Tablets << (s.PillStrength > 0
                              ? NormaliseDay(FormatGeneral(ReadNumber(mg) / s.PillStrength))
                              : QStringLiteral("0"));
        s.TotT = FormatTotal(SumOf(s.Tablets));
        s.Caption = QStringLiteral("Current Daily Dosing");
        return s;
    }
    // Without a stored schedule the suggestion is one tablet a day; at strength 2.5 that makes
    // 17.5 mg a week.
    for (int d = 0; d < 7; ++d)
        s.Tablets << QStringLiteral("1");
    s.TotT = QStringLiteral("7");
    const float strength = ReadNumber(entryStrength);
    // PreviousPillStrength is set in this case alone and stays 0 in the others.
    if (hasLastEntry && strength > 0) {
        s.PillStrength = strength;
        s.PreviousPillStrength = strength;
    } else {
        s.PillStrength = defaultPillStrength;
    }
    for (const QString& t : s.Tablets)
        s.Mg << NormaliseDay(FormatGeneral(ReadNumber(t) * s.PillStrength));
    s.TotM = FormatTotal(SumOf(s.Mg));
    s.Caption = QStringLiteral("Suggested Daily Dosing");
    return s;
}

} // namespace Dosing
