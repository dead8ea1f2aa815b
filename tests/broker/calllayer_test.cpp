/*
 * Exercises the call layer from argument conversion up to complete calls. The SetParam tests need
 * no server and inspect the parameters left in the global broker, so they reset it themselves. The
 * CallLayerTest cases sign on to the fake server, make calls through CallRemote or
 * CallRemoteValue, and then compare three records: what the server received, what the call log
 * kept and which message boxes were shown. Hooks and server answers are mostly set after
 * SessionBroker, so that sign-on itself is not affected by them.
 */
#include "brokerfixture.h"
#include "transport.h"

#include <QSignalSpy>
#include <cmath>
#include <limits>

using CallLayerTest = BrokerFixture;

TEST(SetParam, ArgumentKinds) {
    struct Case {
        const char* label;
        TRPCArg arg;
        TParamType kind;
        QString value;
    };
    QObject object;
    const QList<Case> cases = {
        {"integer", TRPCArg(-17), literal, "-17"},
        {"64-bit", TRPCArg(qint64(1) << 40), literal, "1099511627776"},
        {"largest unsigned", TRPCArg(std::numeric_limits<quint64>::max()), literal,
         "18446744073709551615"},
        {"true", TRPCArg(true), literal, "1"},
        {"false", TRPCArg(false), literal, "0"},
        {"character", TRPCArg('Q'), literal, "Q"},
        {"character 0", TRPCArg(char(0)), literal, ""},
        {"float", TRPCArg(2.5), literal, "2.5"},
        {"tiny float", TRPCArg(-3e-14), literal, "0"},
        {"text", TRPCArg(QString("A^B")), literal, "A^B"},
        {"text beginning with character 1", TRPCArg(QString(QChar(1)) + "^TMP(1)"), literal,
         QString(QChar(1)) + "^TMP(1)"},
        {"reference", TRPCArg::Reference("^TMP(1)"), reference, "^TMP(1)"},
        {"zero-terminated text", TRPCArg("\x01keep"), literal, "\x01keep"},
        {"object", TRPCArg(&object), literal, ""},
    };
    // The same broker serves all the cases, so the count of 1 also proves that SetParam replaces
    // the parameters of the previous case instead of adding to them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetParam("QVZT TEST", {c.arg});
        const TParamRecord& p = EnsureBroker().Param(0);
        EXPECT_EQ(p.Kind, c.kind);
        EXPECT_EQ(p.Value, c.value);
        EXPECT_EQ(EnsureBroker().Params().Count(), 1);
    }
    ResetBroker();
}

