/*
 * Feeds encoded messages to a RequestReader and compares what it decodes with expected text, for
 * the bracketed form and the braced callback form. WellFormed pairs the bytes of a message with
 * the line Describe makes of it, and ReadAll drains a reader into such lines. The same table is
 * read whole, in random splits, cut short and damaged. A reader keeps unfinished bytes between
 * Feed calls, so tests alternate Feed with Next and take a fresh reader for each case. The last
 * test checks the bytes of encoded replies.
 */
#include "qtprint.h"
#include "requestreader.h"
#include "wireclient.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace simtest;
using sim::RequestReader;
using sim::WireMessage;
using Status = RequestReader::Status;

namespace {

// A compact description of a message, for comparing.
QString Describe(const WireMessage& m) {
    const QString dialect = m.dialect == sim::Dialect::Single ? "S" : "C";
    switch (m.type) {
    case WireMessage::Type::Connect:
        return dialect + " connect " + m.address + " " + m.port + " " + m.host;
    case WireMessage::Type::Bye:
        return dialect + " bye";
    case WireMessage::Type::Call:
        break;
    }
    QString out = dialect + " call " + m.request.version + " " + m.request.name;
    for (const sim::Param& p : m.request.params) {
        // The kind prints as its enum number, which the expected texts rely on: Lit gives 0, Ref 1
        // and List 2. An empty list leaves just "[2:]".
        out += " [" + QString::number(int(p.kind)) + ":" + p.value;
        for (const auto& [sub, value] : p.list)
            out += " " + sub + "=" + value;
        out += "]";
    }
    return out;
}

struct Case {
    QByteArray bytes;
    QString expected;
};

QList<Case> WellFormed() {
    const QString big(999, 'x');
    // Each entry is exactly one message. The hand-built ones reach what the helpers do not: a
    // parameter of kind 4 without a value, and a callback call with an empty version, hence the
    // two spaces in "C call  X".
    return {
        {SingleConnect("10.0.0.5", "ws7"), "S connect 10.0.0.5 0 ws7"},
        {SingleCall("KRP IM HERE", {}, "1.106"), "S call 1.106 KRP IM HERE"},
        {SingleCall("P", {Lit("a"), Ref("b"), Lit("")}), "S call 0 P [0:a] [1:b] [0:]"},
        {SingleCall("P", {Lit(big)}), "S call 0 P [0:" + big + "]"},
        {SingleCall("L", {Lit("1"), List({{"0", "x^y"}, {"(1202)", ""}, {"2", "z"}})}),
         "S call 0 L [0:1] [2: 0=x^y (1202)= 2=z]"},
        {SingleCall("L", {List({})}), "S call 0 L [2:]"},
        {"[KRP]11302" + SPack("0") + SPack("E") + "54f0" + LPack("a") + "f\x04",
         "S call 0 E [4:] [0:a]"},
        {SingleBye(), "S bye"},
        {CallbackConnect("192.168.1.2", 40001, "ws2"), "C connect 192.168.1.2 40001 ws2"},
        {CallbackCall("QVZT INR", {Lit("100"), Ref("r")}, "1.108"),
         "C call 1.108 QVZT INR [0:100] [1:r]"},
        {CallbackCall("QVZT1 COMPTEST", {Lit("a"), List({{"0", "x"}, {"1", ""}})}),
         "C call 0 QVZT1 COMPTEST [0:a] [2: 0=x 1=]"},
        {CallbackCall("NOPARAMS"), "C call 0 NOPARAMS"},
        {CallbackBye(), "C bye"},
        {"{KRP}" +
             NPack("0" + NPack(NPack("KRP;;;;", 3) + NPack("0X^" + NPack(NPack("0v", 3), 5), 5), 5),
                   5),
         "C call  X [0:v]"},
    };
}

// Stops at the first status that is not Message. NeedMore ends the list silently, Malformed adds
// one line so that a comparison fails. The same WireMessage is reused, so parameters left over
// from an earlier message would show up in the text.
QStringList ReadAll(RequestReader& reader) {
    QStringList out;
    WireMessage m;
    Status s;
    while ((s = reader.Next(&m)) == Status::Message)
        out << Describe(m);
    if (s == Status::Malformed) out << "malformed";
    return out;
}

} // namespace

