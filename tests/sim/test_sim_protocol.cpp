// The training server as a process, spoken to byte by byte: both dialects, broken requests,
// several workstations, fault rules, the journal and the admin options.

#include "encrypt.h"
#include "qtprint.h"
#include "simserver.h"
#include "wireclient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace simtest;
using testsupport::SimServer;

namespace {

const QString kContext = "QVZT ANTICOAGULATION CONTEXT";

class ProtocolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SimServer::Options options;
        options.serveArgs = {"--request-timeout", "1500"};
        server = new SimServer(options);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        server->clearFaults();
    }
    // A new signed-on workstation in the context.
    void OpenSignedOn(WireClient& c) {
        ASSERT_TRUE(c.Open(server->port()));
        ASSERT_EQ(c.SignOn("PHARM1", "COUMADIN1").value(0), "10");
        ASSERT_EQ(c.CreateContext(kContext).Lines(), QStringList{"1"});
    }
    // The server still serves a new workstation.
    void ExpectServing() {
        WireClient c;
        ASSERT_TRUE(c.Open(server->port()));
        EXPECT_EQ(c.Call("KRP IM HERE").Lines(), QStringList{"1"});
    }
    static SimServer* server;
};

SimServer* ProtocolTest::server = nullptr;

} // namespace

TEST_F(ProtocolTest, SingleConnectionConnectCallAndGoodbye) {
    WireClient c;
    ASSERT_TRUE(c.Connect(server->port()));
    const Reply accept = c.Exchange(SingleConnect());
    EXPECT_TRUE(accept.complete);
    EXPECT_EQ(accept.segmentOne, "");
    EXPECT_EQ(accept.data, "accept");
    const Reply here = c.Call("KRP IM HERE");
    EXPECT_EQ(here.segmentOne, "");
    EXPECT_EQ(here.segmentTwo, "");
    EXPECT_EQ(here.data, "1");
    const Reply setup = c.Call("KLS SIGNON SETUP", {Lit(Encrypt("S-1-5-1"))});
    EXPECT_EQ(setup.Lines().value(3), QString::number(server->port()));
    const Reply bye = c.Exchange(SingleBye());
    EXPECT_TRUE(bye.complete);
    EXPECT_TRUE(c.Closed());
}

TEST_F(ProtocolTest, CallbackDialectConnectsBackAndServesCalls) {
    WireClient c;
    QString error;
    ASSERT_TRUE(c.OpenCallback(server->port(), &error)) << error.toStdString();
    EXPECT_EQ(c.SignOn("PHARM1", "COUMADIN1").value(0), "10");
    EXPECT_EQ(c.CreateContext(kContext).Lines(), QStringList{"1"});
    EXPECT_EQ(c.Call("KLS GET USER INFO").Lines().value(1), "CARTER,DANA");
    EXPECT_EQ(c.Call("KRP IM HERE", {Lit("x"), List({{"1", "a"}, {"2", ""}})}).data, "1");
    EXPECT_TRUE(c.Exchange(CallbackBye()).complete);
    EXPECT_TRUE(c.Closed());

    const auto calls = server->calls("KRP IM HERE");
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last().Entries(1), (QList<QPair<QString, QString>>{{"1", "a"}, {"2", ""}}));
    EXPECT_EQ(calls.last().user, "10");
    EXPECT_EQ(calls.last().context, kContext);
}

TEST_F(ProtocolTest, CallbackToAnotherHostIsRefused) {
    WireClient c;
    ASSERT_TRUE(c.Connect(server->port()));
    const Reply r = c.Exchange(CallbackConnect("192.0.2.10", 4000));
    EXPECT_FALSE(r.segmentOne.isEmpty());
    EXPECT_NE(r.data, "accept");
    EXPECT_TRUE(c.Closed());
    ExpectServing();
}

// A workstation on the server's own machine may announce the address its host name gives,
// which is one of this machine's addresses though it connected over the loopback interface.
TEST_F(ProtocolTest, CallbackToAnotherAddressOfTheSameMachine) {
    QHostAddress own;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) own = a;
    if (own.isNull()) GTEST_SKIP() << "no address beside the loopback interface";
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(own, 0));
    WireClient c;
    ASSERT_TRUE(c.Connect(server->port()));
    const Reply r = c.Exchange(CallbackConnect(own.toString(), listener.serverPort()));
    ASSERT_EQ(r.data, "accept") << r.segmentOne.toStdString();
    ASSERT_TRUE(listener.waitForNewConnection(30000));
    std::unique_ptr<QTcpSocket> back(listener.nextPendingConnection());
    back->setParent(nullptr);
    back->write(CallbackCall("KRP IM HERE"));
    EXPECT_EQ(ReadReply(*back).data, "1");
}