TEST(SetParam, ListsNullsAndFailures) {
    SetParam("QVZT TEST", {1, QStringList({"a", "b", "c"})});
    TParamRecord& p = EnsureBroker().Param(1);
    EXPECT_EQ(p.Kind, list);
    // List items get subscripts counted from 1, in the order of the string list.
    EXPECT_EQ(p.Mult.Items(), (QList<QPair<QString, QString>>{{"1", "a"}, {"2", "b"}, {"3", "c"}}));

    // A null argument empties the whole parameter list, including the "x" that came before it.
    SetParam("QVZT TEST", {"x", nullptr});
    EXPECT_EQ(EnsureBroker().Params().Count(), 0);
    SetParam("QVZT TEST", {nullptr});
    EXPECT_EQ(EnsureBroker().Params().Count(), 0);

    auto message = [](const QString& name, const TRPCArgs& args) {
        try {
            SetParam(name, args);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString("<none>");
    };
    int local = 0;
    EXPECT_EQ(message("", {}), "No RPC Name");
    EXPECT_EQ(message("X", {static_cast<const void*>(&local)}), "Pointer type must be nil.");
    EXPECT_EQ(message("X", {TRPCArg::Other()}), "Unable to pass parameter type to Broker.");

    // A name of 120 characters is cut to 100 without an exception.
    SetParam(QString(120, 'N'));
    EXPECT_EQ(EnsureBroker().RemoteProcedure().size(), 100);
    ResetBroker();
}

TEST(SetParam, FloatsInGeneralFormat) {
    // The values sit at the edges of the format. 123456789012345 has 15 digits and stays plain,
    // while 1e15 would need 16 and turns to an exponent; 1/3 stops after 15 digits. On the small
    // side 0.00001 stays plain, 1.2e-13 is still written out and 9.99e-14 already becomes "0".
    const QList<QPair<double, QString>> cases = {{0.0, "0"},
                                                 {1.0, "1"},
                                                 {-2.75, "-2.75"},
                                                 {0.1, "0.1"},
                                                 {1.0 / 3, "0.333333333333333"},
                                                 {1e20, "1E20"},
                                                 {1.5e-7, "1.5E-7"},
                                                 {123456789012345.0, "123456789012345"},
                                                 {1e15, "1E15"},
                                                 {0.00001, "0.00001"},
                                                 {9.99e-14, "0"},
                                                 {1.2e-13, "1.2E-13"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatFloatParam(value), text) << value;
}

TEST_F(CallLayerTest, OpenSessionWithServerAndPortSkipsTheChoice) {
    int choices = 0;
    // Were this hook asked, its 2 would cancel the session, so both the counter and the successful
    // sign-on show that it was left alone.
    SetServerChoice([&](QString&, QString&) {
        ++choices;
        return 2;
    });
    DIRAVOVOZerivu& broker = SessionBroker();
    EXPECT_EQ(choices, 0);
    EXPECT_TRUE(broker.Connected());
    EXPECT_EQ(broker.CallTimeLimit(), 300);
    EXPECT_EQ(BaseContext(), "QVZT ANTICOAGULATION CONTEXT");
    EXPECT_EQ(CurrentContext(), BaseContext());
    EXPECT_EQ(broker.LogIn().Mode, lmAppHandle);

    // "OK" is what the fake server answers to a name it has no script for. The last recorded
    // request is this call, as it was made after sign-on.
    EXPECT_EQ(CallRemoteValue("QVZT HELLO", {"x"}), "OK");
    EXPECT_EQ(server.Requests().last().params[0].value, "x");
}

TEST_F(CallLayerTest, OpenSessionChoosesServerWhenOneIsMissing) {
    QStringList asked;
    // The hook receives the known server and an empty port by reference; what it writes there is
    // used for the connection when it returns 1.
    SetServerChoice([&](QString& s, QString& p) {
        asked << s + "|" + p;
        s = "127.0.0.1";
        p = QString::number(server.Port());
        return 1;
    });
    EXPECT_TRUE(OpenSession("CTX", {"SERVER=elsewhere"}));
    EXPECT_EQ(asked, QStringList{"elsewhere|"});
    EXPECT_EQ(EnsureBroker().ListenerPort, server.Port());

    ResetBroker();
    // A return value of 2 cancels: no broker may be left behind, and no message appears.
    SetServerChoice([](QString&, QString&) { return 2; });
    EXPECT_FALSE(OpenSession("CTX", {}));
    EXPECT_FALSE(HasBroker());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(CallLayerTest, OpenSessionPortThatIsNotANumberMeans9200) {
    // Lower-case keys are accepted as well. The port text "x" falls back to 9200, and the failure
    // expected here relies on nothing listening there on the local machine.
    EXPECT_FALSE(OpenSession("CTX", {"s=127.0.0.1", "p=x", "debug"}));
    EXPECT_EQ(EnsureBroker().ListenerPort, 9200);
    EXPECT_TRUE(EnsureBroker().DebugMode);
    // The debugging instructions, then the connect failure as a stop box.
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown[0].text.startsWith("Control of debugging has been moved"));
    EXPECT_EQ(boxes.shown[1].caption, "Error");
    EXPECT_TRUE(boxes.shown[1].flags & MB_ICONSTOP);
}

TEST_F(CallLayerTest, CancelledSignonGivesFalseWithoutMessage) {
    // A scripted answer is used ahead of the fake server's own code check, so sign-on is refused
    // although the fixture's codes are right.
    server.SetAnswer("KLS AV CODE", {"0", "1", "0", "Refused", "0", "0"});
    EXPECT_FALSE(OpenSession("CTX", {"S=127.0.0.1", "P=" + QString::number(server.Port())}));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_FALSE(EnsureBroker().Connected());
}

// Text typed by a user is sent as it stands, even when it begins with character 1; only an
// explicit reference argument names a server-side value.
TEST_F(CallLayerTest, OnlyAnExplicitReferenceIsSentAsOne) {
    SessionBroker();
    const QString typed = QString(QChar(1)) + "^XUSEC(1)";
    CallRemote("QVZT HELLO", {typed, TRPCArg::Reference("^TMP(\"QVZT\")")});
    const FakeNorvane::Request sent = server.Requests().last();
    // Asserted, not just expected, because the lines below index both parameters.
    ASSERT_EQ(sent.params.size(), 2);
    EXPECT_EQ(sent.params[0].kind, '0');
    EXPECT_EQ(sent.params[0].value, typed);
    EXPECT_EQ(sent.params[1].kind, '1');
    EXPECT_EQ(sent.params[1].value, "^TMP(\"QVZT\")");
}

TEST_F(CallLayerTest, SwitchedContextIsRestoredBeforeTheNextCall) {
    SessionBroker();
    ASSERT_TRUE(SwitchContext("OTHER CONTEXT"));
    EXPECT_EQ(BaseContext(), "QVZT ANTICOAGULATION CONTEXT");
    // Counted after the switch, which made a context request of its own, so the one extra request
    // is the restore alone.
    const int before = server.Count("KRP CREATE CONTEXT");
    CallRemote("QVZT HELLO");
    EXPECT_EQ(server.Count("KRP CREATE CONTEXT"), before + 1);
    EXPECT_EQ(CurrentContext(), BaseContext());
    // With the user's call last in the server's record, the restore must have come before it.
    EXPECT_EQ(server.Names().last(), "QVZT HELLO");
}

// Calls sent ahead are each asked once, in their order, with the arguments of the calls that
// take their replies (a list among them); none goes ahead of a context that is restored first.
TEST_F(CallLayerTest, CallsSentAheadAreAskedOnceEach) {
    DIRAVOVOZerivu& broker = SessionBroker();
    const QStringList lines = {"first", "second"};
    // Marks where the sign-on requests end, so that mid(before) holds just the requests of this
    // test.
    const qsizetype before = server.Requests().size();
    // The calls that follow must repeat these names and arguments in the same order to pick up the
    // waiting replies. If one were asked anew, the server would hold more than three requests.
    SendCallsAhead({{"QVZT HELLO", {"x"}}, {"QVZT HELLO", {lines}}, {"QVZT HELLO", {"z"}}});
    EXPECT_EQ(SocketTable::RepliesSentAhead(broker.Socket), 3);
    EXPECT_EQ(CallRemoteValue("QVZT HELLO", {"x"}), "OK");
    EXPECT_EQ(CallRemoteValue("QVZT HELLO", {lines}), "OK");
    EXPECT_EQ(CallRemoteValue("QVZT HELLO", {"z"}), "OK");
    EXPECT_EQ(SocketTable::RepliesSentAhead(broker.Socket), 0);
    const QList<FakeNorvane::Request> sent = server.Requests().mid(before);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].params[0].value, "x");
    ASSERT_EQ(sent[1].params[0].kind, '2');
    EXPECT_EQ(sent[1].params[0].entries.size(), 2);
    EXPECT_EQ(sent[2].params[0].value, "z");

    // With another context active, a call sent now would run before the base context is restored.
    // Nothing may go ahead, and the later call has to send the restore first, then itself.
    ASSERT_TRUE(SwitchContext("OTHER CONTEXT"));
    SendCallsAhead({{"QVZT HELLO", {"y"}}});
    EXPECT_EQ(SocketTable::RepliesSentAhead(broker.Socket), 0);
    CallRemote("QVZT HELLO", {"y"});
    EXPECT_EQ(server.Names().mid(server.Names().size() - 2),
              (QStringList{"KRP CREATE CONTEXT", "QVZT HELLO"}));
}

