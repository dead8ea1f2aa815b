#include "transport.h"

#include "cp1252.h"
#include "messagebox.h"
#include "wire.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <utility>
#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace {

constexpr qsizetype kBlockSize = 32767;
constexpr int kConnectLimitMs = 30000;
constexpr int kSliceMs = 50;
// How long the close waits for the answer to its good-bye, whatever the call limit or mode.
constexpr int kGoodbyeLimitSeconds = 5;

// Exchange timing, process-wide: one exchange runs at a time.
struct Timing {
    int limit = 0;       // seconds; 0 or less counts as 0.05 s
    bool active = false; // an exchange attempt is being timed
    bool hooked = true;  // the limit is enforced; a connect in debug mode switches it off
    QElapsedTimer start; // start of the current send attempt
};
Timing g_timing;
int g_lastError = 0; // the last socket failure as a Winsock code

std::function<void()>& AwaitingWork() {
    static std::function<void()> work;
    return work;
}

QTcpSocket* g_awaitingOn = nullptr; // the socket of the exchange whose work runs

CursorHook& Hook() {
    static CursorHook hook;
    return hook;
}

bool CursorBusy() {
    return Hook() ? Hook()(CursorRequest::Busy) : false;
}
void CursorNormal() {
    if (Hook()) Hook()(CursorRequest::Normal);
}

// Restores the cursor when this scope changed it.
class BusyCursor {
public:
    explicit BusyCursor(bool show = true) : m_changed(show && CursorBusy()) {}
    ~BusyCursor() { Restore(); }
    void Restore() {
        if (m_changed) CursorNormal();
        m_changed = false;
    }

private:
    bool m_changed;
};

qint64 LimitNs() {
    return g_timing.limit <= 0 ? qint64(50'000'000) : qint64(g_timing.limit) * 1'000'000'000;
}

// The current attempt has run past its limit and is to be cancelled.
bool Expired() {
    return g_timing.active && g_timing.hooked && g_timing.start.isValid() &&
           g_timing.start.nsecsElapsed() > LimitNs();
}

// Milliseconds to wait in one blocking step.
int Slice() {
    if (!(g_timing.active && g_timing.hooked)) return kSliceMs;
    const qint64 left = (LimitNs() - g_timing.start.nsecsElapsed()) / 1'000'000;
    return int(qBound<qint64>(1, left + 1, qint64(kSliceMs)));
}

int WinsockCode(QAbstractSocket::SocketError error, const QString& text) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionRefusedError:
        return 10061;
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::ProxyConnectionClosedError:
        return 10054;
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::ProxyNotFoundError:
        return 11001;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return 10060;
    case QAbstractSocket::DatagramTooLargeError:
        return 10040;
    case QAbstractSocket::NetworkError:
        if (text.contains(QLatin1String("unreachable"), Qt::CaseInsensitive)) return 10065;
        if (text.contains(QLatin1String("timed out"), Qt::CaseInsensitive)) return 10060;
        return 10050;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return 10047;
    case QAbstractSocket::UnfinishedSocketOperationError:
        return 10036;
    case QAbstractSocket::OperationError:
        return 10057;
    case QAbstractSocket::TemporaryError:
        return 10035;
    default:
        return 10022;
    }
}

void NoteError(const QTcpSocket& socket) {
    g_lastError = WinsockCode(socket.error(), socket.errorString());
}

// The open connections by handle. A connection whose reply was not read to its end (its call
// was cancelled or timed out) owes that reply: it is read and discarded, from where the reading
// stopped, before the connection carries another request.
struct Connection {
    std::unique_ptr<QTcpSocket> socket;
    bool owed = false;
    Wire::ReplyReader owedReply;
    // Requests sent ahead whose replies come after the owed one, in this order.
    std::deque<QByteArray> ahead;
};
struct Table {
    std::map<int, Connection> connections;
    int next = 1;
};
Table& Instance() {
    static Table table;
    return table;
}
Connection* Find(int handle) {
    auto& connections = Instance().connections;
    const auto it = connections.find(handle);
    return it == connections.end() ? nullptr : &it->second;
}

