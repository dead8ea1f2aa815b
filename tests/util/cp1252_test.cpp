#include "cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(ToCp1252(FromCp1252(all)), all);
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
