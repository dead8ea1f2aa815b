/*
 * Keeps one shared copy of each distinct text in a linear-probing hash table whose size stays a
 * power of two, so masking the hash gives a slot.
 */
#include "stringpool.h"

#include <algorithm>
#include <cstring>

namespace {

size_t HashOf(QStringView text) {
    size_t h = 14695981039346656037ull; // FNV-1a over the UTF-16 units
    for (const QChar c : text)
        h = (h ^ c.unicode()) * 1099511628211ull;
    return h ^ (h >> 29);
}

bool Same(const QString& s, QStringView text) {
    return s.size() == text.size() &&
           std::memcmp(s.constData(), text.data(), size_t(text.size()) * sizeof(QChar)) == 0;
}

} // namespace

QString TStringPool::Get(QStringView text) {
    if (text.isEmpty()) return text.toString();
    // Runs before the search, so even a known text can trigger it. An empty pool gets 64 slots;
    // with 32 used, 2 × 33 > 64 doubles them.
    if (2 * (m_used + 1) > m_slots.size()) Grow(); // at most half full, so probes stay short
    const size_t mask = m_slots.size() - 1;
    size_t i = HashOf(text) & mask;
    for (; !m_slots[i].isNull(); i = (i + 1) & mask)
        if (Same(m_slots[i], text)) return m_slots[i];
    m_slots[i] = text.toString();
    ++m_used;
    return m_slots[i];
}

void TStringPool::Grow() {
    std::vector<QString> old(std::max<size_t>(64, m_slots.size() * 2));
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (QString& s : old) {
        if (s.isNull()) continue;
        size_t i = HashOf(s) & mask;
        // The moved strings are already distinct, so only a free slot is sought.
        while (!m_slots[i].isNull())
            i = (i + 1) & mask;
        m_slots[i] = std::move(s);
    }
}
