/*
 * Runs the broker's sign-on against a scripted server and checks what is sent, what the user is
 * shown and what state remains. A test sets the server's answers first, then usually calls
 * Connect, which makes a new broker and opens it. The sign-on turns to the delegate ui for codes
 * and a division, and ui records those requests before its base class answers them. Answers, ui
 * settings and the request log last for the whole test while each Connect replaces the broker, so
 * later steps change only what differs.
 */
#include "brokerfixture.h"
#include "encrypt.h"

namespace {

// Records what the sign-on asked of the user interface.
class RecordingDelegate : public TCodesSignonDelegate {
public:
    using TCodesSignonDelegate::TCodesSignonDelegate;
    bool RunSignonWindow(TSignonSession& session) override {
        ++windows;
        return TCodesSignonDelegate::RunSignonWindow(session);
    }
    int ChooseDivision(const QList<TDivision>& divisions, int defaultIndex) override {
        offered = divisions;
        offeredDefault = defaultIndex;
        // The hook runs in the middle of the sign-on, which lets a test act while the division
        // choice is still open.
        if (onChoose) onChoose();
        return cancelDivision ? -1 : TCodesSignonDelegate::ChooseDivision(divisions, defaultIndex);
    }
    int windows = 0;
    QList<TDivision> offered;
    // Stays at -2 when no choice was asked for; -1 would be ambiguous, as ChooseDivision itself
    // uses it for a cancelled choice.
    int offeredDefault = -2;
    bool cancelDivision = false;
    std::function<void()> onChoose;
};

// Builds the six-line answer to the codes: user number, refused flag, expired flag, message, a
// line left at 0 here, and the number of message lines that follow, here none.
QStringList AvReply(const char* l1, const char* l2, const char* l3, const char* l4) {
    return {l1, l2, l3, l4, "0", "0"};
}

} // namespace

class SignonTest : public BrokerFixture {
protected:
    SignonTest() { SetSignonDelegate(&ui); }
    // Connects quietly; returns whether the sign-on went through.
    bool Connect() {
        broker = NewBroker();
        // Quiet mode leaves a failure to be read from Connected() and BrokerErrorText.
        broker->ShowErrorMsgs = semQuiet;
        broker->SetConnected(true);
        return broker->Connected();
    }
    RecordingDelegate ui{"ACCESS1", "VERIFY1"};
    std::unique_ptr<TDUVUrizod> broker;
};

TEST_F(SignonTest, KnownUserSkipsTheWindowButLoadsUserAndDivision) {
    server.SetAnswer("KLS SIGNON SETUP", {"S", "V", "U", "P", "5", "1"});
    ASSERT_TRUE(Connect());
    EXPECT_EQ(ui.windows, 0);
    EXPECT_EQ(server.Count("KLS AV CODE"), 0);
    EXPECT_EQ(server.Count("KLS GET USER INFO"), 2);
    EXPECT_EQ(server.Count("KLS DIVISION GET"), 1);
    // The user number cannot come from the answer to the codes, since KLS AV CODE was never sent.
    EXPECT_EQ(broker->User().DUZ, "42");
}

TEST_F(SignonTest, SetupLinesSevenAndEightGoToTheLogin) {
    server.SetAnswer("KLS SIGNON SETUP", {"S", "V", "U", "P", "5", "1", "TEST.DOMAIN", "1"});
    ASSERT_TRUE(Connect());
    EXPECT_EQ(broker->LogIn().SetupText, "TEST.DOMAIN");
    EXPECT_TRUE(broker->LogIn().SetupFlag);
}

