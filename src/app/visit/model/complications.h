#pragma once

// The complications of the visit: the running code of the ticked boxes, the comment box, the
// complication text and what "File complication and &EXIT" sends.

#include "visitdraft.h"

#include <QDate>
#include <QStringList>

// The weight a box adds to ComplicationCode.
int ComplicationWeight(ComplicationBox box);

// A box ticked or unticked, as its handler keeps the code (never below 0) and the comment box.
void TickComplication(ComplicationEntry& c, ComplicationBox box, bool ticked);
// "Complication Comment:" ticked or unticked; ticking with no complication is refused ("Select
// Complication") and returns false.
bool TickComment(ComplicationEntry& c, bool ticked);
// The comment memo's lines as a word-wrapping memo shows them.
QStringList CommentMemoLines(const ComplicationEntry& c);
// The text: the ticked major bleeds by `captions` (the boxes' captions in ComplicationBox
// order), the minor bleed, the thrombotic event, then the comment lines while the comment box
// is ticked; each item ends in "^".
QString ComplicationText(const ComplicationEntry& c, const QStringList& captions);
// "&Cancel": nothing ticked, no comment, the code 0; the date stays.
void CancelComplications(ComplicationEntry& c);

// The parameters of "QVZT3 COMPENT" for the text, filed `today`.
QStringList ComplicationFilingParams(const VisitDraft& visit, const QString& text,
                                     const QDate& today);