TEST_F(ProtocolTest, BrokenRequestsNeverStopTheServer) {
    { // not the protocol at all: an error text, then the connection is closed
        WireClient c;
        ASSERT_TRUE(c.Connect(server->port()));
        const Reply r = c.Exchange("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_FALSE(r.segmentOne.isEmpty());
        EXPECT_TRUE(c.Closed());
    }
    ExpectServing();
    { // a readable frame with broken parameters: "U411", and the connection goes on
        WireClient c;
        ASSERT_TRUE(c.Open(server->port()));
        const Reply r = c.Exchange("[KRP]11302" + SPack("0") + SPack("KRP IM HERE") + "59f\x04");
        EXPECT_EQ(r.segmentTwo, "U411");
        EXPECT_EQ(c.Call("KRP IM HERE").data, "1");
    }
    { // longer than any request may be
        WireClient c;
        ASSERT_TRUE(c.Open(server->port()));
        QByteArray huge = "[KRP]11302" + SPack("0") + SPack("X") + "5";
        const QByteArray literal = "0" + LPack(QByteArray(999, 'a')) + "f";
        while (huge.size() < 1100 * 1024)
            huge += literal;
        c.Socket().write(huge);
        EXPECT_TRUE(c.Closed());
    }
    ExpectServing();
    { // half a request, then the workstation vanishes
        WireClient c;
        ASSERT_TRUE(c.Open(server->port()));
        c.Write(SingleCall("KRP IM HERE").left(9));
        c.Socket().abort();
    }
    ExpectServing();
    { // half a request that never ends: dropped after the request time-out
        WireClient c;
        ASSERT_TRUE(c.Open(server->port()));
        c.Write(SingleCall("KRP IM HERE").left(12));
        const Reply r = ReadReply(c.Socket(), 60000);
        EXPECT_TRUE(r.segmentOne.contains("timed out")) << r.segmentOne.toStdString();
        EXPECT_TRUE(c.Closed());
    }
    ExpectServing();
}

TEST_F(ProtocolTest, RequestsInTinyPiecesAndSeveralWorkstationsAtOnce) {
    WireClient a, b, cb;
    OpenSignedOn(a);
    ASSERT_TRUE(b.Open(server->port()));
    const QString multi = b.SignOn("MULTI1", "DIVISION1").value(0);
    ASSERT_NE(multi, "0");
    QString error;
    ASSERT_TRUE(cb.OpenCallback(server->port(), &error)) << error.toStdString();
    const QString nurse = cb.SignOn("NURSE1", "HEPARIN1").value(0);
    ASSERT_NE(nurse, "0");
    ASSERT_NE(nurse, multi);

    const QByteArray request = SingleCall("KLS GET USER INFO");
    for (char ch : request) // one byte at a time
        a.Write(QByteArray(1, ch));
    EXPECT_EQ(ReadReply(a.Socket()).Lines().value(0), "10");
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(b.Call("KLS GET USER INFO").Lines().value(0), multi);
        EXPECT_EQ(a.Call("KLS GET USER INFO").Lines().value(0), "10");
        EXPECT_EQ(cb.Call("KLS GET USER INFO").Lines().value(0), nurse);
    }
    // Two requests in one write are answered in order.
    a.Write(SingleCall("KRP IM HERE") + SingleCall("KRP GET BROKER INFO"));
    EXPECT_EQ(ReadReply(a.Socket()).data, "1");
    EXPECT_EQ(ReadReply(a.Socket()).data, "180");
}

