/*
 * Runs remote procedure calls for a broker over its TKRPWinsock transport and tracks which brokers
 * share a socket. Connect either opens a socket and signs on or joins one that is already open,
 * then registers the broker and starts the keep-alive timer. The calling methods go through
 * CallForBuffer, which connects when needed, sends m_remoteProcedure with m_params and returns the
 * raw reply. A broker error is kept in BrokerErrorText and then goes to OnCallFailure, or is
 * thrown when there is no handler and ShowErrorMsgs is semRaise. The registry's count of users
 * decides when a shared socket is closed.
 */
#include "broker.h"

#include "cp1252.h"
#include "encrypt.h"
#include "exceptions.h"
#include "messagebox.h"
#include "pieces.h"
#include "settings.h"
#include "signon.h"
#include "tunnelhooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Milliseconds, so 81 seconds. It holds until LoadBrokerInfo derives an interval from the server's
// time-out; a time-out of 180 seconds gives the same figure.
constexpr int kKeepAliveInterval = 81000;
// Longest procedure name in characters. SetRemoteProcedure and CallRequestBytes both cut to it, so
// a call and a prepared request use the same name.
constexpr int kMaxRemoteProcedure = 100;
constexpr int kMaxServer = 255;

const char kDebugMessage[] =
    "Control of debugging has been moved from the client to the server. To start a Debug "
    "session, do the following:\r\n\r\n1. On the server, set initial breakpoints where "
    "desired.\r\n2. DO DEBUG^KRPTCPM.\r\n3. Enter a unique Listener port number (i.e., a port "
    "number not in general use).\r\n4. Connect the client application using the port number "
    "entered in Step #3.";

QString BrokerSetting(const char* name, const char* fallback) {
    return Registry::ReadStringDefault(Registry::LocalMachine, Registry::kBrokerKey,
                                       QString::fromLatin1(name), QString::fromLatin1(fallback));
}

// The client agent program is optional; a failed start is not reported. A program that is
// not there is not started at all: a start that fails still costs a whole process fork.
void StartClientAgent() {
    // Without a configured folder the program is looked up on the system's search path.
    const QString folder = Registry::ReadString(Registry::LocalMachine, Registry::kBrokerKey,
                                                QStringLiteral("BrokerDr"));
    const QString program = folder.isEmpty()
                                ? QStandardPaths::findExecutable(QStringLiteral("Dravix.Exe"))
                                : QDir(folder).filePath(QStringLiteral("Dravix.Exe"));
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) return;
    QProcess::startDetached(program, {});
}

QString WithLoginError(const QString& message, const TNorvaneLogin& login) {
    return login.LoginErrorText.isEmpty() ? message : message + "\n" + login.LoginErrorText;
}

bool IsNetworkDrop(const EBrokerError& e) {
    // The range runs from Winsock's "network is down" (10050) to "socket is shut down" (10058) and
    // includes 10054, connection reset. A connect time-out, 10060, lies outside it.
    return (e.Code >= 10050 && e.Code <= 10058) || e.Action == QLatin1String("connection lost");
}

// The bound of a reply's data from the settings; 64 MB when absent or not a positive number.
qint64 MaxReplySetting() {
    bool ok = false;
    const qint64 value = Registry::ReadString(Registry::LocalMachine, Registry::kBrokerKey,
                                              QStringLiteral("MaxReplySize"))
                             .trimmed()
                             .toLongLong(&ok);
    // Text such as "abc", or a number too large for 64 bits, leaves ok false and gives the
    // default, as do "0" and "-5".
    return ok && value > 0 ? value : TKRPWinsock::kDefaultMaxReplySize;
}

// What a failed connect tried, for its message: the server and port asked for, and the local
// end of a secure tunnel when the connect went through one.
QString TargetText(const QString& server, int port, const QString& host, int hostPort) {
    QString text = "\r\n\r\nServer: " + server + "\r\nPort: " + QString::number(port);
    if (host != server || hostPort != port)
        text += "\r\nTunnel: " + host + ", port " + QString::number(hostPort);
    return text;
}

} // namespace

