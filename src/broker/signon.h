#pragma once

#include "broker.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// ---- Server exchanges of the sign-on (plain functions; the windows only call them) ----

// The account's security identifier in its text form: "S-1-5-21-" + the user id.
QString AccountSecurityId();

// "KLS SIGNON SETUP" with Encrypt(AccountSecurityId()).
struct TSignonSetup {
    QStringList Lines;
    QString Server, Volume, UCI, Port; // lines 1 to 4 (the window's status labels)
    bool UserKnown = false;            // at least 6 lines and line 6 is "1"
};
// Raises EBrokerError when the call fails. Lines 7 and 8 go to the broker's LogIn.
TSignonSetup SignonSetup(TDUVUrizod& broker);

// "KLS INTRO MSG": the introductory text lines.
QStringList IntroMessage(TDUVUrizod& broker);

// "KLS GET USER INFO": lines 1 to 9 into the broker's User; errors are ignored.
void LoadUserInfo(TDUVUrizod& broker);

// One division of "KLS DIVISION GET" (pieces 2, 3 and 4 of its line).
struct TDivision {
    QString Name;
    QString Code;
    bool IsDefault = false;
    QString Line;
    QString Display() const { return "(" + Code + ") " + Name; } // as the list shows it
};
// "KLS DIVISION GET": the divisions (none when line 1 is 0 or not a number), sorted by
// Display().
QList<TDivision> DivisionList(TDUVUrizod& broker);
// "KLS DIVISION SET" with the code: a first line "1" makes it the User's and LogIn's division
// and gives true; anything else sets LoginErrorText "Invalid Division" and gives false.
bool SetDivision(TDUVUrizod& broker, const QString& code);

// "KLS CVC" with Encrypt of the three codes in upper case. Changed when the first line is "0".
struct TCvcReply {
    bool Changed = false;
    QString Message; // "Your VERIFY CODE has been changed" or the refusal text
};
TCvcReply SendChangeVerifyCode(TDUVUrizod& broker, const QString& oldCode, const QString& newCode,
                               const QString& confirmCode);

// The rules of the verify-code change dialog, without the window.
class TVerifyCodeChange {
public:
    TVerifyCodeChange(TDUVUrizod& broker, QString oldCode);
    bool OldCodeGiven() const { return !m_oldCode.isEmpty(); }
    QString OldCode() const { return m_oldCode; }

    enum Focus { FocusNone, FocusNew, FocusConfirm };
    struct Reply {
        bool Close = false;    // close the dialog with success
        QString Message;       // to show in a message box (empty: none)
        bool ClearNew = false; // empty the new-code field
        bool ClearConfirm = false;
        Focus FocusField = FocusNone;
    };
    // "&OK" with the three fields (the old one as shown). May raise EBrokerError.
    Reply Submit(const QString& oldCode, const QString& newCode, const QString& confirmCode);
    // Leaving the new-code field after changing it.
    void NewCodeEdited() { m_mismatches = 0; }
    int Mismatches() const { return m_mismatches; }
    // "Help": "KLS AV HELP" on the first press, the kept text afterwards.
    QString HelpText();
    bool Changed() const { return m_changed; }

private:
    TDUVUrizod& m_broker;
    QString m_oldCode;
    int m_mismatches = 0;
    QString m_helpText;
    bool m_changed = false;
};

// ---- The sign-on window's exchange ----

class TSignonDelegate;

// What the sign-on window talks to: it sends the typed codes and gets what to do next.
class TSignonSession {
public:
    TSignonSession(TDUVUrizod& broker, TSignonDelegate& ui, TSignonSetup setup);
    const TSignonSetup& Setup() const { return m_setup; }
    TDUVUrizod& Broker() { return m_broker; }

    // "KLS INTRO MSG", run when the window is shown.
    QStringList IntroText();