// Writes what the socket takes at once straight to it when nothing waits in its buffer: the
// buffered write switches the write notifier on and off, waking the event dispatcher twice, and
// polls before it writes. Returns the bytes written; 0 when it took none (the rest, or all,
// then goes through the socket's buffer, which reports any failure).
qint64 WriteDirect(QTcpSocket& socket, const char* data, qint64 size) {
#ifdef Q_OS_UNIX
    if (size <= 0 || socket.bytesToWrite() > 0 ||
        socket.state() != QAbstractSocket::ConnectedState)
        return 0;
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0) return 0;
    const ssize_t n = ::send(int(fd), data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n > 0 ? qint64(n) : 0;
#else
    Q_UNUSED(socket);
    Q_UNUSED(data);
    Q_UNUSED(size);
    return 0;
#endif
}

// Writes all of `bytes`: straight to the socket as far as it takes them, the rest buffered.
// False when the socket refuses them.
bool WriteAll(QTcpSocket& socket, const QByteArray& bytes) {
    const qint64 direct = WriteDirect(socket, bytes.constData(), bytes.size());
    if (direct == bytes.size()) return true;
    return socket.write(bytes.constData() + direct, bytes.size() - direct) ==
           bytes.size() - direct;
}

enum class Wait { Ready, Closed, Failed, TooLarge };

// Waits until bytes can be read, the peer has closed, the socket failed or the attempt's limit
// has passed (Failed, with the code of a cancelled blocking call).
Wait WaitReadable(QTcpSocket& s) {
    for (;;) {
        if (s.bytesAvailable() > 0) return Wait::Ready;
        if (s.state() != QAbstractSocket::ConnectedState) {
            // Closed by the peer (or without a recorded failure): the connection is lost.
            const auto error = s.error();
            if (error == QAbstractSocket::RemoteHostClosedError ||
                error == QAbstractSocket::UnknownSocketError) {
                g_lastError = 10054;
                return Wait::Closed;
            }
            NoteError(s);
            return Wait::Failed;
        }
        if (Expired()) {
            g_lastError = 10004;
            return Wait::Failed;
        }
        if (s.waitForReadyRead(Slice())) continue;
        const auto error = s.error();
        if (error == QAbstractSocket::SocketTimeoutError ||
            error == QAbstractSocket::RemoteHostClosedError)
            continue; // the state check above sorts it out
        if (s.bytesAvailable() > 0) return Wait::Ready;
        NoteError(s);
        return Wait::Failed;
    }
}

// Feeds the reader until its reply is done (Ready), the wait ends otherwise (Closed, Failed) or
// the data grows beyond maxSize (TooLarge). Only the reply's own bytes are taken: what follows
// its end stays in the socket for the next reply.
Wait ReadReply(QTcpSocket& socket, Wire::ReplyReader& reply, qint64 maxSize) {
    while (!reply.Done()) {
        const Wait wait = WaitReadable(socket);
        if (wait != Wait::Ready) return wait;
        socket.skip(reply.Feed(socket.peek(kBlockSize)));
        if (reply.Data().size() > maxSize) return Wait::TooLarge;
    }
    return Wait::Ready;
}

QString Ipv4Text(const QHostAddress& address) {
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

// The first IPv4 address the workstation's name resolves to, looked up once per name and
// process: a name lookup at every connect would sit on the path of every sign-on.
QString NamedAddress(const QString& name) {
    static std::mutex guard;
    static QString lookedUp; // the name last looked up
    static QString address;
    static bool done = false;
    const std::lock_guard<std::mutex> lock(guard);
    if (done && name == lookedUp) return address;
    address.clear();
    const QHostInfo info = QHostInfo::fromName(name);
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            address = a.toString();
            break;
        }
    lookedUp = name;
    done = true;
    return address;
}

// The workstation's IPv4 text and host name for the connect request.
QPair<QString, QString> LocalIdentity(const QTcpSocket& connected) {
    const QString name = QHostInfo::localHostName();
    QString address;
    if (!name.isEmpty()) address = NamedAddress(name);
    if (address.isEmpty()) address = Ipv4Text(connected.localAddress());
    return {address, name};
}

const QString kUcxMessage = QStringLiteral(
    "Broker requires a UCX or single connection protocol and this port uses the callback "
    "protocol.  The application is specified to be non-backwards compatible.  Installing patch "
    "KRP*1.1*35 and activating this port number for UCX connections will correct the problem.");

