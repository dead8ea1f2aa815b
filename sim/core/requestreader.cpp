/*
 * Cuts a byte stream into request messages and encodes replies. Feed appends to the buffer; Next
 * hands it to Parse, which starts at the first byte each time, picks the dialect from the
 * five-byte prefix and runs ParseSingle or ParseCallback over a Cursor. No half-parsed message is
 * kept between calls: running out of bytes throws NeedMore, a fault throws Bad, and Parse turns
 * both into an Outcome that tells Next how much to remove or wait for. m_needed and m_scanned
 * spare Next parses that cannot succeed. After a fault that loses the stream, only Clear makes the
 * reader usable again.
 */
#include "requestreader.h"

#include "cp1252.h"

namespace sim {

namespace {

struct NeedMore {
    qsizetype total; // bytes the buffer must hold before parsing can get further
};
struct Bad {
    QString error;
    qsizetype at; // position where the fault was found
};

// A read position over a byte buffer; running out of bytes throws NeedMore (or Bad when the
// end is a known message boundary).
class Cursor {
public:
    Cursor(const QByteArray& bytes, qsizetype begin, qsizetype end, bool endIsBoundary)
        : m_bytes(bytes), m_pos(begin), m_end(end), m_endIsBoundary(endIsBoundary) {}

    qsizetype Pos() const { return m_pos; }
    bool AtEnd() const { return m_pos >= m_end; }

