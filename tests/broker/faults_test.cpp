// The broker and its call layer against the training server's fault rules.

#include "broker.h"
#include "callhistory.h"
#include "calllayer.h"
#include "messagebox.h"
#include "scriptserver.h"
#include "settings.h"
#include "signon.h"
#include "simserver.h"

#include <QSettings>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using testsupport::JournalEntry;
using testsupport::SimServer;

// Readable test output for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString kContext = QStringLiteral("QVZT ANTICOAGULATION CONTEXT");

class BrokerFaultsTest : public ::testing::Test {
protected:
    BrokerFaultsTest() {
        for (auto scope : {QSettings::SystemScope, QSettings::UserScope})
            QSettings(QSettings::IniFormat, scope, "Norvane", "Registry").clear();
        ResetBroker();
        ClearCallLog();
        SetSignonDelegate(&codes);
        SetServerChoice({});
    }
    ~BrokerFaultsTest() override {
        ResetBroker();
        ClearCallLog();
        SetSignonDelegate(nullptr);
        SetTerminateHook({});
    }
    void SetUp() override { ASSERT_TRUE(server.ok()) << server.error().toStdString(); }

    bool Open(int port = 0) {
        return OpenSession(kContext,
                           {"S=127.0.0.1", "P=" + QString::number(port ? port : server.port())});
    }
    // The procedures the server answered since entry `from` of its journal.
    QStringList NamesSince(int from) const {
        QStringList names;
        for (const JournalEntry& e : server.journal().mid(from))
            names << e.procedure;
        return names;
    }

    SimServer server;
    TCodesSignonDelegate codes{"PHARM1", "COUMADIN1"};
    ScriptedMessageBox boxes;
};

// The error raised by f, or a failure when it raises none.
EBrokerError Raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const EBrokerError& e) {
        return e;
    }
    ADD_FAILURE() << "no EBrokerError";
    return EBrokerError({});
}

QString DirectCall(const QString& name) {
    DIRAVOVOZerivu& broker = EnsureBroker();
    broker.SetRemoteProcedure(name);
    broker.Call();
    return broker.Results().value(0);
}

} // namespace

// After the connection is lost, the next call, made through the call layer or on the broker
// itself (as the filing is), signs on again on a new connection, selects the context that was
// current and then runs: it neither reports success without running nor fails for want of
// the context.
TEST_F(BrokerFaultsTest, CallAfterALostConnectionSignsOnAgainAndRecreatesTheContext) {
    struct Case {
        const char* name;
        std::function<QString(const QString&)> call;
    };
    const QList<Case> cases = {
        {"call layer", [](const QString& name) { return CallRemoteValue(name); }},
        {"direct", DirectCall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBroker();
        ASSERT_TRUE(Open());
        const QString provider = c.call("QVZT PROVIDER");
        ASSERT_FALSE(provider.isEmpty());
        const qint64 firstConnection = server.journal().last().connection;

        server.addFault("QVZT PROVIDER:close-mid-reply:1");
        const EBrokerError lost = Raised([&] { c.call("QVZT PROVIDER"); });
        EXPECT_EQ(lost.Action, "connection lost");
        EXPECT_FALSE(EnsureBroker().Connected());

        const int before = server.journal().size();
        EXPECT_EQ(c.call("QVZT PROVIDER"), provider);
        const QList<JournalEntry> after = server.journal().mid(before);
        ASSERT_FALSE(after.isEmpty());
        const QStringList names = NamesSince(before);
        EXPECT_TRUE(names.contains("KLS AV CODE")) << names.join(", ").toStdString();
        EXPECT_EQ(names.last(), "QVZT PROVIDER");
        EXPECT_EQ(after.last().context, kContext);
        EXPECT_FALSE(after.last().failed) << after.last().error.toStdString();
        EXPECT_NE(after.last().connection, firstConnection);
        EXPECT_EQ(EnsureBroker().CurrentContext, kContext);
        EXPECT_TRUE(boxes.shown.isEmpty());
        server.clearFaults();
    }
}

// When the new connection cannot be made, the call fails with the connection error (which
// names the server and port) instead of reporting success.
TEST_F(BrokerFaultsTest, CallAfterALostConnectionFailsWhenTheServerIsGone) {
    ASSERT_TRUE(Open());
    server.addFault("QVZT PROVIDER:close-mid-reply:1");
    Raised([] { CallRemoteValue("QVZT PROVIDER"); });
    server.stop();
    const EBrokerError e = Raised([] { CallRemote("QVZT1 UNLOCK", {QStringLiteral("100")}); });
    EXPECT_EQ(e.Code, 10061);
    EXPECT_TRUE(
        e.Message().contains("Server: 127.0.0.1\r\nPort: " + QString::number(server.port())))
        << e.Message().toStdString();
    EXPECT_TRUE(EnsureBroker().Results().isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty()); // the caller shows it, once
}

// A connect that fails names the server and port it tried, in the box and in the broker's
// error text.
TEST_F(BrokerFaultsTest, FailedConnectNamesTheServerAndPort) {
    const int port = ScriptServer::UnusedPort();
    EXPECT_FALSE(Open(port));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_EQ(boxes.shown[0].text,
              "Error encountered.\r\nFunction was: connect\r\nError was: WSAECONNREFUSED\r\n\r\n"
              "Server: 127.0.0.1\r\nPort: " +
                  QString::number(port));
    EXPECT_EQ(EnsureBroker().BrokerErrorText, boxes.shown[0].text);
}

// A reply larger than the bound set in the settings fails its call with a clear error and
// closes the connection; the next call connects again.
TEST_F(BrokerFaultsTest, ReplyOverTheSetBoundFailsAndTheNextCallReconnects) {
    Registry::WriteString(Registry::LocalMachine, Registry::kBrokerKey, "MaxReplySize", "4000");
    ASSERT_EQ(server.admin({"--set", "signon.intro=" + QString(6000, 'w')}), 0);
    ASSERT_TRUE(Open());
    EXPECT_EQ(EnsureBroker().MaxReplySize, 4000);
    const EBrokerError e = Raised([] { CallRemote("KLS INTRO MSG"); });
    EXPECT_EQ(e.Message(), "Error encountered.\r\nFunction was: recv\r\nError was: Reply larger "
                           "than 4000 bytes; the connection was closed.");
    EXPECT_FALSE(EnsureBroker().Connected());
    EXPECT_FALSE(CallRemoteValue("QVZT PROVIDER").isEmpty());
    EXPECT_TRUE(EnsureBroker().Connected());
}