TEST_F(SignonTest, AccessVerifyReplyRules) {
    struct Case {
        const char* label;
        QStringList reply;
        bool signedOn;
        QString loginError;
    };
    // The refused flag is tested before the user number: 42 with a 1 in the second line still
    // fails. Without that flag, a user number of 0 means failure, and the fourth line gives the
    // reason.
    const QList<Case> cases = {
        {"accepted", AvReply("42", "0", "0", ""), true, ""},
        {"refused", AvReply("0", "1", "0", "Sign-ons are disabled."), false,
         "Sign-ons are disabled."},
        {"refused wins over a user number", AvReply("42", "1", "0", "No."), false, "No."},
        {"expired, no new code", AvReply("0", "0", "1", "Expired."), false, ""},
        {"wrong codes", AvReply("0", "0", "0", "Not a valid ACCESS CODE/VERIFY CODE pair."), false,
         "Not a valid ACCESS CODE/VERIFY CODE pair."},
        {"empty reply", {}, false, "No answer to the sign-on."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        server.SetAnswer("KLS AV CODE", c.reply);
        // The delegate outlives each broker, so messages of the previous case would otherwise
        // remain.
        ui.Messages.clear();
        EXPECT_EQ(Connect(), c.signedOn);
        if (!c.signedOn) {
            EXPECT_TRUE(broker->BrokerErrorText.startsWith(
                "Error encountered.\r\nFunction was: \r\nError was: Sign-on was not completed."))
                << broker->BrokerErrorText.toStdString();
            // The expired case expects no particular login error, so its empty string means that
            // the text is not compared.
            if (!c.loginError.isEmpty()) {
                EXPECT_EQ(broker->LogIn().LoginErrorText, c.loginError);
            }
            EXPECT_EQ(broker->Socket, 0);
        }
    }
    // Requests pile up over all cases, so index 1 counts from the start of the first one. The
    // codes travel scrambled in one parameter, joined by a semicolon.
    EXPECT_EQ(Decrypt(server.Requests()[1].params[0].value), "ACCESS1;VERIFY1");
}

TEST_F(SignonTest, ExpiredVerifyCodeIsChangedWhenANewOneIsGiven) {
    server.SetAnswer("KLS AV CODE", AvReply("0", "0", "1", ""));
    server.SetAnswer("KLS CVC", {"0"});
    ui.NewVerifyCode = "newcode2";
    ASSERT_TRUE(Connect());
    EXPECT_TRUE(ui.Messages.contains("You must change your VERIFY CODE at this time."));
    EXPECT_TRUE(ui.Messages.contains("Your VERIFY CODE has been changed"));
    // Names() and Requests() share the arrival order, so an index found in one is valid in the
    // other.
    const QString codes = server.Requests()[server.Names().indexOf("KLS CVC")].params[0].value;
    // Three scrambled codes, each two characters longer than the code.
    ASSERT_EQ(codes.size(), 7 + 1 + 8 + 1 + 8 + 6);
    // The value has 31 characters: the old code in 0 to 8, one character between, the new code in
    // 10 to 19, another one between, and the confirmation in 21 to 30. The new code was given in
    // lower case and is sent in upper case.
    EXPECT_EQ(Decrypt(codes.left(9)), "VERIFY1");
    EXPECT_EQ(Decrypt(codes.mid(10, 10)), "NEWCODE2");
    EXPECT_EQ(Decrypt(codes.right(10)), "NEWCODE2");

    // A first line other than 0 refuses the change. The server's reason is then shown to the user
    // and the sign-on fails.
    server.SetAnswer("KLS CVC", {"1", "Code was used before."});
    EXPECT_FALSE(Connect());
    EXPECT_TRUE(ui.Messages.contains("Your VERIFY code was not changed.\rCode was used before.\r"));
}

TEST_F(SignonTest, PostSignonMessageLinesAreShown) {
    // The sixth line announces two message lines, so the trailing x must not be shown.
    server.SetAnswer("KLS AV CODE", {"42", "0", "0", "", "0", "2", "Line one", "Line two", "x"});
    ASSERT_TRUE(Connect());
    EXPECT_EQ(ui.Messages, QStringList({"Line one", "Line two"}));
}

TEST_F(SignonTest, DivisionRules) {
    server.SetAnswer("KLS DIVISION GET", {"3", "1^ZETA^612^0", "2^ALPHA^500^1", "3^BETA^640"});
    server.SetAnswer("KLS DIVISION SET", {"1"});
    ASSERT_TRUE(Connect());
    ASSERT_EQ(ui.offered.size(), 3);
    // The list is offered in order of its display text, (500), (612), (640), not in the server's
    // order or by name, which would put BETA second.
    EXPECT_EQ(ui.offered[0].Display(), "(500) ALPHA");
    EXPECT_EQ(ui.offered[2].Display(), "(640) BETA");
    // ALPHA carries the default mark and came second from the server; the index refers to the
    // sorted list, where it is 0.
    EXPECT_EQ(ui.offeredDefault, 0);
    const int set = server.Names().indexOf("KLS DIVISION SET");
    ASSERT_GE(set, 0);
    // What goes back is the third field, the code 500, not the leading 2 of the entry.
    EXPECT_EQ(server.Requests()[set].params[0].value, "500");
    EXPECT_TRUE(broker->LogIn().MultiDivision);

    // A division the server refuses fails the sign-on; its text goes with that failure only.
    ui.DivisionCode = "640";
    server.SetAnswer("KLS DIVISION SET", {"0"});
    EXPECT_FALSE(Connect());
    EXPECT_EQ(broker->Socket, 0);
    EXPECT_EQ(broker->LogIn().LoginErrorText, "Invalid Division");
    EXPECT_TRUE(broker->BrokerErrorText.endsWith("Sign-on was not completed.\nInvalid Division"))
        << broker->BrokerErrorText.toStdString();
    EXPECT_EQ(
        server.Requests().value(server.Names().lastIndexOf("KLS DIVISION SET")).params[0].value,
        "640");
    // After a sign-on that works, the earlier refusal must leave no trace: the failing call below
    // reports its own text alone, without Invalid Division.
    server.SetAnswer("KLS DIVISION SET", {"1"});
    server.SetHandler("FAILS", [](const FakeNorvane::Request&) {
        FakeNorvane::Reply reply;
        reply.segmentOne = "Not now";
        return reply;
    });
    ASSERT_TRUE(Connect());
    EXPECT_EQ(broker->LogIn().LoginErrorText, "");
    broker->SetRemoteProcedure("FAILS");
    broker->CallForString();
    EXPECT_EQ(broker->BrokerErrorText, "Not now");

    // Cancelling the choice fails the sign-on with a text different from that of a refused
    // division.
    ui.cancelDivision = true;
    EXPECT_FALSE(Connect());
    EXPECT_EQ(broker->LogIn().LoginErrorText, "Failed to select Division");
    EXPECT_TRUE(broker->BrokerErrorText.endsWith("\nFailed to select Division"));
}

TEST_F(SignonTest, NoDivisionsSkipTheChoice) {
    server.SetAnswer("KLS DIVISION GET", {"0"});
    ASSERT_TRUE(Connect());
    EXPECT_EQ(ui.offeredDefault, -2);
    EXPECT_EQ(server.Count("KLS DIVISION SET"), 0);
}

TEST_F(SignonTest, FailedSetupFailsTheSignon) {
    server.SetServerError("KLS SIGNON SETUP", "no setup");
    EXPECT_FALSE(Connect());
    // The failure comes before the user is asked for codes.
    EXPECT_EQ(ui.windows, 0);
    EXPECT_TRUE(broker->BrokerErrorText.contains("Sign-on was not completed."));
}

TEST_F(SignonTest, SignonRestoresTheBrokerState) {
    // Connect is not used here because it would make a new broker and lose the values set before
    // signing on. The sign-on makes calls of its own, so these values must be put back afterwards.
    broker = NewBroker();
    broker->SetClearResults(false);
    broker->SetResults({"kept"});
    broker->SetRemoteProcedure("BEFORE");
    broker->RpcVersion = "7";
    broker->SetConnected(true);
    EXPECT_EQ(broker->Results(), QStringList{"kept"});
    EXPECT_EQ(broker->RemoteProcedure(), "BEFORE");
    EXPECT_EQ(broker->RpcVersion, "7");
    EXPECT_FALSE(broker->ClearResults());
}

TEST_F(SignonTest, ErrorWindowHandlesUncaughtErrorsDuringSignon) {
    QStringList seenByApp;
    SetApplicationExceptionHandler([&](const QString& m) { seenByApp << m; });
    server.SetAnswer("KLS DIVISION GET", {"1", "1^MAIN^500^1"});
    // Even a single division leads to ChooseDivision, so this hook runs while the sign-on is in
    // progress. The error must reach the delegate's messages, and the application's handler must
    // be back once the sign-on ends.
    ui.onChoose = [] { ApplicationExceptionHandler()("during"); };
    ASSERT_TRUE(Connect());
    EXPECT_TRUE(ui.Messages.contains("during"));
    ApplicationExceptionHandler()("after");
    EXPECT_EQ(seenByApp, QStringList{"after"});
}

TEST_F(SignonTest, VerifyCodeChangeRules) {
    broker = NewBroker();
    broker->SetConnected(true);
    TVerifyCodeChange change(*broker, "OLD1");
    // The comparison ignores case: old1 counts as the current code OLD1. This attempt does not use
    // up one of the three tries below.
    auto same = change.Submit("OLD1", "old1", "old1");
    EXPECT_EQ(same.Message, "Your VERIFY code was not changed.\rThe new code is the same as the "
                            "current one.\r");
    EXPECT_EQ(same.FocusField, TVerifyCodeChange::FocusNew);
    // The first three mismatches clear only the confirmation and invite another try. The fourth
    // also clears the new code and drops the invitation.
    for (int i = 1; i <= 3; ++i) {
        auto r = change.Submit("OLD1", "NEW1", "NEW2");
        EXPECT_TRUE(r.ClearConfirm);
        EXPECT_FALSE(r.ClearNew);
        EXPECT_EQ(r.FocusField, TVerifyCodeChange::FocusConfirm);
        EXPECT_TRUE(r.Message.contains("Try again."));
    }
    auto fourth = change.Submit("OLD1", "NEW1", "NEW2");
    EXPECT_TRUE(fourth.ClearNew);
    EXPECT_EQ(fourth.Message, "Your VERIFY code was not changed.\rThe confirmation code does not "
                              "match.\r");
    // Editing the new code starts the count of mismatches again.
    change.NewCodeEdited();
    EXPECT_TRUE(change.Submit("OLD1", "NEW1", "NEW2").Message.contains("Try again."));
    // All of these attempts were turned down locally; none reached the server.
    EXPECT_EQ(server.Count("KLS CVC"), 0);

    server.SetAnswer("KLS AV HELP", {"Codes need 8 characters."});
    EXPECT_EQ(change.HelpText(), "Enter a new verify code and then confirm it.\r\rCodes need 8 "
                                 "characters.");
    // The second request for help is answered without asking the server again.
    change.HelpText();
    EXPECT_EQ(server.Count("KLS AV HELP"), 1);
    TVerifyCodeChange unknownOld(*broker, "");
    EXPECT_TRUE(unknownOld.HelpText().startsWith("Enter your current verify code first.\r\n"));
}
