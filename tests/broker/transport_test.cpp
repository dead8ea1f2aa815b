#include "transport.h"

#include "messagebox.h"
#include "scriptserver.h"
#include "wire.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QMap>
#include <QTcpSocket>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdexcept>
#include <thread>

namespace {

using Reply = QByteArray;

// The error raised by f, or a failure when it raises none.
template <class F> EBrokerError Raised(F&& f) {
    try {
        f();
    } catch (const EBrokerError& e) {
        return e;
    }
    ADD_FAILURE() << "no EBrokerError";
    return EBrokerError({});
}

// A server that accepts the single-connection connect, answers each request in turn and then
// every further one (the good-bye) with an empty reply.
std::function<void(ScriptServer&)> Answering(QList<QByteArray> replies) {
    return [replies](ScriptServer& s) {
        const int fd = s.Accept();
        s.ReadRequest(fd);
        s.Send(fd, ScriptServer::Reply("accept"));
        for (const QByteArray& r : replies) {
            if (s.ReadRequest(fd).isEmpty())
                return;
            s.Send(fd, r);
        }
        while (!s.ReadRequest(fd).isEmpty())
            s.Send(fd, ScriptServer::Reply(""));
    };
}

class Transport : public ::testing::Test {
protected:
    int Open(ScriptServer& server, bool debug = false) {
        return t.OpenTransport(debug, QStringLiteral("127.0.0.1"), 30, server.Port());
    }
    QByteArray Call(int socket, const QString& name = QStringLiteral("X"), int limit = 30) {
        TParams params;
        return t.ExecuteCall(socket, name, limit, params, QStringLiteral("0"), seg1, seg2);
    }
    TKRPWinsock t;
    QString seg1, seg2;
};

} // namespace

TEST_F(Transport, SingleConnectionSession) {
    ScriptServer server(Answering({ScriptServer::Reply("line1\r\nline2"),
                                   ScriptServer::Reply("data", "server says no", "x"),
                                   ScriptServer::Reply("#BYE#")}));
    QList<CursorRequest> cursor;
    SetCursorHook([&](CursorRequest r) {
        cursor.append(r);
        return true;
    });
    const int socket = Open(server);
    EXPECT_GT(socket, 0);
    EXPECT_TRUE(t.IsOpen);
    EXPECT_TRUE(t.IsNewStyle);
    EXPECT_EQ(t.MessagePrefix, "[KRP]");
    cursor.clear();

    EXPECT_EQ(Call(socket), "line1\r\nline2");
    EXPECT_EQ(cursor, (QList<CursorRequest>{CursorRequest::Busy, CursorRequest::Normal}));
    cursor.clear();
    EXPECT_EQ(Call(socket, QStringLiteral("KRP IM HERE")), "data");
    EXPECT_TRUE(cursor.isEmpty());
    EXPECT_EQ(seg1, "server says no");
    EXPECT_EQ(seg2, "x");
    SetCursorHook({});

    t.CloseTransport(socket);
    EXPECT_FALSE(t.IsOpen);
    EXPECT_EQ(SocketTable::Get(socket), nullptr);
    server.Join();

    const QList<QByteArray> requests = server.Requests();
    ASSERT_EQ(requests.size(), 4);
    const QByteArray name = QHostInfo::localHostName().toLatin1();
    EXPECT_TRUE(requests[0].startsWith("[KRP]10304\x0aTCPConnect50"));
    EXPECT_TRUE(requests[0].endsWith("00010f0" + Wire::LPack(name, 3) + "f\x04"));
    EXPECT_EQ(requests[1], QByteArray("[KRP]11302\x01" "0\x01X54f\x04"));
    EXPECT_EQ(requests[3], Wire::DisconnectRequest(true));
}

