#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Parameter kinds, numbered as stored.
enum TParamType {
    literal = 0,
    reference = 1,
    list = 2,
    global = 3,
    empty = 4,
    stream = 5,
    undefined = 6
};

class TParams;

// Ordered map of subscript to value. Subscripts compare without regard to case and keep their
// insertion order; assigning to an existing subscript replaces its value in place.
class TMult {
public:
    static constexpr int kMaxCount = 65535;

    TMult() = default;
    explicit TMult(QString name) : m_name(std::move(name)) {}
    // Copies name and pairs; the copy belongs to no parameter.
    TMult(const TMult& other);
    TMult& operator=(const TMult& other);

    // Mult[subscript] := value. A new subscript beyond kMaxCount raises Exception.
    void Set(const QString& subscript, const QString& value);
    // Mult[subscript]; an unknown subscript raises Exception(<prefix><name>[sub]\r\nis undefined).
    QString Get(const QString& subscript) const;
    bool Contains(const QString& subscript) const;

    int Count() const { return int(m_items.size()); }
    // First and last subscript; empty text when there is none.
    QString First() const;
    QString Last() const;
    // Subscript and value at an insertion position; empty text when out of range.
    QString Subscript(int index) const;
    QString Value(int index) const;
    // Neighbour of `subscript` in insertion order (direction > 0 next, < 0 previous); empty text
    // at either end, for direction 0 or an unknown subscript. An empty subscript gives the first
    // (direction >= 1) or the last (direction < 1).
    QString Order(const QString& subscript, int direction) const;

    // Both replace the content: a copy of the other's pairs, or the lines under "0", "1", ...
    void Assign(const TMult& other);
    void Assign(const QStringList& lines);
    void Clear();
    const QList<QPair<QString, QString>>& Items() const { return m_items; }

    QString Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    // The text raised for an unknown subscript.
    QString UndefinedText(const QString& subscript) const;

private:
    friend class TParams;
    qsizetype IndexOf(const QString& subscript) const;
    QString m_name;
    QList<QPair<QString, QString>> m_items;
    QHash<QString, qsizetype> m_lookup; // case-folded subscript -> position in m_items
    // Set when the TMult belongs to a parameter of a broker, for the "is undefined" text.
    const TParams* m_owner = nullptr;
    int m_index = -1;
};

class TParamRecord {
public:
    TParamRecord();
    TMult Mult; // named "Mult"
    QString Value;
    TParamType Kind = undefined;
};

// The parameter list of a broker. Param(i) grows the list up to i and creates the record.
class TParams {
public:
    static constexpr int kMaxCount = 65535;

    explicit TParams(QString ownerName = {}) : m_ownerName(std::move(ownerName)) {}
    TParams(const TParams&) = delete;
    TParams& operator=(const TParams&) = delete;

    // Index outside 0..kMaxCount-1 raises Exception("List index out of bounds (i)").
    TParamRecord& Param(int index);
    TParamRecord& operator[](int index) { return Param(index); }
    // The record at index, or nullptr for an empty slot or an index past the end.
    const TParamRecord* At(int index) const;
    TParamRecord* At(int index);
    int Count() const { return int(m_records.size()); }
    void Clear() { m_records.clear(); }
    // Copies Value, Kind and Mult of every record; empty slots stay empty.
    void Assign(const TParams& other);

    // The broker's name; empty reads as "TDUVUrizod_instance" in error texts.
    QString OwnerName() const { return m_ownerName; }
    void SetOwnerName(const QString& name) { m_ownerName = name; }

private:
    TParamRecord& Adopt(int index, std::unique_ptr<TParamRecord> record);
    QString m_ownerName;
    std::vector<std::unique_ptr<TParamRecord>> m_records;
};
