#include "cp1252.h"

#include <QHash>

#include <algorithm>
#include <cstring>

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
            if (kHigh[i]) t.insert(kHigh[i], static_cast<unsigned char>(0x80 + i));
        return t;
    }();
    return table;
}

// Text decoded as Latin-1 takes the few bytes 0x80..0x9F that Windows-1252 gives other
// characters; plain text is passed over eight bytes at a time.
void TakeHighBytes(QString& text, const char* bytes, qsizetype size) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, b + i, 8);
        if (word & 0x8080808080808080ull) break;
    }
    if (i == size) return;
    QChar* d = text.data();
    for (; i < size; ++i)
        if ((b[i] & 0xE0) == 0x80 && kHigh[b[i] - 0x80]) d[i] = QChar(kHigh[b[i] - 0x80]);
}

} // namespace

QString FromCp1252(const char* bytes, qsizetype size) {
    QString out = QString::fromLatin1(bytes, size);
    TakeHighBytes(out, bytes, size);
    return out;
}

void AssignFromCp1252(QString& out, const char* bytes, qsizetype size) {
    out = QLatin1StringView(bytes, size); // in the room it has
    TakeHighBytes(out, bytes, size);
}

QString FromCp1252(const QByteArray& bytes) {
    return FromCp1252(bytes.constData(), bytes.size());
}

namespace {

// Calls `line(begin, size)` for each line of the bytes, split at CR LF, LF or CR; a final line
// ending adds no empty line.
template <class Line>
void SplitLines(QByteArrayView bytes, Line&& line) {
    if (bytes.isEmpty()) return; // a null view has no data to search
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    auto next = [end](const char* from, char c) {
        const void* at = std::memchr(from, c, size_t(end - from));
        return at ? static_cast<const char*>(at) : end;
    };
    // The next CR and the next LF at or after the line's start (or the end), each found once.
    const char* cr = next(begin, '\r');
    const char* lf = next(begin, '\n');
    for (const char* p = begin; p < end;) {
        if (cr < p) cr = next(p, '\r');
        if (lf < p) lf = next(p, '\n');
        const char* eol = std::min(cr, lf);
        line(p, eol - p);
        if (eol == end) break;
        p = eol + 1;
        if (*eol == '\r' && p < end && *p == '\n') ++p;
    }
}

} // namespace

QStringList Cp1252Lines(const QByteArray& bytes) {
    QStringList lines;
    SplitLines(bytes, [&](const char* p, qsizetype n) { lines.append(FromCp1252(p, n)); });
    return lines;
}

std::vector<QByteArrayView> Cp1252LineViews(QByteArrayView bytes) {
    std::vector<QByteArrayView> lines;
    SplitLines(bytes, [&](const char* p, qsizetype n) { lines.emplace_back(p, n); });
    return lines;
}

unsigned char Cp1252Code(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
    if (u >= 0x80 && u <= 0x9F) return kHigh[u - 0x80] ? '?' : static_cast<unsigned char>(u);
    return ReverseHigh().value(u, '?');
}

QByteArray ToCp1252(const QString& text) {
    QByteArray out;
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(Cp1252Code(text.at(i)));
    return out;
}
