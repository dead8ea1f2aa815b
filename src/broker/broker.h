#pragma once

#include "brokererror.h"
#include "params.h"
#include "transport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTimer;
class TDUVUrizod;

enum TLoginMode { lmAVCodes, lmAppHandle, lmNTToken };
enum TShowErrorMsgs { semRaise, semQuiet };
enum TSecure { secureNone, secureAttachmate, securePlink };

// The sign-on state of a broker (its LogIn).
class TNorvaneLogin {
public:
    QString AccessCode;
    QString VerifyCode;
    TLoginMode Mode = lmAVCodes;
    QString Division;
    bool PromptDivision = false;

    QString LoginErrorText; // why the sign-on failed
    QStringList DivList;    // the division lines of "KLS DIVISION GET"
    bool MultiDivision = false;
    QString DUZ;            // user number of a successful sign-on
    QString SetupText;      // line 7 of the sign-on setup reply
    bool SetupFlag = false; // line 8 of the setup reply is "1"
    std::function<void(TNorvaneLogin*)> OnFailedLogin;
};

// The user information of "KLS GET USER INFO", one text per reply line.
class TNorvaneUser {
public:
    QString DUZ;
    QString Name;
    QString StandardName;
    QString Division;
    QString Title;
    QString ServiceSection;
    QString Language;
    QString DTime;
    QString Vpid;
    void Clear() { *this = TNorvaneUser(); }
};

// The broker: connection settings, the current remote procedure with its parameters, and the
// result lines of the last call. Settings defaults come from the registry key
// "Software\Norvane\Broker" of the local machine (see settings.h).
class TDUVUrizod : public QObject {
    Q_OBJECT
public:
    explicit TDUVUrizod(QObject* owner = nullptr);
    ~TDUVUrizod() override; // disconnects first

    // --- published properties ---
    bool ClearParameters() const { return m_clearParameters; }
    virtual void SetClearParameters(bool value); // true also clears the parameters now
    bool ClearResults() const { return m_clearResults; }
    virtual void SetClearResults(bool value); // true also clears the results now
    bool Connected() const { return m_connected; }
    virtual void SetConnected(bool value);
    bool DebugMode = false;
    int ListenerPort = 9200;
    QStringList& Results() { return m_results; }
    const QStringList& Results() const { return m_results; }
    virtual void SetResults(const QStringList& lines);
    QString RemoteProcedure() const { return m_remoteProcedure; }
    void SetRemoteProcedure(const QString& name); // cut to 100 characters
    QString RpcVersion = QStringLiteral("0");
    QString Server() const { return m_server; }
    virtual void SetServer(const QString& server); // a different server disconnects first
    bool KernelLogIn() const { return m_kernelLogIn; }
    virtual void SetKernelLogIn(bool value) { m_kernelLogIn = value; }
    TShowErrorMsgs ShowErrorMsgs = semRaise;
    TNorvaneLogin& LogIn() { return m_login; }
    bool IsBackwardCompatibleConnection = true;
    // The largest reply data a call takes (bytes): value "MaxReplySize" of the broker's key,
    // 64 MB when absent or not a positive number. A larger reply fails the call and closes the
    // connection.
    qint64 MaxReplySize = TKRPWinsock::kDefaultMaxReplySize;
    bool OldConnectionOnly = false;
    TSecure UseSecureConnection = secureNone;
    bool SSHHide = false;

    // --- parameters ---
    TParamRecord& Param(int index) { return m_params.Param(index); }
    TParams& Params() { return m_params; }

    // --- other state ---
    static QString BrokerVersion() { return QStringLiteral("KRP*1.1*50"); }
    int Socket = 0;
    QString CurrentContext;
    int CallTimeLimit() const { return m_callTimeLimit; }
    virtual void SetCallTimeLimit(int seconds); // stores the larger of seconds and 30
    QTimer* KeepAliveTimer() const { return m_keepAlive; }
    TNorvaneUser& User() { return m_user; }
    virtual void SetUser(const TNorvaneUser& user) { m_user = user; }
    QString BrokerErrorText;
    std::function<void(TDUVUrizod*)> OnCallFailure;
    std::function<void(TDUVUrizod*, const QString&)> OnKeepAliveError;
    bool IsNewStyle = true;
    QString MessagePrefix = QStringLiteral("[KRP]");
    bool Connecting() const { return m_connecting; }
    // Secure-tunnel texts (forgotten when a connect targets another server or port).
    QString SSHPort;
    QString SSHUser;
    QString SSHPw;
    TKRPWinsock& Transport() { return *m_transport; }