TEST_F(ProtocolTest, FaultsOfEveryKind) {
    WireClient c;
    OpenSignedOn(c);
    struct Case {
        QString rule;
        QString segmentOne, segmentTwo;
        QByteArray data;
    };
    const QList<Case> cases = {
        {"KRP IM HERE:u411:2", "", "U411", ""},
        {"KRP IM HERE:server-error:Nothing here: at all", "", "", "\x18Nothing here: at all"},
        {"KRP IM HERE:seg1:Call refused", "Call refused", "", ""},
    };
    for (const Case& f : cases) {
        server->clearFaults();
        server->addFault(f.rule);
        const Reply r = c.Call("KRP IM HERE");
        EXPECT_EQ(r.segmentOne, f.segmentOne) << f.rule.toStdString();
        EXPECT_EQ(r.segmentTwo, f.segmentTwo) << f.rule.toStdString();
        EXPECT_EQ(r.data, f.data) << f.rule.toStdString();
        EXPECT_EQ(c.Call("KRP GET BROKER INFO").data, "180") << "only the named procedure";
    }
    // The count: "u411:2" answers U411 twice, then the procedure runs.
    server->clearFaults();
    server->addFault("KRP IM HERE:u411:2");
    EXPECT_EQ(c.Call("KRP IM HERE").segmentTwo, "U411");
    EXPECT_EQ(c.Call("KRP IM HERE").segmentTwo, "U411");
    EXPECT_EQ(c.Call("KRP IM HERE").data, "1");
    const auto u411 = server->calls("KRP IM HERE");
    ASSERT_GE(u411.size(), 3);
    EXPECT_TRUE(u411[u411.size() - 2].failed);
    EXPECT_FALSE(u411.last().failed);

    // A delayed reply holds up only its own workstation.
    server->clearFaults();
    server->addFault("KLS INTRO MSG:delay:4000:1");
    c.Write(SingleCall("KLS INTRO MSG"));
    WireClient other;
    ASSERT_TRUE(other.Open(server->port()));
    EXPECT_EQ(other.Call("KRP IM HERE").data, "1");
    EXPECT_EQ(c.Socket().bytesAvailable(), 0);
    const Reply delayed = ReadReply(c.Socket(), 60000);
    EXPECT_TRUE(delayed.complete);
    EXPECT_TRUE(delayed.data.contains("https://"));

    // The workstation leaving while its reply is delayed harms nobody.
    {
        WireClient gone;
        ASSERT_TRUE(gone.Open(server->port()));
        server->addFault("KRP GET BROKER INFO:delay:300:1");
        gone.Write(SingleCall("KRP GET BROKER INFO"));
        gone.Socket().abort();
    }
    EXPECT_EQ(c.Call("KLS INTRO MSG").complete, true);
    ExpectServing();

    // Half a reply, then the connection closes.
    server->addFault("KLS INTRO MSG:close-mid-reply:1");
    const Reply cut = c.Call("KLS INTRO MSG");
    EXPECT_FALSE(cut.complete);
    EXPECT_TRUE(cut.closed);
    ExpectServing();
}

TEST_F(ProtocolTest, RequestsPilingUpBehindADelayedReplyAreNotHeldWithoutLimit) {
    server->addFault("KLS INTRO MSG:delay:120000:1");
    WireClient c;
    ASSERT_TRUE(c.Open(server->port()));
    c.Write(SingleCall("KLS INTRO MSG"));
    // Far more than any request may be, in complete requests that the server must not answer
    // before the delayed one.
    const QByteArray call = SingleCall("KRP IM HERE");
    QByteArray flood;
    while (flood.size() < 3 * 1024 * 1024)
        flood += call;
    c.Socket().write(flood);
    EXPECT_TRUE(c.Closed(60000));
    ExpectServing();
}

TEST_F(ProtocolTest, RefusedSingleConnectionLeavesTheCallbackDialect) {
    server->addFault("*:refuse-krp-connect:1");
    WireClient refused;
    ASSERT_TRUE(refused.Connect(server->port()));
    const Reply r = refused.Exchange(SingleConnect());
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(r.closed);
    WireClient fallback;
    QString error;
    EXPECT_TRUE(fallback.OpenCallback(server->port(), &error)) << error.toStdString();
    EXPECT_EQ(fallback.Call("KRP IM HERE").data, "1");
    ExpectServing(); // the count is used up
}

