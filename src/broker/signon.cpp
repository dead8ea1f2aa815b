/*
 * Signs a user on through a series of remote calls on the broker, with questions and messages put
 * to a replaceable delegate. AuthenticateUser drives it: it saves the broker's state, asks the
 * server for the setup, runs the delegate's window unless the user is already known, then loads
 * the user's details and settles the division. The window works through TSignonSession, whose
 * SubmitCodes sends the codes and interprets the answer, and a change of verify code goes through
 * the delegate to TVerifyCodeChange. Texts for a failed sign-on are left in LoginErrorText, which
 * the restoring of the broker's state does not touch.
 */
#include "signon.h"

#include "encrypt.h"
#include "exceptions.h"
#include "pieces.h"

#include <QCoreApplication>
#include <algorithm>
#include <optional>
#include <unistd.h>

namespace {

// Runs one sign-on procedure with literal parameters and returns its lines. A failure that the
// broker only recorded (semQuiet) is raised here too, so every step sees it the same way.
QStringList RunSignonCall(TDUVUrizod& broker, const QString& name,
                          const QStringList& literals = {}) {
    // Drops parameters left by an earlier call, which would otherwise go out with this one.
    broker.Params().Clear();
    broker.SetRemoteProcedure(name);
    for (int i = 0; i < literals.size(); ++i) {
        broker.Param(i).Kind = literal;
        broker.Param(i).Value = literals[i];
    }
    broker.Call();
    if (!broker.BrokerErrorText.isEmpty())
        throw EBrokerError(broker.BrokerErrorText, QStringLiteral("Error Returned"));
    return broker.Results();
}

// Sends the requests of sign-on calls without parameters that certainly follow one another,
// in their order, ahead of the calls.
void SendSignonReadsAhead(TDUVUrizod& broker, const QStringList& names) {
    QList<QByteArray> requests;
    for (const QString& name : names) {
        // An empty list matches the later calls, because RunSignonCall clears the parameters
        // before each.
        TParams none;
        requests << broker.CallRequestBytes(name, none);
    }
    broker.SendAhead(requests);
}

// Not owned; null selects the fallback in SignonDelegate.
TSignonDelegate* g_delegate = nullptr;

TExceptionHandler& HandlerSlot() {
    static TExceptionHandler handler;
    return handler;
}

// Saves what the sign-on changes on the broker and puts it back at the end, whatever happens.
class BrokerStateGuard {
public:
    explicit BrokerStateGuard(TDUVUrizod& broker)
        : m_broker(broker), m_procedure(broker.RemoteProcedure()), m_version(broker.RpcVersion),
          m_results(broker.Results()), m_clearParameters(broker.ClearParameters()),
          m_clearResults(broker.ClearResults()), m_kernelLogIn(broker.KernelLogIn()) {
        // TParams cannot be copied, so its records are taken over with Assign. The user and login
        // data are not saved, and so keep what the sign-on stores in them.
        m_params.Assign(broker.Params());
    }
    ~BrokerStateGuard() {
        m_broker.SetClearParameters(m_clearParameters);
        m_broker.SetClearResults(m_clearResults);
        m_broker.SetKernelLogIn(m_kernelLogIn);
        m_broker.SetRemoteProcedure(m_procedure);
        m_broker.RpcVersion = m_version;
        m_broker.Params().Clear();
        m_broker.Params().Assign(m_params);
        m_broker.SetResults(m_results);
    }

private:
    TDUVUrizod& m_broker;
    QString m_procedure;
    QString m_version;
    QStringList m_results;
    TParams m_params;
    bool m_clearParameters;
    bool m_clearResults;
    bool m_kernelLogIn;
};

// Returns true when the sign-on may go on, which includes a server that lists no divisions. The
// index from the delegate refers to the sorted list passed to it.
bool SelectDivision(TDUVUrizod& broker, TSignonDelegate& ui) {
    const QList<TDivision> divisions = DivisionList(broker);
    if (divisions.isEmpty()) return true;
    int defaultIndex = -1;
    for (int i = 0; i < divisions.size(); ++i)
        if (divisions[i].IsDefault) {
            defaultIndex = i;
            break;
        }
    const int chosen = ui.ChooseDivision(divisions, defaultIndex);
    if (chosen < 0 || chosen >= divisions.size()) {
        broker.LogIn().LoginErrorText = QStringLiteral("Failed to select Division");
        return false;
    }
    // A division the server refuses ends the sign-on ("Invalid Division").
    return SetDivision(broker, divisions[chosen].Code);
}

} // namespace

