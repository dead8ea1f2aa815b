/*
 * Cuts delimited text into numbered pieces, cleans note lines and breaks text into the lines of a
 * memo. GetPiece searches from the start of the text on each call, while TPieces records where the
 * pieces begin once and then cuts by index. MemoLines takes its paragraphs from SplitResultLines
 * and wraps each one by itself.
 */
#include "pieces.h"

#include "cp1252.h"

QString GetPiece(const QString& text, QChar delim, int n) {
    if (text.isEmpty()) return {};
    if (n < 1) n = 1;
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype p = text.indexOf(delim, start);
        if (p < 0) return {};
        start = p + 1;
    }
    const qsizetype end = text.indexOf(delim, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

// Absent pieces still get their delimiters: pieces 2 to 4 of "a^b" come out as "b^^".
QString GetPieces(const QString& text, QChar delim, int first, int last) {
    if (first > last) return {};
    QString out;
    for (int n = first; n <= last; ++n) {
        out += GetPiece(text, delim, n);
        if (n < last) out += delim;
    }
    return out;
}

TPieces::TPieces(QStringView text, QChar delim) : m_text(text) {
    if (text.isEmpty()) return;
    m_starts.append(0);
    const QChar* const begin = text.data();
    const QChar* const end = begin + text.size();
    for (const QChar* c = begin; c != end; ++c)
        if (*c == delim) m_starts.append(c - begin + 1);
}

QStringView TPieces::View(int n) const {
    if (n < 1) n = 1;
    if (n > m_starts.size()) return {};
    const qsizetype start = m_starts[n - 1];
    // The next start is one past the delimiter, hence the minus 1: "ab^c" has starts 0 and 3, so
    // piece 1 ends before index 2.
    const qsizetype end = n < m_starts.size() ? m_starts[n] - 1 : m_text.size();
    return m_text.mid(start, end - start);
}

int CountOccurrences(const QString& text, const QString& sub) {
    if (sub.isEmpty()) return 0;
    int count = 0;
    qsizetype i = 0;
    while (i + sub.size() <= text.size()) {
        if (QStringView(text).mid(i, sub.size()) == sub) {
            ++count;
            i += sub.size();
        } else {
            ++i;
        }
    }
    return count;
}

QString SanitizeLine(const QString& line, int tabWidth) {
    if (tabWidth < 1) tabWidth = 1;
    QString out;
    for (QChar ch : line) {
        const int c = Cp1252Code(ch);
        if (c == 9) {
            // A tab adds at least one blank and fills up to the next multiple of tabWidth: with 8,
            // "ab" grows to 8 characters, and a tab at 8 goes on to 16.
            do {
                out += ' ';
            } while (out.size() % tabWidth != 0);
        } else if (c == 10 || c == 13 || c == 160) {
            out += ' ';
        } else if ((c >= 32 && c <= 127) || (c >= 161 && c <= 255)) {
            // A character above 255 whose code comes back as "?" is written as "?"; the others are
            // kept as they are.
            out += ch.unicode() < 256 || c != '?' ? ch : QChar('?');
        } else if (c >= 128 && c <= 159) {
            out += '?';
        }
    }
    if (out.endsWith(' ')) {
        while (out.endsWith(' '))
            out.chop(1);
        out += ' ';
    }
    return out;
}

void CopyLines(const QStringList& source, QStringList& target) {
    target = source;
}

void AppendLines(const QStringList& source, QStringList& target) {
    target += source;
}

QStringList SplitResultLines(const QString& data) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = data.at(i);
        if (c == '\r' || c == '\n') {
            lines.append(data.mid(start, i - start));
            if (c == '\r' && i + 1 < n && data.at(i + 1) == '\n') ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n) lines.append(data.mid(start));
    return lines;
}

QStringList MemoLines(const QString& text, int width) {
    QStringList out;
    if (text.isEmpty()) return out;
    QStringList paragraphs = SplitResultLines(text);
    // A text ending in a line break has an empty last line in a memo.
    if (text.endsWith('\n') || text.endsWith('\r')) paragraphs.append(QString());
    for (const QString& para : paragraphs) {
        if (para.size() <= width) {
            out.append(para);
            continue;
        }
        qsizetype pos = 0;
        while (para.size() - pos > width) {
            // Break after the last blank within the width; without one, break hard.
            qsizetype cut = -1;
            // Starts one past the width, as a blank there lets a full line fit: "abcd ef" at width
            // 4 gives "abcd" and "ef". The loop condition keeps pos + width inside the paragraph.
            for (qsizetype k = pos + width; k > pos; --k) {
                if (para.at(k) == ' ') {
                    cut = k;
                    break;
                }
            }
            if (cut < 0) {
                // A hard break advances by width, so width must be at least 1 for the loop to end.
                out.append(para.mid(pos, width));
                pos += width;
            } else {
                // Blanks at the break stay with the line before it, as a memo shows them.
                qsizetype next = cut;
                while (next < para.size() && para.at(next) == ' ')
                    ++next;
                out.append(para.mid(pos, cut - pos));
                pos = next;
            }
        }
        // Skipping the blanks at a break may have reached the paragraph's end; no empty line is
        // added then.
        if (pos < para.size()) out.append(para.mid(pos));
    }
    return out;
}
