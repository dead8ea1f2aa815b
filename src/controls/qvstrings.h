#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// How a full record becomes the text a list shows: the chosen pieces, each followed by a
// separator (a tab when columns are set, else a blank), trailing blanks and tabs removed.
struct TQVTranslator {
    QChar Delimiter = QLatin1Char('^');
    QList<int> Pieces; // piece numbers shown, in order; empty shows the whole record
    bool TabSeparated = false;

    QString Translate(const QString& record) const;
};

// "2,3" -> {2, 3}; numbers <= 0 (and texts that are no numbers) are ignored; at most 40.
QList<int> ParsePieces(const QString& text);
// "5,-45" -> {5, -45}; at most 40. Throws Exception("Tab positions must be in ascending order")
// when the absolute values are not strictly ascending.
QList<int> ParseTabPositions(const QString& text);

// Receives the changes of a TQVStrings, after they happen, so that a widget can mirror them.
class TQVStringsObserver {
public:
    virtual ~TQVStringsObserver() = default;
    virtual void ItemInserted(int index) = 0;
    virtual void ItemRemoved(int index) = 0;
    // Every item may have changed: count, order and texts. `sameItems`: the same records, only
    // shown differently or in another order; otherwise they are all new.
    virtual void ItemsReset(bool sameItems) = 0;
};

// The item list of the long-list controls: full records beside their displayed texts, with one
// object per item. Both lists always have the same length and order.
class TQVStrings {
public:
    int Count() const { return int(m_records.size()); }
    const QString& Record(int i) const { return m_records.at(i); }
    const QString& Display(int i) const { return m_displays.at(i); }
    QVariant Object(int i) const { return m_objects.at(i); }
    void SetObject(int i, const QVariant& object) { m_objects[i] = object; }
    const QStringList& Records() const { return m_records; }
    const QStringList& Displays() const { return m_displays; }

    // Adds at the end, or at the sorted position of its displayed text; returns the index.
    int Add(const QString& record, const QVariant& object = {});
    // Inserts at `index` (a sorted list puts it at its sorted position); returns the index.
    int Insert(int index, const QString& record, const QVariant& object = {});
    // Replaces the record at `index`, keeping its object (a sorted list re-sorts it).
    void Put(int index, const QString& record);
    void Delete(int index);
    void Clear();
    void Assign(const QStringList& records);
    int IndexOfRecord(const QString& record) const { return int(m_records.indexOf(record)); }

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    const TQVTranslator& Translator() const { return m_translator; }
    // Rebuilds every displayed text (objects are kept; a sorted list is re-sorted).
    void SetTranslator(const TQVTranslator& translator);

    void SetObserver(TQVStringsObserver* observer) { m_observer = observer; }

private:
    int SortedPosition(const QString& display) const;
    void Resort();
    void NotifyReset(bool sameItems);

    QStringList m_records;
    QStringList m_displays;
    QList<QVariant> m_objects;
    TQVTranslator m_translator;
    bool m_sorted = false;
    TQVStringsObserver* m_observer = nullptr;
};