// The real user id of the process completes the text: user 1000 gives S-1-5-21-1000.
QString AccountSecurityId() {
    return "S-1-5-21-" + QString::number(getuid());
}

TSignonSetup SignonSetup(TDUVUrizod& broker) {
    TSignonSetup setup;
    setup.Lines =
        RunSignonCall(broker, QStringLiteral("KLS SIGNON SETUP"), {Encrypt(AccountSecurityId())});
    // value() gives an empty text for a line the server left out, whereas the indexed reads below
    // need their size checks.
    setup.Server = setup.Lines.value(0);
    setup.Volume = setup.Lines.value(1);
    setup.UCI = setup.Lines.value(2);
    setup.Port = setup.Lines.value(3);
    setup.UserKnown = setup.Lines.size() >= 6 && setup.Lines[5] == QLatin1String("1");
    if (setup.Lines.size() > 7) {
        broker.LogIn().SetupText = setup.Lines[6];
        broker.LogIn().SetupFlag = setup.Lines[7] == QLatin1String("1");
    }
    return setup;
}

QStringList IntroMessage(TDUVUrizod& broker) {
    return RunSignonCall(broker, QStringLiteral("KLS INTRO MSG"));
}

// A failed call or an empty answer leaves the user's earlier details as they were and does not
// stop the sign-on.
void LoadUserInfo(TDUVUrizod& broker) {
    QStringList lines;
    try {
        lines = RunSignonCall(broker, QStringLiteral("KLS GET USER INFO"));
    } catch (const Exception&) {
        return;
    }
    if (lines.isEmpty()) return;
    TNorvaneUser& user = broker.User();
    user.DUZ = lines.value(0);
    user.Name = lines.value(1);
    user.StandardName = lines.value(2);
    user.Division = lines.value(3);
    user.Title = lines.value(4);
    user.ServiceSection = lines.value(5);
    user.Language = lines.value(6);
    user.DTime = lines.value(7);
    user.Vpid = lines.size() >= 9 ? lines[8] : QString();
    broker.LogIn().DUZ = user.DUZ;
}

QList<TDivision> DivisionList(TDUVUrizod& broker) {
    const QStringList lines = RunSignonCall(broker, QStringLiteral("KLS DIVISION GET"));
    const int count = StrToIntDef(lines.value(0), 0);
    QList<TDivision> divisions;
    QStringList divLines;
    for (int i = 1; i <= count && i < lines.size(); ++i) {
        const QString& line = lines[i];
        divLines << line;
        // A line "1^Main^500^1" gives Main, 500, true and the whole line; its first piece is not
        // taken by itself.
        divisions.append(
            TDivision{GetPiece(line, QLatin1Char('^'), 2), GetPiece(line, QLatin1Char('^'), 3),
                      GetPiece(line, QLatin1Char('^'), 4) == QLatin1String("1"), line});
    }
    std::stable_sort(divisions.begin(), divisions.end(),
                     [](const TDivision& a, const TDivision& b) {
                         return a.Display().compare(b.Display(), Qt::CaseInsensitive) < 0;
                     });
    // The login keeps the lines in the server's order while the returned list is sorted, so
    // positions in the two need not agree. MultiDivision follows the announced count, not the
    // number of lines received.
    broker.LogIn().DivList = divLines;
    broker.LogIn().MultiDivision = count > 1;
    return divisions;
}

// An exception, an empty answer and any first line other than "1" all count as a refusal. The two
// stored division codes change only on acceptance.
bool SetDivision(TDUVUrizod& broker, const QString& code) {
    QStringList lines;
    try {
        lines = RunSignonCall(broker, QStringLiteral("KLS DIVISION SET"), {code});
    } catch (const Exception&) {
        lines.clear();
    }
    if (lines.value(0) == QLatin1String("1")) {
        broker.User().Division = code;
        broker.LogIn().Division = code;
        return true;
    }
    broker.LogIn().LoginErrorText = QStringLiteral("Invalid Division");
    return false;
}