TEST_F(Transport, IncompleteReadsAreRetriedThreeTimes) {
    const QByteArray u411 = ScriptServer::Reply("", "", "U411");
    for (int failures : {3, 4}) {
        QList<QByteArray> replies(failures, u411);
        replies.append(ScriptServer::Reply("fine"));
        ScriptServer server(Answering(replies));
        const int socket = Open(server);
        if (failures == 3) {
            EXPECT_EQ(Call(socket), "fine");
        } else {
            const EBrokerError e = Raised([&] { Call(socket); });
            EXPECT_EQ(e.Code, 20008);
            EXPECT_EQ(e.Message(), "Error encountered.\r\nFunction was: Repeated Incomplete Reads "
                                   "on the server\r\nError was: Server unable to read input data "
                                   "correctly.");
        }
        t.CloseTransport(socket);
        server.Join();
        const QList<QByteArray> requests = server.Requests();
        ASSERT_GE(requests.size(), 5);
        for (int i = 2; i <= 4; ++i)
            EXPECT_EQ(requests[i], requests[1]) << failures << " " << i;
    }
}

TEST_F(Transport, ServerSideError) {
    ScriptServer server(Answering({ScriptServer::Reply("\x18" "Undefined variable X")}));
    const int socket = Open(server);
    const EBrokerError e = Raised([&] { Call(socket); });
    EXPECT_EQ(e.Code, 20002);
    EXPECT_EQ(e.Action, "Undefined variable X");
    EXPECT_EQ(e.Mnemonic, "M Error - Use ^KTER");
    t.CloseTransport(socket);
}

TEST_F(Transport, LateReplyTimesOutAndIsDrained) {
    Gate timedOut, lateSent;
    ScriptServer server([&](ScriptServer& s) {
        const int fd = s.Accept();
        s.ReadRequest(fd);
        s.Send(fd, ScriptServer::Reply("accept"));
        s.ReadRequest(fd);
        timedOut.Wait();
        s.Send(fd, ScriptServer::Reply("late"));
        lateSent.Open();
        s.ReadRequest(fd);
        s.Send(fd, ScriptServer::Reply("on time"));
        s.ReadRequest(fd);
        s.Send(fd, ScriptServer::Reply(""));
        s.WaitClosed(fd);
    });
    const int socket = Open(server);
    const EBrokerError e = Raised([&] { Call(socket, QStringLiteral("X"), 1); });
    timedOut.Open();
    EXPECT_EQ(e.Code, 10060);
    EXPECT_EQ(e.Mnemonic, "WSAETIMEDOUT");
    EXPECT_EQ(e.Action, "recv");
    EXPECT_TRUE(t.ReplyPending);
    ASSERT_TRUE(lateSent.Wait());
    QTcpSocket* raw = SocketTable::Get(socket);
    ASSERT_TRUE(raw->bytesAvailable() > 0 || raw->waitForReadyRead(30000)); // the late reply is in
    EXPECT_EQ(Call(socket), "on time");
    EXPECT_FALSE(t.ReplyPending);
    t.CloseTransport(socket);
}

