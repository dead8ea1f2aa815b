#include "cp1252.h"
#include "pieces.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(ToCp1252(FromCp1252(all)), all);
}

// Decoding into a string used again gives what a new string gets, whether the text before was
// longer or shorter, and leaves a copy taken before untouched.
TEST(Cp1252, DecodingIntoAStringUsedAgainGivesTheSameText) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    QString out;
    for (const QByteArray& bytes : {all, QByteArray("short\x80"), QByteArray(), all.mid(100)}) {
        const QString before = out;
        const QString was = before;
        AssignFromCp1252(out, bytes.constData(), bytes.size());
        EXPECT_EQ(out, FromCp1252(bytes)) << bytes.size();
        EXPECT_EQ(before, was);
    }
}

TEST(Cp1252, HighRangeMapsToWindowsCharacters) {
    EXPECT_EQ(FromCp1252(QByteArray("\x80\x93\x94\xBD", 4)),
              QString(QChar(0x20AC)) + QChar(0x201C) + QChar(0x201D) + QChar(0xBD));
    EXPECT_EQ(ToCp1252(QString(QChar(0x2019))), QByteArray("\x92"));
}

TEST(Cp1252, UnmappableCharacterBecomesQuestionMark) {
    EXPECT_EQ(ToCp1252(QString("a") + QChar(0x4E00) + "b"), QByteArray("a?b"));
    EXPECT_EQ(ToCp1252(QString(QChar(0x80))), QByteArray("?")); // C1 control with a 1252 glyph
}

TEST(Cp1252, AHighByteAnywhereInALongTextIsDecoded) {
    // The decoder passes plain text eight bytes at a time: every position of a block and its tail.
    for (int at = 0; at < 19; ++at) {
        QByteArray bytes(19, 'a');
        bytes[at] = '\x99';
        QString want(19, 'a');
        want[at] = QChar(0x2122);
        EXPECT_EQ(FromCp1252(bytes), want) << at;
    }
}

TEST(Cp1252, LinesAreTheDecodedTextSplitAtEveryLineEnd) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const struct {
        QByteArray bytes;
        QStringList want;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n\r\r\n\n\r", {"", "", "", "", ""}},
        {"\r\n", {""}},
        {"x\n\ry", {"x", "", "y"}},
        {"0123456789\x80^\x93q\x94\r\n\x81",
         {QString("0123456789") + QChar(0x20AC) + "^" + QChar(0x201C) + "q" + QChar(0x201D),
          QString(QChar(0x81))}},
        {all, SplitResultLines(FromCp1252(all))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252Lines(c.bytes), c.want) << c.bytes.toHex().constData();
        EXPECT_EQ(Cp1252Lines(c.bytes), SplitResultLines(FromCp1252(c.bytes)));
    }
}
