/*
 * Keeps the running complication code in step with the ticked boxes and turns the boxes and
 * comment lines into the text that is filed. TickComplication and TickComment change the entry;
 * ComplicationText and ComplicationFilingParams only read it.
 */
#include "complications.h"

#include "dates.h"
#include "messagebox.h"
#include "pieces.h"

// The weights keep the kinds apart in one number: two major bleeds and a minor one give 1 + 1 + 10
// = 12.
int ComplicationWeight(ComplicationBox box) {
    switch (box) {
    case kMinorC:
        return 10;
    case kTT:
        return 100;
    default:
        return 1;
    }
}

void TickComplication(ComplicationEntry& c, ComplicationBox box, bool ticked) {
    c.Ticked[size_t(box)] = ticked;
    if (ticked) {
        c.Code += ComplicationWeight(box);
        if (box == kMCother || box == kTT) c.CommentTicked = true;
        return;
    }
    if (c.Code <= 0) return;
    c.Code = std::max(0, c.Code - ComplicationWeight(box));
    // The comment tick goes only when the memo is empty, so lines already typed stay in the text.
    if ((box == kMCother || box == kTT) && CommentMemoLines(c).isEmpty()) c.CommentTicked = false;
}

bool TickComment(ComplicationEntry& c, bool ticked) {
    if (ticked && c.Code <= 0) {
        ShowMessageBox("Please select a complication to comment on.", "Select Complication",
                       MB_OK | MB_ICONWARNING);
        c.CommentTicked = false;
        return false;
    }
    c.CommentTicked = ticked;
    return true;
}

QStringList CommentMemoLines(const ComplicationEntry& c) {
    return MemoLines(c.CommentLines.join('\n'));
}

QString ComplicationText(const ComplicationEntry& c, const QStringList& captions) {
    QString text;
    // kMCother has no item of its own here; its tick switches on the comment box, whose lines
    // follow as "C:" items, as in "Minor Bleed^C:some line^".
    for (ComplicationBox b : {kMCDeath, kMCR, kMCH, kMChgb, kMCtran})
        if (c.Ticked[size_t(b)]) text += "MB:" + captions.value(b) + "^";
    if (c.Ticked[kMinorC]) text += QStringLiteral("Minor Bleed^");
    if (c.Ticked[kTT]) text += QStringLiteral("Thrombotic event^");
    if (c.CommentTicked)
        for (const QString& line : CommentMemoLines(c))
            text += "C:" + line + "^";
    return text;
}

void CancelComplications(ComplicationEntry& c) {
    c.Code = 0;
    c.Ticked = {};
    c.CommentLines.clear();
    c.CommentTicked = false;
}

QStringList ComplicationFilingParams(const VisitDraft& visit, const QString& text,
                                     const QDate& today) {
    const TSessionValues& s = visit.Session;
    return {s.PatientDFN, s.ProviderDUZ, QString::number(visit.Complications.Code),
            text + "^         entered: " + Dates::ShortDate(today) + " -" + s.UserStamp,
            Dates::ShortDate(visit.Complications.Date)};
}
