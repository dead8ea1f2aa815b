#pragma once

#include "brokererror.h"
#include "params.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QTcpSocket;

// One TCP session with the server's listener, used blocking with the time limit of each
// exchange. Owned by one broker; the socket handle it returns may be shared by other brokers
// through the connection registry.
class TKRPWinsock {
public:
    TKRPWinsock();
    ~TKRPWinsock();
    TKRPWinsock(const TKRPWinsock&) = delete;
    TKRPWinsock& operator=(const TKRPWinsock&) = delete;

    int CountWidth = 3;
    bool IsBackwardCompatible = true;
    bool OldConnectionOnly = false;
    bool ReplyPending = false;
    bool IsOpen = false;
    bool IsNewStyle = true;
    QString MessagePrefix = QStringLiteral("[KRP]");
    QString SegmentOne, SegmentTwo;

    // Chooses the dialect, connects and returns the session's socket handle (> 0).
    int OpenTransport(bool debugMode, const QString& host, int timeLimit, int port);
    // Runs one call on the session of `socket`; returns the reply data.
    QByteArray ExecuteCall(int socket, const QString& name, int timeLimit, TParams& params,
                           const QString& rpcVersion, QString& segOne, QString& segTwo);
    QByteArray Exchange(int socket, const QByteArray& request);
    // Sends the good-bye and closes; never raises.
    void CloseTransport(int socket);
    [[noreturn]] void RaiseNetError(const QString& action, int code);
};

// Socket handles shared between brokers: a handle names one open QTcpSocket of the process.
namespace SocketTable {
QTcpSocket* Get(int handle);
int Add(std::unique_ptr<QTcpSocket> socket);
void Close(int handle);
} // namespace SocketTable