TDUVUrizod::TDUVUrizod(QObject* owner)
    : QObject(owner), m_transport(std::make_unique<TKRPWinsock>()) {
    // Just the exact text "1" turns the option on; an absent setting counts as "1".
    m_clearParameters = BrokerSetting("ClearParameters", "1") == QLatin1String("1");
    m_clearResults = BrokerSetting("ClearResults", "1") == QLatin1String("1");
    ListenerPort = StrToIntDef(BrokerSetting("ListenerPort", "9200"), kDefaultListenerPort);
    m_server = BrokerSetting("Server", kDefaultServerName).left(kMaxServer);
    MaxReplySize = MaxReplySetting();
    Init();
}

// Makes the temporary broker of CreateContext. It takes its settings from the other broker rather
// than from the registry; the socket and its dialect are not copied here and must be set before
// the first call.
TDUVUrizod::TDUVUrizod(TDUVUrizod& settingsOf, SharedCall)
    : QObject(&settingsOf), m_transport(std::make_unique<TKRPWinsock>()) {
    m_clearParameters = settingsOf.m_clearParameters;
    m_clearResults = settingsOf.m_clearResults;
    ListenerPort = settingsOf.ListenerPort;
    m_server = settingsOf.m_server;
    MaxReplySize = settingsOf.MaxReplySize;
    Init();
}

void TDUVUrizod::Init() {
    // Parameter errors name the broker ("TDUVUrizod_instance" while it has no name).
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString& name) { m_params.SetOwnerName(name); });

    // The timer is only prepared here. Connect starts it once there is a session to keep alive.
    m_keepAlive = new QTimer(this);
    m_keepAlive->setInterval(kKeepAliveInterval);
    connect(m_keepAlive, &QTimer::timeout, this, [this] {
        // An error of the tick must not cross the event loop; it goes to the application's
        // handler of uncaught errors.
        try {
            KeepAliveTick();
        } catch (const Exception& e) {
            if (ApplicationExceptionHandler())
                ApplicationExceptionHandler()(e.Message());
            else
                qWarning("%s", qPrintable(e.Message()));
        }
    });
}

TDUVUrizod::~TDUVUrizod() {
    // An exception that left a destructor would end the program, so a failure while closing is
    // dropped.
    try {
        SetConnected(false);
    } catch (...) {
    }
}

void TDUVUrizod::SetClearParameters(bool value) {
    // Switching the option on also empties the parameters at once; switching it off leaves them as
    // they are.
    if (value) m_params.Clear();
    m_clearParameters = value;
}

void TDUVUrizod::SetClearResults(bool value) {
    if (value) m_results.clear();
    m_clearResults = value;
}

void TDUVUrizod::SetConnected(bool value) {
    if (value)
        Connect();
    else
        Disconnect();
}

void TDUVUrizod::SetResults(const QStringList& lines) {
    m_results = lines;
}

void TDUVUrizod::SetRemoteProcedure(const QString& name) {
    m_remoteProcedure = name.left(kMaxRemoteProcedure);
}

void TDUVUrizod::SetServer(const QString& server) {
    // The cut comes before the comparison, so two names that differ only after 255 characters do
    // not cause a disconnect. The old connection is closed while m_server still names its server.
    const QString text = server.left(kMaxServer);
    if (text != m_server && m_connected) SetConnected(false);
    m_server = text;
}

void TDUVUrizod::SetCallTimeLimit(int seconds) {
    // In seconds; a limit of 10 becomes 30.
    m_callTimeLimit = std::max(seconds, 30);
}