// A reply that comes after its call's time limit, whole or in part, is read to its end and
// discarded before the next request goes out; the next call gets its own answer.
TEST_F(Transport, LateReplyIsDiscardedBeforeTheNextRequest) {
    struct Case {
        const char* name;
        QByteArray inTime; // sent before the limit passes
        QByteArray late;   // sent a while after it
    };
    const QList<Case> cases = {
        {"whole reply late", {}, ScriptServer::Reply("late")},
        {"rest of the data late", QByteArray("\0\0par", 5), QByteArray("tial\x04")},
        {"rest of segment one late", QByteArray("\x05" "er", 3),
         QByteArray("ror\x01x" "data\x04", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gate timedOut;
        ScriptServer server([&](ScriptServer& s) {
            const int fd = s.Accept();
            s.ReadRequest(fd);
            s.Send(fd, ScriptServer::Reply("accept"));
            s.ReadRequest(fd);
            s.Send(fd, c.inTime);
            timedOut.Wait();
            // Long after a moment's look, well within the wait for a reply still owed.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            s.Send(fd, c.late);
            while (!s.ReadRequest(fd).isEmpty())
                s.Send(fd, ScriptServer::Reply("own answer"));
        });
        const int socket = Open(server);
        const EBrokerError e = Raised([&] { Call(socket, QStringLiteral("X"), 1); });
        timedOut.Open();
        EXPECT_EQ(e.Code, 10060);
        EXPECT_TRUE(t.ReplyPending);
        EXPECT_EQ(Call(socket), "own answer");
        EXPECT_FALSE(t.ReplyPending);
        EXPECT_EQ(Call(socket), "own answer");
        t.CloseTransport(socket);
        server.Join();
        EXPECT_EQ(server.Requests().size(), 5); // connect, X, two calls, good-bye
    }
}

// A reply still owed that does not come within its bound closes the connection; the next
// request is never sent on it.
TEST_F(Transport, OwedReplyThatNeverComesClosesTheConnection) {
    ScriptServer server([](ScriptServer& s) {
        const int fd = s.Accept();
        s.ReadRequest(fd);
        s.Send(fd, ScriptServer::Reply("accept"));
        s.ReadRequest(fd);
        s.WaitClosed(fd); // never answers
    });
    const int socket = Open(server);
    t.OwedReplyLimit = 1;
    EXPECT_EQ(Raised([&] { Call(socket, QStringLiteral("X"), 1); }).Code, 10060);
    QElapsedTimer waited;
    waited.start();
    const EBrokerError e = Raised([&] { Call(socket); });
    EXPECT_LT(waited.elapsed(), 20000);
    EXPECT_EQ(e.Code, 10053);
    EXPECT_EQ(e.Action, "recv");
    EXPECT_EQ(SocketTable::Get(socket), nullptr);
    EXPECT_FALSE(t.ReplyPending);
    t.CloseTransport(socket);
    server.Join();
    EXPECT_EQ(server.Requests().size(), 2); // connect and X: nothing more went out
}

// Bytes that follow a reply's end in the same read are the next reply's, not lost.
TEST_F(Transport, BytesPastTheEndOfAReplyAreKept) {
    ScriptServer server([](ScriptServer& s) {
        const int fd = s.Accept();
        s.ReadRequest(fd);
        s.Send(fd, ScriptServer::Reply("accept"));
        s.ReadRequest(fd);
        s.Send(fd, ScriptServer::Reply("first") + ScriptServer::Reply("second"));
        s.ReadRequest(fd);
        while (!s.ReadRequest(fd).isEmpty())
            s.Send(fd, ScriptServer::Reply(""));
    });
    const int socket = Open(server);
    EXPECT_EQ(Call(socket), "first");
    EXPECT_EQ(Call(socket, QStringLiteral("Y"), 5), "second");
    t.CloseTransport(socket);
}

// A request larger than the socket takes at once, to a server that reads it only later, goes
// out whole and in order, sent with its call or ahead of it.
TEST_F(Transport, RequestLargerThanTheSocketTakesAtOnceGoesOutWhole) {
    const QByteArray big = QByteArray(8 << 20, 'x') + "end" + char(4);
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "sent ahead" : "sent with its call");
        QByteArray received;
        ScriptServer server([&](ScriptServer& s) {
            const int fd = s.Accept();
            s.ReadRequest(fd);
            s.Send(fd, ScriptServer::Reply("accept"));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            char buffer[65536];
            while (received.size() < big.size()) {
                pollfd p{fd, POLLIN, 5000};
                if (::poll(&p, 1, 5000) <= 0) break;
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                received.append(buffer, n);
            }
            s.Send(fd, ScriptServer::Reply("ok"));
            while (!s.ReadRequest(fd).isEmpty())
                s.Send(fd, ScriptServer::Reply(""));
        });
        const int socket = Open(server);
        if (ahead) {
            ASSERT_TRUE(t.SendAhead(socket, {big}));
        }
        EXPECT_EQ(t.Exchange(socket, big), "ok");
        t.CloseTransport(socket);
        server.Join();
        EXPECT_TRUE(received == big) << received.size() << " bytes of " << big.size();
    }
}

