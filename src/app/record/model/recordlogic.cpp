/*
 * Turns memo text into lines, joins a list of lines into one sentence and grades an INR value
 * against a goal. The functions keep no state and work from their arguments alone. The sentence
 * carries doubled ampersands, which PeopleLabelText undoes for a label that shows them literally.
 */
#include "recordlogic.h"

#include "exceptions.h"
#include "inrchart.h"

#include <cmath>

QStringList MemoTextLines(const QString& text) {
    if (text.isEmpty()) return {};
    QStringList lines = text.split('\n');
    // Splitting "a\n" gives "a" and "", so one empty tail is dropped; "a\n\n" keeps its blank
    // second line.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    return lines;
}

QString PeopleSentence(const QStringList& lines) {
    QString sentence;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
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
    if (!TryStrToFloat(InrValueText(value).trimmed(), v)) return InrColour::Unchanged;
    // Tested after the number is read, so a ">" without a readable number stays Unchanged.
    if (value.contains('>') || value.contains('<')) return InrColour::OutOfGoal;
    double lo = 0, hi = 0;
    if (!TryStrToFloat(goal.section('-', 0, 0).trimmed(), lo) ||
        !TryStrToFloat(goal.section('-', 1, 1).trimmed(), hi))
        return InrColour::Unchanged;
    // Value and limits are all narrowed to float, so a value equal to a limit counts as in goal.
    const float single = float(v);
    return single >= float(lo) && single <= float(hi) ? InrColour::InGoal : InrColour::OutOfGoal;
}
