/*
 * Drives the client broker against in-process servers that record each request, and checks both
 * what the caller sees and what went over the wire. A test usually sets the server's answers,
 * takes a broker from the fixture, names a procedure, fills its parameters and calls; connecting
 * and signing on happen on the first call or through SetConnected. Answers read during sign-on
 * must be set before that point. Brokers can share one socket, so several tests also watch the
 * connection registry's user counts. Registry values, sign-on delegate, tunnel handler and
 * exception handler are shared by the process, and the broker picks them up from there.
 */
#include "brokerfixture.h"
#include "encrypt.h"
#include "scriptserver.h"
#include "tunnelhooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

using Reply = FakeNorvane::Reply;

namespace {

// Reads the registry directly, so a test sees what was stored and not what the broker reports
// about itself.
QString BrokerValue(const char* name) {
    return Registry::ReadString(Registry::LocalMachine, Registry::kBrokerKey, name);
}

} // namespace

using BrokerTest = BrokerFixture;

TEST_F(BrokerTest, CreationWritesMissingDefaultsAndKeepsStoredValues) {
    // Stored before the broker exists, because its constructor reads the key and fills in only the
    // values that are missing.
    Registry::WriteString(Registry::LocalMachine, Registry::kBrokerKey, "ListenerPort", "9300");
    TDUVUrizod broker;
    EXPECT_EQ(BrokerValue("ClearParameters"), "1");
    EXPECT_EQ(BrokerValue("ClearResults"), "1");
    EXPECT_EQ(BrokerValue("Server"), "localhost");
    EXPECT_EQ(BrokerValue("ListenerPort"), "9300");
    EXPECT_EQ(broker.ListenerPort, 9300);
    EXPECT_EQ(broker.Server(), "localhost");
    EXPECT_TRUE(broker.ClearParameters());
    EXPECT_FALSE(broker.Connected());
    EXPECT_EQ(broker.RpcVersion, "0");
    EXPECT_EQ(broker.KeepAliveTimer()->interval(), 81000);
    // A limit below 30 is raised to 30, so asking for 10 does not shorten the calls.
    broker.SetCallTimeLimit(10);
    EXPECT_EQ(broker.CallTimeLimit(), 30);
}

TEST_F(BrokerTest, StoredClearResultsZeroMakesCallsAppend) {
    Registry::WriteString(Registry::LocalMachine, Registry::kBrokerKey, "ClearResults", "0");
    server.SetAnswer("FIRST", {"a", "b"});
    server.SetAnswer("SECOND", {"c"});
    auto broker = NewBroker();
    ASSERT_FALSE(broker->ClearResults());
    broker->SetRemoteProcedure("FIRST");
    broker->Call();
    broker->SetRemoteProcedure("SECOND");
    broker->Call();
    // The second call adds its line to the two of the first; with the default setting only "c"
    // would be left.
    EXPECT_EQ(broker->Results(), QStringList({"a", "b", "c"}));
}

TEST_F(BrokerTest, ResultsSplitAtEveryLineEnding) {
    server.SetHandler("MIXED", [](const FakeNorvane::Request&) {
        Reply reply;
        // Holds all three line endings. CR LF must count as one break, not two, and the one at the
        // end must not add an empty fifth line.
        reply.data = "one\r\ntwo\nthree\rfour\r\n";
        return reply;
    });
    auto broker = NewBroker();
    broker->SetRemoteProcedure("MIXED");
    broker->Call();
    EXPECT_EQ(broker->Results(), QStringList({"one", "two", "three", "four"}));
}

