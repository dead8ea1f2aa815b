/*
 * Substitutes the characters of a text from one row of the shared table to another and frames the
 * result with one marker character per row, from which Decrypt reads the rows back.
 */
#include "encrypt.h"

#include "scrambletable.h"

#include <QDateTime>
#include <random>

namespace {

QString MapRows(const QString& text, int from, int to) {
    const QByteArray rowFrom(kScrambleRows[from]);
    const QByteArray rowTo(kScrambleRows[to]);
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Characters absent from the row, such as a space or non-ASCII letters, pass through
        // unchanged.
        const int k = c.unicode() < 128 ? rowFrom.indexOf(char(c.unicode())) : -1;
        out += k >= 0 ? QChar(rowTo.at(k)) : c;
    }
    return out;
}

} // namespace

QString EncryptWithRows(const QString& text, int a, int b) {
    return QChar(a + 32) + MapRows(text, a, b) + QChar(b + 32);
}

QString Encrypt(const QString& text) {
    // Seeded from the clock on every call.
    std::mt19937 gen(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));
    std::uniform_int_distribution<int> row(0, kScrambleRowCount - 1);
    const int a = row(gen);
    int b = row(gen);
    while (b == a)
        b = row(gen);
    return EncryptWithRows(text, a, b);
}

QString Decrypt(const QString& text) {
    if (text.size() < 2)
        return {};
    const int a = text.front().unicode() - 32;
    const int b = text.back().unicode() - 32;
    if (a < 0 || a >= kScrambleRowCount || b < 0 || b >= kScrambleRowCount)
        return {};
    // With the markers "#" (35) and "'" (39), a is 3 and b is 7, so the text is mapped from row 7
    // back to row 3.
    return MapRows(text.mid(1, text.size() - 2), b, a);
}
