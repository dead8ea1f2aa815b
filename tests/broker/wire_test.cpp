/*
 * Pins the exact bytes of the messages the broker sends, from the length-prefix helpers up to
 * whole requests. Requests come in two forms: the single-connection form starts with [KRP] and
 * ends with an EOT byte, and the callback form starts with {KRP} and carries nested five-digit
 * counts. The tests also cover the limits of each length field, the error texts, and the changes a
 * request makes to the caller's parameters.
 */
#include "wire.h"

#include "brokererror.h"
#include "exceptions.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Wire;

namespace {

QByteArray B(const char* s) { return QByteArray(s); }
// The length is needed for data with a zero byte, where the other overload would stop.
QByteArray B(const char* s, int n) { return QByteArray(s, n); }

// Returns a marker text when nothing is thrown, so a missing exception fails the comparison
// visibly. Types not derived from Exception pass through.
QString ThrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// The five-digit count after "{KRP}" equals the number of characters after it.
void ExpectCountMatches(const QByteArray& m) {
    ASSERT_TRUE(m.startsWith("{KRP}"));
    // Prefix and count take ten characters. A count of 00041 therefore belongs to a message of 51
    // bytes.
    EXPECT_EQ(m.mid(5, 5).toInt(), m.size() - 10) << m.constData();
}

} // namespace

TEST(Pack, Primitives) {
    // The literal is split because a hex escape takes in every hex digit that follows, and abc
    // would become part of the number.
    EXPECT_EQ(SPack("abc"), B("\x03" "abc"));
    EXPECT_EQ(SPack(""), B("\0", 1));
    // 255 is the largest length one byte can hold; with the length byte in front that makes 256.
    EXPECT_EQ(SPack(QByteArray(255, 'x')).size(), 256);
    EXPECT_EQ(LPack("abc", 3), B("003abc"));
    EXPECT_EQ(LPack("", 3), B("000"));
    EXPECT_EQ(LPack(QByteArray(999, 'x'), 3).left(3), B("999"));
    EXPECT_EQ(NPack("abc", 5), B("00003abc"));
    // NPack keeps only the last digits of a count that is too wide, so 1234 becomes 234, where
    // LPack throws.
    EXPECT_EQ(NPack(QByteArray(1234, 'x'), 3).left(3), B("234"));
    EXPECT_EQ(BPack("1.108"), B("|\x05" "1.108"));
    EXPECT_EQ(BPack(""), B("0"));
}

TEST(Pack, OverflowTexts) {
    EXPECT_EQ(ThrownText([] { SPack(QByteArray(256, 'x')); }),
              "In generation of message to server, call to SPack with Length of string of 256 "
              "chars which exceeds max of 255 chars");
    // The 4 in the text is the number of digits in the length 1000, not the length of the string.
    EXPECT_EQ(ThrownText([] { LPack(QByteArray(1000, 'x'), 3); }),
              "In generation of message to server, call to LPack where Length of string of 4 "
              "chars exceeds number of chars for output length (3)");
}

TEST(Requests, Commands) {
    // The byte 0x0a is the length of TCPConnect. In 000810.1.2.3f the first 0 marks a literal, 008
    // is the length of the address and f closes the parameter.
    EXPECT_EQ(ConnectRequest("10.1.2.3", "ws1"),
              B("[KRP]10304\x0aTCPConnect5" "000810.1.2.3f" "00010f" "0003ws1f\x04"));
    const QByteArray callback = CallbackConnectRequest("10.1.2.3", 5000, "ws1");
    EXPECT_EQ(callback, B("{KRP}00041|\x05" "1.10800029TCPconnect^10.1.2.3^5000^ws1^"));
    ExpectCountMatches(callback);
    EXPECT_EQ(DisconnectRequest(true), B("[KRP]10304\x05#BYE#\x04"));
    // The count 00010 covers the inner count 00005 and the five characters of #BYE#.
    EXPECT_EQ(DisconnectRequest(false), B("{KRP}0001000005#BYE#"));
}