// The serving process copies its log into the database file itself as it goes, instead of
// leaving that to whichever call fills the log: a copy of the database file alone soon holds
// what a call stored.
TEST(SimServerProcess, WhatACallStoresSoonReachesTheDatabaseFile) {
    SimServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    WireClient c;
    ASSERT_TRUE(c.Open(server.port()));
    ASSERT_EQ(c.SignOn("PHARM1", "COUMADIN1").value(0), "10");
    ASSERT_EQ(c.CreateContext("QVZT ANTICOAGULATION CONTEXT").data, "1");
    ASSERT_EQ(c.Call("QVZT1 LOCK", {Lit("100^10")}).Lines().value(0), "1");

    auto lockedInTheFile = [&] {
        const QString copy = server.dir() + "/copy.db";
        QFile::remove(copy);
        QFile::remove(copy + "-wal");
        if (!QFile::copy(server.dbPath(), copy)) return false;
        bool found = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "copy");
            db.setDatabaseName(copy);
            if (db.open()) {
                QSqlQuery q(db);
                found = q.exec("SELECT duz FROM locks WHERE dfn = '100'") && q.next() &&
                        q.value(0).toString() == "10";
            }
        }
        QSqlDatabase::removeDatabase("copy");
        return found;
    };
    QElapsedTimer t;
    t.start();
    while (!lockedInTheFile() && t.elapsed() < 10000)
        QThread::msleep(100);
    EXPECT_TRUE(lockedInTheFile());
}