// Removes a socket from the table unless released.
class HandleGuard {
public:
    explicit HandleGuard(int handle) : m_handle(handle) {}
    ~HandleGuard() {
        if (m_handle > 0) SocketTable::Close(m_handle);
    }
    int Release() { return std::exchange(m_handle, 0); }
    int Handle() const { return m_handle; }

private:
    int m_handle;
};

} // namespace

void SetCursorHook(CursorHook hook) {
    Hook() = std::move(hook);
}

CursorHook CurrentCursorHook() {
    return Hook();
}

TKRPWinsock::TKRPWinsock() = default;
TKRPWinsock::~TKRPWinsock() = default;

void TKRPWinsock::SetTimeLimit(int seconds) {
    g_timing.limit = seconds;
}
int TKRPWinsock::TimeLimit() {
    return g_timing.limit;
}

void TKRPWinsock::RaiseNetError(const QString& action, int code) {
    CursorNormal();
    if (code == 0) {
        if (g_timing.active && g_timing.hooked && g_timing.limit > 0 && g_timing.start.isValid() &&
            g_timing.start.nsecsElapsed() > qint64(g_timing.limit) * 1'000'000'000)
            code = 10060;
        else
            code = g_lastError;
        if (code == 10004 || code == 10060) ReplyPending = true;
    }
    g_timing.active = false;
    throw NetError(action, code);
}

int TKRPWinsock::OpenTransport(bool debugMode, const QString& host, int timeLimit, int port) {
    MessagePrefix = QStringLiteral("[KRP]");
    IsNewStyle = true;
    ReplyPending = false;
    IsOpen = false;
    m_debugMode = debugMode;
    int socket = 0;
    if (OldConnectionOnly) {
        SetTimeLimit(timeLimit);
        socket = ConnectCallback(host, port);
    } else {
        try {
            socket = ConnectSingle(host, port);
        } catch (const EBrokerError& e) {
            if (!IsBackwardCompatible) {
                const QString& m = e.Message();
                if (m.contains(QLatin1String("connection lost")) ||
                    (m.contains(QLatin1String("recv")) &&
                     m.contains(QLatin1String("WSAECONNRESET"))))
                    throw EBrokerError(kUcxMessage);
                throw;
            }
            socket = ConnectCallback(host, port);
        }
    }
    IsOpen = true;
    return socket;
}

std::unique_ptr<QTcpSocket> TKRPWinsock::ConnectSocket(const QString& host, int port) {
    g_timing.active = false;
    g_timing.hooked = !m_debugMode;
    QHostAddress address;
    if (!address.setAddress(host)) {
        const QHostInfo info = QHostInfo::fromName(host);
        const QList<QHostAddress> found = info.addresses();
        for (const QHostAddress& a : found)
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a;
                break;
            }
        if (address.isNull() && !found.isEmpty()) address = found.first();
        if (address.isNull()) {
            g_lastError = 11001;
            RaiseNetError(QStringLiteral("connect"), 0);
        }
    }
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(address, quint16(port));
    QElapsedTimer waited;
    waited.start();
    while (socket->state() != QAbstractSocket::ConnectedState) {
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            NoteError(*socket);
            RaiseNetError(QStringLiteral("connect"), 0);
        }
        if (waited.elapsed() > kConnectLimitMs) {
            g_lastError = 10060;
            RaiseNetError(QStringLiteral("connect"), 0);
        }
        if (!socket->waitForConnected(kSliceMs) &&
            socket->error() != QAbstractSocket::SocketTimeoutError) {
            NoteError(*socket);
            RaiseNetError(QStringLiteral("connect"), 0);
        }
    }
    return socket;
}

int TKRPWinsock::ConnectSingle(const QString& host, int port) {
    BusyCursor cursor;
    // Also the limit of a callback connect that follows a failed attempt.
    SetTimeLimit(30);
    std::unique_ptr<QTcpSocket> socket = ConnectSocket(host, port);
    const auto [address, name] = LocalIdentity(*socket);
    HandleGuard handle(SocketTable::Add(std::move(socket)));
    const QByteArray reply = Exchange(handle.Handle(), Wire::ConnectRequest(address, name));
    if (reply == "accept") return handle.Release();
    if (reply == "(connection lost)") {
        g_lastError = 10054;
        RaiseNetError(QStringLiteral("connection lost"), 0);
    }
    RaiseNetError(QStringLiteral("NetCall"), 20002);
}