void TDUVUrizod::Connect() {
    // The calls made during sign-on and context selection come back here through
    // SetConnected(true). m_connecting turns them away, so they use the socket being set up
    // instead of starting a second connect.
    if (m_connected || m_connecting) return;
    BrokerErrorText.clear();
    m_login.LoginErrorText.clear();
    // The tunnel credentials belong to the server and port last tried, so they are not carried
    // over to another one. On the first connect m_lastServer is empty and values set beforehand
    // are kept.
    if (!m_lastServer.isEmpty() && (m_lastServer != m_server || m_lastPort != ListenerPort)) {
        SSHUser.clear();
        SSHPw.clear();
        SSHPort.clear();
    }
    m_lastServer = m_server;
    m_lastPort = ListenerPort;
    const QString serverAndPort = m_server + ":" + QString::number(ListenerPort);
    // A reconnect selects again the context the lost connection had.
    const QString previousContext = CurrentContext;

    m_connecting = true;
    bool openedHere = false;
    try {
        // A socket set beforehand, as CreateContext does for its temporary broker, needs no
        // sign-on and no context of its own.
        if (Socket != 0) {
            // Joining an open session: speak its dialect.
            m_transport->MessagePrefix = MessagePrefix;
            m_transport->IsNewStyle = IsNewStyle;
            ConnectionRegistry::Register(this, Socket, serverAndPort);
            m_keepAlive->start();
        } else {
            StartClientAgent();
            if (DebugMode && !OldConnectionOnly)
                ShowMessageBox(QString::fromLatin1(kDebugMessage),
                               QCoreApplication::applicationName(), MB_OK);
            TunnelHandler().ReadTunnelSwitches(*this);
            // StartTunnel may point these at the local end of a tunnel. m_server and ListenerPort
            // keep the values asked for, which the registry key and the error text use.
            QString host = m_server;
            int port = ListenerPort;
            if (UseSecureConnection != secureNone) TunnelHandler().StartTunnel(*this, host, port);
            m_transport->IsBackwardCompatible = IsBackwardCompatibleConnection;
            m_transport->OldConnectionOnly = OldConnectionOnly;
            m_transport->MaxReplySize = MaxReplySize;
            try {
                Socket = m_transport->OpenTransport(DebugMode, host, m_callTimeLimit, port);
            } catch (const EBrokerError& e) {
                // Only the message grows; action, code and mnemonic stay, so the kind of failure
                // can still be told.
                throw EBrokerError(e.Message() + TargetText(m_server, ListenerPort, host, port),
                                   e.Action, e.Code, e.Mnemonic);
            }
            // From here on a failure has to close the socket as well.
            openedHere = true;
            // The dialect the transport ended up with is kept on the broker, because brokers that
            // join this socket copy it from here.
            MessagePrefix = m_transport->MessagePrefix;
            IsNewStyle = m_transport->IsNewStyle;
            AuthenticateUser(*this);
            // Must come before CreateContext. Its temporary broker registers on the same socket
            // and unregisters when it is destroyed; if this broker were not counted by then, the
            // count would be 0 and the new session would be closed.
            ConnectionRegistry::Register(this, Socket, serverAndPort);
            m_keepAlive->start();
            // Replaces CurrentContext, which is why the earlier name was saved above.
            CreateContext(QString());
            if (!previousContext.isEmpty()) CreateContext(previousContext);
        }
        m_connected = true;
        m_connecting = false;
    } catch (const EBrokerError& e) {
        // A session opened by this attempt is closed whatever the failure, so that neither the
        // socket nor a registry entry outlives it.
        m_keepAlive->stop();
        // Unregistering first takes this broker out of the count tested next.
        ConnectionRegistry::Unregister(this);
        if (openedHere && ConnectionRegistry::SocketUsers(Socket) == 0)
            m_transport->CloseTransport(Socket);
        // A value left here would make the next Connect try to join a session that is gone.
        Socket = 0;
        m_connected = false;
        m_connecting = false;
        TunnelHandler().EndTunnel();
        BrokerErrorText = WithLoginError(e.Message(), m_login);
        // The handler takes precedence over throwing. With neither, Connect returns normally, and
        // callers must check m_connected to notice the failure.
        if (OnCallFailure)
            OnCallFailure(this);
        else if (ShowErrorMsgs == semRaise)
            throw;
    } catch (...) {
        m_keepAlive->stop();
        ConnectionRegistry::Unregister(this);
        if (openedHere && ConnectionRegistry::SocketUsers(Socket) == 0)
            m_transport->CloseTransport(Socket);
        Socket = 0;
        m_connecting = false;
        TunnelHandler().EndTunnel();
        // Errors other than EBrokerError bypass OnCallFailure and ShowErrorMsgs and reach the
        // caller every time.
        throw;
    }
}

void TDUVUrizod::Disconnect() {
    if (!m_connected) return;
    // Cleared first, so a nested call to Disconnect returns at once.
    m_connected = false;
    m_keepAlive->stop();
    ConnectionRegistry::Unregister(this);
    // With two brokers on a socket, the first to leave finds a count of 1 and leaves it open; the
    // second finds 0 and closes it.
    if (Socket != 0 && ConnectionRegistry::SocketUsers(Socket) == 0) {
        // The last broker on a shared socket closes it, whichever broker opened it.
        m_transport->IsOpen = true;
        m_transport->MessagePrefix = MessagePrefix;
        m_transport->IsNewStyle = IsNewStyle;
        m_transport->CloseTransport(Socket);
        Socket = 0;
        TunnelHandler().EndTunnel();
    }
}

