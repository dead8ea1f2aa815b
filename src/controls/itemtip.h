#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class TQVListBox;

// The pop-up that shows an item's whole text over the item under the mouse, in the list's font
// and columns. One exists while any list exists; it never takes the input, so clicks reach the
// list below.
class TItemTip : public QWidget {
    Q_OBJECT
public:
    static TItemTip* Instance(); // nullptr while no list exists

    void ShowFor(TQVListBox* list, int index);
    void HideTip();
    TQVListBox* List() const { return m_list; }
    int Index() const { return m_index; }
    QString Text() const { return m_text; }
    QColor Background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TQVListBox;
    TItemTip();
    static void ListCreated();
    static void ListDestroyed(TQVListBox* list);
    void Layout(QStringList& segments, QList<int>& widths, QList<int>& lefts) const;
    int TextWidth() const;

    QPointer<TQVListBox> m_list;
    int m_index = -1;
    QString m_text;
    QList<int> m_stops;
    QColor m_background;
    QColor m_foreground;
};
