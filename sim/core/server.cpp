#include "server.h"

#include "dispatcher.h"
#include "journal.h"
#include "store.h"

#include <QNetworkInterface>

namespace sim {

namespace {

// Requests a workstation has sent that wait for their turn (behind a delayed reply, or behind
// replies it does not read): beyond this the connection is closed.
constexpr qsizetype kMaxWaitingInput = 2 * RequestReader::kMaxMessage;
// Replies the workstation has not taken yet: beyond this no further request is answered until
// it reads.
constexpr qint64 kMaxUnsentOutput = 8 * 1024 * 1024;

} // namespace

Server::Server(Store& store, Faults& faults, Options options, QObject* parent)
    : QObject(parent), m_store(store), m_faults(faults), m_options(options) {
    m_lastConnectionId = journal::LastConnection(store);
    connect(&m_listener, &QTcpServer::newConnection, this, &Server::OnNewConnection);
}

bool Server::Start(QString* error) {
    if (m_listener.listen(m_options.listen, m_options.port)) return true;
    if (error) *error = m_listener.errorString();
    return false;
}

void Server::OnNewConnection() {
    while (QTcpSocket* socket = m_listener.nextPendingConnection())
        new Connection(*this, socket);
}

void Server::ConnectBack(const QHostAddress& address, quint16 port) {
    auto* socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        socket->disconnect(this);
        new Connection(*this, socket);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [socket, address, port] {
        qWarning("norvane-sim: cannot connect back to %s:%u: %s", qPrintable(address.toString()),
                 port, qPrintable(socket->errorString()));
        socket->deleteLater();
    });
    socket->connectToHost(address, port);
}

Connection::Connection(Server& server, QTcpSocket* socket)
    : QObject(&server), m_server(server), m_socket(socket) {
    socket->setParent(this);
    m_session.connectionId = server.NextConnectionId();
    m_session.peerAddress = socket->peerAddress().toString();
    m_session.serverPort = server.Port();
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(server.options().requestTimeoutMs);
    connect(&m_requestTimer, &QTimer::timeout, this, &Connection::OnRequestTimeout);
    connect(socket, &QTcpSocket::readyRead, this, &Connection::OnReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, &Connection::Process);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &Connection::OnReadyRead, Qt::QueuedConnection);
}

void Connection::OnReadyRead() {
    if (m_closing) {
        m_socket->readAll();
        return;
    }
    m_reader.Feed(m_socket->readAll());
    if (m_reader.Buffered() > 0) m_requestTimer.start(); // progress restarts the clock
    Process();
    if (!m_closing && m_reader.Buffered() > kMaxWaitingInput)
        SendAndClose(
            EncodeReply(QStringLiteral("Too many requests waiting for an answer."), {}, {}));
}

void Connection::Process() {
    while (!m_busy && !m_closing) {
        if (m_socket->bytesToWrite() > kMaxUnsentOutput) return; // again when it has read
        WireMessage message;
        const RequestReader::Status status = m_reader.Next(&message);
        if (status == RequestReader::Status::NeedMore) {
            if (!m_reader.HasPartial()) m_requestTimer.stop();
            return;
        }
        if (status == RequestReader::Status::Malformed) {
            if (m_reader.Recoverable()) {
                // The message could be delimited but not read: ask for it again.
                Send(EncodeReply({}, QStringLiteral("U411"), {}));
                continue;
            }
            SendAndClose(EncodeReply(QStringLiteral("Unreadable request: %1").arg(m_reader.Error()),
                                     {}, {}));
            return;
        }
        Handle(message);
    }
}

void Connection::Handle(WireMessage& message) {
    switch (message.type) {
    case WireMessage::Type::Connect:
        HandleConnect(message);
        return;
    case WireMessage::Type::Bye:
        SendAndClose(EncodeReply({}, {}, QByteArrayLiteral("#BYE#")));
        return;
    case WireMessage::Type::Call:
        break;
    }
    const std::optional<FaultRule> fault = m_server.faults().Take(message.request.name);
    const Reply reply =
        Dispatch(m_server.store(), m_session, message.request, fault ? &*fault : nullptr);
    const QByteArray bytes = EncodeReply(reply.segmentOne, reply.segmentTwo, reply.data);
    if (fault && fault->kind == FaultRule::Kind::CloseMidReply) {
        SendAndClose(bytes.left(qMax<qsizetype>(1, bytes.size() / 2)));
        return;
    }
    if (fault && fault->kind == FaultRule::Kind::Delay) {
        m_busy = true;
        QTimer::singleShot(fault->DelayMs(), this, [this, bytes] {
            m_busy = false;
            Send(bytes);
            Process();
        });
        return;
    }
    Send(bytes);
}

void Connection::HandleConnect(const WireMessage& message) {
    if (message.dialect == Dialect::Single) {
        if (m_server.faults().TakeRefuseConnect()) {
            m_closing = true;
            m_socket->abort();
            deleteLater();
            return;
        }
        Send(EncodeReply({}, {}, QByteArrayLiteral("accept")));
        return;
    }
    // Connect back only to the workstation itself, never to a third host. A workstation on
    // this machine (a loopback peer) may announce any address of this machine.
    const QHostAddress announced(message.address);
    const QHostAddress peer = m_socket->peerAddress();
    bool portOk = false;
    const uint port = message.port.toUInt(&portOk);
    auto ownAddress = [&] {
        for (const QHostAddress& a : QNetworkInterface::allAddresses())
            if (announced.isEqual(a, QHostAddress::TolerantConversion)) return true;
        return false;
    };
    const bool sameHost =
        !announced.isNull() && (announced.isEqual(peer, QHostAddress::TolerantConversion) ||
                                (peer.isLoopback() && (announced.isLoopback() || ownAddress())));
    if (!sameHost || !portOk || port == 0 || port > 65535) {
        SendAndClose(EncodeReply(
            QStringLiteral("The callback address must be the workstation's own address and "
                           "port."),
            {}, {}));
        return;
    }
    SendAndClose(EncodeReply({}, {}, QByteArrayLiteral("accept")));
    m_server.ConnectBack(announced, static_cast<quint16>(port));
}

void Connection::Send(const QByteArray& bytes) {
    if (m_socket->state() == QAbstractSocket::ConnectedState) m_socket->write(bytes);
}

void Connection::SendAndClose(const QByteArray& bytes) {
    Send(bytes);
    m_closing = true;
    m_requestTimer.stop();
    m_socket->disconnectFromHost();
    if (m_socket->state() == QAbstractSocket::UnconnectedState) deleteLater();
}

void Connection::OnRequestTimeout() {
    if (m_closing || !m_reader.HasPartial()) return;
    if (m_busy) { // what waits behind a delayed reply is not stalled
        m_requestTimer.start();
        return;
    }
    SendAndClose(EncodeReply(QStringLiteral("Incomplete request timed out."), {}, {}));
}

} // namespace sim
