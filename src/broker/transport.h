#pragma once

#include "brokererror.h"
#include "params.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QTcpSocket;
namespace Wire {
class ReplyReader;
}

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
    // How long the next exchange waits for a reply still owed on its connection before it
    // closes the connection instead (seconds).
    int OwedReplyLimit = 10;
    // The largest reply data taken (bytes); a larger reply fails and closes the connection.
    qint64 MaxReplySize = kDefaultMaxReplySize;
    static constexpr qint64 kDefaultMaxReplySize = qint64(64) << 20;

    // Chooses the dialect, connects and returns the session's socket handle (> 0). Every failure
    // raises EBrokerError.
    int OpenTransport(bool debugMode, const QString& host, int timeLimit, int port);
    // Runs one call on the session of `socket`; returns the reply data.
    QByteArray ExecuteCall(int socket, const QString& name, int timeLimit, TParams& params,
                           const QString& rpcVersion, QString& segOne, QString& segTwo);
    // Sends the request (again, up to four times while the server answers "U411") and returns
    // the reply data under the current time limit.
    QByteArray Exchange(int socket, const QByteArray& request);
    // Reads and discards the reply the connection still owes (nothing when it owes none),
    // within OwedReplyLimit. False when it did not come: the connection is then closed.
    bool DiscardOwedReply(int socket);
    // The request bytes of a call, as ExecuteCall sends them.
    QByteArray CallRequestBytes(const QString& name, TParams& params,
                                const QString& rpcVersion) const;
    // Sends requests ahead of their calls, in one write: the exchange that next sends the
    // first of them takes the reply already on its way instead of sending it again, and so on
    // in order; an exchange that sends anything else first reads and discards the replies
    // still to come. For calls that only read: the server runs one sent ahead whether or not
    // its call comes. Never raises; false (nothing sent ahead) when the connection cannot take
    // them, and a failed write closes the connection, as the next exchange will find.
    bool SendAhead(int socket, const QList<QByteArray>& requests);
    // Reads and discards the replies of requests sent ahead that no exchange took, each within
    // OwedReplyLimit (or `seconds`). False when one did not come: the connection is then closed.
    bool DiscardRepliesSentAhead(int socket);
    bool DiscardRepliesSentAhead(int socket, int seconds);
    // Sends the good-bye and closes; never raises.
    void CloseTransport(int socket);
    [[noreturn]] void RaiseNetError(const QString& action, int code);

    // The process-wide time limit of the exchanges in seconds; 0 or less counts as 0.05 s.
    static void SetTimeLimit(int seconds);
    static int TimeLimit();

private:
    int ConnectSingle(const QString& host, int port);
    int ConnectCallback(const QString& host, int port);
    std::unique_ptr<QTcpSocket> ConnectSocket(const QString& host, int port);
    void Send(QTcpSocket* socket, const QByteArray& request);
    // Waits until what the socket holds to write has gone out.
    void FinishWriting(QTcpSocket* socket);
    // Reads one reply of the connection to its end; a failure is raised, and a reply larger
    // than MaxReplySize also closes the connection.
    void Receive(int handle, Wire::ReplyReader& reply);

    bool m_debugMode = false;
};

// Work for the time the next exchange waits: run once, on the calling thread, when its request
// has gone out and before its reply is read (not at all when the request fails). The work must
// neither depend on the reply nor call the server; what it raises the exchange raises once the
// reply has been read. An empty function drops work not yet run.
void SetWhileAwaitingReply(std::function<void()> work);
// Within that work: whether the exchange's reply has begun to come (asked without waiting), so
// that work in steps can stop before it keeps the reply waiting. False outside it.
bool AwaitedReplyHasBegun();

// Sets work for the next exchange for the time of a scope; what has not run by its end is
// dropped.
class TWhileAwaitingReply {
public:
    explicit TWhileAwaitingReply(std::function<void()> work);
    ~TWhileAwaitingReply();
    TWhileAwaitingReply(const TWhileAwaitingReply&) = delete;
    TWhileAwaitingReply& operator=(const TWhileAwaitingReply&) = delete;
};

// Cursor feedback while the transport blocks. The windowed program installs a hook; without one
// nothing happens. Busy shows the hourglass when the current cursor is the default one and
// returns whether it did; Normal sets the default cursor (it may come more than once).
enum class CursorRequest { Busy, Normal };
using CursorHook = std::function<bool(CursorRequest)>;
void SetCursorHook(CursorHook hook);
// The installed hook (empty when none), so that a caller can wrap it.
CursorHook CurrentCursorHook();

// Socket handles shared between brokers: a handle names one open QTcpSocket of the process.
namespace SocketTable {
QTcpSocket* Get(int handle);
int Add(std::unique_ptr<QTcpSocket> socket);
// The handle names a socket that is still connected.
bool IsOpen(int handle);
// The connection still owes the reply of a cancelled or timed-out exchange.
bool OwesReply(int handle);
// Requests sent ahead on the connection whose replies no exchange has taken yet.
int RepliesSentAhead(int handle);
// Closes (lingering on, zero time-out) and frees the socket; an unknown handle is ignored.
void Close(int handle);
} // namespace SocketTable
