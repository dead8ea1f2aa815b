#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Texts read many times over with few distinct values (a field of every row of a long reply)
// share one string each: Get(text) equals text.toString(), and allocates only for a text not
// seen before. The strings stay valid after the pool is gone.
class TStringPool {
public:
    QString Get(QStringView text);

private:
    void Grow();

    std::vector<QString> m_slots; // open addressing; a null string is a free slot
    size_t m_used = 0;
};