// Stopped while workstations are connected, the server closes them and ends normally.
TEST(SimServerProcess, StopsCleanlyWithWorkstationsConnected) {
    QTemporaryDir dir;
    QProcess server;
    server.start(SimServer::programPath(),
                 {"--db", dir.filePath("t.db"), "--init-demo", "--set", "signon.hash-cost=1000",
                  "--port", "0", "--port-file", dir.filePath("port")});
    QElapsedTimer t;
    t.start();
    while (QFileInfo(dir.filePath("port")).size() == 0 && t.elapsed() < 30000)
        QThread::msleep(20);
    QFile portFile(dir.filePath("port"));
    ASSERT_TRUE(portFile.open(QIODevice::ReadOnly));
    const quint16 port = quint16(portFile.readAll().trimmed().toUInt());
    std::vector<std::unique_ptr<WireClient>> workstations;
    for (const char* from : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"})
        for (int i = 0; i < 5; ++i) {
            workstations.push_back(std::make_unique<WireClient>());
            ASSERT_TRUE(workstations.back()->Open(port, from));
        }
    ASSERT_EQ(workstations.front()->SignOn("PHARM1", "COUMADIN1").value(0), "10");
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(30000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0) << server.readAllStandardError().toStdString();
}

TEST(SimServerProcess, CommandLineFaultsAdminOptionsAndPersistence) {
    SimServer::Options options;
    options.serveArgs = {"--fault", "KRP IM HERE:seg1:from the command line:1"};
    SimServer server(options);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    {
        WireClient c;
        ASSERT_TRUE(c.Open(server.port()));
        EXPECT_EQ(c.Call("KRP IM HERE").segmentOne, "from the command line");
        EXPECT_EQ(c.Call("KRP IM HERE").data, "1");
        // Admin options work beside the running server.
        ASSERT_EQ(server.admin({"--set", "broker.keepalive=300"}), 0);
        EXPECT_EQ(c.Call("KRP GET BROKER INFO").data, "300");
        ASSERT_EQ(c.SignOn("PHARM1", "COUMADIN1").value(0), "10");
        const QString change =
            Encrypt("COUMADIN1") + "^" + Encrypt("WARFARIN22") + "^" + Encrypt("WARFARIN22");
        EXPECT_EQ(c.Call("KLS CVC", {Lit(change)}).Lines(), QStringList{"0"});
    }
    EXPECT_NE(server.admin({"--select-patient", "NOSUCHCODE", "100"}), 0);
    EXPECT_EQ(server.admin({"--select-patient", "PHARM1", "101"}), 0);
    EXPECT_EQ(server.admin({"--known-account", "S-1-5-21-9", "PHARM1"}), 0);
    EXPECT_EQ(server.admin({"--refuse-signon", "ADAMS1", "--expire-verify", "ADAMS1"}), 0);
    EXPECT_NE(server.admin({"--init-demo"}), 0) << "an existing site is never overwritten";
    QString users;
    ASSERT_EQ(server.admin({"--list-users"}, &users), 0);
    EXPECT_TRUE(users.contains("CARTER,DANA"));
    EXPECT_FALSE(users.contains("COUMADIN1") || users.contains("WARFARIN22"));

    server.stop();
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    WireClient c;
    ASSERT_TRUE(c.Open(server.port()));
    EXPECT_EQ(c.SignOn("PHARM1", "COUMADIN1").value(0), "0");
    EXPECT_EQ(c.SignOn("PHARM1", "WARFARIN22").value(0), "10");
    const QStringList adams = c.SignOn("ADAMS1", "PROVIDER1");
    EXPECT_EQ(adams.value(1), "1") << "refused by the server";
    ASSERT_EQ(server.admin({"--allow-signon", "ADAMS1"}), 0);
    EXPECT_EQ(c.SignOn("ADAMS1", "PROVIDER1").value(2), "1") << "verify code expired";
    WireClient known;
    ASSERT_TRUE(known.Open(server.port()));
    EXPECT_EQ(known.Call("KLS SIGNON SETUP", {Lit(Encrypt("S-1-5-21-9"))}).Lines().value(5), "1");
    EXPECT_EQ(known.Call("KLS GET USER INFO").Lines().value(0), "10");

    // The journal survives the restart, with the scrambled codes as sent and connections apart.
    const auto journal = server.journal();
    ASSERT_FALSE(journal.isEmpty());
    QSet<qint64> connections;
    for (const auto& e : journal) {
        connections.insert(e.connection);
        for (const QJsonValue& p : e.params)
            EXPECT_FALSE(p.toObject().value("value").toString().contains("WARFARIN22"));
    }
    EXPECT_GE(connections.size(), 3);
    EXPECT_EQ(server.calls("KLS CVC").size(), 1);
}

namespace {

// A server of its own with these serving options.
std::unique_ptr<SimServer> ServerWith(const QStringList& serveArgs) {
    SimServer::Options options;
    options.serveArgs = serveArgs;
    return std::make_unique<SimServer>(options);
}

QByteArray WrongSignOn(int i) {
    return SingleCall("KLS AV CODE", {Lit(Encrypt(QStringLiteral("PHARM1;WRONG%1").arg(i)))});
}

// A normal workstation signs on and calls.
void ExpectSignOnAndCall(quint16 port, const QString& from = {}) {
    WireClient c;
    ASSERT_TRUE(c.Open(port, from));
    ASSERT_EQ(c.SignOn("PHARM1", "COUMADIN1").value(0), "10");
    ASSERT_EQ(c.CreateContext(kContext).Lines(), QStringList{"1"});
    EXPECT_EQ(c.Call("QVZT PROVIDER").Lines().value(0).section('^', 0, 0), "10");
}

} // namespace

// Guessing in bulk: the third wrong sign-on is answered as refused and the connection closed,
// so the other 197 are never tried; the user's count and the journal tell of it.
TEST(SimServerLimits, TwoHundredWrongSignOnsInOneWriteEndAfterTheThird) {
    SimServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    WireClient c;
    ASSERT_TRUE(c.Open(server.port()));
    QByteArray burst;
    for (int i = 0; i < 200; ++i)
        burst += WrongSignOn(i);
    c.Write(burst);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ReadReply(c.Socket()).Lines().value(1), "0") << i;
    const Reply third = ReadReply(c.Socket());
    EXPECT_EQ(third.Lines().value(1), "1");
    EXPECT_TRUE(third.Lines().value(3).contains("Too many")) << third.data.toStdString();
    EXPECT_TRUE(c.Closed());
    EXPECT_EQ(server.calls("KLS AV CODE").size(), 3);
    QString users;
    ASSERT_EQ(server.admin({"--list-users"}, &users), 0);
    EXPECT_TRUE(users.contains("3-failed-signons")) << users.toStdString();
    ExpectSignOnAndCall(server.port());
}