TEST(RequestReader, ReadsEveryMessageKindWhole) {
    for (const Case& c : WellFormed()) {
        RequestReader reader;
        reader.Feed(c.bytes);
        EXPECT_EQ(ReadAll(reader), QStringList{c.expected}) << c.bytes.toStdString();
        EXPECT_FALSE(reader.HasPartial());
    }
}

TEST(RequestReader, ReadsAStreamInAnySplit) {
    QByteArray stream;
    QStringList expected;
    for (const Case& c : WellFormed()) {
        stream += c.bytes;
        expected << c.expected;
    }
    auto* rng = QRandomGenerator::global();
    for (int round = 0; round < 300; ++round) {
        RequestReader reader;
        QStringList got;
        qsizetype pos = 0;
        // bounded(n) yields 0 to n-1, so every third round feeds 1 or 2 bytes at a time and the
        // others 1 to 64. Splits thus also fall inside length digits and markers.
        const int maxChunk = round % 3 == 0 ? 2 : 64;
        while (pos < stream.size()) {
            const qsizetype n = qMin<qsizetype>(stream.size() - pos, 1 + rng->bounded(maxChunk));
            reader.Feed(stream.mid(pos, n));
            pos += n;
            got += ReadAll(reader);
        }
        ASSERT_EQ(got, expected) << "round " << round;
    }
}

TEST(RequestReader, TruncatedMessagesWaitForMore) {
    for (const Case& c : WellFormed()) {
        // Cuts fall at 1, 8, 15 and so on, short of the full size, so no prefix tried here is a
        // complete message.
        for (qsizetype cut = 1; cut < c.bytes.size(); cut += 7) {
            RequestReader reader;
            reader.Feed(c.bytes.left(cut));
            ASSERT_EQ(reader.Next(nullptr), Status::NeedMore) << c.expected.toStdString();
            EXPECT_TRUE(reader.HasPartial());
        }
    }
}

TEST(RequestReader, BrokenMessagesAreSkippedOrStopTheStream) {
    // A good call follows the broken bytes. After a recoverable error the next read must return
    // it; after an unrecoverable one the reader must go on answering Malformed although the call
    // is there.
    const QByteArray next = SingleCall("KRP IM HERE");
    struct Bad {
        const char* what;
        QByteArray bytes;
        // True for the bracketed cases, which end in \x04, and for the braced ones with a readable
        // outer count. False where the bytes are not the protocol or the count holds a letter, as
        // in 00a12.
        bool recoverable;
    };
    const QList<Bad> cases = {
        {"not the protocol", "GET / HTTP/1.1\r\n\r\n", false},
        {"unknown parameter kind", "[KRP]11302" + SPack("0") + SPack("X") + "59f\x04", true},
        {"bad length digits", "[KRP]11302" + SPack("0") + SPack("X") + "50a1bf\x04", true},
        {"missing f", "[KRP]11302" + SPack("0") + SPack("X") + "50" + LPack("v") + "g\x04", true},
        {"bad list separator",
         "[KRP]11302" + SPack("0") + SPack("X") + "52" + LPack("1") + LPack("a") + "q\x04", true},
        {"unknown command", "[KRP]10304" + SPack("#HELLO#") + "\x04", true},
        {"bad count width", "[KRP]11x02" + SPack("0") + SPack("X") + "54f\x04", true},
        {"callback count not digits", "{KRP}00a12|" + SPack("1"), false},
        {"callback body garbage",
         "{KRP}" + NPack("|\x01"
                         "0zzzzzz",
                         5),
         true},
        {"callback body too short",
         "{KRP}" + NPack("|\x09"
                         "0",
                         5),
         true},
    };
    for (const Bad& c : cases) {
        RequestReader reader;
        reader.Feed(c.bytes + next);
        ASSERT_EQ(reader.Next(nullptr), Status::Malformed) << c.what;
        EXPECT_EQ(reader.Recoverable(), c.recoverable) << c.what;
        EXPECT_FALSE(reader.Error().isEmpty()) << c.what;
        WireMessage m;
        if (c.recoverable) {
            ASSERT_EQ(reader.Next(&m), Status::Message) << c.what;
            EXPECT_EQ(m.request.name, "KRP IM HERE") << c.what;
        } else {
            EXPECT_EQ(reader.Next(&m), Status::Malformed) << c.what;
        }
    }
}