// A reply larger than the bound fails the call and closes the connection instead of growing
// without end; by default the bound is 64 MB.
TEST_F(Transport, ReplyLargerThanTheBoundFailsAndCloses) {
    struct Case {
        const char* name;
        qint64 bound;
        qint64 dataSize; // -1: data without end
        bool fails;
    };
    const QList<Case> cases = {
        {"at the bound", 1000, 1000, false},
        {"one byte over", 1000, 1001, true},
        {"endless, default bound", 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<qint64> sent{0};
        ScriptServer server([&](ScriptServer& s) {
            const int fd = s.Accept();
            s.ReadRequest(fd);
            s.Send(fd, ScriptServer::Reply("accept"));
            s.ReadRequest(fd);
            s.Send(fd, QByteArray("\0\0", 2));
            if (c.dataSize >= 0) {
                s.Send(fd, QByteArray(c.dataSize, 'x') + char(4));
            } else {
                const QByteArray chunk(1 << 20, 'x');
                pollfd p{fd, POLLOUT, 0};
                while (::poll(&p, 1, 30000) > 0 && !(p.revents & (POLLERR | POLLHUP)) &&
                       ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL) > 0)
                    sent += chunk.size();
            }
            while (!s.ReadRequest(fd).isEmpty())
                s.Send(fd, ScriptServer::Reply(""));
        });
        TKRPWinsock w;
        if (c.bound > 0) w.MaxReplySize = c.bound;
        EXPECT_EQ(w.MaxReplySize, c.bound > 0 ? c.bound : qint64(64) << 20);
        const int socket = w.OpenTransport(false, "127.0.0.1", 30, server.Port());
        TParams params;
        QString s1, s2;
        if (!c.fails) {
            EXPECT_EQ(w.ExecuteCall(socket, "X", 30, params, "0", s1, s2).size(), c.dataSize);
        } else {
            const EBrokerError e =
                Raised([&] { w.ExecuteCall(socket, "X", 30, params, "0", s1, s2); });
            EXPECT_EQ(e.Action, "recv");
            EXPECT_TRUE(e.Message().contains("larger than " + QString::number(w.MaxReplySize) +
                                             " bytes"))
                << e.Message().toStdString();
            EXPECT_EQ(SocketTable::Get(socket), nullptr);
        }
        w.CloseTransport(socket);
        server.Join();
        if (c.dataSize < 0) {
            EXPECT_LT(sent.load(), qint64(1) << 30);
        }
    }
}

// The flag alone, on a connection that owes nothing (another broker on it has discarded the
// reply), does not hold the next call, in debug mode neither, where calls have no limit.
TEST_F(Transport, DrainIsBriefInDebugModeToo) {
    ScriptServer server(Answering({ScriptServer::Reply("answered")}));
    const int socket = Open(server, true);
    t.ReplyPending = true; // nothing more is coming
    EXPECT_EQ(Call(socket), "answered");
    EXPECT_FALSE(t.ReplyPending);
    t.CloseTransport(socket);
}

// A limit of 0 still cancels (after a moment); the code is then the cancelled call's.
TEST_F(Transport, ZeroLimitCancelsToo) {
    Gate failed;
    ScriptServer server([&](ScriptServer& s) {
        const int fd = s.Accept();
        s.ReadRequest(fd);
        s.Send(fd, ScriptServer::Reply("accept"));
        s.ReadRequest(fd);
        failed.Wait();
        while (!s.ReadRequest(fd).isEmpty())
            s.Send(fd, ScriptServer::Reply(""));
    });
    const int socket = Open(server);
    const EBrokerError e = Raised([&] { Call(socket, QStringLiteral("X"), 0); });
    failed.Open();
    EXPECT_EQ(e.Code, 10004);
    EXPECT_EQ(e.Mnemonic, "WSAEINTR");
    EXPECT_TRUE(t.ReplyPending);
    t.CloseTransport(socket);
    EXPECT_FALSE(t.ReplyPending);
}

