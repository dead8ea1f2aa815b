#include "server.h"

#include "dispatcher.h"
#include "journal.h"
#include "store.h"

#include "cp1252.h"

#include <QNetworkInterface>
#include <QThread>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

// Requests a workstation has sent that wait for their turn (behind a delayed reply, or behind
// replies it does not read): beyond this the connection is closed.
constexpr qsizetype kMaxWaitingInput = 2 * RequestReader::kMaxMessage;
// Replies the workstation has not taken yet: beyond this no further request is answered until
// it reads.
constexpr qint64 kMaxUnsentOutput = 8 * 1024 * 1024;

} // namespace

// Refused connections answered at once, at most; beyond them a connection is closed unanswered.
constexpr int kMaxRefusing = 64;
// A refused connection is given this long to read its answer.
constexpr int kRefusalLingerMs = 2000;

Server::Server(Store& store, Faults& faults, Options options, QObject* parent)
    : QObject(parent), m_store(store), m_faults(faults), m_options(options) {
    m_lastConnectionId = journal::LastConnection(store);
    m_hashPool.setMaxThreadCount(m_options.hashThreads > 0
                                     ? m_options.hashThreads
                                     : qMax(1, QThread::idealThreadCount() - 1));
    m_syncPool.setMaxThreadCount(1);
    m_syncPool.setExpiryTimeout(-1);
    connect(&m_listener, &QTcpServer::newConnection, this, &Server::OnNewConnection);
    // Out of file descriptors: accept again a little later instead of spinning on the listener.
    connect(&m_listener, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        qWarning("norvane-sim: cannot accept a connection: %s",
                 qPrintable(m_listener.errorString()));
        m_listener.pauseAccepting();
        QTimer::singleShot(200, this, [this] { m_listener.resumeAccepting(); });
    });
}

Server::~Server() {
    m_hashPool.waitForDone();
    m_syncPool.waitForDone();
    // The connections go while the counts they leave are still there (QObject would delete its
    // children only after this object's members are gone).
    qDeleteAll(findChildren<Connection*>(Qt::FindDirectChildrenOnly));
}

bool Server::Start(QString* error) {
    if (m_listener.listen(m_options.listen, m_options.port)) return true;
    if (error) *error = m_listener.errorString();
    return false;
}

void Server::Attach(const QString& address) {
    ++m_connections;
    ++m_perAddress[address];
}

void Server::Detach(const QString& address) {
    --m_connections;
    auto it = m_perAddress.find(address);
    if (it != m_perAddress.end() && --it.value() <= 0) m_perAddress.erase(it);
}

QString Server::Refusal(const QString& address) const {
    if (m_connections >= m_options.maxConnections)
        return QStringLiteral("The training server is serving as many connections as it may "
                              "(%1). Please try again later.")
            .arg(m_options.maxConnections);
    if (m_perAddress.value(address) >= m_options.maxPerAddress)
        return QStringLiteral("The training server is serving as many connections from this "
                              "workstation as it may (%1). Please try again later.")
            .arg(m_options.maxPerAddress);
    return {};
}

void Server::OnNewConnection() {
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        const QString refusal = Refusal(socket->peerAddress().toString());
        if (refusal.isEmpty()) {
            new Connection(*this, socket);
            continue;
        }
        socket->setParent(this);
        if (m_refusing >= kMaxRefusing) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The refusal is the answer to whatever the workstation sends first: a server-side
        // error, which a workstation shows as the reason its connect failed. Then the sending
        // side is shut, and what arrives is read and dropped until the workstation closes, so
        // that the answer is not lost to a reset.
        ++m_refusing;
        socket->write(EncodeReply({}, {}, kServerErrorMark + ToCp1252(refusal)));
        socket->flush();
        ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        auto done = [this, socket] {
            if (socket->property("refusalDone").toBool()) return;
            socket->setProperty("refusalDone", true);
            --m_refusing;
            socket->abort();
            socket->deleteLater();
        };
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, done);
        QTimer::singleShot(kRefusalLingerMs, socket, done);
    }
}

void Server::AfterSync(QObject* context, std::function<void(bool)> done) {
    const qint64 commit = ++m_commits; // its commit is in the log already
    QPointer<QObject> target(context);
    m_syncPool.start([this, commit, target, done = std::move(done)] {
        bool ok = true;
        if (m_synced < commit) {
            const qint64 upTo = m_commits.load(); // the commits this sync covers
            ok = m_store.SyncLog();
            if (ok) {
                m_synced = upTo;
            } else {
                qWarning("norvane-sim: cannot sync the store's log to disk: %s",
                         qPrintable(qt_error_string(errno)));
            }
        }
        QMetaObject::invokeMethod(
            this,
            [target, done, ok] {
                if (target) done(ok);
            },
            Qt::QueuedConnection);
    });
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
    : QObject(&server), m_server(server), m_socket(socket),
      m_address(socket->peerAddress().toString()) {
    server.Attach(m_address);
    socket->setParent(this);
    // Each reply goes out whole at once: nothing is held back for the acknowledgement of an
    // earlier segment.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_session.connectionId = server.NextConnectionId();
    m_session.peerAddress = m_address;
    m_session.serverPort = server.Port();
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(server.options().requestTimeoutMs);
    connect(&m_requestTimer, &QTimer::timeout, this, &Connection::OnRequestTimeout);
    m_signonTimer.setSingleShot(true);
    m_signonTimer.setInterval(server.options().signonTimeoutMs);
    connect(&m_signonTimer, &QTimer::timeout, this, &Connection::OnSignonTimeout);
    m_signonTimer.start();
    connect(socket, &QTcpSocket::readyRead, this, &Connection::OnReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, &Connection::Process);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &Connection::OnReadyRead, Qt::QueuedConnection);
}