TEST(Requests, SingleConnectionCalls) {
    struct Case {
        const char* name;
        std::function<void(TParams&)> setup;
        QByteArray parameters; // what follows "5" before the EOT
    };
    // A parameter starts with its kind digit: 0 for a literal, 1 for a reference, 2 for a list.
    // Three-digit lengths precede each text, t separates list entries and f ends the parameter. If
    // no slot is defined, 4f is sent instead.
    const Case cases[] = {
        {"no parameters", [](TParams&) {}, B("4f")},
        {"only undefined records", [](TParams& p) { p.Param(2); }, B("4f")},
        {"literal and reference",
         [](TParams& p) {
             p[0].Kind = literal;
             p[0].Value = "abc";
             p[1].Kind = reference;
             p[1].Value = "X";
         },
         B("0003abcf" "1001Xf")},
        {"slot 3 only",
         [](TParams& p) {
             // Undefined slots before this one are expected to leave no trace, so the value
             // arrives as the first parameter.
             p[3].Kind = literal;
             p[3].Value = "z";
         },
         B("0001zf")},
        {"list in order",
         [](TParams& p) {
             // The entries are set as b, then a, to prove that they go out in insertion order and
             // not sorted.
             p[0].Kind = list;
             p[0].Mult.Set("b", "one");
             p[0].Mult.Set("a", "two");
         },
         B("2001b003one" "t" "001a003twof")},
        {"list without subscripts", [](TParams& p) { p[0].Kind = list; }, B("2000f")},
        {"empty list value",
         [](TParams& p) {
             // An empty value travels as the single character 0x01, hence the length 001.
             p[0].Kind = list;
             p[0].Mult.Set("(1202)", "");
         },
         B("2006(1202)001\x01" "f")},
        {"literal of 999",
         [](TParams& p) {
             p[0].Kind = literal;
             p[0].Value = QString(999, 'x');
         },
         "0999" + QByteArray(999, 'x') + "f"},
        {"windows-1252 text",
         [](TParams& p) {
             // The five UTF-8 bytes become two in windows-1252, and the length 002 counts the
             // converted text.
             p[0].Kind = literal;
             p[0].Value = QString::fromUtf8("\xc3\xa9\xe2\x82\xac"); // e-acute, euro
         },
         B("0002\xe9\x80" "f")},
    };
    for (const Case& c : cases) {
        TParams params;
        c.setup(params);
        EXPECT_EQ(CallRequest("1.106", "KRP IM HERE", params, true),
                  B("[KRP]11302\x05" "1.106\x0bKRP IM HERE5") + c.parameters + kEOT)
            << c.name;
    }
}

// CallRequest writes the 0x01 placeholder into the caller's own list, so the parameters differ
// after the call; values that are not empty stay as they were.
TEST(Requests, EmptyListValueIsStoredBack) {
    TParams params;
    params[0].Kind = list;
    params[0].Mult.Set("1", "");
    params[0].Mult.Set("2", "kept");
    CallRequest("0", "X", params, true);
    EXPECT_EQ(params[0].Mult.Get("1"), QString(QChar(1)));
    EXPECT_EQ(params[0].Mult.Get("2"), "kept");
}