int TKRPWinsock::ConnectCallback(const QString& host, int port) {
    MessagePrefix = QStringLiteral("{KRP}");
    IsNewStyle = false;
    BusyCursor cursor;
    std::unique_ptr<QTcpSocket> first = ConnectSocket(host, port);
    const QHostAddress local = first->localAddress();
    const QString localText = Ipv4Text(local);
    const QString name = QHostInfo::localHostName();
    QTcpServer listener;
    if (!listener.listen(local, 0)) {
        g_lastError = WinsockCode(listener.serverError(), listener.errorString());
        RaiseNetError(QStringLiteral("bind"), 0);
    }
    const int listeningPort = listener.serverPort();
    const QByteArray request = Wire::CallbackConnectRequest(localText, listeningPort, name);
    if (m_debugMode) {
        cursor.Restore();
        ShowMessageBox(QStringLiteral("Start M job D EN^KRPTCP\r\nAddr = ") + localText +
                           QStringLiteral("\r\nPort = ") + QString::number(listeningPort),
                       QStringLiteral("DUVUrizod Debug Info"), MB_OK);
    }
    HandleGuard firstHandle(SocketTable::Add(std::move(first)));
    const QByteArray reply = Exchange(firstHandle.Handle(), request);
    if (reply == "(connection lost)") {
        g_lastError = 10054;
        RaiseNetError(QStringLiteral("connection lost"), 0);
    }
    if (reply != "accept") RaiseNetError(QStringLiteral("NetCall"), 20002);
    SocketTable::Close(firstHandle.Release());

    // The server connects back; wait as long as an exchange may last (without end in debug mode).
    QElapsedTimer waited;
    waited.start();
    const qint64 limitMs = qMax(TimeLimit(), 1) * qint64(1000);
    while (!listener.hasPendingConnections()) {
        if (!m_debugMode && waited.elapsed() > limitMs) {
            g_lastError = 10060;
            RaiseNetError(QStringLiteral("accept"), 0);
        }
        bool timedOut = false;
        if (!listener.waitForNewConnection(kSliceMs, &timedOut) && !timedOut) {
            g_lastError = WinsockCode(listener.serverError(), listener.errorString());
            RaiseNetError(QStringLiteral("accept"), 0);
        }
    }
    std::unique_ptr<QTcpSocket> session(listener.nextPendingConnection());
    session->setParent(nullptr);
    listener.close();
    return SocketTable::Add(std::move(session));
}

namespace {

// Reads a reply nobody takes within `seconds`, bounded in debug mode too; one too large is given
// up like one that never ends.
bool ReadDiscarded(Connection& c, Wire::ReplyReader& reply, int seconds, qint64 maxSize) {
    const int previous = g_timing.limit;
    const bool previousHooked = g_timing.hooked;
    g_timing.limit = qMax(seconds, 1);
    g_timing.hooked = true;
    g_timing.active = true;
    g_timing.start.start();
    const bool done = ReadReply(*c.socket, reply, maxSize) == Wait::Ready;
    g_timing.active = false;
    g_timing.limit = previous;
    g_timing.hooked = previousHooked;
    return done;
}

} // namespace

bool TKRPWinsock::DiscardOwedReply(int handle) {
    Connection* c = Find(handle);
    if (!c || !c->owed) return true;
    const bool done = ReadDiscarded(*c, c->owedReply, OwedReplyLimit, MaxReplySize);
    ReplyPending = false;
    if (done) {
        c->owed = false;
        c->owedReply.Reset();
        return true;
    }
    // The connection cannot be trusted to answer in order any more.
    SocketTable::Close(handle);
    return false;
}

bool TKRPWinsock::DiscardRepliesSentAhead(int handle) {
    return DiscardRepliesSentAhead(handle, OwedReplyLimit);
}

bool TKRPWinsock::DiscardRepliesSentAhead(int handle, int seconds) {
    Connection* c = Find(handle);
    while (c && !c->ahead.empty()) {
        Wire::ReplyReader reply;
        if (!ReadDiscarded(*c, reply, seconds, MaxReplySize)) {
            SocketTable::Close(handle);
            return false;
        }
        c->ahead.pop_front();
    }
    return true;
}

QByteArray TKRPWinsock::CallRequestBytes(const QString& name, TParams& params,
                                         const QString& rpcVersion) const {
    return MessagePrefix == QLatin1String("{KRP}")
               ? Wire::CallbackCallRequest(rpcVersion, name, params)
               : Wire::CallRequest(rpcVersion, name, params, IsBackwardCompatible);
}

