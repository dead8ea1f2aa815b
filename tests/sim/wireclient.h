#pragma once

// A raw-bytes workstation for the training server's tests: builds requests of both dialects
// byte by byte and reads replies, so that tests can also send what no broker would.

#include "procedure.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpSocket>
#include <memory>

namespace simtest {

QByteArray SPack(const QByteArray& s);
QByteArray LPack(const QByteArray& s, int width = 3);
QByteArray NPack(const QByteArray& s, int width);

sim::Param Lit(const QString& value);
sim::Param Ref(const QString& value);
sim::Param List(const QList<QPair<QString, QString>>& entries);

QByteArray SingleConnect(const QString& address = "127.0.0.1", const QString& host = "ws1");
QByteArray SingleCall(const QString& name, const QList<sim::Param>& params = {},
                      const QString& version = "0");
QByteArray SingleBye();
QByteArray CallbackConnect(const QString& address, quint16 port, const QString& host = "ws1");
QByteArray CallbackCall(const QString& name, const QList<sim::Param>& params = {},
                        const QString& version = "0");
QByteArray CallbackBye();

struct Reply {
    QString segmentOne;
    QString segmentTwo;
    QByteArray data;
    bool complete = false; // the EOT arrived
    bool closed = false;   // the server closed the connection
    QStringList Lines() const;
    bool ServerError() const { return data.startsWith('\x18'); }
};

// Reads one reply from a socket (blocking, with a generous time-out).
Reply ReadReply(QTcpSocket& socket, int timeoutMs = 30000);

class WireClient {
public:
    // `from`: the local address to connect from (another loopback address stands for another
    // workstation); empty for any.
    bool Connect(quint16 port, const QString& host = "127.0.0.1", const QString& from = {});
    // Connects and sends the "[KRP]" connect; true when the answer is "accept".
    bool Open(quint16 port, const QString& from = {});
    // Connects with "{KRP}": the server must connect back to a listener of ours.
    bool OpenCallback(quint16 port, QString* error = nullptr);
    Reply Exchange(const QByteArray& request, int timeoutMs = 30000);
    void Write(const QByteArray& bytes);
    Reply Call(const QString& name, const QList<sim::Param>& params = {});
    // Signs on with access and verify codes ("KLS AV CODE"); returns the reply lines.
    QStringList SignOn(const QString& access, const QString& verify);
    // "KRP CREATE CONTEXT" with the scrambled name.
    Reply CreateContext(const QString& name);
    bool Closed(int timeoutMs = 30000);
    QTcpSocket& Socket() { return *m_socket; }
    bool callback = false;

private:
    std::unique_ptr<QTcpSocket> m_socket;
};

} // namespace simtest