TEST_F(Transport, ServerClosesDuringReply) {
    ScriptServer server([](ScriptServer& s) {
        const int fd = s.Accept();
        s.ReadRequest(fd);
        s.Send(fd, ScriptServer::Reply("accept"));
        s.ReadRequest(fd);
        s.Send(fd, QByteArray("\0\0partial da", 12));
        s.Close(fd);
    });
    const int socket = Open(server);
    const EBrokerError e = Raised([&] { Call(socket); });
    EXPECT_EQ(e.Action, "connection lost");
    EXPECT_EQ(e.Code, 10054);
    t.CloseTransport(socket); // never raises, even on a dead connection
    EXPECT_FALSE(t.IsOpen);
}

// A server that never answers the good-bye must not hold the close for the call limit (nor
// without end in debug mode).
TEST_F(Transport, UnansweredGoodbyeDoesNotHoldTheClose) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "timed");
        std::atomic<bool> closedByClient{false};
        ScriptServer server([&](ScriptServer& s) {
            const int fd = s.Accept();
            s.ReadRequest(fd);
            s.Send(fd, ScriptServer::Reply("accept"));
            s.ReadRequest(fd);
            s.Send(fd, ScriptServer::Reply("done"));
            s.ReadRequest(fd); // the good-bye, left unanswered
            pollfd p{fd, POLLIN, 0};
            char c;
            closedByClient = ::poll(&p, 1, 90000) > 0 && ::recv(fd, &c, 1, 0) <= 0;
        });
        const int socket = Open(server, debug);
        EXPECT_EQ(Call(socket, QStringLiteral("X"), 300), "done");
        t.CloseTransport(socket);
        EXPECT_FALSE(t.IsOpen);
        server.Join();
        EXPECT_TRUE(closedByClient);
        EXPECT_EQ(server.Requests().value(2), Wire::DisconnectRequest(true));
    }
}

TEST_F(Transport, RefusedConnect) {
    for (bool backwardCompatible : {true, false}) {
        t.IsBackwardCompatible = backwardCompatible;
        const EBrokerError e = Raised(
            [&] { t.OpenTransport(false, "127.0.0.1", 30, ScriptServer::UnusedPort()); });
        EXPECT_EQ(e.Code, 10061);
        EXPECT_EQ(e.Action, "connect");
        EXPECT_EQ(e.Message(),
                  "Error encountered.\r\nFunction was: connect\r\nError was: WSAECONNREFUSED");
        EXPECT_FALSE(t.IsOpen);
    }
}

// Work set for the wait runs once, when the request has reached the server and before its
// reply (held back until then) is read; not again for the retries of an incomplete read nor
// for the next call.
TEST_F(Transport, WorkWhileAwaitingReplyRunsOnceBetweenRequestAndReply) {
    Gate worked;
    ScriptServer server([&](ScriptServer& s) {
        const int fd = s.Accept();
        s.ReadRequest(fd);
        s.Send(fd, ScriptServer::Reply("accept"));
        s.ReadRequest(fd);
        if (!worked.Wait(10)) return;
        s.Send(fd, ScriptServer::Reply("", "", "U411"));
        for (const char* data : {"fine", "next"}) {
            s.ReadRequest(fd);
            s.Send(fd, ScriptServer::Reply(data));
        }
        while (!s.ReadRequest(fd).isEmpty())
            s.Send(fd, ScriptServer::Reply(""));
    });
    const int socket = Open(server);
    int runs = 0;
    qsizetype requestsSeen = 0;
    SetWhileAwaitingReply([&] {
        ++runs;
        QElapsedTimer waited;
        waited.start();
        while (server.Requests().size() < 2 && waited.elapsed() < 10000)
            std::this_thread::yield();
        requestsSeen = server.Requests().size();
        worked.Open();
    });
    EXPECT_EQ(Call(socket), "fine");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(requestsSeen, 2); // the connect and this call's request
    EXPECT_EQ(Call(socket), "next");
    EXPECT_EQ(runs, 1);
    t.CloseTransport(socket);
}

