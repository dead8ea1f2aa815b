/*
 * Completes a partly typed text from a list. Search takes the part left of the caret, looks it up
 * through Find and fills a Result for the edit. An accepted part is kept in m_lastAccepted, which
 * a refused change leaves alone and falls back on.
 */
#include "typeahead.h"

#include <algorithm>

int TQVTypeAhead::Find(const QStringList& items, const QString& typed) const {
    if (typed.isEmpty()) return -1;
    int found = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (!items[i].startsWith(typed, Qt::CaseInsensitive)) continue;
        if (found < 0) {
            found = i;
            // Without UniqueAutoComplete the first match settles it; with it the scan goes on,
            // since a second match must turn the answer into -1.
            if (!UniqueAutoComplete) break;
        } else {
            return -1; // more than one begins with it
        }
    }
    return found;
}

TQVTypeAhead::Result TQVTypeAhead::Search(const QStringList& items, const QString& text, int caret,
                                          int itemIndex) {
    Result r;
    caret = std::clamp(caret, 0, int(text.size()));
    if (!ListItemsOnly && !text.isEmpty() && caret == 0) return r; // acted = false
    r.acted = true;
    const QString typed = text.left(caret);
    int found = -1;
    if (typed.size() >= CharsNeedMatch || itemIndex >= 0) found = Find(items, typed);

    if (found < 0 && ListItemsOnly && !typed.isEmpty()) {
        r.refused = true;
        r.itemIndex = Find(items, m_lastAccepted);
        if (r.itemIndex >= 0) {
            r.text = items[r.itemIndex];
            r.selStart = int(m_lastAccepted.size());
            r.selLength = int(r.text.size()) - r.selStart;
        } else {
            r.text = m_lastAccepted;
            r.selStart = int(r.text.size());
        }
        return r;
    }
    r.fireChange = true;
    r.itemIndex = found;
    m_lastAccepted = typed;
    if (found < 0) {
        r.text = typed;
        r.selStart = int(typed.size());
    } else {
        r.text = items[found];
        // The completion is selected so that further typing replaces it: "sm" finding "Smith"
        // gives selStart 2, selLength 3.
        r.selStart = int(typed.size());
        r.selLength = int(r.text.size()) - r.selStart;
    }
    return r;
}