Connection::~Connection() {
    m_server.Detach(m_address);
}

void Connection::OnReadyRead() {
    if (m_closing) {
        m_socket->readAll();
        return;
    }
    const bool began = !m_reader.HasPartial();
    m_reader.Feed(m_socket->readAll());
    // The clock of a request runs from its first byte; later bytes do not restart it.
    if (began && m_reader.HasPartial()) m_requestTimer.start();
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
        // What follows the message taken is the next request: its clock starts now.
        if (m_reader.HasPartial())
            m_requestTimer.start();
        else
            m_requestTimer.stop();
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
    RestartSignonTimer();
    switch (message.type) {
    case WireMessage::Type::Connect:
        HandleConnect(message);
        return;
    case WireMessage::Type::Bye:
        SendAndClose(EncodeReply({}, {}, QByteArrayLiteral("#BYE#")));
        return;
    case WireMessage::Type::Call:
        HandleCall(message);
        return;
    }
}

void Connection::HandleCall(const WireMessage& message) {
    // A call run again once its hash is there keeps the fault it drew the first time.
    const std::optional<FaultRule> fault =
        m_waiting ? m_waitingFault : m_server.faults().Take(message.request.name);
    m_waiting.reset();
    m_waitingFault.reset();
    Reply reply;
    Store& store = m_server.store();
    const qint64 changes = store.Changes();
    try {
        users::HashMemoScope memo(&m_hashes);
        reply = Dispatch(store, m_session, message.request, fault ? &*fault : nullptr);
    } catch (const users::HashNeeded& need) {
        m_waiting = message;
        m_waitingFault = fault;
        Hash(need.input);
        return;
    }
    m_hashes.Clear();
    const QByteArray bytes = EncodeReply(reply.segmentOne, reply.segmentTwo, reply.data);
    if (store.SyncsDeferred() && store.Changes() != changes) {
        // The call stored something: it is answered once that is on disk.
        m_busy = true;
        m_server.AfterSync(this, [this, bytes, fault](bool ok) {
            m_busy = false;
            if (m_closing) return;
            Answer(ok ? bytes
                      : EncodeReply({}, {},
                                    kServerErrorMark +
                                        ToCp1252(QStringLiteral(
                                            "The training server could not write the call's "
                                            "changes to disk."))),
                   fault);
            Process();
        });
        return;
    }
    Answer(bytes, fault);
}

void Connection::Answer(const QByteArray& bytes, const std::optional<FaultRule>& fault) {
    if (fault && fault->kind == FaultRule::Kind::CloseMidReply) {
        SendAndClose(bytes.left(qMax<qsizetype>(1, bytes.size() / 2)));
        return;
    }
    if (m_session.closeAfterReply) {
        SendAndClose(bytes);
        return;
    }
    RestartSignonTimer();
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

// The hash is made on the server's pool; meanwhile this connection waits and the others are
// served. Then the call runs again, with the hash in the memo.
void Connection::Hash(const users::HashInput& input) {
    m_busy = true;
    Server* server = &m_server;
    QPointer<Connection> self(this);
    m_server.hashPool().start([server, self, input] {
        // A hash thread gives way to the serving thread when the processors are busy: a
        // sign-on may take longer, the other workstations' calls do not.
        thread_local const bool lowered = ::setpriority(PRIO_PROCESS, ::gettid(), 10) == 0;
        Q_UNUSED(lowered);
        const QString hex = users::Derive(input);
        QMetaObject::invokeMethod(
            server,
            [self, input, hex] {
                if (!self) return;
                self->m_hashes.Insert(input, hex);
                self->m_busy = false;
                if (self->m_closing || !self->m_waiting) return;
                const WireMessage message = *self->m_waiting;
                self->HandleCall(message);
                self->Process();
            },
            Qt::QueuedConnection);
    });
}

void Connection::RestartSignonTimer() {
    if (m_session.duz.isEmpty())
        m_signonTimer.start();
    else
        m_signonTimer.stop();
}

void Connection::OnSignonTimeout() {
    if (m_closing || !m_session.duz.isEmpty()) return;
    if (m_busy || m_reader.HasPartial()) { // a request is under way
        m_signonTimer.start();
        return;
    }
    SendAndClose(EncodeReply(QStringLiteral("The connection was closed: no sign-on within %1 "
                                            "seconds.")
                                 .arg(m_server.options().signonTimeoutMs / 1000),
                             {}, {}));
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
    if (m_socket->state() != QAbstractSocket::ConnectedState) return;
    m_socket->write(bytes);
    // A workstation that sent requests ahead reads this reply while the next is answered.
    if (m_reader.HasPartial()) m_socket->flush();
}

void Connection::SendAndClose(const QByteArray& bytes) {
    Send(bytes);
    m_closing = true;
    m_requestTimer.stop();
    m_signonTimer.stop();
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
