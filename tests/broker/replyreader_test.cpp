/*
 * Checks that the reply reader gives the same result however the bytes are split on arrival. A
 * reply is two segments, each led by a length byte, then data up to an EOT. The helpers cut a byte
 * string at chosen places, feed the pieces to one reader and gather everything observable in an
 * Outcome, which the tests compare with a known result or with that of a single feed. Two tests
 * drive a reader directly to check its states between feeds.
 */
#include "wire.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using Wire::ReplyReader;

namespace {

// The defaulted comparison covers all members, so two runs match only if the segments, the data,
// the end state and the number of bytes taken agree.
struct Outcome {
    bool done;
    qsizetype consumed;
    QByteArray seg1, seg2, data;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << (o.done ? "done" : "open") << " consumed " << o.consumed << " seg1 "
        << o.seg1.toHex().constData() << " seg2 " << o.seg2.toHex().constData() << " data "
        << o.data.toHex().constData();
}

// Feeds the bytes up to each cut in turn and then the rest. Cuts must be ascending offsets within
// the bytes. Feeding goes on after the reader is done; those calls must take 0 bytes, or the
// consumed total would differ from that of a whole feed.
Outcome FeedInPieces(const QByteArray& bytes, const QList<qsizetype>& cuts) {
    ReplyReader r;
    qsizetype consumed = 0, at = 0;
    QList<qsizetype> ends = cuts;
    ends.append(bytes.size());
    for (qsizetype end : ends) {
        consumed += r.Feed(bytes.constData() + at, end - at);
        at = end;
    }
    return {r.Done(), consumed, r.SegmentOne(), r.SegmentTwo(), r.Data()};
}

Outcome FeedWhole(const QByteArray& bytes) { return FeedInPieces(bytes, {}); }

QList<qsizetype> RandomCuts(QRandomGenerator& rng, qsizetype size) {
    QList<qsizetype> cuts;
    qsizetype at = 0;
    while (size > 0 && at < size) {
        // Pieces are 1 to 7 bytes long, or at most the full size for shorter input. A position at
        // or past the end is dropped because FeedInPieces adds the end itself.
        at += rng.bounded(int(qMin<qsizetype>(size, 7))) + 1;
        if (at < size)
            cuts.append(at);
    }
    return cuts;
}

QList<qsizetype> EveryByte(qsizetype size) {
    QList<qsizetype> cuts;
    for (qsizetype i = 1; i < size; ++i)
        cuts.append(i);
    return cuts;
}

} // namespace

TEST(ReplyReader, ReadsSegmentsAndData) {
    // Length byte 4 (the EOT code) and an EOT inside a segment are lengths and text, not ends.
    const QByteArray reply =
        QByteArray("\x05" "err\x04" "x" "\x04" "U411" "line1\r\nline2", 23) + Wire::kEOT + "junk";
    // Consumed is 24: 1 + 5 for the first segment, 1 + 4 for the second, 12 for the data and 1 for
    // the EOT. The four bytes of junk stay unread.
    const Outcome expected{true, 24, QByteArray("err\x04x"), "U411", "line1\r\nline2"};
    EXPECT_EQ(FeedWhole(reply), expected);
    EXPECT_EQ(FeedInPieces(reply, EveryByte(reply.size())), expected);
    QRandomGenerator rng(7);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(FeedInPieces(reply, RandomCuts(rng, reply.size())), expected);
}

TEST(ReplyReader, EmptyPartsAndStates) {
    ReplyReader r;
    // The explicit size matters, as a plain C string would end at the first zero byte. Two zero
    // lengths skip both segment states and lead straight to the data.
    EXPECT_EQ(r.Feed(QByteArray("\0\0", 2)), 2);
    EXPECT_EQ(r.CurrentState(), ReplyReader::State::Data);
    EXPECT_EQ(r.Feed(QByteArray(1, Wire::kEOT)), 1);
    EXPECT_TRUE(r.Done());
    EXPECT_TRUE(r.Data().isEmpty());
    EXPECT_EQ(r.Feed("more"), 0);
    r.Reset();
    EXPECT_EQ(r.CurrentState(), ReplyReader::State::SegmentOneLength);
    EXPECT_EQ(r.Feed(QByteArray("\0\0" "accept\x04", 9)), 9);
    EXPECT_EQ(r.Data(), "accept");
}

TEST(ReplyReader, LengthBeyondWhatArrived) {
    ReplyReader r;
    // The length byte is unsigned: 0xff announces 255 bytes, of which 3 have come, so exactly 252
    // more complete the segment. What has arrived can be read before that.
    EXPECT_EQ(r.Feed("\xff" "abc"), 4);
    EXPECT_FALSE(r.Done());
    EXPECT_EQ(r.CurrentState(), ReplyReader::State::SegmentOne);
    EXPECT_EQ(r.SegmentOne(), "abc");
    EXPECT_EQ(r.Feed(QByteArray(252, 'x')), 252);
    EXPECT_EQ(r.CurrentState(), ReplyReader::State::SegmentTwoLength);
    EXPECT_EQ(r.Feed(QByteArray("\xc8" "12", 3)), 3);
    EXPECT_EQ(r.CurrentState(), ReplyReader::State::SegmentTwo);
    EXPECT_EQ(r.SegmentTwo(), "12");
}

// Random byte strings: whatever the split, the outcome is the one of feeding it whole, and the
// reader never consumes past the first EOT of the data.
TEST(ReplyReader, RandomInputAnySplit) {
    QRandomGenerator rng(20261222);
    for (int n = 0; n < 3000; ++n) {
        QByteArray bytes(rng.bounded(300), Qt::Uninitialized);
        // Every third string uses only the values 0 to 7, which makes short segments and an EOT
        // (4) common, so that many of these inputs finish; the others use all byte values.
        for (char& c : bytes)
            c = char(rng.bounded(n % 3 == 0 ? 8 : 256));
        const Outcome whole = FeedWhole(bytes);
        ASSERT_LE(whole.consumed, bytes.size());
        if (whole.done) {
            ASSERT_EQ(bytes.at(whole.consumed - 1), Wire::kEOT);
            ASSERT_FALSE(whole.data.contains(Wire::kEOT));
        } else {
            ASSERT_EQ(whole.consumed, bytes.size());
        }
        ASSERT_EQ(FeedInPieces(bytes, RandomCuts(rng, bytes.size())), whole) << n;
    }
}