void TDUVUrizod::RecordFailure(const EBrokerError& error) {
    BrokerErrorText = WithLoginError(error.Message(), m_login);
}

// Discards the reply to an earlier request that is still due on the socket; the next call would
// otherwise read it as its own. If that fails the connection is dropped, and since callers follow
// this with SetConnected(true), they go on over a new one.
void TDUVUrizod::SettleOwedReply() {
    // Not while signing on: the sign-on's own calls cannot start it over.
    if (!m_connected || m_connecting || !SocketTable::OwesReply(Socket)) return;
    m_transport->MaxReplySize = MaxReplySize;
    if (!m_transport->DiscardOwedReply(Socket)) SetConnected(false);
}

QByteArray TDUVUrizod::CallForBuffer() {
    BrokerErrorText.clear();
    SettleOwedReply();
    SetConnected(true);
    if (!m_connected && !m_connecting) return {}; // the connect failed quietly

    // A tick in the middle of a call would replace the procedure and parameters in use. Restarting
    // afterwards also begins a full interval, so the timer measures idle time.
    const bool timerWasOn = m_keepAlive->isActive();
    if (timerWasOn) m_keepAlive->stop();
    bool dropped = false;
    std::optional<EBrokerError> failure;
    QByteArray data;

    // Runs when the inner block is left, also by an exception that is not an EBrokerError. The
    // flags are held by reference because dropped may change after this object is made.
    struct Finally {
        TDUVUrizod* self;
        const bool& timerWasOn;
        const bool& dropped;
        ~Finally() {
            if (self->m_clearParameters) self->m_params.Clear();
            if (timerWasOn && !dropped && self->m_connected) self->m_keepAlive->start();
        }
    };
    {
        Finally finally{this, timerWasOn, dropped};
        try {
            QString segOne, segTwo;
            m_transport->MaxReplySize = MaxReplySize;
            data = m_transport->ExecuteCall(Socket, m_remoteProcedure, m_callTimeLimit, m_params,
                                            RpcVersion, segOne, segTwo);
            // An error reported by the server arrives as text in segOne, not as an exception. The
            // data is kept and is still returned when errors are neither handled nor raised,
            // whereas a transport error returns empty data.
            if (!segOne.isEmpty()) failure.emplace(segOne, QStringLiteral("Error Returned"), 0);
        } catch (const EBrokerError& e) {
            failure.emplace(e.Message(), e.Action, e.Code, e.Mnemonic);
            data.clear();
            // Dropped by the network, or closed by the transport (a reply too large, or one
            // still owed that never came).
            if (IsNetworkDrop(e) || !SocketTable::IsOpen(Socket)) {
                dropped = true;
                SetConnected(false);
            }
        }
    }

    if (!failure) return data;
    // Reported only after the block above has ended, so a handler that makes a call of its own
    // finds the parameters already cleared, if that option is on, and the timer settled.
    RecordFailure(*failure);
    if (OnCallFailure) {
        OnCallFailure(this);
        return {};
    }
    if (ShowErrorMsgs == semRaise) throw *failure;
    return data;
}

namespace {

// One slot for the whole program, not one per broker. It is a single value and not a stack: a
// second TOnReplyData replaces the work of the first, and the end of either empties it.
std::function<void(QByteArrayView)>& ReplyDataWork() {
    static std::function<void(QByteArrayView)> work;
    return work;
}

} // namespace

TOnReplyData::TOnReplyData(std::function<void(QByteArrayView)> work) {
    ReplyDataWork() = std::move(work);
}

TOnReplyData::~TOnReplyData() {
    // Drops work that no Call has taken, so it cannot run on a later, unrelated reply.
    ReplyDataWork() = nullptr;
}