// Each code is upper-cased and encrypted by itself before the joining, so each carries its own
// pair of row markers.
TCvcReply SendChangeVerifyCode(TDUVUrizod& broker, const QString& oldCode, const QString& newCode,
                               const QString& confirmCode) {
    const QString codes = Encrypt(oldCode.toUpper()) + "^" + Encrypt(newCode.toUpper()) + "^" +
                          Encrypt(confirmCode.toUpper());
    const QStringList lines = RunSignonCall(broker, QStringLiteral("KLS CVC"), {codes});
    TCvcReply reply;
    // An empty answer reads as not changed, with an empty reason.
    reply.Changed = lines.value(0) == QLatin1String("0");
    reply.Message = reply.Changed ? QStringLiteral("Your VERIFY CODE has been changed")
                                  : "Your VERIFY code was not changed.\r" + lines.value(1) + "\r";
    return reply;
}

// ---------------------------------------------------------------------------------------------

TVerifyCodeChange::TVerifyCodeChange(TDUVUrizod& broker, QString oldCode)
    : m_broker(broker), m_oldCode(std::move(oldCode)) {}

// Compares the codes without regard to case before asking the server, since they are sent in upper
// case. The reply tells the window which fields to empty, where to put the focus and whether to
// close.
TVerifyCodeChange::Reply TVerifyCodeChange::Submit(const QString& oldCode, const QString& newCode,
                                                   const QString& confirmCode) {
    static const QString notChanged = QStringLiteral("Your VERIFY code was not changed.\r");
    Reply reply;
    if (newCode.toUpper() == oldCode.toUpper()) {
        reply.Message = notChanged + "The new code is the same as the current one." + "\r";
        reply.ClearNew = reply.ClearConfirm = true;
        reply.FocusField = FocusNew;
        return reply;
    }
    if (newCode.toUpper() != confirmCode.toUpper()) {
        ++m_mismatches;
        // Counting from 0, the first three mismatches clear just the confirmation; from the fourth
        // on the new code must be typed again too. Other outcomes do not reset the counter.
        if (m_mismatches > 3) {
            reply.Message = notChanged + "The confirmation code does not match." + "\r";
            reply.ClearNew = reply.ClearConfirm = true;
            reply.FocusField = FocusNew;
        } else {
            reply.Message = notChanged + "The confirmation code does not match.  Try again." + "\r";
            reply.ClearConfirm = true;
            reply.FocusField = FocusConfirm;
        }
        return reply;
    }
    const TCvcReply cvc = SendChangeVerifyCode(m_broker, oldCode, newCode, confirmCode);
    reply.Message = cvc.Message;
    if (cvc.Changed) {
        m_changed = true;
        reply.Close = true;
    } else {
        reply.ClearNew = reply.ClearConfirm = true;
        reply.FocusField = FocusNew;
    }
    return reply;
}

QString TVerifyCodeChange::HelpText() {
    // The text is fetched once per object, and whether it opens with the hint about the current
    // code is settled at that time. If the call raises, nothing is stored and the next request
    // asks the server again.
    if (m_helpText.isEmpty()) {
        const QStringList lines = RunSignonCall(m_broker, QStringLiteral("KLS AV HELP"));
        m_helpText = "Enter a new verify code and then confirm it.\r\r" + lines.value(0);
        if (!OldCodeGiven())
            m_helpText.prepend(QStringLiteral("Enter your current verify code first.\r\n"));
    }
    return m_helpText;
}

// ---------------------------------------------------------------------------------------------

TSignonSession::TSignonSession(TDUVUrizod& broker, TSignonDelegate& ui, TSignonSetup setup)
    : m_broker(broker), m_ui(ui), m_setup(std::move(setup)) {}

QStringList TSignonSession::IntroText() {
    return IntroMessage(m_broker);
}