TEST_F(CallLayerTest, CallLogLayout) {
    SessionBroker();
    server.SetAnswer("QVZT RECORD", {"r1", "r2"});
    CallRemote("QVZT RECORD", {"1", QStringList({"first", "second"})});
    ASSERT_EQ(CallCount(), 1);
    QStringList entry;
    CopyCallEntry(entry, 0);
    // Both headings are filled with dashes to 73 characters: "Params " is 7 plus 66, and "Results
    // " is 8 plus 65. A kind and its value are separated by a tab, and list entries follow on
    // lines of their own.
    const QStringList expected = {
        "QVZT RECORD",  " ", "Params " + QString(66, '-'),  "literal\t1", "list\t", "\t(1)=first",
        "\t(2)=second", " ", "Results " + QString(65, '-'), "r1",         "r2"};
    EXPECT_EQ(entry, expected);
    QStringList untouched = {"keep"};
    // With one call logged, index 1 is just past the end. An index out of range leaves the
    // caller's list as it was instead of clearing it.
    CopyCallEntry(untouched, 1);
    CopyCallEntry(untouched, -1);
    EXPECT_EQ(untouched, QStringList{"keep"});
}

TEST_F(CallLayerTest, SignatureCallsAreLoggedWithoutValues) {
    SessionBroker();
    for (const char* name : {"QVZT SIGCHECK", "DXN SIGN RECORD"}) {
        CallRemote(name, {"SECRET1", TRPCArg::Reference("REF"), QStringList{"SECRET2"}});
        QStringList entry;
        CopyCallEntry(entry, CallCount() - 1);
        // The name, a blank line and the heading fill entries 0 to 2, so the parameters start at
        // 3. Their kinds stay visible but the values are gone, and for a list its entries too.
        EXPECT_EQ(entry.mid(3, 3), QStringList({"literal\t", "reference\t", "list\t"})) << name;
        EXPECT_FALSE(entry.join("\n").contains("SECRET"));
    }
}

