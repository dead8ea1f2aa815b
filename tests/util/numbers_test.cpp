/*
 * Checks the conversion of text to whole and floating-point numbers, mostly by comparison with Qt.
 * Each text is trimmed and read by QString, and the functions under test must accept or refuse it
 * alike and give the same value. Texts on which the two are meant to differ have a list of their
 * own with fixed expectations.
 */
#include "exceptions.h"

#include <QString>
#include <gtest/gtest.h>

#include <cmath>

TEST(StrToInt, ReadsWhatTheC_LocaleReadsSurroundingBlanksAllowed) {
    // The list holds both edges of the 32-bit range: 2147483647 and -2147483648 are read, and one
    // step beyond either is refused. The digits must be ASCII, so the Arabic three is refused too.
    const char* texts[] = {
        "0",           "7",         "-0",         "007",        "-12",        "123456789",
        "-123456789",  "999999999", "1234567890", "2147483647", "2147483648", "-2147483648",
        "-2147483649", "+5",        " 42 ",       "\t-3\n",     "",           "-",
        "+",           "--1",       "1-",         "1.0",        "1e3",        "0x10",
        "12a",         "1 2",       "٣",          "-٣"};
    for (const char* text : texts) {
        const QString t = QString::fromUtf8(text);
        bool ok = false;
        const int expected = t.trimmed().toInt(&ok);
        // None of the texts reads as -99999, so getting it back can only mean the default was
        // used.
        EXPECT_EQ(StrToIntDef(t, -99999), ok ? expected : -99999) << text;
        if (ok)
            EXPECT_EQ(StrToInt(t), expected) << text;
        else
            EXPECT_THROW(StrToInt(t), EConvertError) << text;
    }
}

TEST(TryStrToFloat, ReadsWhatTheC_LocaleReadsExceptNanInfinityAndHex) {
    // Every text reads as QString::toDouble reads it, surrounding blanks allowed; from "0.1" on
    // the edges of the direct reading of up to 15 digits.
    const char* same[] = {"2.5",
                          " 2.5 ",
                          "+1.5",
                          "-0.25",
                          ".5",
                          "5.",
                          "-.5",
                          "+.5",
                          "007",
                          "1e3",
                          "1E+03",
                          "1.5e-3",
                          "-0",
                          "0",
                          "12345678901234567890",
                          "2.5000000000000001",
                          "1e308",
                          "1e309",
                          "1e-400",
                          "",
                          "+",
                          "-",
                          ".",
                          "e5",
                          "1e",
                          "1-2",
                          "++1",
                          "+-1",
                          "-+1",
                          "1.5.5",
                          "1,5",
                          "1 000",
                          "abc",
                          "1.5x",
                          "\t3\n",
                          "٣",
                          "0.1",
                          "2.675",
                          "-0.0",
                          "3250612.1200",
                          "999999999999999",
                          "9999999999999999",
                          "0.00000000000001",
                          "0.000000000000001",
                          "0.0000000000000001",
                          "12345678.9012345",
                          "1234567.89012345678",
                          "0000000000000001.5",
                          "2..5",
                          "-.",
                          "1.-5"};
    for (const char* text : same) {
        const QString t = QString::fromUtf8(text);
        bool ok = false;
        const double expected = t.trimmed().toDouble(&ok);
        // A value that no text in the list gives, so the check below can tell that a refused text
        // left the variable untouched.
        double got = -12345;
        EXPECT_EQ(TryStrToFloat(t, got), ok && !t.trimmed().isEmpty()) << text;
        if (ok) {
            // Compared without a tolerance, since a shortcut for short numbers must give the very
            // same double. 999999999999999 is held exactly, but 9999999999999999 is above 2 to the
            // power 53 and rounds to 10000000000000000.
            EXPECT_EQ(got, expected) << text;
            // Negative zero equals zero in a comparison, so only the sign bit shows whether "-0"
            // kept its sign.
            EXPECT_EQ(std::signbit(got), std::signbit(expected)) << text;
        } else {
            EXPECT_EQ(got, -12345) << text; // left alone
        }
    }
    for (const char* text : {"nan", "NaN", "inf", "-Infinity", "0x10", "0X1p3"}) {
        double got = 0;
        EXPECT_FALSE(TryStrToFloat(text, got)) << text;
    }
    // 8.25 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(StrToFloat(" 8.25"), 8.25);
    EXPECT_THROW(StrToFloat("later"), EConvertError);
}