// Work in the wait learns whether the reply has begun: not while the server holds it back, then
// so once it is sent; outside the wait, never.
TEST_F(Transport, WorkInTheWaitLearnsWhenTheReplyHasBegun) {
    Gate asked, answered;
    ScriptServer server([&](ScriptServer& s) {
        const int fd = s.Accept();
        s.ReadRequest(fd);
        s.Send(fd, ScriptServer::Reply("accept"));
        s.ReadRequest(fd);
        if (!asked.Wait(10)) return;
        s.Send(fd, ScriptServer::Reply("fine"));
        answered.Open();
        while (!s.ReadRequest(fd).isEmpty())
            s.Send(fd, ScriptServer::Reply(""));
    });
    const int socket = Open(server);
    bool before = true, after = false;
    SetWhileAwaitingReply([&] {
        before = AwaitedReplyHasBegun();
        asked.Open();
        answered.Wait(10);
        QElapsedTimer waited;
        waited.start();
        while (!(after = AwaitedReplyHasBegun()) && waited.elapsed() < 10000)
            std::this_thread::yield();
    });
    EXPECT_EQ(Call(socket), "fine");
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_FALSE(AwaitedReplyHasBegun());
    t.CloseTransport(socket);
}

// Work that raises fails its call once the call's reply has been read: the next call gets its
// own reply.
TEST_F(Transport, WorkThatRaisesFailsItsCallAfterTheReply) {
    ScriptServer server(Answering({ScriptServer::Reply("first"), ScriptServer::Reply("second")}));
    const int socket = Open(server);
    SetWhileAwaitingReply([] { throw std::runtime_error("work failed"); });
    EXPECT_THROW(Call(socket), std::runtime_error);
    EXPECT_EQ(Call(socket), "second");
    t.CloseTransport(socket);
}

// A request that cannot go out runs no work, and work a scope set and no exchange took is
// dropped at its end.
TEST_F(Transport, WorkWhileAwaitingReplyIsDroppedWhenNoRequestGoesOut) {
    ScriptServer server(Answering({ScriptServer::Reply("fine")}));
    const int socket = Open(server);
    int runs = 0;
    {
        const TWhileAwaitingReply work([&] { ++runs; });
        Raised([&] { Call(987654); });
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Call(socket), "fine");
    EXPECT_EQ(runs, 0);
    t.CloseTransport(socket);
}

// ---- Requests sent ahead ----

namespace {

// A server that answers each call with its procedure's name (the request bytes named by
// `names`), the first `u411` of them asking for the request again, and holds the reply to the
// call named `held` until `release` opens.
std::function<void(ScriptServer&)> AnsweringByName(QMap<QByteArray, QByteArray> names, int u411 = 0,
                                                   QByteArray held = {}, Gate* release = nullptr) {
    return [=](ScriptServer& s) {
        const int fd = s.Accept();
        s.ReadRequest(fd);
        s.Send(fd, ScriptServer::Reply("accept"));
        int retries = u411;
        for (;;) {
            const QByteArray request = s.ReadRequest(fd);
            if (request.isEmpty()) return;
            const QByteArray name = names.value(request, "?");
            if (retries > 0 && name != "?") {
                --retries;
                s.Send(fd, ScriptServer::Reply("", "", "U411"));
                continue;
            }
            if (name == held && release) release->Wait();
            s.Send(fd, ScriptServer::Reply(name));
        }
    };
}

class SentAhead : public Transport {
protected:
    QByteArray Request(const QString& name) {
        TParams params;
        return t.CallRequestBytes(name, params, QStringLiteral("0"));
    }
    QMap<QByteArray, QByteArray> Names() {
        QMap<QByteArray, QByteArray> names;
        for (const char* n : {"A", "B", "C", "X"})
            names[Request(n)] = n;
        return names;
    }
    // The names of the calls the server was sent after the connect (the good-bye as "BYE").
    QStringList SentNames(ScriptServer& server) {
        const QMap<QByteArray, QByteArray> names = Names();
        QStringList sent;
        for (const QByteArray& r : server.Requests().mid(1))
            sent << QString::fromLatin1(names.value(r, r.contains("#BYE#") ? "BYE" : "?"));
        return sent;
    }
};

} // namespace

