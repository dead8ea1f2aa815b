/*
 * Pins the results of the text helpers with tables and small cases: cutting a line into pieces at
 * a delimiter, counting matches, tidying a line, splitting lines and wrapping memo text. GetPiece
 * serves as the yardstick: it is checked against fixed results, and TPieces and FirstPieces then
 * have to agree with it.
 */
#include "pieces.h"

#include <gtest/gtest.h>

// Pieces count from 1. Piece 0 reads as the first one, and a number past the end gives an empty
// text.
TEST(GetPiece, Table) {
    struct Case {
        const char* text;
        int n;
        const char* want;
    } cases[] = {
        {"a^b^c", 2, "b"}, {"a^b^c", 4, ""},  {"a^b^", 3, ""}, {"a^b", 0, "a"}, {"", 1, ""},
        {"abc", 2, ""},    {"abc", 1, "abc"}, {"^x", 1, ""},   {"^x", 2, "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPiece(c.text, '^', c.n), c.want) << c.text << " piece " << c.n;
        const QString text = c.text;
        EXPECT_EQ(TPieces(text, '^').Piece(c.n), c.want) << c.text << " split, piece " << c.n;
    }
}

TEST(Pieces, EveryPieceOfALineIsItsGetPiece) {
    for (const QString text : {"1.2|x^^3^a|b|c^^", "^", "^^", "single", "a^b^c^",
                               "a^b^c^d^e^f^g^h^i^j^k^l^m^n^o^p^q^r"}) {
        const TPieces pieces(text, '^');
        EXPECT_EQ(pieces.Count(), text.count('^') + 1) << qPrintable(text);
        // Runs from 0 to one past the last piece, so both out-of-range ends are compared as well;
        // for "^", with two pieces, n takes 0 to 3.
        for (int n = 0; n <= pieces.Count() + 1; ++n)
            EXPECT_EQ(pieces.Piece(n), GetPiece(text, '^', n)) << qPrintable(text) << " " << n;
        const auto first = FirstPieces<4>(text, u'^');
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(first[n - 1].toString(), GetPiece(text, '^', n))
                << qPrintable(text) << " first pieces, " << n;
    }
}

TEST(GetPieces, RangesKeepDelimitersOfMissingPieces) {
    EXPECT_EQ(GetPieces("a^b^c", '^', 2, 3), "b^c");
    EXPECT_EQ(GetPieces("a^b^c", '^', 3, 2), "");
    // Pieces 3 and 4 do not exist but still bring their delimiters: four pieces are joined by
    // three.
    EXPECT_EQ(GetPieces("a^b", '^', 1, 4), "a^b^^");
}

TEST(CountOccurrences, MatchesDoNotOverlap) {
    EXPECT_EQ(CountOccurrences("aaa", "aa"), 1);
    EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2);
    EXPECT_EQ(CountOccurrences("MB:x^MB:y^C:z", "MB:"), 2);
    EXPECT_EQ(CountOccurrences("", "a"), 0);
}

TEST(SanitizeLine, Table) {
    // A tab runs to the next multiple of 8: after one character it gives 7 spaces, after eight a
    // full 8.
    struct Case {
        QString in;
        QString want;
    } cases[] = {
        {QString("a\tb"), "a       b"},
        {QString("abcdefgh\tx"), "abcdefgh        x"},
        {QString("ab\t"), "ab "},
        {QString("    "), " "},
        {QString("x  "), "x "},
        {QString("a\nb\rc") + QChar(0xA0) + "d", "a b c d"},
        {QString("a") + QChar(7) + "b", "ab"},
        {QString("caf") + QChar(0xE9), QString("caf") + QChar(0xE9)},
        {QString("price ") + QChar(0x20AC) + "5", "price ?5"},
        {QString("q?"), "q?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SanitizeLine(c.in, 8), c.want) << c.in.toStdString();
}

TEST(SplitResultLines, AllLineEnds) {
    EXPECT_EQ(SplitResultLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitResultLines("a\r\n"), QStringList{"a"});
    EXPECT_EQ(SplitResultLines("a\r\n\r\nb"), (QStringList{"a", "", "b"}));
    EXPECT_TRUE(SplitResultLines("").isEmpty());
}

TEST(MemoLines, WrapsParagraphsAtWordsWithin80) {
    const QString word = QString(9, 'w');
    QString para;
    for (int i = 0; i < 20; ++i)
        para += word + ' ';
    const QStringList lines = MemoLines(para.trimmed() + "\r\nshort");
    ASSERT_GE(lines.size(), 3);
    for (const QString& l : lines)
        EXPECT_LE(l.size(), 80);
    EXPECT_EQ(lines.last(), "short");
    // Each word takes 10 characters with its space, so eight make 79 without the last space and a
    // ninth would pass 80.
    EXPECT_EQ(lines.first().split(' ', Qt::SkipEmptyParts).size(), 8);
    // A word longer than a line is cut hard.
    EXPECT_EQ(MemoLines(QString(170, 'x')).size(), 3);
    // Unlike in SplitResultLines, a final line end leaves an empty last line.
    EXPECT_EQ(MemoLines("a\r\n"), (QStringList{"a", ""}));
}