    // --- calls ---
    // Runs RemoteProcedure; the reply's lines are appended to Results (cleared first when
    // ClearResults).
    virtual void Call();
    // Runs it and replaces the list's content with the reply's lines.
    virtual void CallIntoList(QStringList& lines);
    // Runs it and returns the reply as one text.
    virtual QString CallForString();
    // Runs it and returns the reply's bytes (Windows-1252). A disconnected broker connects
    // first. Failures are raised, recorded or passed to OnCallFailure (ShowErrorMsgs).
    virtual QByteArray CallForBuffer();
    // Selects an application context through a temporary broker sharing the socket.
    virtual bool CreateContext(const QString& name);
    // Sends the requests of calls that only read ahead of the calls themselves, which are to
    // follow on this broker in this order (see TKRPWinsock::SendAhead). Only on a connection
    // that is signed on, or signing on, and owes no reply; false when nothing was sent.
    bool SendAhead(const QList<QByteArray>& requests);
    // The request bytes of a call of this broker.
    QByteArray CallRequestBytes(const QString& name, TParams& params);

    // The keep-alive timer's handler: "KRP IM HERE" with RpcVersion "1.106".
    virtual void KeepAliveTick();
    // "KRP GET BROKER INFO": a first line above 14 sets the keep-alive interval to n * 450 ms.
    void LoadBrokerInfo();

    // The remembered target of the last connect.
    QString LastServer() const { return m_lastServer; }
    int LastPort() const { return m_lastPort; }

private:
    // A broker for one call on `settingsOf`'s connection, with its settings: nothing is read
    // from the registry again.
    struct SharedCall {};
    TDUVUrizod(TDUVUrizod& settingsOf, SharedCall);
    void Init();
    void Connect();
    void Disconnect();
    void RecordFailure(const EBrokerError& error);
    // Before a call: a reply the connection still owes (a call that timed out) is read and
    // discarded; when it does not come, the connection is given up, and the call connects and
    // signs on anew instead of failing for another call's reply.
    void SettleOwedReply();

    bool m_clearParameters = true;
    bool m_clearResults = true;
    bool m_connected = false;
    bool m_connecting = false;
    bool m_kernelLogIn = true;
    int m_callTimeLimit = 30;
    QString m_remoteProcedure;
    QString m_server;
    QStringList m_results;
    TParams m_params;
    TNorvaneLogin m_login;
    TNorvaneUser m_user;
    QTimer* m_keepAlive = nullptr;
    std::unique_ptr<TKRPWinsock> m_transport;
    QString m_lastServer;
    int m_lastPort = 0;
};

// Work on the data of the reply to the next call a broker reads into its results (not the
// calls of a sign-on that call starts), run before the data is decoded into lines: for work
// that reads the reply and need not wait for its lines. Set for the time of a scope; what has
// not run by its end is dropped.
class TOnReplyData {
public:
    explicit TOnReplyData(std::function<void(QByteArrayView)> work);
    ~TOnReplyData();
    TOnReplyData(const TOnReplyData&) = delete;
    TOnReplyData& operator=(const TOnReplyData&) = delete;
};

// The process-wide broker of the call layer; adds no behaviour.
class DIRAVOVOZerivu : public TDUVUrizod {
    Q_OBJECT
public:
    using TDUVUrizod::TDUVUrizod;
};

// Brokers registered per socket and per "server:port". Several brokers may share a socket; the
// socket is closed when the last of them disconnects.
namespace ConnectionRegistry {
void Register(TDUVUrizod* broker, int socket, const QString& serverAndPort);
// Removes every entry of the broker.
void Unregister(TDUVUrizod* broker);
// Number of entries (of any broker) that hold the socket.
int SocketUsers(int socket);
int Count();
} // namespace ConnectionRegistry