TEST(RequestReader, NeverBuffersBeyondTheLimit) {
    // A request of many maximal literals that never ends.
    RequestReader reader;
    reader.Feed("[KRP]11302" + SPack("0") + SPack("X") + "5");
    const QByteArray literal = "0" + LPack(QByteArray(999, 'a')) + "f";
    Status s = Status::NeedMore;
    qsizetype fed = 0;
    // The bound on fed bytes ends the loop for a reader that never refuses; the check for
    // Malformed after it then fails instead of the test running on.
    while (s == Status::NeedMore && fed < 4 * RequestReader::kMaxMessage) {
        reader.Feed(literal);
        fed += literal.size();
        s = reader.Next(nullptr);
        // Feed takes a whole literal before Next can refuse, so the buffer may pass the limit by
        // one literal at most.
        ASSERT_LE(reader.Buffered(), RequestReader::kMaxMessage + literal.size());
    }
    EXPECT_EQ(s, Status::Malformed);
    EXPECT_FALSE(reader.Recoverable());
}

// Random bytes, random fragments of real requests and random splits: the reader must always
// answer and always consume what it reports.
TEST(RequestReader, SurvivesRandomInput) {
    auto* rng = QRandomGenerator::global();
    QList<QByteArray> pieces;
    for (const Case& c : WellFormed())
        pieces << c.bytes;
    for (int round = 0; round < 3000; ++round) {
        QByteArray input;
        const int parts = 1 + rng->bounded(6);
        for (int p = 0; p < parts; ++p) {
            const QByteArray& piece = pieces[rng->bounded(int(pieces.size()))];
            // One of four equally likely parts: a whole message, a prefix of 0 bytes up to all of
            // it, a message with up to three bytes changed, or 0 to 39 random bytes.
            switch (rng->bounded(4)) {
            case 0:
                input += piece;
                break;
            case 1:
                input += piece.left(rng->bounded(int(piece.size()) + 1));
                break;
            case 2: {
                QByteArray mutated = piece;
                for (int k = 0; k < 3; ++k)
                    mutated[rng->bounded(int(mutated.size()))] = char(rng->bounded(256));
                input += mutated;
                break;
            }
            default:
                for (int k = rng->bounded(40); k > 0; --k)
                    input += char(rng->bounded(256));
            }
        }
        RequestReader reader;
        qsizetype pos = 0;
        while (pos < input.size()) {
            const qsizetype n = qMin<qsizetype>(input.size() - pos, 1 + rng->bounded(50));
            reader.Feed(input.mid(pos, n));
            pos += n;
            // Any answer but NeedMore or a final error must shrink the buffer, or a caller looping
            // on Next would never end. After a final error the outer loop still feeds the rest, so
            // a stopped reader has to bear that too.
            for (int guard = 0; guard < 1000; ++guard) {
                const qsizetype before = reader.Buffered();
                const Status s = reader.Next(nullptr);
                if (s == Status::NeedMore) break;
                if (s == Status::Malformed && !reader.Recoverable()) break;
                ASSERT_LT(reader.Buffered(), before) << "no progress in round " << round;
            }
        }
    }
}

TEST(RequestReader, RepliesCarryBothSegmentsDataAndEot) {
    // The size is given because the literal holds zero bytes: two empty segments of one length
    // byte each, six bytes of data and the end byte make 9.
    EXPECT_EQ(sim::EncodeReply("", "", "accept"), QByteArray("\0\0accept\x04", 9));
    // The literal is split because \x03 followed by "e" would be read as one longer hex escape.
    EXPECT_EQ(sim::EncodeReply("err", "U411", ""), QByteArray("\x03"
                                                              "err\x04U411\x04"));
    const QByteArray longOne = sim::EncodeReply(QString(300, 'e'), "", "");
    // The length is one byte, so 300 characters are cut to 255. The cast is needed where char is
    // signed, as 255 would read as -1. The total is length, text, empty second segment and end
    // byte: 258.
    EXPECT_EQ(static_cast<unsigned char>(longOne[0]), 255);
    EXPECT_EQ(longOne.size(), 1 + 255 + 1 + 1);
}