TSignonSession::Outcome TSignonSession::SubmitCodes(const QString& accessCode,
                                                    const QString& verifyCode,
                                                    bool changeVerifyCode) {
    // The session can be submitted again after TryAgain, so an earlier result must not linger.
    m_success = false;
    try {
        const QStringList lines = RunSignonCall(m_broker, QStringLiteral("KLS AV CODE"),
                                                {Encrypt(accessCode + ";" + verifyCode)});
        if (lines.isEmpty()) throw Exception(QStringLiteral("No answer to the sign-on."));
        m_lastMessage = lines.value(3);
        if (lines.value(1) == QLatin1String("1")) {
            m_ui.ShowErrorText(m_lastMessage);
            return Failed;
        }
        if (lines.value(2) == QLatin1String("1")) {
            m_ui.ShowWarning(QStringLiteral("You must change your VERIFY CODE at this time."));
            // Here the change is a condition of the sign-on: if it is not made, the result is
            // Failed.
            if (ChangeVerifyCode(m_broker, verifyCode)) m_success = true;
            return m_success ? Succeeded : Failed;
        }
        if (lines.value(0) != QLatin1String("0")) {
            // Set before the optional change, so that an exception from it still ends in
            // Succeeded. A change that is merely refused is ignored as well.
            m_success = true;
            if (changeVerifyCode) ChangeVerifyCode(m_broker, verifyCode);
            if (lines.size() > 5 && lines[5] != QLatin1String("0")) {
                const int count = StrToIntDef(lines[5], 0);
                if (count > 0) m_ui.ShowSignonMessage(lines.mid(6, count));
            }
            return Succeeded;
        }
        m_ui.ShowErrorText(m_lastMessage);
        return TryAgain;
    } catch (const Exception& e) {
        // The sign-on ends as with Cancel, but says what went wrong: the user cancelled nothing.
        if (!m_success) m_broker.LogIn().LoginErrorText = e.Message();
        return m_success ? Succeeded : Failed;
    }
}

// Stores the text alone; the delegate's window must still return false to end the sign-on.
void TSignonSession::Cancel() {
    m_broker.LogIn().LoginErrorText = QStringLiteral("User Cancelled Login Process");
}

// ---------------------------------------------------------------------------------------------

bool TCodesSignonDelegate::RunSignonWindow(TSignonSession& session) {
    const TSignonSession::Outcome outcome =
        session.SubmitCodes(AccessCode, VerifyCode, ChangeVerify && !NewVerifyCode.isEmpty());
    // TryAgain counts as a failure here, since a second attempt would send the same stored codes.
    if (outcome == TSignonSession::Succeeded) return true;
    TNorvaneLogin& login = session.Broker().LogIn();
    // Keeps the text SubmitCodes stored for an exception, and otherwise uses the server's message.
    if (login.LoginErrorText.isEmpty()) login.LoginErrorText = session.LastMessage();
    return false;
}