    void Need(qsizetype n) {
        // In a message of known size a shortage is a fault; otherwise more bytes may still arrive.
        // With m_pos 10 and n 20 in a buffer of 25, NeedMore asks for 30.
        if (m_pos + n <= m_end) return;
        if (m_endIsBoundary) throw Bad{QStringLiteral("message ends too early"), m_pos};
        throw NeedMore{m_pos + n};
    }
    char Peek() {
        Need(1);
        return m_bytes[m_pos];
    }
    char Take() {
        Need(1);
        return m_bytes[m_pos++];
    }
    QByteArray Take(qsizetype n) {
        Need(n);
        QByteArray out = m_bytes.mid(m_pos, n);
        m_pos += n;
        return out;
    }
    void Expect(char c, const char* what) {
        const qsizetype at = m_pos;
        if (Take() != c) throw Bad{QStringLiteral("expected %1").arg(QLatin1String(what)), at};
    }
    // A length of `width` decimal digits followed by that many bytes.
    QByteArray Counted(int width) {
        const qsizetype at = m_pos;
        const QByteArray digits = Take(width);
        qsizetype n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') throw Bad{QStringLiteral("bad length"), at};
            n = n * 10 + (c - '0');
        }
        // Checked before Take, so an absurd length is a fault at once instead of a wait for bytes.
        // Five digits stay below the limit; it takes seven or more to exceed it.
        if (n > RequestReader::kMaxMessage)
            throw Bad{QStringLiteral("length beyond the limit"), at};
        return Take(n);
    }
    // One length byte followed by that many bytes.
    QByteArray Short() {
        // Plain char may be signed: without the cast, a length byte of 200 could become -56.
        const auto n = static_cast<unsigned char>(Take());
        return Take(n);
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos;
    qsizetype m_end;
    bool m_endIsBoundary;
};

QString Text(const QByteArray& bytes) {
    return FromCp1252(bytes);
}

// The workstation sends an empty list value as the single character 1.
QString ListValue(const QByteArray& bytes) {
    return bytes == QByteArray(1, '\x01') ? QString() : Text(bytes);
}

void ReadEntries(Cursor& c, int width, Param& p) {
    for (;;) {
        const qsizetype at = c.Pos();
        const QByteArray sub = c.Counted(width);
        // A count starts with a digit, so an "f" here ends the list. That is allowed only for an
        // empty list: with width 3, "000f".
        if (c.Peek() == 'f') {
            c.Take();
            if (!sub.isEmpty() || !p.list.isEmpty())
                throw Bad{QStringLiteral("list entry without a value"), at};
            return;
        }
        const QByteArray value = c.Counted(width);
        p.list.append({Text(sub), ListValue(value)});
        const qsizetype sepAt = c.Pos();
        const char sep = c.Take();
        if (sep == 'f') return;
        if (sep != 't')
            throw Bad{QStringLiteral("expected \"t\" or \"f\" after a list entry"), sepAt};
    }
}

// Parameters after "5", up to and including EOT.
QList<Param> ReadSingleParams(Cursor& c, int width) {
    QList<Param> params;
    for (;;) {
        const qsizetype at = c.Pos();
        const char kind = c.Take();
        if (kind == kEot) break;
        Param p;
        switch (kind) {
        case '0':
        case '1':
        case '5':
            // The wire digit is the enumerator's number, so ParamKind's values must stay as they
            // are.
            p.kind = static_cast<ParamKind>(kind - '0');
            p.value = Text(c.Counted(width));
            c.Expect('f', "\"f\" after a value");
            break;
        case '2':
        case '3':
            p.kind = static_cast<ParamKind>(kind - '0');
            ReadEntries(c, width, p);
            break;
        case '4':
            p.kind = ParamKind::Empty;
            c.Expect('f', "\"f\" after an empty parameter");
            break;
        default:
            throw Bad{QStringLiteral("unknown parameter kind"), at};
        }
        params.append(p);
    }
    // "54f" stands for a call without parameters.
    if (params.size() == 1 && params[0].kind == ParamKind::Empty) params.clear();
    return params;
}

void ParseSingle(Cursor& c, WireMessage& m) {
    m.dialect = Dialect::Single;
    // Of these five bytes only the third, the count width, and the fifth, the message kind, are
    // used: "11302" gives width 3 and kind 2.
    const QByteArray head = c.Take(5);
    const char width = head[2];
    const char kind = head[4];
    if (width < '1' || width > '9') throw Bad{QStringLiteral("bad count width"), c.Pos() - 3};
    const int w = width - '0';
    if (kind == '4') {
        const QString name = Text(c.Short());
        QList<Param> params;
        // Parameters are optional here, and either way the EOT is consumed, so the cursor's
        // position ends up as the message's length.
        const char next = c.Take();
        if (next == '5')
            params = ReadSingleParams(c, w);
        else if (next != kEot)
            throw Bad{QStringLiteral("expected EOT"), c.Pos() - 1};
        if (name == QLatin1String("#BYE#")) {
            m.type = WireMessage::Type::Bye;
        } else if (name.compare(QLatin1String("TCPConnect"), Qt::CaseInsensitive) == 0) {
            m.type = WireMessage::Type::Connect;
            m.address = params.value(0).value;
            m.port = params.value(1).value;
            m.host = params.value(2).value;
        } else {
            // The cursor stands just past the EOT, so Pos() - 1 points at it and only this message
            // is skipped.
            throw Bad{QStringLiteral("unknown command"), c.Pos() - 1};
        }
        return;
    }
    if (kind != '2') throw Bad{QStringLiteral("unknown message kind"), c.Pos() - 1};
    m.type = WireMessage::Type::Call;
    m.request.version = Text(c.Short());
    m.request.name = Text(c.Short());
    c.Expect('5', "\"5\" before the parameters");
    m.request.params = ReadSingleParams(c, w);
}

void ParseCallback(Cursor& c, WireMessage& m) {
    m.dialect = Dialect::Callback;
    if (c.AtEnd()) throw Bad{QStringLiteral("empty message"), c.Pos()};
    QString version;
    if (c.Peek() == '|') {
        c.Take();
        version = Text(c.Short());
    } else {
        // Tried on a copy, so c has not moved when this is no bye. "00005#BYE#" is one; a call
        // starting "000045" reads as length 4 and falls through to the version test.
        Cursor bye = c;
        try {
            if (Text(bye.Counted(5)) == QLatin1String("#BYE#") && bye.AtEnd()) {
                m.type = WireMessage::Type::Bye;
                return;
            }
        } catch (const Bad&) {
        }
        // An empty version is sent as "0" without the bar.
        if (c.Take() != '0') throw Bad{QStringLiteral("unknown command"), c.Pos()};
    }
    const QByteArray x = c.Counted(5);
    if (x.startsWith("TCPconnect^") || x.startsWith("TCPCONNECT^")) {
        const QStringList pieces = Text(x).split('^');
        m.type = WireMessage::Type::Connect;
        m.address = pieces.value(1);
        m.port = pieces.value(2);
        m.host = pieces.value(3);
        return;
    }
    m.type = WireMessage::Type::Call;
    m.request.version = version;
    // The rest is nested: x holds a counted header, which is skipped unread, and the counted text
    // a. Each inner cursor ends with its own text, so a length that runs past it is a fault.
    Cursor xc(x, 0, x.size(), true);
    xc.Counted(3); // "KRP;;;;"
    const QByteArray a = xc.Counted(5);
    if (a.isEmpty()) throw Bad{QStringLiteral("no procedure"), c.Pos()};
    // The search skips the first byte, which is not part of the name: "?PING^00000" gives caret 5,
    // the name "PING" and an empty parameter text.
    const qsizetype caret = a.indexOf('^', 1);
    if (caret < 0) throw Bad{QStringLiteral("no procedure name"), c.Pos()};
    m.request.name = Text(a.mid(1, caret - 1));
    Cursor ac(a, caret + 1, a.size(), true);
    const QByteArray p = ac.Counted(5);
    Cursor pc(p, 0, p.size(), true);
    QList<int> lists;
    while (!pc.AtEnd()) {
        const QByteArray item = pc.Counted(3);
        if (item.isEmpty()) throw Bad{QStringLiteral("empty parameter"), c.Pos()};
        Param param;
        switch (item[0]) {
        case '0':
        case '1':
            param.kind = static_cast<ParamKind>(item[0] - '0');
            param.value = Text(item.mid(1));
            break;
        case '2':
            param.kind = ParamKind::List;
            // A list's entries come after x in the message, so only its index is kept for now; a
            // pointer might not survive later appends.
            lists << m.request.params.size();
            break;
        default:
            throw Bad{QStringLiteral("unknown parameter kind"), c.Pos()};
        }
        m.request.params.append(param);
    }
    // Reads on from c, past x: the entries follow in the order of the list parameters, each list
    // ended by an empty subscript, "000".
    for (int index : lists) {
        Param& list = m.request.params[index];
        for (;;) {
            const QByteArray sub = c.Counted(3);
            if (sub.isEmpty()) break;
            list.list.append({Text(sub), ListValue(c.Counted(3))});
        }
    }
}

struct Outcome {
    RequestReader::Status status;
    qsizetype consumed = 0;
    qsizetype needed = 0;
    bool recoverable = false;
    QString error;
};

Outcome More(qsizetype needed) {
    return {RequestReader::Status::NeedMore, 0, needed, false, {}};
}
Outcome Done(qsizetype consumed) {
    return {RequestReader::Status::Message, consumed, 0, false, {}};
}
// A broken message: skipped when `consumed` delimits it, else the stream is lost.
Outcome Broken(qsizetype consumed, bool recoverable, const QString& error) {
    return {RequestReader::Status::Malformed, consumed, 0, recoverable, error};
}

Outcome Parse(const QByteArray& buf, WireMessage& m) {
    static const QByteArray single("[KRP]");
    static const QByteArray callback("{KRP}");
    const qsizetype have = qMin<qsizetype>(buf.size(), 5);
    // Compares as much as has arrived: "[K" may still become a request, while "GE" is refused
    // without waiting for five bytes.
    const bool maySingle = single.startsWith(buf.left(have));
    const bool mayCallback = callback.startsWith(buf.left(have));
    if (!maySingle && !mayCallback) return Broken(0, false, QStringLiteral("not a broker request"));
    if (buf.size() < 5) return More(5);

    if (mayCallback) {
        Cursor c(buf, 5, buf.size(), false);
        try {
            const QByteArray digits = c.Take(5);
            qsizetype count = 0;
            for (char d : digits) {
                if (d < '0' || d > '9')
                    return Broken(0, false, QStringLiteral("bad message count"));
                count = count * 10 + (d - '0');
            }
            // Five prefix bytes and five digits, then the body: a count of 42 makes 52. The
            // largest count, 99999, stays below kMaxMessage, so no limit is tested here.
            const qsizetype total = 10 + count;
            if (buf.size() < total) return More(total);
            Cursor body(buf, 10, total, true);
            try {
                ParseCallback(body, m);
            } catch (const Bad& bad) {
                // The count tells where the next message starts whatever is wrong inside, so the
                // reader can go on.
                return Broken(total, true, bad.error);
            }
            return Done(total);
        } catch (const NeedMore& more) {
            return More(more.total);
        }
    }

    Cursor c(buf, 5, buf.size(), false);
    try {
        ParseSingle(c, m);
        return Done(c.Pos());
    } catch (const NeedMore& more) {
        if (more.total > RequestReader::kMaxMessage)
            return Broken(0, false, QStringLiteral("request too long"));
        return More(more.total);
    } catch (const Bad& bad) {
        // Skip to the end of the broken message when its EOT has arrived.
        const qsizetype eot = buf.indexOf(kEot, bad.at);
        // The search began at the fault, so EOT bytes inside values already read are not taken for
        // the end. Without an EOT the fault is not reported yet: one more byte is asked for and
        // the parse is repeated later.
        if (eot < 0) {
            if (buf.size() >= RequestReader::kMaxMessage)
                return Broken(0, false, QStringLiteral("request too long"));
            return More(buf.size() + 1);
        }
        return Broken(eot + 1, true, bad.error);
    }
}

} // namespace

void RequestReader::Feed(const QByteArray& bytes) {
    if (!m_broken) m_buffer.append(bytes);
}

void RequestReader::Clear() {
    m_buffer.clear();
    m_needed = 0;
    m_scanned = 0;
    m_broken = false;
    m_recoverable = false;
    m_error.clear();
}

RequestReader::Status RequestReader::Next(WireMessage* out) {
    if (m_broken) return Status::Malformed;
    if (m_buffer.isEmpty() || m_buffer.size() < m_needed) return Status::NeedMore;
    // A "[KRP]" message ends with EOT: without a new one past the point the last attempt
    // reached, parsing again cannot succeed.
    if (m_needed > 0 && m_buffer.startsWith("[KRP]")) {
        // m_needed - 1 is the index of the last byte the failed parse asked for, the earliest
        // place where a sound message can end. If 200 bytes were needed and the buffer reaches 500
        // without EOT, this search starts at 199 and the next one at 500.
        const qsizetype from = qMax(m_needed - 1, m_scanned);
        if (m_buffer.indexOf(kEot, from) < 0) {
            m_scanned = m_buffer.size();
            if (m_buffer.size() > kMaxMessage) {
                m_error = QStringLiteral("request too long");
                m_recoverable = false;
                m_buffer.clear();
                m_broken = true;
                return Status::Malformed;
            }
            return Status::NeedMore;
        }
    }
    m_scanned = 0;
    WireMessage m;
    const Outcome o = Parse(m_buffer, m);
    switch (o.status) {
    case Status::NeedMore:
        m_needed = o.needed;
        return Status::NeedMore;
    case Status::Message:
        // Bytes of a following message stay, so a caller repeats Next until it returns NeedMore to
        // drain the buffer.
        m_buffer.remove(0, o.consumed);
        m_needed = 0;
        if (out) *out = std::move(m);
        return Status::Message;
    case Status::Malformed:
        m_error = o.error;
        m_recoverable = o.recoverable;
        m_needed = 0;
        if (o.recoverable) {
            m_buffer.remove(0, o.consumed);
        } else {
            m_buffer.clear();
            m_broken = true;
        }
        return Status::Malformed;
    }
    return Status::NeedMore;
}

// Cutting before the conversion keeps each length within its one byte, as Windows-1252 has one
// byte a character. The data has no length of its own and ends at the EOT: two empty segments and
// "hi" give 00 00 68 69 04.
QByteArray EncodeReply(const QString& segmentOne, const QString& segmentTwo,
                       const QByteArray& data) {
    QByteArray out;
    for (const QString& segment : {segmentOne, segmentTwo}) {
        const QByteArray bytes = ToCp1252(segment.left(255));
        out.append(static_cast<char>(bytes.size()));
        out.append(bytes);
    }
    out.append(data);
    out.append(kEot);
    return out;
}

} // namespace sim