void TDUVUrizod::Call() {
    // Taken before the call, so that the calls of a sign-on it starts do not run it.
    const auto work = std::exchange(ReplyDataWork(), nullptr);
    if (m_clearResults) m_results.clear();
    const QByteArray data = CallForBuffer();
    // The work sees the raw bytes before they are converted to text, and runs on empty data too
    // when a call fails quietly.
    if (work) work(data);
    QStringList lines = Cp1252Lines(data);
    // With ClearResults off, replies accumulate: two lines followed by a reply of three make five.
    if (m_results.isEmpty())
        m_results = std::move(lines);
    else
        m_results.append(std::move(lines));
}

void TDUVUrizod::CallIntoList(QStringList& lines) {
    // m_results is left alone. If the call throws, the assignment is not reached and the caller's
    // list keeps its contents.
    lines = Cp1252Lines(CallForBuffer());
}

QString TDUVUrizod::CallForString() {
    return FromCp1252(CallForBuffer());
}

bool TDUVUrizod::SendAhead(const QList<QByteArray>& requests) {
    // Unlike Call, this does not connect or discard an owed reply; it refuses with false, and
    // nothing has been sent.
    if ((!m_connected && !m_connecting) || Socket == 0 || SocketTable::OwesReply(Socket))
        return false;
    return m_transport->SendAhead(Socket, requests);
}

QByteArray TDUVUrizod::CallRequestBytes(const QString& name, TParams& params) {
    return m_transport->CallRequestBytes(name.left(kMaxRemoteProcedure), params, RpcVersion);
}

// Selects the context through a temporary broker on the same socket, so this broker's procedure,
// parameters and results survive. Returns true when the first reply line is "1"; CurrentContext
// then holds the name and is otherwise emptied.
bool TDUVUrizod::CreateContext(const QString& name) {
    SettleOwedReply();
    SetConnected(true);
    if (!m_connected && !m_connecting) return false;

    TDUVUrizod shared(*this, SharedCall{});
    shared.Socket = Socket;
    shared.MessagePrefix = MessagePrefix;
    shared.IsNewStyle = IsNewStyle;
    shared.m_transport->MessagePrefix = MessagePrefix;
    shared.m_transport->IsNewStyle = IsNewStyle;
    shared.m_transport->IsOpen = true;
    // A reply still owed on the shared socket is the temporary transport's to discard, and one
    // it leaves owed is this broker's.
    shared.m_transport->ReplyPending = m_transport->ReplyPending;
    // Hands the pending state back on each way out, exceptions included. Declared after shared, it
    // is destroyed first, while the temporary transport still exists.
    struct PendingBack {
        TKRPWinsock& from;
        TKRPWinsock& to;
        ~PendingBack() { to.ReplyPending = from.ReplyPending; }
    } pendingBack{*shared.m_transport, *m_transport};
    // OnCallFailure is not copied. With semRaise an error therefore arrives in the catch below;
    // otherwise it shows only in the temporary broker's BrokerErrorText, copied at the end.
    shared.ShowErrorMsgs = ShowErrorMsgs;
    shared.DebugMode = DebugMode;
    shared.SetRemoteProcedure(QStringLiteral("KRP CREATE CONTEXT"));
    shared.Param(0).Kind = literal;
    shared.Param(0).Value = Encrypt(name);

    bool result = false;
    try {
        QStringList reply;
        shared.CallIntoList(reply);
        // value(0) is an empty string for an empty reply, which counts as a refusal.
        result = reply.value(0) == QLatin1String("1");
        if (result)
            CurrentContext = name;
        else
            CurrentContext.clear();
    } catch (const EBrokerError& e) {
        CurrentContext.clear();
        if (!shared.BrokerErrorText.isEmpty()) BrokerErrorText = shared.BrokerErrorText;
        // The shared connection went down with the temporary broker's call: so did this one.
        if (!SocketTable::IsOpen(Socket)) SetConnected(false);
        // Denied access is an ordinary answer and returns false; other errors go on to the caller.
        if (!e.Message().contains(QLatin1String("does not have access to option"))) throw;
        result = false;
    }
    if (!shared.BrokerErrorText.isEmpty()) BrokerErrorText = shared.BrokerErrorText;
    return result;
}