// The calls sent ahead take their replies in turn without sending again; a call that is not the
// next one sent ahead makes the replies still to come be read and dropped, and goes out itself,
// as do the calls after it; the good-bye drops what is left.
TEST_F(SentAhead, RepliesAreTakenInTurnOrDropped) {
    struct Case {
        const char* name;
        QStringList calls;
        QStringList sent; // what the server was sent after A, B and C
    };
    const QList<Case> cases = {
        {"taken in turn", {"A", "B", "C"}, {"BYE"}},
        {"another call first", {"X", "A", "B"}, {"X", "A", "B", "BYE"}},
        {"one skipped", {"A", "C", "B"}, {"C", "B", "BYE"}},
        {"one left", {"A", "B"}, {"BYE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptServer server(AnsweringByName(Names()));
        const int socket = Open(server);
        ASSERT_TRUE(t.SendAhead(socket, {Request("A"), Request("B"), Request("C")}));
        EXPECT_EQ(SocketTable::RepliesSentAhead(socket), 3);
        for (const QString& call : c.calls)
            EXPECT_EQ(Call(socket, call), call.toLatin1());
        t.CloseTransport(socket);
        server.Join();
        EXPECT_EQ(SentNames(server), QStringList({"A", "B", "C"}) + c.sent);
    }
}

// A call sent ahead that the server asks for again goes out again after the replies of the
// others sent ahead, which are dropped; those calls are then sent when they come.
TEST_F(SentAhead, RequestAskedForAgainGoesOutAfterTheOthers) {
    ScriptServer server(AnsweringByName(Names(), 1));
    const int socket = Open(server);
    ASSERT_TRUE(t.SendAhead(socket, {Request("A"), Request("B"), Request("C")}));
    EXPECT_EQ(Call(socket, "A"), "A");
    EXPECT_EQ(Call(socket, "B"), "B");
    t.CloseTransport(socket);
    server.Join();
    EXPECT_EQ(SentNames(server), (QStringList{"A", "B", "C", "A", "B", "BYE"}));
}

// A call sent ahead whose reply comes too late fails; its reply, when it comes, is dropped and
// the next call takes the reply sent ahead for it.
TEST_F(SentAhead, LateReplyIsDroppedAndTheNextCallTakesItsOwn) {
    Gate release;
    ScriptServer server(AnsweringByName(Names(), 0, "A", &release));
    const int socket = Open(server);
    ASSERT_TRUE(t.SendAhead(socket, {Request("A"), Request("B")}));
    const EBrokerError e = Raised([&] { Call(socket, "A", 1); });
    EXPECT_EQ(e.Code, 10060);
    release.Open();
    EXPECT_EQ(Call(socket, "B"), "B");
    EXPECT_EQ(SocketTable::RepliesSentAhead(socket), 0);
    t.CloseTransport(socket);
    server.Join();
    EXPECT_EQ(SentNames(server), (QStringList{"A", "B", "BYE"}));
}

TEST_F(Transport, UnknownSocketHandle) {
    const EBrokerError e = Raised([&] { Call(987654); });
    EXPECT_EQ(e.Action, "send");
    EXPECT_EQ(e.Mnemonic, "WSAENOTSOCK");
}

// The callback dialect: after a refused single connection (or alone), the client announces a
// port, the server connects back and the session runs on that connection.
TEST_F(Transport, CallbackConnection) {
    struct Case {
        bool oldOnly;
        bool debug;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        ScriptServer server([&](ScriptServer& s) {
            if (!c.oldOnly) {
                const int first = s.Accept();
                s.ReadRequest(first);
                s.Close(first);
            }
            const int fd = s.Accept();
            const QByteArray connect = s.ReadRequest(fd);
            const int port = connect.split('^').value(2).toInt();
            s.Send(fd, ScriptServer::Reply("accept"));
            s.WaitClosed(fd);
            const int back = s.ConnectBack(port);
            s.ReadRequest(back);
            s.Send(back, ScriptServer::Reply("called back"));
            s.ReadRequest(back);
            s.Send(back, ScriptServer::Reply(""));
            s.WaitClosed(back);
        });
        ScriptedMessageBox box;
        TKRPWinsock w;
        w.OldConnectionOnly = c.oldOnly;
        const int socket = w.OpenTransport(c.debug, "127.0.0.1", 30, server.Port());
        EXPECT_TRUE(w.IsOpen);
        EXPECT_FALSE(w.IsNewStyle);
        EXPECT_EQ(w.MessagePrefix, "{KRP}");
        TParams params;
        params[0].Kind = literal;
        params[0].Value = "v";
        QString s1, s2;
        EXPECT_EQ(w.ExecuteCall(socket, "X", 30, params, "0", s1, s2), "called back");
        w.CloseTransport(socket);
        server.Join();

        const QList<QByteArray> requests = server.Requests();
        ASSERT_EQ(requests.size(), c.oldOnly ? 3 : 4);
        const QByteArray& connect = requests[requests.size() - 3];
        EXPECT_TRUE(connect.startsWith("{KRP}")) << connect.constData();
        EXPECT_EQ(connect.mid(5, 5).toInt(), connect.size() - 10);
        const QByteArray port = connect.split('^').value(2);
        EXPECT_TRUE(connect.contains("TCPconnect^127.0.0.1^" + port + "^"));
        EXPECT_EQ(requests[requests.size() - 2], Wire::CallbackCallRequest("0", "X", params));
        EXPECT_EQ(requests.last(), QByteArray("{KRP}0001000005#BYE#"));
        if (c.debug) {
            ASSERT_EQ(box.shown.size(), 1);
            EXPECT_EQ(box.shown[0].caption, "DUVUrizod Debug Info");
            EXPECT_EQ(box.shown[0].text,
                      "Start M job D EN^KRPTCP\r\nAddr = 127.0.0.1\r\nPort = " + QString(port));
        } else {
            EXPECT_TRUE(box.shown.isEmpty());
        }
    }
}

TEST_F(Transport, CallbackPortWithoutBackwardCompatibility) {
    ScriptServer server([](ScriptServer& s) {
        const int fd = s.Accept();
        s.ReadRequest(fd);
        s.Close(fd);
    });
    t.IsBackwardCompatible = false;
    const EBrokerError e = Raised([&] { Open(server); });
    EXPECT_EQ(e.Message(),
              "Broker requires a UCX or single connection protocol and this port uses the "
              "callback protocol.  The application is specified to be non-backwards compatible.  "
              "Installing patch KRP*1.1*35 and activating this port number for UCX connections "
              "will correct the problem.");
    EXPECT_FALSE(t.IsOpen);
}

TEST(SocketTableTest, HandlesNameSockets) {
    const int a = SocketTable::Add(std::make_unique<QTcpSocket>());
    const int b = SocketTable::Add(std::make_unique<QTcpSocket>());
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(SocketTable::Get(a), nullptr);
    SocketTable::Close(a);
    EXPECT_EQ(SocketTable::Get(a), nullptr);
    EXPECT_NE(SocketTable::Get(b), nullptr);
    SocketTable::Close(b);
    SocketTable::Close(b); // closing twice is harmless
    EXPECT_EQ(SocketTable::Get(0), nullptr);
}
