#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Parameter kinds, numbered as stored.
enum TParamType { literal = 0, reference = 1, list = 2, global = 3, empty = 4, stream = 5, undefined = 6 };

class TParams;

// Ordered map of subscript to value. Subscripts compare without regard to case and keep their
// insertion order; assigning to an existing subscript replaces its value in place.
class TMult {
public:
    TMult() = default;
    explicit TMult(QString name) : m_name(std::move(name)) {}

    // Mult[subscript] := value
    void Set(const QString& subscript, const QString& value);
    // Mult[subscript]; an unknown subscript raises Exception(<prefix>Mult[sub]\r\nis undefined).
    QString Get(const QString& subscript) const;
    bool Contains(const QString& subscript) const;

    int Count() const { return int(m_items.size()); }
    QString First() const;
    QString Last() const;
    QString Subscript(int index) const;
    QString Value(int index) const;
    QString Order(const QString& subscript, int direction) const;

    void Assign(const TMult& other);
    void Assign(const QStringList& lines); // subscripts "0", "1", ...
    void Clear() { m_items.clear(); }
    const QList<QPair<QString, QString>>& Items() const { return m_items; }

    QString Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

private:
    friend class TParams;
    qsizetype IndexOf(const QString& subscript) const;
    QString m_name;
    QList<QPair<QString, QString>> m_items;
    // Set when the TMult belongs to a parameter of a broker, for the "is undefined" text.
    const TParams* m_owner = nullptr;
    int m_index = -1;
};

class TParamRecord {
public:
    TParamRecord();
    TMult Mult;
    QString Value;
    TParamType Kind = undefined;
};

// The parameter list of a broker. Param(i) grows the list up to i and creates the record.
class TParams {
public:
    explicit TParams(QString ownerName = {}) : m_ownerName(std::move(ownerName)) {}
    TParams(const TParams&) = delete;
    TParams& operator=(const TParams&) = delete;

    TParamRecord& Param(int index);
    TParamRecord& operator[](int index) { return Param(index); }
    // The record at index, or nullptr for an empty slot or an index past the end.
    const TParamRecord* At(int index) const;
    int Count() const { return int(m_records.size()); }
    void Clear() { m_records.clear(); }
    void Assign(const TParams& other);

    QString OwnerName() const { return m_ownerName; }
    void SetOwnerName(const QString& name) { m_ownerName = name; }

private:
    QString m_ownerName;
    std::vector<std::unique_ptr<TParamRecord>> m_records;
};
