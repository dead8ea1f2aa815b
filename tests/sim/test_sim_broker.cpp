// Conformance of the training server with the client's own broker: both dialects, sign-on
// paths, contexts and every fault kind as the broker experiences them.

#include "settings.h"
#include "broker.h"
#include "brokererror.h"
#include "encrypt.h"
#include "qtprint.h"
#include "signon.h"
#include "simserver.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::SimServer;

namespace {

const QString kContext = "QVZT ANTICOAGULATION CONTEXT";

// The tests share one server, so its call journal and the changes made to its users carry over
// from one test to the next. Faults and sign-on codes are set up afresh for each test.
class BrokerConformance : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new SimServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        // A counted fault that one test did not use up would otherwise strike in the next.
        server->clearFaults();
        // The delegate is a member of this fixture object, and googletest makes a new object for
        // each test. TearDown must therefore unregister it before it is destroyed.
        SetSignonDelegate(&codes);
    }
    void TearDown() override { SetSignonDelegate(nullptr); }

    std::unique_ptr<TDUVUrizod> Broker(const QString& access = "PHARM1",
                                       const QString& verify = "COUMADIN1") {
        // The codes go into the shared delegate, not into the broker. The latest call of this
        // function decides the codes for any later sign-on, also when an older broker connects
        // again.
        codes.AccessCode = access;
        codes.VerifyCode = verify;
        auto broker = std::make_unique<TDUVUrizod>();
        broker->SetServer("127.0.0.1");
        // The broker is returned unconnected, so a test can still choose the dialect or add a
        // fault before SetConnected.
        broker->ListenerPort = server->port();
        return broker;
    }
    // Runs a procedure without parameters; the error code (0 when it succeeded).
    static int CallCode(TDUVUrizod& b, const QString& name, QString* action = nullptr) {
        b.SetRemoteProcedure(name);
        try {
            b.Call();
            return 0;
        } catch (const EBrokerError& e) {
            // Written only on failure. A test that reuses the variable clears it first, or it
            // would read the text of an earlier error.
            if (action) *action = e.Action;
            // An error that carries code 0 becomes -1, so that 0 can only mean success.
            return e.Code ? e.Code : -1;
        }
    }

    TCodesSignonDelegate codes;
    static SimServer* server;
};

SimServer* BrokerConformance::server = nullptr;

} // namespace

TEST_F(BrokerConformance, SignsOnCreatesTheContextAndCallsInBothDialects) {
    for (bool callbackOnly : {false, true}) {
        auto b = Broker();
        // Has to be set before connecting, because the dialect is settled then: false ends with
        // the prefix "[KRP]", true with "{KRP}".
        b->OldConnectionOnly = callbackOnly;
        ASSERT_NO_THROW(b->SetConnected(true));
        EXPECT_EQ(b->MessagePrefix, callbackOnly ? "{KRP}" : "[KRP]");
        EXPECT_EQ(b->User().DUZ, "10");
        EXPECT_EQ(b->User().Name, "CARTER,DANA");
        EXPECT_TRUE(b->CreateContext(kContext));
        EXPECT_EQ(b->CurrentContext, kContext);

        b->SetRemoteProcedure("KRP IM HERE");
        b->Param(0).Kind = literal;
        b->Param(0).Value = "x";
        b->Param(1).Kind = list;
        // The subscripts are set out of order and one value is empty. The journal must show the
        // entries as they were set, neither sorted nor with the empty one dropped.
        b->Param(1).Mult.Set("(1202)", "first");
        b->Param(1).Mult.Set("2", "");
        b->Param(1).Mult.Set("1", "a^b");
        b->Call();
        EXPECT_EQ(b->Results(), QStringList{"1"});
        b->SetConnected(false);

        const auto calls = server->calls("KRP IM HERE");
        ASSERT_FALSE(calls.isEmpty());
        // The journal also holds the call of the first round, so the last one is looked at.
        EXPECT_EQ(calls.last().Value(0), "x");
        EXPECT_EQ(calls.last().Entries(1),
                  (QList<QPair<QString, QString>>{{"(1202)", "first"}, {"2", ""}, {"1", "a^b"}}));
        EXPECT_EQ(calls.last().context, kContext);
    }
}

