#include "cp1252.h"

#include <QHash>

namespace {

// Windows-1252 characters of the bytes 0x80..0x9F; 0 where the code page has none.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

const QHash<char16_t, unsigned char>& ReverseHigh() {
    static const QHash<char16_t, unsigned char> table = [] {
        QHash<char16_t, unsigned char> t;
        for (int i = 0; i < 32; ++i)
            if (kHigh[i])
                t.insert(kHigh[i], static_cast<unsigned char>(0x80 + i));
        return t;
    }();
    return table;
}

} // namespace

QString FromCp1252(const QByteArray& bytes) {
    QString out;
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes.at(i));
        char16_t u = b;
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80])
            u = kHigh[b - 0x80];
        d[i] = QChar(u);
    }
    return out;
}

unsigned char Cp1252Code(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<unsigned char>(u);
    if (u >= 0x80 && u <= 0x9F)
        return kHigh[u - 0x80] ? '?' : static_cast<unsigned char>(u);
    return ReverseHigh().value(u, '?');
}

QByteArray ToCp1252(const QString& text) {
    QByteArray out;
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(Cp1252Code(text.at(i)));
    return out;
}
