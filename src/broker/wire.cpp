/*
 * Builds request messages in two dialects, "[KRP]" and "{KRP}", and takes replies apart byte by
 * byte. The pack helpers put a length before a text, and the request functions nest them from the
 * inside out, so each length covers bytes that are already encoded. Text is converted to
 * Windows-1252 before it is measured. "[KRP]" messages end with EOT, while "{KRP}" messages carry
 * an outer five-digit length instead. ReplyReader keeps its state between calls of Feed, so a
 * reply may arrive in pieces, and Reset readies it for the next one.
 */
#include "wire.h"

#include "brokererror.h"
#include "cp1252.h"
#include "exceptions.h"

#include <cstring>

namespace Wire {

namespace {

const QByteArray kNewPrefix = QByteArrayLiteral("[KRP]");
const QByteArray kOldPrefix = QByteArrayLiteral("{KRP}");

// The decimal length of s, zero-padded to at least `width` digits.
QByteArray PaddedLength(const QByteArray& s, int width) {
    QByteArray digits = QByteArray::number(s.size());
    // Seven bytes at width 3 give "007". A length with more digits than the width comes back
    // unshortened, which is how LPack notices an overflow.
    if (digits.size() < width) digits.prepend(QByteArray(width - digits.size(), '0'));
    return digits;
}

// The five characters after the prefix: version "1", call/command flag, count width, "0", kind.
QByteArray Header(bool call) {
    // With a count width of 3 this gives "11302" for a call and "10304" for a command.
    QByteArray h = QByteArrayLiteral("1");
    h += call ? '1' : '0';
    h += QByteArray::number(kCountWidth);
    h += '0';
    h += call ? '2' : '4';
    return h;
}

// Subscript/value pairs of a "[KRP]" list or global parameter. Empty values become character 1
// in the TMult itself.
QByteArray ListEntries(TMult& mult) {
    // A list without entries still needs a length field, so it is sent as "000".
    if (mult.Count() == 0) return LPack({}, kCountWidth);
    QByteArray out;
    for (int i = 0; i < mult.Count(); ++i) {
        // Done before packing, so the value goes out with length 1 and the caller's list holds
        // what was sent.
        if (mult.Value(i).isEmpty()) mult.Set(mult.Subscript(i), QString(QChar(kEmptyListValue)));
        // The "t" separates entries and does not follow the last one; the caller adds the closing
        // "f". A to xy and B to z become "001A002xyt001B001z".
        if (i > 0) out += 't';
        out += LPack(ToCp1252(mult.Subscript(i)), kCountWidth);
        out += LPack(ToCp1252(mult.Value(i)), kCountWidth);
    }
    return out;
}

// CallRequest asks for the names of global, empty and stream parameters, so the default branch
// stands for stream there.
const char* KindName(TParamType kind) {
    switch (kind) {
    case global:
        return "global";
    case empty:
        return "empty";
    default:
        return "stream";
    }
}

} // namespace

QByteArray SPack(const QByteArray& s) {
    if (s.size() > 255)
        throw Exception(QStringLiteral("In generation of message to server, call to SPack with "
                                       "Length of string of %1 chars which exceeds max of 255 "
                                       "chars")
                            .arg(s.size()));
    // The length is one raw byte, not digits, hence the limit of 255; "TCPConnect" is preceded by
    // a byte of value 10.
    return char(uchar(s.size())) + s;
}

QByteArray LPack(const QByteArray& s, int width) {
    const QByteArray digits = PaddedLength(s, width);
    // At width 3 the longest text is 999 bytes; 1000 needs a fourth digit and raises the
    // exception.
    if (digits.size() > width)
        throw Exception(QStringLiteral("In generation of message to server, call to LPack where "
                                       "Length of string of %1 chars exceeds number of chars for "
                                       "output length (%2)")
                            .arg(digits.size())
                            .arg(width));
    return digits + s;
}

QByteArray NPack(const QByteArray& s, int width) {
    const QByteArray digits = PaddedLength(s, width);
    return digits.right(width) + s;
}

// An empty text is the single character "0"; otherwise "|" and a raw length byte come first, so
// "1.108" becomes "|", a byte of value 5 and the text.
QByteArray BPack(const QByteArray& s) {
    if (s.isEmpty()) return QByteArrayLiteral("0");
    if (s.size() > 255)
        throw Exception(QStringLiteral("In generation of message to server, call to BPack with "
                                       "Length of string of %1 chars which exceeds max of 255 "
                                       "chars")
                            .arg(s.size()));
    return '|' + (char(uchar(s.size())) + s);
}

QByteArray ConnectRequest(const QString& localAddress, const QString& localHostName) {
    // The "5" opens the parameter section. Each parameter is a type digit, a three-digit length,
    // the text and a closing "f"; the middle one comes out as "00010f".
    QByteArray m = kNewPrefix + Header(false) + SPack("TCPConnect") + '5';
    m += '0' + LPack(ToCp1252(localAddress), kCountWidth) + 'f';
    m += '0' + LPack("0", kCountWidth) + 'f';
    m += '0' + LPack(ToCp1252(localHostName), kCountWidth) + 'f';
    m += kEOT;
    return m;
}

QByteArray CallbackConnectRequest(const QString& localAddress, int listeningPort,
                                  const QString& localHostName) {
    const QByteArray text = "TCPconnect^" + ToCp1252(localAddress) + '^' +
                            QByteArray::number(listeningPort) + '^' + ToCp1252(localHostName) + '^';
    // The inner length covers the "^" text alone, the outer one also the packed version before it.
    return kOldPrefix + NPack(BPack("1.108") + NPack(text, 5), 5);
}

QByteArray CallRequest(const QString& rpcVersion, const QString& name, TParams& params,
                       bool backwardCompatible) {
    QByteArray m =
        kNewPrefix + Header(true) + SPack(ToCp1252(rpcVersion)) + SPack(ToCp1252(name)) + '5';
    // Remembers where the parameters begin, so that the end of the function can tell whether one
    // was written.
    const qsizetype start = m.size();
    for (int i = 0; i < params.Count(); ++i) {
        TParamRecord* p = params.At(i);
        // A skipped parameter leaves no gap in the message: those after it move up one place.
        if (!p || p->Kind == undefined) continue;
        if (backwardCompatible && (p->Kind == global || p->Kind == empty || p->Kind == stream))
            throw EBrokerError(QStringLiteral("Use of ") + QLatin1String(KindName(p->Kind)) +
                               QStringLiteral(" parameter type requires setting the TDUVUrizod "
                                              "IsBackwardsCompatible property to FALSE"));
        switch (p->Kind) {
        case literal:
        case reference:
        case stream:
            // The type digit is the enum value itself, so the numbering of TParamType is part of
            // the wire format and must not be rearranged.
            m += char('0' + p->Kind) + LPack(ToCp1252(p->Value), kCountWidth) + 'f';
            break;
        case list:
        case global:
            m += char('0' + p->Kind) + ListEntries(p->Mult) + 'f';
            break;
        case empty:
            m += "4f";
            break;
        case undefined:
            break;
        }
    }
    // A call without parameters still carries one entry of the empty kind.
    if (m.size() == start) m += "4f";
    m += kEOT;
    return m;
}

// Collects two runs side by side: p holds one item for each parameter sent, entries the subscripts
// and values of the lists. The entries go behind the parameter block but inside the outermost
// length.
QByteArray CallbackCallRequest(const QString& rpcVersion, const QString& name, TParams& params) {
    QByteArray p;
    QByteArray entries;
    bool hasList = false;
    for (int i = 0; i < params.Count(); ++i) {
        TParamRecord* r = params.At(i);
        if (!r) continue;
        switch (r->Kind) {
        case literal:
            // The type digit is counted in the length: the literal AB is sent as "0030AB".
            p += NPack('0' + ToCp1252(r->Value), 3);
            break;
        case reference:
            p += NPack('1' + ToCp1252(r->Value), 3);
            break;
        case list: {
            hasList = true;
            // The list is represented among the parameters by this name, packed as "0032.x", and
            // the caller's record is changed to match.
            r->Value = QStringLiteral(".x");
            p += NPack("2.x", 3);
            TMult& mult = r->Mult;
            for (int k = 0; k < mult.Count(); ++k) {
                if (mult.Value(k).isEmpty())
                    mult.Set(mult.Subscript(k), QString(QChar(kEmptyListValue)));
                entries += NPack(ToCp1252(mult.Subscript(k)), 3);
                entries += NPack(ToCp1252(mult.Value(k)), 3);
            }
            break;
        }
        default:
            break;
        }
    }
    // A zero length ends the run of entries. Empty values were replaced by character 1 above, so a
    // value cannot be mistaken for this end mark.
    if (hasList) entries += "000";
    const QByteArray head = NPack("KRP;;;;", 3);
    // The leading digit tells whether list entries follow. For the single literal AB, the part
    // after "^" is "000060030AB".
    const QByteArray a = NPack((hasList ? "1" : "0") + ToCp1252(name) + '^' + NPack(p, 5), 5);
    return kOldPrefix + NPack(BPack(ToCp1252(rpcVersion)) + NPack(head + a, 5) + entries, 5);
}

QByteArray DisconnectRequest(bool newStyle) {
    if (newStyle) return kNewPrefix + Header(false) + SPack("#BYE#") + kEOT;
    // "#BYE#" is 5 bytes, and with its own length field 10, which gives "00010" and then "00005".
    return kOldPrefix + NPack(NPack("#BYE#", 5), 5);
}

// A state machine that goes on wherever the last call stopped. The bytes 0, 0, "OK", 4, "X" skip
// both empty segments, store "OK" and return 5; the "X" is left to the caller.
qsizetype ReplyReader::Feed(const char* data, qsizetype size) {
    qsizetype i = 0;
    while (i < size && m_state != State::Done) {
        switch (m_state) {
        case State::SegmentOneLength:
        case State::SegmentTwoLength: {
            const bool one = m_state == State::SegmentOneLength;
            // Read as unsigned, or a length of 200 would turn negative.
            m_need = uchar(data[i++]);
            // A zero length skips the text state, which would otherwise wait for bytes that are
            // not coming.
            if (m_need > 0)
                m_state = one ? State::SegmentOne : State::SegmentTwo;
            else
                m_state = one ? State::SegmentTwoLength : State::Data;
            break;
        }
        case State::SegmentOne:
        case State::SegmentTwo: {
            const bool one = m_state == State::SegmentOne;
            // Takes no more than has arrived; the rest stays in m_need for the next call.
            const qsizetype take = qMin<qsizetype>(m_need, size - i);
            (one ? m_seg1 : m_seg2).append(data + i, take);
            i += take;
            m_need -= int(take);
            if (m_need == 0) m_state = one ? State::SegmentTwoLength : State::Data;
            break;
        }
        case State::Data: {
            // EOT is looked for in the data part alone; inside a segment the same byte is counted
            // as ordinary text.
            const char* end = static_cast<const char*>(memchr(data + i, kEOT, size_t(size - i)));
            if (!end) {
                m_data.append(data + i, size - i);
                i = size;
            } else {
                m_data.append(data + i, end - (data + i));
                i = end - data + 1;
                m_state = State::Done;
            }
            break;
        }
        case State::Done:
            break;
        }
    }
    return i;
}

// Needed between replies, since a finished reader consumes nothing more.
void ReplyReader::Reset() {
    m_state = State::SegmentOneLength;
    m_need = 0;
    m_seg1.clear();
    m_seg2.clear();
    m_data.clear();
}

} // namespace Wire
