/*
 * Holds the parameters of a call as a sparse list of records, each with a value, a kind and an
 * ordered map of subscripts. The map keeps its pairs in a list for the order and a hash from the
 * case-folded subscript to the list position for lookups, and the two must change together. A
 * parameter list stamps itself and the index into the map of each record it creates, so that
 * reading an unknown subscript can name the parameter in its error.
 */
#include "params.h"

#include "exceptions.h"

namespace {

QString Key(const QString& subscript) {
    return subscript.toCaseFolded();
}

} // namespace

TMult::TMult(const TMult& other)
    : m_name(other.m_name), m_items(other.m_items), m_lookup(other.m_lookup) {}

// The target keeps its own owner and index, so a map inside a parameter still reports that
// parameter after an assignment.
TMult& TMult::operator=(const TMult& other) {
    if (this != &other) {
        m_name = other.m_name;
        m_items = other.m_items;
        m_lookup = other.m_lookup;
    }
    return *this;
}

qsizetype TMult::IndexOf(const QString& subscript) const {
    return m_lookup.value(Key(subscript), -1);
}

void TMult::Set(const QString& subscript, const QString& value) {
    const qsizetype at = IndexOf(subscript);
    // Replacing keeps the first spelling and works even when the map is full: Set("ab") and then
    // Set("AB") leave one pair under "ab".
    if (at >= 0) {
        m_items[at].second = value;
        return;
    }
    if (m_items.size() >= kMaxCount)
        throw Exception(QStringLiteral("List capacity exceeded (%1)").arg(kMaxCount));
    // The size before the append is the position the new pair will take.
    m_lookup.insert(Key(subscript), m_items.size());
    m_items.append({subscript, value});
}

// For subscript X in parameter 2 of an unnamed list, the first line reads
// TDUVUrizod_instance.Param[2].Mult[X].
QString TMult::UndefinedText(const QString& subscript) const {
    QString prefix;
    if (m_owner) {
        const QString owner = m_owner->OwnerName();
        prefix = (owner.isEmpty() ? QStringLiteral("TDUVUrizod_instance") : owner) +
                 QStringLiteral(".Param[") + QString::number(m_index) + QStringLiteral("].");
    }
    const QString name = m_name.isEmpty() ? QStringLiteral("TMult_instance") : m_name;
    return prefix + name + QLatin1Char('[') + subscript + QStringLiteral("]\r\nis undefined");
}

QString TMult::Get(const QString& subscript) const {
    const qsizetype at = IndexOf(subscript);
    if (at < 0) throw Exception(UndefinedText(subscript));
    return m_items.at(at).second;
}

bool TMult::Contains(const QString& subscript) const {
    return IndexOf(subscript) >= 0;
}

QString TMult::First() const {
    return m_items.isEmpty() ? QString() : m_items.first().first;
}

QString TMult::Last() const {
    return m_items.isEmpty() ? QString() : m_items.last().first;
}

QString TMult::Subscript(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index).first : QString();
}

QString TMult::Value(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index).second : QString();
}

QString TMult::Order(const QString& subscript, int direction) const {
    if (subscript.isEmpty()) return direction >= 1 ? First() : Last();
    const qsizetype at = IndexOf(subscript);
    if (at < 0 || direction == 0) return {};
    // Stepping off either end gives -1 or the count, which Subscript turns into the empty text.
    return Subscript(int(direction > 0 ? at + 1 : at - 1));
}

// The name, owner and index of the target stay as they are.
void TMult::Assign(const TMult& other) {
    if (this == &other) return;
    m_items = other.m_items;
    m_lookup = other.m_lookup;
}

void TMult::Assign(const QStringList& lines) {
    Clear();
    for (qsizetype i = 0; i < lines.size(); ++i)
        Set(QString::number(i), lines.at(i));
}

void TMult::Clear() {
    m_items.clear();
    m_lookup.clear();
}

TParamRecord::TParamRecord() : Mult(QStringLiteral("Mult")) {}

TParamRecord& TParams::Adopt(int index, std::unique_ptr<TParamRecord> record) {
    record->Mult.m_owner = this;
    record->Mult.m_index = index;
    m_records[size_t(index)] = std::move(record);
    return *m_records[size_t(index)];
}

TParamRecord& TParams::Param(int index) {
    if (index < 0 || index >= kMaxCount)
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    // Param(5) on an empty list makes six slots, five of them null. The records live on the heap,
    // so references handed out earlier survive the resize.
    if (size_t(index) >= m_records.size()) m_records.resize(size_t(index) + 1);
    if (!m_records[size_t(index)]) return Adopt(index, std::make_unique<TParamRecord>());
    return *m_records[size_t(index)];
}

const TParamRecord* TParams::At(int index) const {
    return index >= 0 && size_t(index) < m_records.size() ? m_records[size_t(index)].get()
                                                          : nullptr;
}

TParamRecord* TParams::At(int index) {
    return index >= 0 && size_t(index) < m_records.size() ? m_records[size_t(index)].get()
                                                          : nullptr;
}

// Destroys the target's own records first, so references to them end here. The owner name is not
// copied.
void TParams::Assign(const TParams& other) {
    if (this == &other) return;
    m_records.clear();
    m_records.resize(other.m_records.size());
    for (size_t i = 0; i < other.m_records.size(); ++i) {
        const TParamRecord* from = other.m_records[i].get();
        if (!from) continue;
        TParamRecord& to = Adopt(int(i), std::make_unique<TParamRecord>());
        to.Value = from->Value;
        to.Kind = from->Kind;
        to.Mult.Assign(from->Mult);
    }
}
