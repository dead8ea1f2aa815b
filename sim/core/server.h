#pragma once

#include "faults.h"
#include "procedure.h"
#include "requestreader.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace sim {

class Store;

// The broker listener: one event loop, one Session per workstation connection.
class Server : public QObject {
    Q_OBJECT
public:
    struct Options {
        QHostAddress listen = QHostAddress::LocalHost;
        quint16 port = 9200;
        int requestTimeoutMs = 30000; // a request begun but not completed within this is dropped
    };

    Server(Store& store, Faults& faults, Options options, QObject* parent = nullptr);
    bool Start(QString* error);
    quint16 Port() const { return m_listener.serverPort(); }

    Store& store() { return m_store; }
    Faults& faults() { return m_faults; }
    const Options& options() const { return m_options; }
    qint64 NextConnectionId() { return ++m_lastConnectionId; }
    // "{KRP}": opens the connection back to the workstation and serves its calls there.
    void ConnectBack(const QHostAddress& address, quint16 port);

private:
    void OnNewConnection();
    Store& m_store;
    Faults& m_faults;
    Options m_options;
    QTcpServer m_listener;
    qint64 m_lastConnectionId = 0;
};

// One workstation connection: reads requests, answers them in order.
class Connection : public QObject {
    Q_OBJECT
public:
    Connection(Server& server, QTcpSocket* socket);

private:
    void OnReadyRead();
    void Process();
    void Handle(WireMessage& message);
    void HandleConnect(const WireMessage& message);
    void Send(const QByteArray& bytes);
    void SendAndClose(const QByteArray& bytes);
    void OnRequestTimeout();

    Server& m_server;
    QTcpSocket* m_socket;
    RequestReader m_reader;
    Session m_session;
    QTimer m_requestTimer;
    bool m_busy = false;    // a delayed reply is pending; later requests wait
    bool m_closing = false; // no more requests are read
};

} // namespace sim