    enum Outcome {
        Succeeded, // close the window with the success mark
        Failed,    // close the window without it
        TryAgain   // empty both code fields, focus the access code; the window stays open
    };
    // "&OK" with the codes as typed: "KLS AV CODE" and its result rules. The error window, the
    // expiry warning, the verify-code change and the signon message are shown through the
    // delegate. An exception ends the sign-on as Cancel does (Failed), with its own message as
    // the login's error text.
    Outcome SubmitCodes(const QString& accessCode, const QString& verifyCode,
                        bool changeVerifyCode);
    // "&Cancel".
    void Cancel();
    bool Success() const { return m_success; }
    // Line 4 of the last "KLS AV CODE" reply (the server's explanation).
    QString LastMessage() const { return m_lastMessage; }

private:
    TDUVUrizod& m_broker;
    TSignonDelegate& m_ui;
    TSignonSetup m_setup;
    bool m_success = false;
    QString m_lastMessage;
};

// The user-interface side of the sign-on. The windowed program installs its windows; the
// default is TCodesSignonDelegate with no codes (every sign-on that needs codes fails).
class TSignonDelegate {
public:
    virtual ~TSignonDelegate() = default;
    // Before the sign-on window: bring it to the front (the window is created here).
    virtual void BeginSignon(TDUVUrizod& broker) { (void)broker; }
    // After the sign-on, whatever happened: the remembered window comes back to the front.
    virtual void EndSignon() {}
    // Shows the sign-on window modally; true when it closed with the success mark.
    virtual bool RunSignonWindow(TSignonSession& session) = 0;
    // The division window: the index chosen or -1 (cancelled).
    virtual int ChooseDivision(const QList<TDivision>& divisions, int defaultIndex) = 0;
    // The verify-code change dialog; true after a change. Use TVerifyCodeChange for the rules.
    virtual bool RunChangeVerifyCode(TDUVUrizod& broker, const QString& oldCode) = 0;
    // The "Error Encountered" window with one text.
    virtual void ShowErrorText(const QString& text) = 0;
    // The "Signon Message" window.
    virtual void ShowSignonMessage(const QStringList& lines) = 0;
    // A warning with an OK button ("You must change your VERIFY CODE at this time.").
    virtual void ShowWarning(const QString& text) = 0;
};

// Non-interactive sign-on with codes given by the caller. Wrong codes fail instead of retrying;
// an expired verify code is changed only when NewVerifyCode is set. The division is the one
// whose code is DivisionCode, else the server's default, else the only one.
class TCodesSignonDelegate : public TSignonDelegate {
public:
    TCodesSignonDelegate() = default;
    TCodesSignonDelegate(QString access, QString verify)
        : AccessCode(std::move(access)), VerifyCode(std::move(verify)) {}
    QString AccessCode;
    QString VerifyCode;
    QString NewVerifyCode;
    QString DivisionCode;
    bool ChangeVerify = false; // ask for the change after a good sign-on (needs NewVerifyCode)

    // What the server said, in order (error window texts, warnings, signon message lines).
    QStringList Messages;

    bool RunSignonWindow(TSignonSession& session) override;
    int ChooseDivision(const QList<TDivision>& divisions, int defaultIndex) override;
    bool RunChangeVerifyCode(TDUVUrizod& broker, const QString& oldCode) override;
    void ShowErrorText(const QString& text) override { Messages << text; }
    void ShowSignonMessage(const QStringList& lines) override { Messages << lines; }
    void ShowWarning(const QString& text) override { Messages << text; }
};

// The process-wide delegate (not owned); nullptr restores the default.
void SetSignonDelegate(TSignonDelegate* ui);
TSignonDelegate& SignonDelegate();

// The application's handler of uncaught errors: shows one message. The sign-on replaces it by
// one that uses the delegate's error window and puts the previous one back afterwards (when
// there was none, the error-window handler stays). Empty by default.
using TExceptionHandler = std::function<void(const QString& message)>;
void SetApplicationExceptionHandler(TExceptionHandler handler);
const TExceptionHandler& ApplicationExceptionHandler();

// The interactive sign-on of a connect. Returns true on success; a failure raises
// EBrokerError code 20004 (unless LogIn().OnFailedLogin is set, then false).
bool AuthenticateUser(TDUVUrizod& broker);

// The verify-code change dialog through the delegate, with its error rules: an exception sets
// BrokerErrorText, then OnCallFailure or (semRaise) the error is raised again; false otherwise.
bool ChangeVerifyCode(TDUVUrizod& broker, const QString& oldCode);