void TDUVUrizod::KeepAliveTick() {
    // The tick uses this broker for its own call, possibly while the application has already set
    // parameters for its next one, so that state is saved and put back on every path.
    TParams savedParams;
    savedParams.Assign(m_params);
    const QString savedProcedure = m_remoteProcedure;
    const QString savedVersion = RpcVersion;
    const bool savedClear = m_clearParameters;
    auto restore = [&] {
        m_params.Clear();
        m_params.Assign(savedParams);
        m_remoteProcedure = savedProcedure;
        RpcVersion = savedVersion;
        m_clearParameters = savedClear;
    };
    try {
        m_params.Clear();
        RpcVersion = QStringLiteral("1.106");
        SetRemoteProcedure(QStringLiteral("KRP IM HERE"));
        CallForString();
    } catch (const EBrokerError& e) {
        // Restored before the handler runs, so the handler sees the application's procedure and
        // parameters, not those of the tick.
        restore();
        if (OnKeepAliveError) {
            OnKeepAliveError(this, e.Message());
            return;
        }
        throw;
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TDUVUrizod::LoadBrokerInfo() {
    try {
        m_params.Clear();
        SetRemoteProcedure(QStringLiteral("KRP GET BROKER INFO"));
        Call();
        // A reply of 180 gives 81000 ms and 15 gives 6750. At 14 or less, or when the line is not
        // a number, the current interval stays. The cap takes effect from 4772186 seconds.
        const int seconds = StrToIntDef(m_results.value(0), 0);
        // 45 % of the server's time-out, in milliseconds; a huge value is held at the timer's
        // largest interval rather than overflowing into a negative one.
        if (seconds > 14)
            m_keepAlive->setInterval(
                int(std::min<qint64>(qint64(seconds) * 450, std::numeric_limits<int>::max())));
    } catch (const EBrokerError& e) {
        // The error is shown and not passed on; the keep-alive goes on with the interval it had.
        ShowMessageBox("A problem was encountered getting Broker information.  " + e.Message(),
                       QCoreApplication::applicationName(), MB_OK | MB_ICONWARNING);
    }
}

// ---------------------------------------------------------------------------------------------

namespace ConnectionRegistry {
namespace {

// The key is a socket number or "server:port", depending on the list. The broker is not owned, so
// it has to unregister before it is destroyed.
struct Entry {
    QString key;
    TDUVUrizod* broker;
};
using List = std::vector<Entry>;

// Empty until the first Insert and released again when the last entry is removed, so users must
// test for null.
std::unique_ptr<List>& Sockets() {
    static std::unique_ptr<List> list;
    return list;
}
std::unique_ptr<List>& Servers() {
    static std::unique_ptr<List> list;
    return list;
}

// Sorted insert that keeps duplicates.
void Insert(std::unique_ptr<List>& list, const QString& key, TDUVUrizod* broker) {
    if (!list) {
        try {
            list = std::make_unique<List>();
        } catch (const std::bad_alloc&) {
            throw NetError(QStringLiteral("store connection"), kErrConnectionList);
        }
    }
    // upper_bound places a new entry after those with an equal key, so brokers on one socket stay
    // in the order they registered. Keys compare as text: "1000" sorts before "208".
    auto at = std::upper_bound(list->begin(), list->end(), key,
                               [](const QString& k, const Entry& e) { return k < e.key; });
    list->insert(at, Entry{key, broker});
}

void Remove(std::unique_ptr<List>& list, TDUVUrizod* broker) {
    if (!list) return;
    // Matches by broker, whatever the key. For a broker that was not registered nothing happens,
    // so Connect can call Unregister after a failure at any stage.
    std::erase_if(*list, [broker](const Entry& e) { return e.broker == broker; });
    if (list->empty()) list.reset();
}

} // namespace

void Register(TDUVUrizod* broker, int socket, const QString& serverAndPort) {
    Insert(Sockets(), QString::number(socket), broker);
    Insert(Servers(), serverAndPort, broker);
}

void Unregister(TDUVUrizod* broker) {
    Remove(Sockets(), broker);
    Remove(Servers(), broker);
}

// Closing code unregisters its own broker first, so 0 means that no other broker uses the socket.
int SocketUsers(int socket) {
    if (!Sockets()) return 0;
    const QString key = QString::number(socket);
    return int(std::count_if(Sockets()->begin(), Sockets()->end(),
                             [&](const Entry& e) { return e.key == key; }));
}

int Count() {
    // Counts registrations, not distinct sockets: two brokers sharing a socket count as 2.
    return Sockets() ? int(Sockets()->size()) : 0;
}

} // namespace ConnectionRegistry
