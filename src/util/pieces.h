#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <array>

// Caret-piece routines. Pieces are numbered from 1; an absent piece reads as empty.
QString GetPiece(const QString& text, QChar delim, int n);
QString GetPieces(const QString& text, QChar delim, int first, int last);

// The pieces of one text, found in one pass, for reading several of them: Piece(n) is
// GetPiece(text, delim, n). Holds a view, so the text must outlive it.
class TPieces {
public:
    TPieces(QStringView text, QChar delim);
    QStringView View(int n) const;
    QString Piece(int n) const { return View(n).toString(); }
    int Count() const { return int(m_starts.size()); }

private:
    QStringView m_text;
    QVarLengthArray<qsizetype, 16> m_starts; // where each piece begins
};

// Pieces 1 to N of a text as views, found in one pass that stops after piece N: element i is
// piece i + 1, empty when absent (as TPieces::View reads them).
template <int N>
std::array<QStringView, N> FirstPieces(QStringView text, QChar delim) {
    std::array<QStringView, N> pieces{};
    const QChar* const begin = text.data();
    const QChar* const end = begin + text.size();
    const QChar* start = begin;
    int n = 0;
    for (const QChar* c = begin; c != end; ++c) {
        if (*c != delim) continue;
        pieces[n] = QStringView(start, c - start);
        start = c + 1;
        if (++n == N) return pieces;
    }
    if (!text.isEmpty()) pieces[n] = QStringView(start, end - start);
    return pieces;
}

// Non-overlapping occurrences of a non-empty sub-text.
int CountOccurrences(const QString& text, const QString& sub);

// Cleans one note line for the server (tabs to blanks, control characters dropped, C1 range
// as "?", one trailing blank at most).
QString SanitizeLine(const QString& line, int tabWidth);

// Replace, or extend, a list of lines with the lines of another.
void CopyLines(const QStringList& source, QStringList& target);
void AppendLines(const QStringList& source, QStringList& target);

// The lines a word-wrapping memo shows for a text: each paragraph (split at CR LF, LF or CR)
// wrapped at word boundaries to at most `width` characters. Used wherever memo lines are sent
// or counted.
constexpr int kMemoLineWidth = 80;
QStringList MemoLines(const QString& text, int width = kMemoLineWidth);

// Splits a reply into lines at CR LF, LF or CR; a final line ending adds no empty line.
QStringList SplitResultLines(const QString& data);