// A named division must be in the list: no match gives -1 and does not fall back on the default.
// Without a name the default is taken, then a sole division; two divisions without a default give
// -1, which SelectDivision reports as a failure.
int TCodesSignonDelegate::ChooseDivision(const QList<TDivision>& divisions, int defaultIndex) {
    if (!DivisionCode.isEmpty()) {
        for (int i = 0; i < divisions.size(); ++i)
            if (divisions[i].Code.compare(DivisionCode, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    if (defaultIndex >= 0) return defaultIndex;
    return divisions.size() == 1 ? 0 : -1;
}

bool TCodesSignonDelegate::RunChangeVerifyCode(TDUVUrizod& broker, const QString& oldCode) {
    if (NewVerifyCode.isEmpty()) {
        Messages << QStringLiteral("A new verify code is needed to change the verify code.");
        return false;
    }
    TVerifyCodeChange change(broker, oldCode);
    // The new code serves as its own confirmation, so Submit cannot end in a mismatch here.
    const TVerifyCodeChange::Reply reply = change.Submit(oldCode, NewVerifyCode, NewVerifyCode);
    if (!reply.Message.isEmpty()) Messages << reply.Message;
    return reply.Close;
}

// The caller keeps ownership and must keep the delegate alive until another one, or null, is set.
void SetSignonDelegate(TSignonDelegate* ui) {
    g_delegate = ui;
}

// The fallback is one object for the whole process, so the codes and messages it holds carry over
// from one sign-on to the next.
TSignonDelegate& SignonDelegate() {
    static TCodesSignonDelegate fallback;
    return g_delegate ? *g_delegate : fallback;
}

void SetApplicationExceptionHandler(TExceptionHandler handler) {
    HandlerSlot() = std::move(handler);
}

const TExceptionHandler& ApplicationExceptionHandler() {
    return HandlerSlot();
}

// An error is recorded on the broker and then goes to OnCallFailure if that is set. Without it the
// error is rethrown under semRaise and otherwise ends as false.
bool ChangeVerifyCode(TDUVUrizod& broker, const QString& oldCode) {
    try {
        return SignonDelegate().RunChangeVerifyCode(broker, oldCode);
    } catch (const Exception& e) {
        broker.BrokerErrorText = e.Message();
        if (broker.OnCallFailure)
            broker.OnCallFailure(&broker);
        else if (broker.ShowErrorMsgs == semRaise)
            throw;
        return false;
    }
}

bool AuthenticateUser(TDUVUrizod& broker) {
    bool success = false;
    {
        // The enclosing block ends before the outcome is reported, so OnFailedLogin runs with the
        // broker's earlier parameters, results and flags back in place.
        BrokerStateGuard guard(broker);
        broker.SetClearParameters(true);
        broker.SetClearResults(true);
        broker.SetKernelLogIn(true);

        TSignonDelegate& ui = SignonDelegate();
        // This is a copy, because the next statement overwrites the slot the returned reference
        // points to.
        const TExceptionHandler previous = ApplicationExceptionHandler();
        // The delegate is looked up when an error arrives, so the handler holds no reference to
        // this function's locals.
        SetApplicationExceptionHandler(
            [](const QString& message) { SignonDelegate().ShowErrorText(message); });
        auto finish = [&] {
            ui.EndSignon();
            if (previous) SetApplicationExceptionHandler(previous);
        };
        // An error of another kind passes through, after the same clean-up.
        struct FinishOnEscape {
            std::function<void()> finish;
            // Runs while an exception not derived from Exception unwinds the block. Being declared
            // after the guard, it runs before the broker's state is restored.
            ~FinishOnEscape() {
                if (finish) finish();
            }
        } onEscape{finish};

        try {
            ui.BeginSignon(broker);
            std::optional<TSignonSetup> setup;
            try {
                setup = SignonSetup(broker);
            } catch (const Exception&) {
                // Without a setup neither branch below runs, and the sign-on ends as not
                // completed.
                setup.reset();
            }
            if (setup) {
                if (setup->UserKnown) {
                    success = true;
                } else if (!setup->Server.isEmpty()) {
                    TSignonSession session(broker, ui, *setup);
                    // Both must hold: the window's own result and the session's record that the
                    // codes were accepted.
                    success = ui.RunSignonWindow(session) && session.Success();
                }
            }
            if (success) {
                // The reads after a completed check of the codes go out together.
                SendSignonReadsAhead(broker, {QStringLiteral("KLS GET USER INFO"),
                                              QStringLiteral("KRP GET BROKER INFO"),
                                              QStringLiteral("KLS DIVISION GET")});
                // These calls must keep the order of the requests sent ahead. The division list is
                // read inside SelectDivision; setting the division depends on the choice made
                // there and so is not sent ahead.
                LoadUserInfo(broker);
                broker.LoadBrokerInfo();
                if (!SelectDivision(broker, ui)) success = false;
            }
        } catch (const Exception& e) {
            // Whatever breaks the sign-on leaves it not completed.
            success = false;
            // A text stored by an earlier step is kept, as it is closer to the cause.
            if (broker.LogIn().LoginErrorText.isEmpty())
                broker.LogIn().LoginErrorText = e.Message();
        }
        // Disarmed before the direct call, so the clean-up is not started a second time if finish
        // itself raises.
        onEscape.finish = nullptr;
        finish();

        // Both are read again now that the division is settled. An exception from LoadBrokerInfo
        // is not caught here: the guard restores the broker's state and the caller receives the
        // error.
        if (success) {
            SendSignonReadsAhead(broker, {QStringLiteral("KLS GET USER INFO"),
                                          QStringLiteral("KRP GET BROKER INFO")});
            LoadUserInfo(broker);
            broker.LoadBrokerInfo();
        }
    }
    if (success) {
        // Nothing said on the way to a completed sign-on belongs to later errors.
        broker.LogIn().LoginErrorText.clear();
        return true;
    }
    // With a handler set, the handler is told and the caller gets false; without one the failure
    // goes to the transport as a sign-on error.
    if (broker.LogIn().OnFailedLogin) {
        broker.LogIn().OnFailedLogin(&broker.LogIn());
        return false;
    }
    broker.Transport().RaiseNetError(QString(), kErrSignOn);
}