TEST(Requests, KindsOutsideBackwardCompatibility) {
    TParams params;
    params[0].Kind = global;
    params[0].Mult.Set("s", "v");
    params[1].Kind = empty;
    params[2].Kind = stream;
    params[2].Value = "abc";
    // Without backward compatibility, global has the digit 3 and is laid out like a list, empty is
    // a bare 4f, and stream has the digit 5 and is laid out like a literal.
    EXPECT_EQ(CallRequest("0", "X", params, false),
              B("[KRP]11302\x01" "0\x01X5" "3001s001vf" "4f" "5003abcf\x04"));

    for (TParamType kind : {global, empty, stream}) {
        TParams p;
        p[0].Kind = literal;
        p[1].Kind = kind;
        const char* word = kind == global ? "global" : kind == empty ? "empty" : "stream";
        EXPECT_EQ(ThrownText([&] { CallRequest("0", "X", p, true); }),
                  QStringLiteral("Use of %1 parameter type requires setting the TDUVUrizod "
                                 "IsBackwardsCompatible property to FALSE")
                      .arg(word));
        // ThrownText catches by the base type, so a second call checks the class. Only
        // EBrokerError continues the loop; another type, or no exception, reaches the failure
        // below.
        try {
            CallRequest("0", "X", p, true);
        } catch (const EBrokerError&) {
            continue;
        } catch (...) {
        }
        ADD_FAILURE() << "not an EBrokerError for " << word;
    }
}

TEST(Requests, Overflows) {
    TParams params;
    params[0].Kind = literal;
    params[0].Value = QString(1000, 'x');
    EXPECT_TRUE(ThrownText([&] { CallRequest("0", "X", params, true); }).contains("LPack"));
    TParams none;
    EXPECT_TRUE(ThrownText([&] { CallRequest("0", QString(256, 'n'), none, true); })
                    .contains("SPack with Length of string of 256 chars"));
    EXPECT_TRUE(ThrownText([&] { CallRequest(QString(256, 'v'), "X", none, true); })
                    .contains("SPack"));
    // The sum is the ten-character prefix, two bytes for the version, a length byte plus 255 for
    // the name, 54f for no parameters, and the EOT.
    EXPECT_EQ(CallRequest("0", QString(255, 'n'), none, true).size(), 10 + 2 + 256 + 3 + 1);
}

TEST(Requests, CallbackCalls) {
    TParams literalOnly;
    literalOnly[0].Kind = literal;
    literalOnly[0].Value = "123";
    const QByteArray m = CallbackCallRequest("0", "QVZT PATIENT", literalOnly);
    // Each count covers all that follows it. The parameter 0040123 has 7 characters, where 004
    // counts the kind digit 0 and 123; 26 adds the name part and the count 00007, and 41 adds
    // 007KRP;;;; and the count 00026.
    EXPECT_EQ(m, B("{KRP}00049|\x01" "0" "00041" "007KRP;;;;" "00026" "0QVZT PATIENT^"
                   "00007" "0040123"));
    ExpectCountMatches(m);

    TParams mixed;
    mixed[0].Kind = reference;
    mixed[0].Value = "R";
    mixed[1].Kind = list;
    mixed[1].Mult.Set("a", "one");
    mixed[1].Mult.Set("b", "");
    mixed[2].Kind = global; // left out
    mixed[3].Kind = stream;
    mixed[3].Value = "s";
    const QByteArray ml = CallbackCallRequest("1.1", "N", mixed);
    ExpectCountMatches(ml);
    // The digit before the name is 1 when a list is present and 0 otherwise. The list is
    // represented by .x in the parameter block, whose count 00011 is 5 for the reference plus 6
    // for .x, so neither the global nor the stream adds to it.
    EXPECT_TRUE(ml.contains(B("1N^00011" "0021R" "0032.x")));
    // The list entries follow the parameter block, and a length of 000 ends them.
    EXPECT_TRUE(ml.endsWith(B("001a003one" "001b001\x01" "000")));
    // As in the single-connection form, the caller's parameters are changed: the list's Value
    // becomes .x and its empty entry 0x01.
    EXPECT_EQ(mixed[1].Value, ".x");
    EXPECT_EQ(mixed[1].Mult.Get("b"), QString(QChar(1)));

    TParams none;
    const QByteArray m0 = CallbackCallRequest("0", "KRP IM HERE", none);
    ExpectCountMatches(m0);
    EXPECT_TRUE(m0.endsWith(B("0KRP IM HERE^00000")));
}