// Beyond the connections one workstation may hold, and beyond all the server serves, a new
// connection is told why it is refused; a connection that ends makes room.
TEST(SimServerLimits, ConnectionsBeyondTheCapsAreRefusedClearly) {
    auto server = ServerWith({"--max-connections", "3", "--max-per-address", "2"});
    ASSERT_TRUE(server->ok()) << server->error().toStdString();
    const quint16 port = server->port();
    auto refusal = [&](const QString& from) {
        WireClient c;
        if (!c.Connect(port, "127.0.0.1", from)) return QStringLiteral("no connection");
        const Reply r = c.Exchange(SingleConnect());
        EXPECT_TRUE(c.Closed());
        return r.data.startsWith('\x18') ? QString::fromLatin1(r.data.mid(1)) : QString();
    };
    auto a1 = std::make_unique<WireClient>();
    WireClient a2, b1;
    ASSERT_TRUE(a1->Open(port, "127.0.0.1"));
    ASSERT_TRUE(a2.Open(port, "127.0.0.1"));
    EXPECT_TRUE(refusal("127.0.0.1").contains("from this workstation"));
    ASSERT_TRUE(b1.Open(port, "127.0.0.2"));
    const QString full = refusal("127.0.0.3");
    EXPECT_TRUE(full.contains("as many connections as it may (3)")) << full.toStdString();
    a1->Exchange(SingleBye());
    EXPECT_TRUE(a1->Closed());
    a1.reset();
    // The server counts the connection gone once it has seen it close.
    QString later;
    for (int i = 0; i < 100; ++i) {
        WireClient c;
        if (c.Open(port, "127.0.0.1")) {
            later = "accepted";
            break;
        }
        QThread::msleep(50);
    }
    EXPECT_EQ(later, "accepted");
}

// A connection that never signs on is closed once it has been idle for the sign-on time-out,
// with the reason; a signed-on one stays.
TEST(SimServerLimits, ConnectionsThatNeverSignOnAreClosedWhenIdle) {
    auto server = ServerWith({"--signon-timeout", "1000"});
    ASSERT_TRUE(server->ok()) << server->error().toStdString();
    WireClient signedOn, idle;
    ASSERT_TRUE(signedOn.Open(server->port()));
    ASSERT_EQ(signedOn.SignOn("PHARM1", "COUMADIN1").value(0), "10");
    ASSERT_TRUE(idle.Open(server->port()));
    const Reply closing = ReadReply(idle.Socket(), 60000);
    EXPECT_TRUE(closing.segmentOne.contains("no sign-on")) << closing.segmentOne.toStdString();
    EXPECT_TRUE(idle.Closed());
    EXPECT_EQ(signedOn.Call("KRP IM HERE").data, "1");
}

// One byte now and then does not keep a request alive: the time-out runs from its first byte.
TEST(SimServerLimits, ARequestSentByteByByteTimesOutFromItsFirstByte) {
    auto server = ServerWith({"--request-timeout", "1000"});
    ASSERT_TRUE(server->ok()) << server->error().toStdString();
    WireClient c;
    ASSERT_TRUE(c.Open(server->port()));
    const QByteArray request = SingleCall("KRP IM HERE", {Lit(QString(999, 'x'))});
    bool closed = false;
    for (qsizetype i = 0; i < request.size() - 1 && !closed; ++i) {
        c.Socket().write(request.mid(i, 1));
        c.Socket().waitForBytesWritten(1000);
        // Far more often than the time-out: the old clock, restarted by each byte, never ran out.
        if (c.Socket().waitForReadyRead(200) || c.Socket().state() != QTcpSocket::ConnectedState)
            closed = true;
    }
    ASSERT_TRUE(closed) << "still open after the whole request but its last byte";
    const Reply r = ReadReply(c.Socket(), 30000);
    EXPECT_TRUE(r.segmentOne.contains("timed out")) << r.segmentOne.toStdString();
    EXPECT_TRUE(c.Closed());
}

// A sign-on's code hash, however costly, is made beside the thread that serves the others.
TEST(SimServerLimits, ACodeHashHoldsUpOnlyItsOwnWorkstation) {
    SimServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // Each check of a code that names nobody costs a hash of this many iterations (a second or
    // more).
    ASSERT_EQ(server.admin({"--set", "signon.hash-cost=5000000"}), 0);
    WireClient guessing, other;
    ASSERT_TRUE(guessing.Open(server.port()));
    ASSERT_TRUE(other.Open(server.port()));
    guessing.Write(SingleCall("KLS AV CODE", {Lit(Encrypt("NOBODY1;NOTHING1"))}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(other.Call("KRP IM HERE").data, "1");
    EXPECT_FALSE(guessing.Socket().waitForReadyRead(0)) << "answered before the others";
    EXPECT_EQ(ReadReply(guessing.Socket(), 600000).Lines().value(0), "0");
}
