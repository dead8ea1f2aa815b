#pragma once

// Plain computations the record's windows apply: the memo lines, the people sentence of the
// preferences and the colour of the Last INR panel.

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
