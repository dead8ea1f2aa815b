#pragma once

#include "qvstrings.h"

#include <QColor>
#include <QListWidget>

// A list box whose items are delimited records; it shows chosen pieces of each record, laid out
// in columns at tab stops. Change the items through Items() (or SetItems); the platform list
// mirrors them.
class TQVListBox : public QListWidget, private TQVStringsObserver {
    Q_OBJECT
public:
    explicit TQVListBox(QWidget* parent = nullptr);
    ~TQVListBox() override;

    TQVStrings& Items() { return m_strings; }
    const TQVStrings& Items() const { return m_strings; }
    void SetItems(const QStringList& records) { m_strings.Assign(records); }
    void Clear() { m_strings.Clear(); }
    QString DisplayText(int index) const { return m_strings.Display(index); }

    QChar Delimiter() const { return m_strings.Translator().Delimiter; }
    void SetDelimiter(QChar delimiter);
    QString Pieces() const { return m_pieces; }
    void SetPieces(const QString& pieces);
    QString TabPositions() const { return m_tabPositions; }
    // Throws Exception("Tab positions must be in ascending order"); the stops are then unchanged.
    void SetTabPositions(const QString& positions);
    bool TabPosInPixels() const { return m_tabPosInPixels; }
    void SetTabPosInPixels(bool inPixels);
    // The stops in pixels (negative: right-aligned), in the list's current font.
    QList<int> TabStops() const;
    bool Sorted() const { return m_strings.Sorted(); }
    void SetSorted(bool sorted) { m_strings.SetSorted(sorted); }

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    bool ItemTipEnable() const { return m_itemTipEnable; }
    void SetItemTipEnable(bool enable) { m_itemTipEnable = enable; }
    QColor ItemTipColor() const { return m_itemTipColor; }
    void SetItemTipColor(const QColor& color) { m_itemTipColor = color; }
    int ItemHeight() const;         // the height of one row
    void SetItemHeight(int height); // 0: from the font

    // Kept for callers; this system uses short lists only.
    int LookupPiece = 0;
    bool CaseChanged = true;
    bool LongList = false;

    int ItemIndex() const;
    void SetItemIndex(int index);
    // The first item whose piece 1 equals `id` exactly becomes selected; -1 (selection left
    // unchanged) when there is none.
    int SelectByFirstPiece(const QString& id);

signals:
    // The selected index differs from the last one seen (click, code, items added or removed).
    void OnChange();
    void OnBeforeDraw(int index);

protected:
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TQVListDelegate;
    void ItemInserted(int index) override;
    void ItemRemoved(int index) override;
    void ItemsReset(bool sameItems) override;
    void CheckChange();
    void ApplyTranslator();
    void HideItemTip();
    void TipItemAt(const QPoint& pos);

    TQVStrings m_strings;
    QString m_pieces;
    QString m_tabPositions;
    QList<int> m_tabs;
    bool m_tabPosInPixels = false;
    QString m_caption;
    bool m_itemTipEnable = true;
    QColor m_itemTipColor;
    int m_itemHeight = 0;
    int m_lastIndex = -1;
    bool m_rebuilding = false;
};
