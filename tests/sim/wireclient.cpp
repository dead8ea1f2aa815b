/*
 * Builds requests in two framings, "[KRP]" closed by an EOT byte and "{KRP}" led by a five-digit
 * byte count, and reads replies with blocking waits. Texts are converted to CP1252 before they are
 * packed, so lengths count bytes on the wire. WireClient holds one socket: Open() keeps the one it
 * dialled, while OpenCallback() swaps it for the one the server opens back and sets the flag by
 * which Call() picks the framing. A connection must be made before Exchange() or Write(), which
 * use the socket without a check.
 */
#include "wireclient.h"

#include "cp1252.h"
#include "encrypt.h"
#include "pieces.h"

#include <QDeadlineTimer>
#include <QTcpServer>

namespace simtest {

// The length goes into one byte, so s may hold at most 255 bytes.
QByteArray SPack(const QByteArray& s) {
    return QByteArray(1, char(s.size())) + s;
}

// The width is a minimum: 3 bytes give "003", but 1200 bytes give "1200", one digit wider than the
// default field.
QByteArray LPack(const QByteArray& s, int width) {
    return QByteArray::number(s.size()).rightJustified(width, '0') + s;
}

// Here the width is exact, because right() keeps only the last digits: 1200 bytes at width 3 give
// "200". The text must be short enough for its count to fit.
QByteArray NPack(const QByteArray& s, int width) {
    return QByteArray::number(s.size()).rightJustified(width, '0').right(width) + s;
}

sim::Param Lit(const QString& value) {
    return {sim::ParamKind::Literal, value, {}};
}
sim::Param Ref(const QString& value) {
    return {sim::ParamKind::Reference, value, {}};
}
sim::Param List(const QList<QPair<QString, QString>>& entries) {
    return {sim::ParamKind::List, {}, entries};
}

namespace {
QByteArray B(const QString& s) {
    return ToCp1252(s);
}
// An empty value travels as the single byte 0x01, so its length field says 1 and not 0.
QByteArray EntryValue(const QString& v) {
    return v.isEmpty() ? QByteArray(1, '\x01') : B(v);
}
} // namespace

QByteArray SingleConnect(const QString& address, const QString& host) {
    return "[KRP]10304" + SPack("TCPConnect") + "50" + LPack(B(address)) + "f0" + LPack("0") +
           "f0" + LPack(B(host)) + "f\x04";
}

// The kind digit is the enum's own number, so the numeric values of sim::ParamKind are part of the
// wire format. A call without parameters sends the same "4f" as one Empty parameter.
QByteArray SingleCall(const QString& name, const QList<sim::Param>& params,
                      const QString& version) {
    QByteArray out = "[KRP]11302" + SPack(B(version)) + SPack(B(name)) + "5";
    QByteArray body;
    for (const sim::Param& p : params) {
        const char kind = char('0' + int(p.kind));
        if (p.kind == sim::ParamKind::List || p.kind == sim::ParamKind::Global) {
            body += kind;
            if (p.list.isEmpty()) body += LPack({});
            // Entries are parted by 't': a=1 and b=2 become "001a0011t001b0012".
            for (int i = 0; i < p.list.size(); ++i) {
                if (i > 0) body += 't';
                body += LPack(B(p.list[i].first)) + LPack(EntryValue(p.list[i].second));
            }
            body += 'f';
        } else if (p.kind == sim::ParamKind::Empty) {
            body += "4f";
        } else {
            body += kind + LPack(B(p.value)) + 'f';
        }
    }
    if (body.isEmpty()) body = "4f";
    return out + body + '\x04';
}

QByteArray SingleBye() {
    return "[KRP]10304" + SPack("#BYE#") + '\x04';
}

static QByteArray WithCount(const QByteArray& rest) {
    return "{KRP}" + NPack(rest, 5);
}

QByteArray CallbackConnect(const QString& address, quint16 port, const QString& host) {
    const QByteArray text =
        "TCPconnect^" + B(address) + "^" + QByteArray::number(port) + "^" + B(host) + "^";
    return WithCount("|" + SPack("1.108") + NPack(text, 5));
}

// Counts are nested, so the message is built from the inside out. For name "X" and the literal
// "ab" the parameter is "0030ab", its block "000060030ab", and the call part
// "000140X^000060030ab", where the 0 before X says that no list follows.
QByteArray CallbackCall(const QString& name, const QList<sim::Param>& params,
                        const QString& version) {
    QByteArray p;
    QByteArray lists;
    bool hasList = false;
    for (const sim::Param& param : params) {
        switch (param.kind) {
        case sim::ParamKind::Literal:
            p += NPack("0" + B(param.value), 3);
            break;
        case sim::ParamKind::Reference:
            p += NPack("1" + B(param.value), 3);
            break;
        case sim::ParamKind::List:
            hasList = true;
            // "2.x" only marks the place of a list; its entries go behind the counted block, in
            // parameter order, each list ended by "000".
            p += NPack("2.x", 3);
            for (const auto& [sub, value] : param.list)
                lists += NPack(B(sub), 3) + NPack(EntryValue(value), 3);
            lists += "000";
            break;
        default:
            break;
        }
    }
    const QByteArray h = NPack("KRP;;;;", 3);
    const QByteArray a = NPack(QByteArray(hasList ? "1" : "0") + B(name) + "^" + NPack(p, 5), 5);
    const QByteArray version8 = version.isEmpty() ? QByteArray("0") : B(version);
    return WithCount("|" + SPack(version8) + NPack(h + a, 5) + lists);
}

QByteArray CallbackBye() {
    // No bar or version here: the inner part is "00005#BYE#", 10 bytes, so the message is
    // "{KRP}0001000005#BYE#".
    return "{KRP}" + NPack(NPack("#BYE#", 5), 5);
}

QStringList Reply::Lines() const {
    return SplitResultLines(FromCp1252(data));
}

// On a time-out or a close the reply holds whatever had arrived, with complete still false. The
// time-out is one budget for the whole reply, not for each wait.
Reply ReadReply(QTcpSocket& socket, int timeoutMs) {
    // Reads exactly one reply; what follows it stays in the socket for the next one.
    Reply r;
    QDeadlineTimer deadline(timeoutMs);
    auto wait = [&] {
        if (socket.waitForReadyRead(qMax<qint64>(1, deadline.remainingTime()))) return true;
        // A plain time-out on a live connection must not count as closed, so the socket's state
        // and error decide.
        if (socket.state() != QAbstractSocket::ConnectedState ||
            socket.error() == QAbstractSocket::RemoteHostClosedError)
            r.closed = true;
        return false;
    };
    auto take = [&](qint64 n, QByteArray* out) {
        while (socket.bytesAvailable() < n)
            if (!wait()) {
                *out = socket.readAll();
                return false;
            }
        *out = socket.read(n);
        return true;
    };
    for (QString* segment : {&r.segmentOne, &r.segmentTwo}) {
        QByteArray length, text;
        if (!take(1, &length)) return r;
        // Without the cast, lengths from 128 up could turn negative where char is signed.
        if (!take(static_cast<unsigned char>(length[0]), &text)) {
            *segment = FromCp1252(text);
            return r;
        }
        *segment = FromCp1252(text);
    }
    for (;;) {
        // Peeking finds the EOT before anything is consumed. With "accept", EOT and two more bytes
        // buffered, 6 bytes become data, the EOT is dropped and the two stay.
        const QByteArray ahead = socket.peek(socket.bytesAvailable());
        const qsizetype eot = ahead.indexOf('\x04');
        if (eot >= 0) {
            r.data += socket.read(eot);
            socket.read(1);
            r.complete = true;
            return r;
        }
        r.data += socket.read(ahead.size());
        if (!wait()) {
            r.data += socket.readAll();
            return r;
        }
    }
}

bool WireClient::Connect(quint16 port, const QString& host, const QString& from) {
    m_socket = std::make_unique<QTcpSocket>();
    // The local address has to be bound before connecting, or the system would choose one.
    if (!from.isEmpty() && !m_socket->bind(QHostAddress(from))) return false;
    m_socket->connectToHost(host, port);
    return m_socket->waitForConnected(30000);
}

bool WireClient::Open(quint16 port, const QString& from) {
    if (!Connect(port, QStringLiteral("127.0.0.1"), from)) return false;
    const Reply r = Exchange(SingleConnect());
    return r.complete && r.data == "accept";
}

bool WireClient::OpenCallback(quint16 port, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QTcpServer listener;
    // The listener must be up before the request is built, because the request carries its port;
    // port 0 lets the system pick a free one.
    if (!listener.listen(QHostAddress::LocalHost, 0)) return fail("listen");
    if (!Connect(port)) return fail("connect");
    const Reply r = Exchange(CallbackConnect("127.0.0.1", listener.serverPort()));
    if (!r.complete || r.data != "accept") return fail("no accept: " + r.segmentOne);
    m_socket->close();
    if (!listener.waitForNewConnection(30000)) return fail("the server did not connect back");
    QTcpSocket* back = listener.nextPendingConnection();
    // The listener owns its pending sockets and would delete this one on return, so it is detached
    // before m_socket takes it over.
    back->setParent(nullptr);
    m_socket.reset(back);
    callback = true;
    return true;
}

void WireClient::Write(const QByteArray& bytes) {
    m_socket->write(bytes);
    m_socket->waitForBytesWritten(30000);
}

Reply WireClient::Exchange(const QByteArray& request, int timeoutMs) {
    Write(request);
    return ReadReply(*m_socket, timeoutMs);
}

Reply WireClient::Call(const QString& name, const QList<sim::Param>& params) {
    return Exchange(callback ? CallbackCall(name, params) : SingleCall(name, params));
}

QStringList WireClient::SignOn(const QString& access, const QString& verify) {
    return Call("KLS AV CODE", {Lit(Encrypt(access + ";" + verify))}).Lines();
}

Reply WireClient::CreateContext(const QString& name) {
    return Call("KRP CREATE CONTEXT", {Lit(Encrypt(name))});
}

// Input that arrives while waiting is read and thrown away, so call this only when no further
// reply is wanted.
bool WireClient::Closed(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (m_socket->state() != QAbstractSocket::ConnectedState) return true;
        // A failed wait can also be a time-out, hence the second look at the state.
        if (!m_socket->waitForReadyRead(qMax<qint64>(1, deadline.remainingTime())) &&
            m_socket->state() != QAbstractSocket::ConnectedState)
            return true;
        m_socket->readAll();
    }
    return false;
}

} // namespace simtest