bool TKRPWinsock::SendAhead(int handle, const QList<QByteArray>& requests) {
    Connection* c = Find(handle);
    if (!c || requests.isEmpty() || c->socket->state() != QAbstractSocket::ConnectedState)
        return false;
    QByteArray bytes;
    for (const QByteArray& request : requests)
        bytes += request;
    if (!WriteAll(*c->socket, bytes)) {
        SocketTable::Close(handle);
        return false;
    }
    // Out now, so that the server starts on them; the next exchange waits for what is left.
    c->socket->flush();
    c->ahead.insert(c->ahead.end(), requests.begin(), requests.end());
    return true;
}

void TKRPWinsock::Send(QTcpSocket* socket, const QByteArray& request) {
    if (socket->state() != QAbstractSocket::ConnectedState || !WriteAll(*socket, request)) {
        NoteError(*socket);
        RaiseNetError(QStringLiteral("send"), 0);
    }
    FinishWriting(socket);
}

void TKRPWinsock::FinishWriting(QTcpSocket* socket) {
    while (socket->bytesToWrite() > 0) {
        if (Expired()) {
            g_lastError = 10004;
            RaiseNetError(QStringLiteral("send"), 0);
        }
        if (!socket->waitForBytesWritten(Slice()) &&
            socket->error() != QAbstractSocket::SocketTimeoutError) {
            NoteError(*socket);
            RaiseNetError(QStringLiteral("send"), 0);
        }
    }
}

void TKRPWinsock::Receive(int handle, Wire::ReplyReader& reply) {
    switch (ReadReply(*Find(handle)->socket, reply, MaxReplySize)) {
    case Wait::Ready:
        return;
    case Wait::Closed:
        RaiseNetError(QStringLiteral("connection lost"), 0);
    case Wait::Failed:
        RaiseNetError(QStringLiteral("recv"), 0);
    case Wait::TooLarge: {
        g_timing.active = false;
        SocketTable::Close(handle);
        CursorNormal();
        const QString text = QStringLiteral("Reply larger than %1 bytes; the connection was "
                                            "closed.")
                                 .arg(MaxReplySize);
        throw EBrokerError(NetErrorMessage(QStringLiteral("recv"), text), QStringLiteral("recv"),
                           10040, text);
    }
    }
}

QByteArray TKRPWinsock::Exchange(int socket, const QByteArray& request) {
    QTcpSocket* s = SocketTable::Get(socket);
    if (!s) {
        ReplyPending = false;
        g_lastError = 10038;
        RaiseNetError(QStringLiteral("send"), 0);
    }
    // A reply still owed on this connection (whichever broker's call it was) comes first, then
    // those of requests sent ahead: this exchange's own, or none of them.
    const auto connectionLost = [] {
        CursorNormal();
        throw NetError(QStringLiteral("recv"), 10053);
    };
    if (!DiscardOwedReply(socket)) connectionLost();
    bool sentAhead = false;
    if (Connection* c = Find(socket); c && !c->ahead.empty()) {
        if (c->ahead.front() == request) {
            c->ahead.pop_front();
            sentAhead = true;
        } else if (!DiscardRepliesSentAhead(socket)) {
            connectionLost();
        }
    }
    ReplyPending = false;
    Wire::ReplyReader reply;
    for (int attempt = 1;; ++attempt) {
        g_timing.active = true;
        g_timing.start.start();
        reply.Reset();
        // Work that raises has its exception raised once the reply has been read, so that the
        // connection stays in step.
        std::exception_ptr workFailed;
        try {
            if (std::exchange(sentAhead, false))
                FinishWriting(s);
            else
                Send(s, request);
            if (std::function<void()> work = std::exchange(AwaitingWork(), nullptr)) {
                g_awaitingOn = s;
                try {
                    work();
                } catch (...) {
                    workFailed = std::current_exception();
                }
                g_awaitingOn = nullptr;
                g_timing.start.start(); // the limit is the server's time
            }
            Receive(socket, reply);
        } catch (const EBrokerError&) {
            // A cancelled or timed-out exchange leaves its reply owed, read as far as it came.
            if (Connection* c = Find(socket); c && ReplyPending) {
                c->owed = true;
                c->owedReply = reply;
            }
            throw;
        }
        g_timing.active = false;
        if (workFailed) std::rethrow_exception(workFailed);
        SegmentOne = FromCp1252(reply.SegmentOne());
        SegmentTwo = FromCp1252(reply.SegmentTwo());
        if (SegmentTwo != QLatin1String("U411")) break;
        if (attempt == 4)
            RaiseNetError(QStringLiteral("Repeated Incomplete Reads on the server"), kErrBadReads);
        // Sent again, its reply comes after those of the requests sent ahead of it.
        if (!DiscardRepliesSentAhead(socket)) connectionLost();
    }
    const QByteArray& data = reply.Data();
    if (data.startsWith(Wire::kServerError)) RaiseNetError(FromCp1252(data.mid(1)), kErrServer);
    return data;
}

