#pragma once

#include <QString>
#include <QStringList>

// The type-ahead search of the long-list combo box, without widgets. Given the displayed texts
// of the items and the edit's state after a change, it tells what the edit must show, which item
// is selected, whether the keystroke is refused and whether OnChange fires.
class TQVTypeAhead {
public:
    bool ListItemsOnly = false;
    int CharsNeedMatch = 1;
    bool UniqueAutoComplete = false;

    struct Result {
        bool acted = false; // false: nothing is done (free text, caret at the start)
        QString text;       // what the edit shows
        int selStart = 0;   // selected part of the edit (the completion); caret at its end
        int selLength = 0;
        int itemIndex = -1;   // the list's selected item
        bool refused = false; // the keystroke was refused
        bool fireChange = false;
    };

    // `text` and `caret` are the edit's after the change; `itemIndex` the list's selection.
    Result Search(const QStringList& items, const QString& text, int caret, int itemIndex);

    // First item whose text begins with `typed`, ignoring case; -1 when none (an empty typed part
    // matches nothing; with UniqueAutoComplete a part that begins several items matches none).
    int Find(const QStringList& items, const QString& typed) const;

    // The typed part the edit returns to when a keystroke is refused.
    const QString& LastAccepted() const { return m_lastAccepted; }
    void SetLastAccepted(const QString& typed) { m_lastAccepted = typed; }

private:
    QString m_lastAccepted;
};
