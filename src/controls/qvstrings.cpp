/*
 * Keeps records, their displayed texts and an object for each in three parallel lists, which must
 * stay equal in length and order. The translator makes the displayed text, and sorting goes by
 * that text, ignoring case. A change is finished in all three lists before the observer is told,
 * so it can read them back at once. Piece and tab settings are also read here, from
 * comma-separated text.
 */
#include "qvstrings.h"

#include "exceptions.h"
#include "pieces.h"

#include <algorithm>
#include <numeric>

namespace {
constexpr int kMaxTabs = 40;

QList<int> ParseNumbers(const QString& text) {
    QList<int> out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        // A part that is no number becomes 0, while an empty part is dropped: "10,,x" gives 10 and
        // 0.
        out.append(ok ? n : 0);
    }
    return out;
}
} // namespace

// With delimiter ^ and pieces 2 and 3, "7^SMITH^M" becomes "SMITH M". Trailing blanks and tabs are
// cut, so empty last pieces leave no separator behind.
QString TQVTranslator::Translate(const QString& record) const {
    if (Pieces.isEmpty()) return record;
    const QChar sep = TabSeparated ? QLatin1Char('\t') : QLatin1Char(' ');
    QString out;
    for (int p : Pieces)
        out += GetPiece(record, Delimiter, p) + sep;
    qsizetype end = out.size();
    while (end > 0 && (out[end - 1] == QLatin1Char(' ') || out[end - 1] == QLatin1Char('\t')))
        --end;
    out.truncate(end);
    return out;
}

QList<int> ParsePieces(const QString& text) {
    QList<int> out;
    for (int n : ParseNumbers(text))
        if (n > 0 && out.size() < kMaxTabs) out.append(n);
    return out;
}

QList<int> ParseTabPositions(const QString& text) {
    QList<int> out = ParseNumbers(text);
    if (out.size() > kMaxTabs) out.resize(kMaxTabs);
    // Signs are ignored, because a negative stop means right-aligned: "10,-20" passes and "10,10"
    // throws. The 64-bit step keeps abs of the lowest int from overflowing.
    for (qsizetype i = 1; i < out.size(); ++i)
        if (std::abs(qint64(out[i])) <= std::abs(qint64(out[i - 1])))
            throw Exception(QStringLiteral("Tab positions must be in ascending order"));
    return out;
}

int TQVStrings::SortedPosition(const QString& display) const {
    // After any equal texts, so that equal items keep their order of arrival.
    auto it = std::upper_bound(
        m_displays.begin(), m_displays.end(), display,
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return int(it - m_displays.begin());
}

int TQVStrings::Add(const QString& record, const QVariant& object) {
    return Insert(Count(), record, object);
}

// When sorted, the index asked for is ignored; otherwise it is clamped, so 9 in a list of 3
// inserts at 3. The returned index is where the record really went.
int TQVStrings::Insert(int index, const QString& record, const QVariant& object) {
    const QString display = m_translator.Translate(record);
    if (m_sorted) index = SortedPosition(display);
    index = std::clamp(index, 0, Count());
    m_records.insert(index, record);
    m_displays.insert(index, display);
    m_objects.insert(index, object);
    if (m_observer) m_observer->ItemInserted(index);
    return index;
}

// The object is saved first because Delete drops it. The observer sees a removal and then an
// insertion, so a selected item loses its selection.
void TQVStrings::Put(int index, const QString& record) {
    const QVariant object = m_objects.at(index);
    Delete(index);
    Insert(index, record, object);
}

void TQVStrings::Delete(int index) {
    m_records.removeAt(index);
    m_displays.removeAt(index);
    m_objects.removeAt(index);
    if (m_observer) m_observer->ItemRemoved(index);
}

void TQVStrings::Clear() {
    m_records.clear();
    m_displays.clear();
    m_objects.clear();
    NotifyReset(false);
}

void TQVStrings::Assign(const QStringList& records) {
    m_records.clear();
    m_displays.clear();
    m_objects.clear();
    for (const QString& r : records) {
        const QString display = m_translator.Translate(r);
        const int at = m_sorted ? SortedPosition(display) : Count();
        m_records.insert(at, r);
        m_displays.insert(at, display);
        m_objects.insert(at, QVariant());
    }
    NotifyReset(false);
}

void TQVStrings::SetSorted(bool sorted) {
    if (m_sorted == sorted) return;
    m_sorted = sorted;
    if (m_sorted) {
        Resort();
        NotifyReset(true);
    }
}

void TQVStrings::SetTranslator(const TQVTranslator& translator) {
    m_translator = translator;
    for (int i = 0; i < Count(); ++i)
        m_displays[i] = m_translator.Translate(m_records[i]);
    // New texts may break the order that SortedPosition's binary search relies on.
    if (m_sorted) Resort();
    NotifyReset(true);
}

// Sorts positions rather than texts, so that one order can be applied to all three lists. Displays
// pear, Apple, fig give the order 1, 2, 0.
void TQVStrings::Resort() {
    QList<int> order(Count());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return m_displays[a].compare(m_displays[b], Qt::CaseInsensitive) < 0;
    });
    QStringList records, displays;
    QList<QVariant> objects;
    for (int i : order) {
        records.append(m_records[i]);
        displays.append(m_displays[i]);
        objects.append(m_objects[i]);
    }
    m_records = records;
    m_displays = displays;
    m_objects = objects;
}

void TQVStrings::NotifyReset(bool sameItems) {
    if (m_observer) m_observer->ItemsReset(sameItems);
}
