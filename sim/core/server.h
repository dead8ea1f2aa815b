#pragma once

#include "faults.h"
#include "procedure.h"
#include "requestreader.h"
#include "users.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>

namespace sim {

class Store;

// The broker listener: one event loop, one Connection per workstation connection. The code
// hashes of sign-on and signature calls run on a pool of their own threads, so that a sign-on
// never holds up the other workstations; so does the disk sync of a call that stored something,
// when the store defers its syncs: its reply waits for the sync, the other calls do not.
class Server : public QObject {
    Q_OBJECT
public:
    struct Options {
        QHostAddress listen = QHostAddress::LocalHost;
        quint16 port = 9200;
        int requestTimeoutMs = 30000; // a request not complete this long after its first byte
        int signonTimeoutMs = 300000; // a connection not signed on and idle this long is closed
        int maxConnections = 200;     // connections served at once
        int maxPerAddress = 32;       // of them from one workstation address
        int hashThreads = 0;          // 0: one fewer than the processors, at least one
    };

    Server(Store& store, Faults& faults, Options options, QObject* parent = nullptr);
    ~Server() override;
    bool Start(QString* error);
    quint16 Port() const { return m_listener.serverPort(); }

    Store& store() { return m_store; }
    Faults& faults() { return m_faults; }
    const Options& options() const { return m_options; }
    QThreadPool& hashPool() { return m_hashPool; }
    // Once the store's log is synced (with every commit made so far), runs done(ok) on the
    // serving thread, unless context is gone. Commits that wait at the same time share one sync.
    void AfterSync(QObject* context, std::function<void(bool ok)> done);
    qint64 NextConnectionId() { return ++m_lastConnectionId; }
    // "{KRP}": opens the connection back to the workstation and serves its calls there.
    void ConnectBack(const QHostAddress& address, quint16 port);

    // Served connections come and go through these.
    void Attach(const QString& address);
    void Detach(const QString& address);

private:
    void OnNewConnection();
    // Why a new connection from this address cannot be served now; empty when it can.
    QString Refusal(const QString& address) const;
    Store& m_store;
    Faults& m_faults;
    Options m_options;
    QTcpServer m_listener;
    QThreadPool m_hashPool;
    QThreadPool m_syncPool;           // one thread
    std::atomic<qint64> m_commits{0}; // commits waiting for a sync, counted
    qint64 m_synced = 0;              // of them, the count known to be on disk (sync thread)
    qint64 m_lastConnectionId = 0;
    int m_connections = 0;
    QHash<QString, int> m_perAddress;
    int m_refusing = 0; // refused connections still being answered
};

// One workstation connection: reads requests, answers them in order.
class Connection : public QObject {
    Q_OBJECT
public:
    Connection(Server& server, QTcpSocket* socket);
    ~Connection() override;

private:
    void OnReadyRead();
    void Process();
    void Handle(WireMessage& message);
    void HandleCall(const WireMessage& message);
    void HandleConnect(const WireMessage& message);
    // Sends a call's reply as its fault, if any, and the session want it.
    void Answer(const QByteArray& bytes, const std::optional<FaultRule>& fault);
    void Hash(const users::HashInput& input);
    void Send(const QByteArray& bytes);
    void SendAndClose(const QByteArray& bytes);
    void OnRequestTimeout();
    void OnSignonTimeout();
    void RestartSignonTimer();

    Server& m_server;
    QTcpSocket* m_socket;
    QString m_address;
    RequestReader m_reader;
    Session m_session;
    QTimer m_requestTimer;
    QTimer m_signonTimer;
    bool m_busy = false;    // a delayed reply or a code hash is pending; later requests wait
    bool m_closing = false; // no more requests are read
    // The call waiting for a code hash, with the fault it drew when it first came.
    std::optional<WireMessage> m_waiting;
    std::optional<FaultRule> m_waitingFault;
    users::HashMemo m_hashes; // of the current call only
};

} // namespace sim