QByteArray TKRPWinsock::ExecuteCall(int socket, const QString& name, int timeLimit, TParams& params,
                                    const QString& rpcVersion, QString& segOne, QString& segTwo) {
    SetTimeLimit(timeLimit);
    BusyCursor cursor(name != QLatin1String("KRP IM HERE"));
    const QByteArray data = Exchange(socket, CallRequestBytes(name, params, rpcVersion));
    segOne = SegmentOne;
    segTwo = SegmentTwo;
    return data;
}

void TKRPWinsock::CloseTransport(int socket) {
    ReplyPending = false;
    if (!IsOpen) return;
    BusyCursor cursor;
    const int previousLimit = g_timing.limit;
    const bool previousHooked = g_timing.hooked;
    g_timing.limit = kGoodbyeLimitSeconds;
    g_timing.hooked = true;
    try {
        // A connection that still owes a reply is not kept waiting for it just to say good-bye;
        // replies to requests sent ahead are dropped within the good-bye's own limit.
        if (socket > 0 && SocketTable::IsOpen(socket) && !SocketTable::OwesReply(socket) &&
            DiscardRepliesSentAhead(socket, qMin(OwedReplyLimit, kGoodbyeLimitSeconds)))
            Exchange(socket, Wire::DisconnectRequest(MessagePrefix != QLatin1String("{KRP}")));
    } catch (...) {
        // The good-bye is a courtesy; the session ends either way.
    }
    if (socket > 0) SocketTable::Close(socket);
    g_timing.active = false;
    g_timing.limit = previousLimit;
    g_timing.hooked = previousHooked;
    ReplyPending = false;
    IsOpen = false;
}

bool AwaitedReplyHasBegun() {
    QTcpSocket* s = g_awaitingOn;
    return s && (s->bytesAvailable() > 0 || s->waitForReadyRead(0));
}

void SetWhileAwaitingReply(std::function<void()> work) {
    AwaitingWork() = std::move(work);
}

TWhileAwaitingReply::TWhileAwaitingReply(std::function<void()> work) {
    SetWhileAwaitingReply(std::move(work));
}

TWhileAwaitingReply::~TWhileAwaitingReply() {
    SetWhileAwaitingReply({});
}

namespace SocketTable {

QTcpSocket* Get(int handle) {
    Connection* c = Find(handle);
    return c ? c->socket.get() : nullptr;
}

int Add(std::unique_ptr<QTcpSocket> socket) {
    Table& t = Instance();
    while (t.next <= 0 || t.connections.count(t.next))
        t.next = t.next <= 0 ? 1 : t.next + 1;
    const int handle = t.next++;
    t.connections[handle].socket = std::move(socket);
    return handle;
}

bool IsOpen(int handle) {
    const QTcpSocket* socket = Get(handle);
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

bool OwesReply(int handle) {
    const Connection* c = Find(handle);
    return c && c->owed;
}

int RepliesSentAhead(int handle) {
    const Connection* c = Find(handle);
    return c ? int(c->ahead.size()) : 0;
}

void Close(int handle) {
    auto& connections = Instance().connections;
    const auto it = connections.find(handle);
    if (it == connections.end()) return;
    std::unique_ptr<QTcpSocket> socket = std::move(it->second.socket);
    connections.erase(it);
    // Lingering on with a zero time-out: the close does not wait for unsent data.
#ifdef Q_OS_UNIX
    const qintptr fd = socket->socketDescriptor();
    if (fd >= 0) {
        const linger off{1, 0};
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &off, sizeof off);
    }
#endif
    socket->abort();
}

} // namespace SocketTable