// Work on a reply's data gets the bytes as they came, once, before the broker has its lines;
// work that no reply took is dropped at the end of its scope.
TEST_F(BrokerTest, WorkOnReplyDataRunsOnceBeforeTheLines) {
    server.SetHandler("RAW", [](const FakeNorvane::Request&) {
        Reply reply;
        reply.data = "one\r\ntwo\x80";
        return reply;
    });
    auto broker = NewBroker();
    broker->SetRemoteProcedure("RAW");
    QList<QByteArray> seen;
    QList<QStringList> resultsThen;
    {
        // The work is taken by the first reply while the object is in scope. The second call below
        // finds nothing waiting, so one entry is seen for two calls.
        const TOnReplyData work([&](QByteArrayView data) {
            seen << data.toByteArray();
            resultsThen << broker->Results();
        });
        broker->Call();
        broker->Call();
    }
    EXPECT_EQ(seen, QList<QByteArray>({"one\r\ntwo\x80"}));
    // The single entry is an empty list: when the work ran, the broker did not yet have the
    // reply's lines.
    EXPECT_EQ(resultsThen, QList<QStringList>({{}}));
    // The raw byte 0x80 reaches the work unchanged, while the broker's lines have it as U+20AC,
    // the euro sign, its meaning in Windows-1252.
    EXPECT_EQ(broker->Results(), QStringList({"one", QString("two") + QChar(0x20AC)}));
    {
        const TOnReplyData dropped([&](QByteArrayView) { seen << "dropped"; });
    }
    broker->Call();
    // The call above came after the scope ended, so the work that was never used left no entry.
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(BrokerTest, ConnectSignsOnAndLoadsUser) {
    auto broker = NewBroker();
    broker->SetConnected(true);
    ASSERT_TRUE(broker->Connected());
    EXPECT_NE(broker->Socket, 0);
    EXPECT_EQ(broker->User().DUZ, "42");
    EXPECT_EQ(broker->User().Division, "500^MAIN^500");
    EXPECT_EQ(broker->User().Vpid, "V1");
    EXPECT_TRUE(broker->KeepAliveTimer()->isActive());
    EXPECT_EQ(ConnectionRegistry::SocketUsers(broker->Socket), 1);
    // Each call once, in order; the reads after the codes' check are sent ahead together.
    EXPECT_EQ(server.Names(),
              QStringList({"KLS SIGNON SETUP", "KLS AV CODE", "KLS GET USER INFO",
                           "KRP GET BROKER INFO", "KLS DIVISION GET", "KLS GET USER INFO",
                           "KRP GET BROKER INFO", "KRP CREATE CONTEXT"}));
    // The replies to the reads sent ahead have all been taken by the end of the connect; one left
    // over would be read as the answer to the next call.
    EXPECT_EQ(SocketTable::RepliesSentAhead(broker->Socket), 0);
    // The security identifier and the codes travel scrambled.
    const auto requests = server.Requests();
    // The first request is the sign-on setup. Its parameter is unscrambled here and compared with
    // the identifier computed locally.
    EXPECT_EQ(Decrypt(requests[0].params[0].value), AccountSecurityId());
    EXPECT_TRUE(AccountSecurityId().startsWith("S-1-5-21-"));
    broker->SetConnected(false);
    EXPECT_EQ(broker->Socket, 0);
    EXPECT_EQ(ConnectionRegistry::Count(), 0);
}

TEST_F(BrokerTest, SegmentOneFailureKeepsTheReplyData) {
    server.SetHandler("FAILS", [](const FakeNorvane::Request&) {
        Reply reply;
        reply.segmentOne = "Remote procedure not found";
        reply.data = "partial";
        return reply;
    });
    auto broker = NewBroker();
    broker->SetRemoteProcedure("FAILS");
    try {
        broker->CallForString();
        // Reached only if the call returns normally, which would otherwise let the test pass
        // without checking the error.
        ADD_FAILURE() << "no error raised";
    } catch (const EBrokerError& e) {
        EXPECT_EQ(e.Message(), "Remote procedure not found");
        EXPECT_EQ(e.Action, "Error Returned");
        EXPECT_EQ(e.Code, 0);
    }
    // In quiet mode the same failure raises nothing: the call returns the data that came with it,
    // and the message is kept in BrokerErrorText.
    broker->ShowErrorMsgs = semQuiet;
    broker->SetRemoteProcedure("FAILS");
    EXPECT_EQ(broker->CallForString(), "partial");
    EXPECT_EQ(broker->BrokerErrorText, "Remote procedure not found");
    // An error in segment one belongs to the call, not to the connection, which stays up.
    EXPECT_TRUE(broker->Connected());

    int failures = 0;
    // With a failure handler set, the handler is told once and the call returns an empty string,
    // not the partial data.
    broker->OnCallFailure = [&](TDUVUrizod*) { ++failures; };
    broker->SetRemoteProcedure("FAILS");
    EXPECT_EQ(broker->CallForString(), "");
    EXPECT_EQ(failures, 1);
}

TEST_F(BrokerTest, ParametersAreClearedAfterEachCallUnlessAskedToKeep) {
    auto broker = NewBroker();
    broker->SetRemoteProcedure("ECHO");
    broker->Param(0).Kind = literal;
    broker->Param(0).Value = "x";
    broker->Call();
    EXPECT_EQ(broker->Params().Count(), 0);
    broker->SetClearParameters(false);
    broker->Param(0).Kind = literal;
    broker->Param(0).Value = "y";
    broker->Call();
    // The parameter stays in the broker after the call once clearing is off, and the server's last
    // request shows that it was sent as well.
    EXPECT_EQ(broker->Params().Count(), 1);
    EXPECT_EQ(server.Requests().last().params.value(0).value, "y");
}

TEST_F(BrokerTest, CreateContextAnswers) {
    // A row gives the server's answer, the result expected and whether an error is raised. Only
    // "1" selects the context; "0", no lines or other text give false.
    struct Case {
        const char* label;
        std::function<Reply(const FakeNorvane::Request&)> reply;
        bool result;
        bool raises;
    };
    const QList<Case> cases = {
        {"one", [](auto&) { return FakeNorvane::Lines({"1"}); }, true, false},
        {"zero", [](auto&) { return FakeNorvane::Lines({"0"}); }, false, false},
        {"empty", [](auto&) { return FakeNorvane::Lines({}); }, false, false},
        {"text", [](auto&) { return FakeNorvane::Lines({"yes"}); }, false, false},
        {"no access",
         [](auto&) {
             // A reply beginning with character 24 is a server error. The wording about access to
             // an option is an ordinary refusal and gives false, while the other text in the next
             // row is raised.
             Reply r;
             r.data = QByteArray(1, char(24)) + "User USER,TEST does not have access to option QX";
             return r;
         },
         false, false},
        {"other error",
         [](auto&) {
             Reply r;
             r.data = QByteArray(1, char(24)) + "Application context not found";
             return r;
         },
         false, true},
    };
    auto broker = NewBroker();
    broker->SetConnected(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts from a known context, so that its clearing after a refusal or an error can be
        // seen.
        broker->CurrentContext = "OLD";
        server.SetHandler("KRP CREATE CONTEXT", c.reply);
        // Preset to the wrong answer, so a call that left it unassigned could not pass.
        bool result = !c.result;
        bool raised = false;
        try {
            result = broker->CreateContext("QVZT ANTICOAGULATION CONTEXT");
        } catch (const EBrokerError&) {
            raised = true;
        }
        EXPECT_EQ(raised, c.raises);
        if (!c.raises) {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(broker->CurrentContext, c.result ? "QVZT ANTICOAGULATION CONTEXT" : "");
        // The shared connection survives the temporary broker.
        EXPECT_TRUE(broker->Connected());
        EXPECT_EQ(ConnectionRegistry::SocketUsers(broker->Socket), 1);
    }
    // The last request is that of the raising row, so the context name was sent, scrambled, even
    // where the call failed.
    EXPECT_EQ(Decrypt(server.Requests().last().params[0].value), "QVZT ANTICOAGULATION CONTEXT");
    // The context calls leave the broker's own procedure alone.
    broker->SetRemoteProcedure("MINE");
    broker->Param(0).Kind = literal;
    broker->Param(0).Value = "kept";
    server.SetHandler("KRP CREATE CONTEXT", [](auto&) { return FakeNorvane::Lines({"1"}); });
    EXPECT_TRUE(broker->CreateContext("OTHER"));
    EXPECT_EQ(broker->RemoteProcedure(), "MINE");
    EXPECT_EQ(broker->Param(0).Value, "kept");
    // The procedure and parameter set before the context call are still in place and go out as an
    // ordinary call.
    broker->Call();
    EXPECT_EQ(server.Requests().last().name, "MINE");
}

// A reply still on its way when a context is selected is discarded first, not taken for the
// context's answer (nor left behind for the next call).
TEST_F(BrokerTest, CreateContextDiscardsALateReplyFirst) {
    // The gate is held by both the test and the handler, so it lives as long as either needs it.
    auto release = std::make_shared<Gate>();
    server.SetHandler("SLOW", [release](const FakeNorvane::Request&) {
        release->Wait();
        return FakeNorvane::Lines({"late"});
    });
    auto broker = NewBroker();
    broker->SetConnected(true);
    TParams none;
    QString seg1, seg2;
    // The handler waits at the gate, so this call gives up with an error while its reply is still
    // owed.
    EXPECT_THROW(broker->Transport().ExecuteCall(broker->Socket, "SLOW", 1, none, "0", seg1, seg2),
                 EBrokerError);
    release->Open();
    ASSERT_TRUE(broker->Transport().ReplyPending);
    QTcpSocket* raw = SocketTable::Get(broker->Socket);
    // Makes sure the late reply has reached the socket before a context is selected. Bytes already
    // there are checked first, because waitForReadyRead waits for new data only.
    ASSERT_TRUE(raw->bytesAvailable() > 0 || raw->waitForReadyRead(30000));

    // Had "late" been taken as the context's answer, the result would be false, since only "1"
    // counts as success.
    EXPECT_TRUE(broker->CreateContext("QVZT ANTICOAGULATION CONTEXT"));
    EXPECT_FALSE(broker->Transport().ReplyPending);
    broker->SetRemoteProcedure("NEXT");
    broker->Call();
    // If the replies had slipped by one, this call would get the context's answer instead of its
    // own.
    EXPECT_EQ(broker->Results(), QStringList{"OK"});
}

// A reply still owed that never comes gives the connection up: the next call, or the next
// context, connects and signs on anew and gets its own answer, instead of failing for the call
// that timed out; nothing more is sent on the old connection.
TEST_F(BrokerTest, OwedReplyThatNeverComesMakesTheNextCallReconnect) {
    // Each row is a different way to use the broker after the time-out; both have to recover by
    // themselves.
    struct Case {
        const char* name;
        std::function<void(TDUVUrizod&)> next;
    };
    const QList<Case> cases = {
        {"call",
         [](TDUVUrizod& b) {
             b.SetRemoteProcedure("NEXT");
             b.Call();
             EXPECT_EQ(b.Results(), QStringList{"OK"});
         }},
        {"context",
         [](TDUVUrizod& b) { EXPECT_TRUE(b.CreateContext("QVZT ANTICOAGULATION CONTEXT")); }},
    };
    // The gate stays shut until both rows are done, so the owed reply cannot turn up during the
    // checks.
    auto release = std::make_shared<Gate>();
    server.SetHandler("SLOW", [release](const FakeNorvane::Request&) {
        release->Wait();
        return FakeNorvane::Lines({"late"});
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto broker = NewBroker();
        broker->SetConnected(true);
        // Both counts are taken after the connect, because the server is shared by the rows. The
        // first row goes from one connection to two, the second from three to four.
        const int connections = server.Connections();
        const int requests = int(server.Requests().size());
        // Shortens the wait for the owed reply, after which the broker gives the connection up.
        broker->Transport().OwedReplyLimit = 1;
        TParams none;
        QString seg1, seg2;
        EXPECT_THROW(
            broker->Transport().ExecuteCall(broker->Socket, "SLOW", 1, none, "0", seg1, seg2),
            EBrokerError);

        c.next(*broker);
        EXPECT_TRUE(broker->Connected());
        EXPECT_EQ(server.Connections(), connections + 1);
        const QList<FakeNorvane::Request> after = server.Requests().mid(requests);
        ASSERT_GE(after.size(), 2);
        EXPECT_EQ(after[0].name, "SLOW");
        // SLOW, sent on the old connection, is left out. The sign-on calls and the new request
        // must all carry the new connection's number.
        for (const FakeNorvane::Request& r : after.mid(1))
            EXPECT_EQ(r.connection, connections + 1) << r.name.toStdString();
        // One check of the codes after the baseline means one new sign-on, not repeated attempts.
        EXPECT_EQ(server.Names().mid(requests).count("KLS AV CODE"), 1);
    }
    release->Open();
}

TEST_F(BrokerTest, KeepAliveIntervalFollowsBrokerInfo) {
    // The interval is 450 times the answer: 300 gives 135000 and 15 gives 6750. An answer of 14 or
    // a text falls back to 81000, and 9999999 would give 4499999550, so it is held at the largest
    // int.
    const QList<QPair<QString, int>> cases = {{"14", 81000},   {"180", 81000},
                                              {"300", 135000}, {"15", 6750},
                                              {"x", 81000},    {"9999999", 2147483647}};
    for (const auto& [answer, interval] : cases) {
        SCOPED_TRACE(answer.toStdString());
        // The answer is set before the connect, since the broker reads it while signing on.
        server.SetAnswer("KRP GET BROKER INFO", {answer});
        auto broker = NewBroker();
        broker->SetConnected(true);
        ASSERT_TRUE(broker->Connected());
        EXPECT_EQ(broker->KeepAliveTimer()->interval(), interval);
    }
}

TEST_F(BrokerTest, KeepAliveTickRestoresTheCurrentCall) {
    auto broker = NewBroker();
    broker->SetConnected(true);
    broker->SetRemoteProcedure("PENDING");
    // Version, clearing and parameter all differ from what the keep-alive call uses, so a value
    // that was not put back would show.
    broker->RpcVersion = "2";
    broker->SetClearParameters(false);
    broker->Param(0).Kind = literal;
    broker->Param(0).Value = "p";
    broker->KeepAliveTick();
    const auto last = server.Requests().last();
    EXPECT_EQ(last.name, "KRP IM HERE");
    // The tick goes out with its own version and without the pending call's parameter, which must
    // not leak into it.
    EXPECT_EQ(last.version, "1.106");
    EXPECT_TRUE(last.params.isEmpty());
    EXPECT_EQ(broker->RemoteProcedure(), "PENDING");
    EXPECT_EQ(broker->RpcVersion, "2");
    EXPECT_FALSE(broker->ClearParameters());
    EXPECT_EQ(broker->Param(0).Value, "p");
    EXPECT_TRUE(broker->KeepAliveTimer()->isActive());
}

TEST_F(BrokerTest, KeepAliveErrorGoesToItsHandler) {
    auto broker = NewBroker();
    broker->SetConnected(true);
    server.SetServerError("KRP IM HERE", "gone");
    QString reported;
    broker->OnKeepAliveError = [&](TDUVUrizod*, const QString& message) { reported = message; };
    // With a handler set, the error goes to it and the tick returns normally; once the handler is
    // removed, the same tick throws.
    broker->KeepAliveTick();
    EXPECT_TRUE(reported.contains("gone"));
    broker->OnKeepAliveError = nullptr;
    EXPECT_THROW(broker->KeepAliveTick(), EBrokerError);
}

TEST_F(BrokerTest, KeepAliveTimerRunsFromTheEventLoop) {
    auto broker = NewBroker();
    broker->SetConnected(true);
    QStringList uncaught;
    // A tick started by the timer has no caller to catch its error, so the message has to arrive
    // at the application's handler.
    SetApplicationExceptionHandler([&](const QString& m) { uncaught << m; });
    server.SetServerError("KRP IM HERE", "not here");
    broker->KeepAliveTimer()->setInterval(10);
    QElapsedTimer waited;
    waited.start();
    // Runs the event loop until the error is reported or thirty seconds have passed, so a timer
    // that never fires fails the test instead of hanging it.
    while (uncaught.isEmpty() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    broker->KeepAliveTimer()->stop();
    ASSERT_FALSE(uncaught.isEmpty());
    EXPECT_TRUE(uncaught[0].contains("not here"));
    // At least one, because the ten-millisecond timer may fire again before it is stopped.
    EXPECT_GE(server.Count("KRP IM HERE"), 1);
}

TEST_F(BrokerTest, DroppedConnectionReconnectsAndSignsOnAgain) {
    auto broker = NewBroker();
    broker->SetConnected(true);
    // The server closes the connection at the next WORK request instead of answering it.
    server.DropNext("WORK");
    broker->SetRemoteProcedure("WORK");
    try {
        broker->Call();
        ADD_FAILURE() << "no error raised";
    } catch (const EBrokerError& e) {
        EXPECT_EQ(e.Action, "connection lost");
    }
    EXPECT_FALSE(broker->Connected());
    // The loss clears everything that belonged to the connection: socket, keep-alive timer and
    // registry entry. That is what lets the next call open a new one.
    EXPECT_EQ(broker->Socket, 0);
    EXPECT_FALSE(broker->KeepAliveTimer()->isActive());
    EXPECT_EQ(ConnectionRegistry::Count(), 0);

    server.SetAnswer("WORK", {"done"});
    broker->SetRemoteProcedure("WORK");
    // No SetConnected here: the call itself reconnects and signs on, which gives the second
    // connection and the second check of the codes.
    broker->Call();
    EXPECT_EQ(broker->Results(), QStringList{"done"});
    EXPECT_TRUE(broker->Connected());
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(server.Count("KLS AV CODE"), 2);
    EXPECT_EQ(server.Requests().last().connection, 2);
}

TEST_F(BrokerTest, SharedSocketClosesWithItsLastBroker) {
    auto first = NewBroker();
    first->SetConnected(true);
    auto second = NewBroker();
    // Taking over the socket and its message prefix before connecting makes the second broker join
    // the open session instead of opening one.
    second->Socket = first->Socket;
    second->MessagePrefix = first->MessagePrefix;
    second->SetConnected(true);
    EXPECT_EQ(ConnectionRegistry::SocketUsers(first->Socket), 2);
    EXPECT_EQ(server.Count("KLS SIGNON SETUP"), 1); // the second broker did not sign on

    // The first broker only leaves the shared socket. The count falls from two to one, and the
    // second broker can go on calling.
    first->SetConnected(false);
    EXPECT_EQ(ConnectionRegistry::SocketUsers(second->Socket), 1);
    server.SetAnswer("STILL", {"open"});
    second->SetRemoteProcedure("STILL");
    second->Call();
    EXPECT_EQ(second->Results(), QStringList{"open"});
    EXPECT_EQ(server.Connections(), 1);

    // Kept aside because disconnecting sets the broker's own value to zero, and the table is then
    // asked about the old number.
    const int socket = second->Socket;
    second->SetConnected(false);
    EXPECT_EQ(second->Socket, 0);
    EXPECT_EQ(SocketTable::Get(socket), nullptr);
    EXPECT_EQ(ConnectionRegistry::Count(), 0);
}

// A broker that joins a callback session speaks that session's dialect.
TEST_F(BrokerTest, SharedCallbackSocketKeepsItsDialect) {
    ScriptServer callback([](ScriptServer& s) {
        const int fd = s.Accept();
        // The port to call back is the third caret-separated piece of the client's first request,
        // index 2.
        const int port = s.ReadRequest(fd).split('^').value(2).toInt();
        s.Send(fd, ScriptServer::Reply("accept"));
        // The callback order matters: the client closes its first connection before the server
        // connects back to the port it gave.
        s.WaitClosed(fd);
        const int back = s.ConnectBack(port);
        // Each request on the callback connection gets the same answer, until an empty read shows
        // that the client is gone.
        while (!s.ReadRequest(back).isEmpty())
            s.Send(back, ScriptServer::Reply("answered"));
    });
    TKRPWinsock session;
    session.OldConnectionOnly = true;
    const int socket = session.OpenTransport(false, "127.0.0.1", 30, callback.Port());
    auto joining = NewBroker();
    joining->Socket = socket;
    joining->MessagePrefix = session.MessagePrefix;
    // The style travels with the socket, together with the prefix. Without it the joining broker
    // would not know that it is in a callback session.
    joining->IsNewStyle = session.IsNewStyle;
    joining->SetConnected(true);
    joining->SetRemoteProcedure("X");
    joining->Call();
    EXPECT_EQ(joining->Results(), QStringList{"answered"});
    joining->SetConnected(false);
    // The script has to finish before its requests are read, so that the farewell message is among
    // them.
    callback.Join();
    const QList<QByteArray> requests = callback.Requests();
    // Three requests in all: the opening one with the port, the call of X, and the farewell sent
    // when the last broker disconnects.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(requests[1].startsWith("{KRP}")) << requests[1].constData();
    EXPECT_EQ(requests[2], QByteArray("{KRP}0001000005#BYE#"));
}

TEST_F(BrokerTest, UnreachableServerFailsTheConnect) {
    auto broker = std::make_unique<TDUVUrizod>();
    broker->SetServer("127.0.0.1");
    {
        // A server is started only to obtain a free port. It ends with this block, so nothing
        // listens there when the broker connects.
        FakeNorvane closed;
        broker->ListenerPort = closed.Port();
    }
    broker->ShowErrorMsgs = semQuiet;
    broker->SetConnected(true);
    EXPECT_FALSE(broker->Connected());
    EXPECT_EQ(broker->Socket, 0);
    EXPECT_TRUE(broker->BrokerErrorText.contains("connect"))
        << broker->BrokerErrorText.toStdString();
}

TEST_F(BrokerTest, ChangingServerDisconnects) {
    auto broker = NewBroker();
    broker->SetConnected(true);
    // Naming this address keeps the session, while "localhost" ends it although it commonly means
    // the same machine.
    broker->SetServer("127.0.0.1");
    EXPECT_TRUE(broker->Connected());
    broker->SetServer("localhost");
    EXPECT_FALSE(broker->Connected());
}

TEST_F(BrokerTest, SecureConnectionWithoutTunnelFailsClearly) {
    auto broker = NewBroker();
    broker->UseSecureConnection = securePlink;
    broker->ShowErrorMsgs = semQuiet;
    broker->SetConnected(true);
    EXPECT_FALSE(broker->Connected());
    EXPECT_TRUE(broker->BrokerErrorText.contains("secure tunnel"));
    // The broker must not fall back to a plain connection when no tunnel can be had, so the server
    // sees none.
    EXPECT_EQ(server.Connections(), 0);
}

// Whatever breaks a connect, the tunnel started for it is ended with the session.
TEST_F(BrokerTest, FailedConnectEndsItsTunnel) {
    struct Tunnel : TTunnelHandler {
        int port = 0;
        int ended = 0;
        void ReadTunnelSwitches(TDUVUrizod&) override {}
        // Points the broker at the test server through the two reference arguments, so the connect
        // gets past the tunnel and fails later, at sign-on.
        void StartTunnel(TDUVUrizod&, QString& host, int& target) override {
            host = "127.0.0.1";
            target = port;
        }
        void EndTunnel() override { ++ended; }
    } tunnel;
    tunnel.port = server.Port();
    struct Breaking : TCodesSignonDelegate {
        using TCodesSignonDelegate::TCodesSignonDelegate;
        // Throws something other than a broker error, so the cleanup cannot depend on the error's
        // type.
        void BeginSignon(TDUVUrizod&) override { throw std::runtime_error("window failed"); }
    } breaking{"ACCESS1", "VERIFY1"};
    SetTunnelHandler(&tunnel);
    SetSignonDelegate(&breaking);
    QStringList uncaught;
    SetApplicationExceptionHandler([&](const QString& m) { uncaught << m; });
    auto broker = NewBroker();
    broker->UseSecureConnection = securePlink;
    EXPECT_THROW(broker->SetConnected(true), std::runtime_error);
    // Handler and delegate are local objects, so both are taken out of the shared settings before
    // the test ends, and the fixture's own codes go back in.
    SetTunnelHandler(nullptr);
    SetSignonDelegate(&codes);
    EXPECT_FALSE(broker->Connected());
    EXPECT_EQ(broker->Socket, 0);
    EXPECT_EQ(ConnectionRegistry::Count(), 0);
    // Exactly once: a tunnel left running gives zero, and ending it on two paths gives two.
    EXPECT_EQ(tunnel.ended, 1);
    // The application's own handler of uncaught errors is back.
    ApplicationExceptionHandler()("after");
    // Only "after" is listed, so the sign-on error reached the caller alone and was not reported a
    // second time through the handler.
    EXPECT_EQ(uncaught, QStringList{"after"});
}

TEST(TunnelSwitches, ReadFromArguments) {
    TDUVUrizod broker;
    // Switch names are matched whatever their case. The port's value is upper-cased, 22x becoming
    // 22X, while user name and password keep theirs.
    ApplyTunnelSwitches(
        broker, {"plink", "SSH", "sshport=22x", "SshUser=MixedCase", "sshpw=Secret", "sshhide"});
    EXPECT_EQ(broker.UseSecureConnection, securePlink);
    EXPECT_EQ(broker.SSHPort, "22X");
    EXPECT_EQ(broker.SSHUser, "MixedCase");
    EXPECT_EQ(broker.SSHPw, "Secret");
    EXPECT_TRUE(broker.SSHHide);
}

TEST_F(BrokerTest, ServerChoiceCreatesTheDefaultEntryOnce) {
    QString server, port;
    EXPECT_EQ(SelectServerDialog(server, port), 1);
    EXPECT_EQ(server, "localhost");
    EXPECT_EQ(port, "9200");
    // The choice also stores the default, so the machine's list now has one entry.
    EXPECT_EQ(Registry::ValueNames(Registry::LocalMachine, Registry::kServersKey),
              QStringList{"localhost,9200"});

    Registry::WriteString(Registry::CurrentUser, Registry::kServersKey, "LOCALHOST,9200", "");
    Registry::WriteString(Registry::CurrentUser, Registry::kServersKey, "other,9300", "");
    // The user's LOCALHOST,9200 differs from the machine's entry only in case, so it is merged and
    // the first spelling kept. Three stored entries give two known servers.
    EXPECT_EQ(KnownServerEntries(), QStringList({"localhost,9200", "other,9300"}));
}

TEST_F(BrokerTest, ConnectStartsTheClientAgentOnlyWhereItIs) {
    // The agent in the broker's folder runs at the connect; a folder without it is no failure.
    QTemporaryDir folder;
    const QString marker = folder.filePath("started");
    // The folder without the agent comes first, because the marker file stays once it has been
    // written.
    for (const bool present : {false, true}) {
        if (present) {
            QFile agent(folder.filePath("Dravix.Exe"));
            ASSERT_TRUE(agent.open(QIODevice::WriteOnly));
            agent.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
            agent.close();
            // Without the execute permission the script could not be started.
            agent.setPermissions(agent.permissions() | QFileDevice::ExeOwner);
        }
        Registry::WriteString(Registry::LocalMachine, Registry::kBrokerKey, "BrokerDr",
                              folder.path());
        auto broker = NewBroker();
        broker->SetConnected(true);
        EXPECT_TRUE(broker->Connected()) << present;
        broker->SetConnected(false);
        QElapsedTimer waited;
        waited.start();
        // The agent runs as a process of its own, so its marker may come after the connect has
        // returned; up to five seconds are allowed. Without an agent the loop is skipped.
        while (present && !QFile::exists(marker) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(QFile::exists(marker), present);
    }
}