TEST_F(CallLayerTest, ContextLineWhenTheBaseContextCannotBeRestored) {
    SessionBroker();
    ASSERT_TRUE(SwitchContext("OTHER"));
    // Set only after the switch, because this answer refuses every later context request and would
    // have made SwitchContext fail as well.
    server.SetAnswer("KRP CREATE CONTEXT", {"0"});
    CallRemote("QVZT HELLO");
    EXPECT_EQ(CurrentContext(), "");
    QStringList entry;
    CopyCallEntry(entry, 0);
    // The failed restore leaves the current context empty. As it now differs from the base
    // context, a "Context: " line appears after the name, which the layout test above does not
    // have.
    EXPECT_EQ(entry.mid(0, 3), QStringList({"QVZT HELLO", "Context: ", " "}));
}

TEST_F(CallLayerTest, CallLogKeepsTheLastCallsAndTrimsWhenLowered) {
    SessionBroker();
    SetMaxCallsRetained(3);
    // Five calls with room for three leave CALL 3 to CALL 5, oldest first.
    for (int i = 1; i <= 5; ++i)
        CallRemote("CALL " + QString::number(i));
    ASSERT_EQ(CallCount(), 3);
    EXPECT_EQ(CallLog()[0].first(), "CALL 3");
    EXPECT_EQ(CallLog()[2].first(), "CALL 5");
    // Zero is ignored and the limit stays at 3. Lowering it to 1 trims at once, without waiting
    // for another call, and keeps the newest entry.
    SetMaxCallsRetained(0);
    EXPECT_EQ(GetMaxCallsRetained(), 3);
    SetMaxCallsRetained(1);
    ASSERT_EQ(CallCount(), 1);
    EXPECT_EQ(CallLog()[0].first(), "CALL 5");
    CallRemote("CALL 6");
    EXPECT_EQ(CallCount(), 1);
}

TEST_F(CallLayerTest, DisconnectedBrokerRecordsNothingAndEmptiesResults) {
    // EnsureBroker creates the broker without connecting it. CallBroker must not connect by itself
    // either, and old results may not pass for the answer to the new call.
    DIRAVOVOZerivu& broker = EnsureBroker();
    broker.SetResults({"old"});
    broker.SetRemoteProcedure("QVZT HELLO");
    CallBroker();
    EXPECT_TRUE(broker.Results().isEmpty());
    EXPECT_EQ(CallCount(), 0);
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(CallLayerTest, ServerErrorIsShownAndGivesNoResults) {
    SessionBroker();
    int terminated = 0;
    SetTerminateHook([&] { ++terminated; });
    server.SetServerError("QVZT BAD", "<UNDEFINED>X+3^QVZT");
    EXPECT_EQ(CallRemoteValue("QVZT BAD"), "");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, "An error occurred on the server.\r\n\r\n<UNDEFINED>X+3^QVZT");
    EXPECT_EQ(boxes.shown[0].caption, "Server Error");
    // The failed call is still logged. Its last line is the heading, since there are no results to
    // put under it.
    EXPECT_EQ(CallCount(), 1);
    EXPECT_EQ(CallLog()[0].last(), "Results " + QString(65, '-'));
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(EnsureBroker().Connected());
}

TEST_F(CallLayerTest, ShowRpcsNotifiesNameThenEmptyText) {
    SessionBroker();
    SetShowRpcs(true);
    // Created after sign-on, so the two signals counted belong to this one call: the name first,
    // then empty text.
    QSignalSpy spy(&CallNotifier(), &TCallNotifier::RemoteProcedureCall);
    CallRemote("QVZT HELLO");
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toString(), "QVZT HELLO");
    EXPECT_EQ(spy[1][0].toString(), "");
}

TEST_F(CallLayerTest, HasSecurityKey) {
    SessionBroker();
    // The handler runs on a server thread, not on the test's own. value(0) gives an empty
    // parameter, and so "0", if the call has none.
    server.SetHandler("QVWU HASKEY", [](const FakeNorvane::Request& r) {
        return FakeNorvane::Lines({r.params.value(0).value == "KLPROGMODE" ? "1" : "0"});
    });
    EXPECT_TRUE(HasSecurityKey("KLPROGMODE"));
    EXPECT_FALSE(HasSecurityKey("QVES"));
}

TEST_F(CallLayerTest, BusyCursorWrapsEveryCall) {
    SessionBroker();
    QStringList events;
    SetBusyCursorHook([&](bool busy) { events << (busy ? "busy" : "normal"); });
    server.SetAnswer("QVZT SLOW", {"1"});
    CallRemote("QVZT SLOW");
    // An argument that cannot be passed makes the call throw, yet the cursor must still go back to
    // normal, which is why two complete pairs are expected.
    EXPECT_THROW(CallRemote("QVZT BAD", {TRPCArg::Other()}), Exception);
    // The hook holds a reference to the local events and the fixture does not clear it, so it has
    // to be removed before this test returns.
    SetBusyCursorHook({});
    EXPECT_EQ(events, QStringList({"busy", "normal", "busy", "normal"}));
}