TEST_F(BrokerConformance, SignOnPaths) {
    {
        auto b = Broker("PHARM1", "WRONGCODE1");
        try {
            b->SetConnected(true);
            FAIL() << "wrong codes signed on";
        } catch (const EBrokerError& e) {
            EXPECT_EQ(e.Code, 20004);
        }
        EXPECT_TRUE(
            codes.Messages.join('\n').contains("Not a valid ACCESS CODE/VERIFY CODE pair."));
    }
    { // the demo user who may not use the application: refused at sign-on or at the context
        auto b = Broker("REFUSED1", "REFUSED1");
        // Either outcome passes: the sign-on throws 20004, or it succeeds and the context is then
        // refused and stays empty.
        try {
            b->SetConnected(true);
            EXPECT_FALSE(b->CreateContext(kContext));
            EXPECT_EQ(b->CurrentContext, "");
        } catch (const EBrokerError& e) {
            EXPECT_EQ(e.Code, 20004);
        }
    }
    {
        auto b = Broker("EXPIRED1", "OLDCODE1");
        // The delegate supplies this when the server asks for a new verify code. It is cleared
        // before the second sign-on, which can then succeed only if the server stored the changed
        // code.
        codes.NewVerifyCode = "FRESHCODE9";
        ASSERT_NO_THROW(b->SetConnected(true));
        EXPECT_FALSE(b->User().DUZ.isEmpty());
        b->SetConnected(false);
        codes.NewVerifyCode.clear();
        auto again = Broker("EXPIRED1", "FRESHCODE9");
        EXPECT_NO_THROW(again->SetConnected(true));
    }
    {
        auto b = Broker("MULTI1", "DIVISION1");
        ASSERT_NO_THROW(b->SetConnected(true));
        EXPECT_FALSE(b->User().Division.isEmpty());
    }
}

TEST_F(BrokerConformance, FaultsAsTheBrokerSeesThem) {
    auto b = Broker();
    ASSERT_NO_THROW(b->SetConnected(true));
    QString action;

    // The last number is how often the fault strikes. Three strikes leave the broker's fourth
    // attempt to succeed; four use up its attempts and end in 20008.
    server->addFault("KRP IM HERE:u411:3");
    EXPECT_EQ(CallCode(*b, "KRP IM HERE"), 0) << "the fourth attempt succeeds";
    server->clearFaults();
    server->addFault("KRP IM HERE:u411:4");
    EXPECT_EQ(CallCode(*b, "KRP IM HERE"), 20008);

    server->clearFaults();
    server->addFault("KRP IM HERE:server-error:The server is unhappy:1");
    EXPECT_EQ(CallCode(*b, "KRP IM HERE", &action), 20002);
    EXPECT_EQ(action, "The server is unhappy");

    // Struck once and then used up, as are the next fault and the one before, so no clearing is
    // needed in between.
    server->addFault("KRP IM HERE:seg1:Not now:1");
    action.clear();
    EXPECT_NE(CallCode(*b, "KRP IM HERE", &action), 0);
    EXPECT_EQ(action, "Error Returned");
    // Only the first seven characters are compared, the length of "Not now", so whatever the
    // broker adds behind them does not matter.
    EXPECT_EQ(b->BrokerErrorText.left(7), "Not now");

    server->addFault("KRP IM HERE:close-mid-reply:1");
    action.clear();
    EXPECT_NE(CallCode(*b, "KRP IM HERE", &action), 0);
    EXPECT_EQ(action, "connection lost");
    EXPECT_FALSE(b->Connected());
    // The next call connects and signs on again.
    EXPECT_EQ(CallCode(*b, "KRP IM HERE"), 0);
    EXPECT_TRUE(b->Connected());
}

TEST_F(BrokerConformance, RefusedSingleConnectionFallsBackToCallback) {
    // The "*" stands where the other faults name a procedure. It must be in place before
    // connecting, and its count of 1 leaves the calls after the fallback undisturbed.
    server->addFault("*:refuse-krp-connect:1");
    auto b = Broker();
    ASSERT_NO_THROW(b->SetConnected(true));
    EXPECT_EQ(b->MessagePrefix, "{KRP}");
    EXPECT_TRUE(b->CreateContext(kContext));
    EXPECT_EQ(CallCode(*b, "KRP IM HERE"), 0);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Keeps the broker's settings in a folder of their own, away from those of the user running
    // the tests. It is deleted when main ends, so it outlives all tests.
    QTemporaryDir settings;
    Registry::SetSettingsFolder(settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
