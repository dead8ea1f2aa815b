// kalvera-call: signs on to a Norvane server and runs one remote procedure.

#include "broker.h"
#include "callargs.h"
#include "calllayer.h"
#include "exceptions.h"
#include "messagebox.h"
#include "settings.h"
#include "signon.h"
#include "tunnelhooks.h"
#include "kalveraversion.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// CRLF is replaced before the lone CR; the other way round each CRLF would come out as two line
// ends. fwrite gets the length, so a NUL inside the text does not cut it short.
void Print(FILE* out, const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QByteArray bytes = t.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fputc('\n', out);
}

void Fail(const QString& text) {
    Print(stderr, "kalvera-call: " + text);
}

// Message boxes become lines on standard error, collected so that a failure is reported once.
class StderrMessageBox : public MessageBoxHandler {
public:
    // Answers at once instead of waiting for a user. The low four bits of flags hold the kind of
    // buttons: a Yes/No question gets Yes, the others OK.
    int Show(const QString& text, const QString&, int flags) override {
        texts << text;
        return (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
    }
    QStringList texts;
};

// What the signal handler needs, since it is handed only the signal number: the terminal whose
// echo is off, or -1 for none, and the settings to put back.
int g_ttyFd = -1;
termios g_ttySaved{};

void RestoreTty() {
    if (g_ttyFd >= 0) tcsetattr(g_ttyFd, TCSAFLUSH, &g_ttySaved);
}

// _exit skips exit handlers and stdio buffers, which a signal handler must not touch. 130 is the
// shell's 128 + 2 for SIGINT, used for SIGTERM as well.
extern "C" void OnInterrupt(int) {
    RestoreTty();
    _exit(130);
}

// Asks on the terminal without echo; false when there is no terminal.
bool AskSecret(const char* label, QString& answer) {
    // The controlling terminal, which can be asked even when standard input and output are
    // redirected.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    if (::write(fd, label, strlen(label)) < 0) {
        ::close(fd);
        return false;
    }
    termios quiet{};
    const bool isTty = tcgetattr(fd, &g_ttySaved) == 0;
    if (isTty) {
        // Settings are saved and the handlers installed before echo goes off, so an interrupt
        // during the question finds what it needs to turn it on again.
        g_ttyFd = fd;
        std::signal(SIGINT, OnInterrupt);
        std::signal(SIGTERM, OnInterrupt);
        quiet = g_ttySaved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char c;
    // Stops at LF, at end of input and on an error; in the last two cases the answer may be empty
    // although the function returns true.
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line.append(c);
    if (isTty) {
        RestoreTty();
        g_ttyFd = -1;
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    (void)!::write(fd, "\n", 1);
    ::close(fd);
    if (line.endsWith('\r')) line.chop(1);
    answer = QString::fromUtf8(line);
    return true;
}

// Unset and empty look the same here; the Env function of the secrets tells them apart.
QString Env(const char* name) {
    return qEnvironmentVariable(name);
}

// The tool's own arguments are no tunnel switches (a parameter may well read "SSH").
class NoTunnelSwitches : public TTunnelHandler {
public:
    void ReadTunnelSwitches(TDUVUrizod&) override {}
};

} // namespace

// Runs in a fixed order: parse, get the codes and secrets, open the session, make the call, take
// things down. Returns 2 for a wrong command line, 1 for a later failure and 0 otherwise.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kalvera-call"));
    const QString settingsDir = Env("KALVERA_SETTINGS_DIR");
    if (!settingsDir.isEmpty()) Registry::SetSettingsFolder(settingsDir);

    const TCallCommand command = ParseCallCommand(QCoreApplication::arguments().mid(1));
    if (command.help) {
        std::fputs(CallUsage().toUtf8().constData(), stdout);
        return 0;
    }
    if (command.version) {
        std::fputs("kalvera-call " KALVERA_VERSION "\n", stdout);
        return 0;
    }
    if (!command.error.isEmpty()) {
        Fail(command.error + " Try kalvera-call --help.");
        return 2;
    }

    QString access = Env("KALVERA_ACCESS");
    QString verify = Env("KALVERA_VERIFY");
    if ((access.isEmpty() && !AskSecret("Access code: ", access)) ||
        (verify.isEmpty() && !AskSecret("Verify code: ", verify))) {
        Fail(QStringLiteral("No terminal to ask for the codes; set KALVERA_ACCESS and "
                            "KALVERA_VERIFY."));
        return 1;
    }

    // Secret parameters are asked for with the codes, before the connection is opened.
    QStringList params = command.params;
    TCallSecrets secrets;
    secrets.Env = [](const QString& name) -> std::optional<QString> {
        const QByteArray key = name.toLocal8Bit();
        if (!qEnvironmentVariableIsSet(key.constData())) return std::nullopt;
        return qEnvironmentVariable(key.constData());
    };
    secrets.Ask = [](const QString& label) -> std::optional<QString> {
        QString answer;
        const QByteArray prompt = (label + ": ").toUtf8();
        if (!AskSecret(prompt.constData(), answer)) return std::nullopt;
        return answer;
    };
    try {
        ResolveSecretParams(params, secrets);
    } catch (const Exception& e) {
        Fail(e.Message());
        return 1;
    }

    TCodesSignonDelegate signon(access, verify);
    signon.NewVerifyCode = Env("KALVERA_NEW_VERIFY");
    signon.DivisionCode = Env("KALVERA_DIVISION");
    // signon, boxes and tunnel are registered by address, so they have to outlive the session and
    // are unregistered before main returns.
    SetSignonDelegate(&signon);
    StderrMessageBox boxes;
    SetMessageBoxHandler(&boxes);
    NoTunnelSwitches tunnel;
    SetTunnelHandler(&tunnel);

    int status = 0;
    // With no context asked for, a session whose (empty) context was not selected still serves.
    const bool opened = OpenSession(command.context, command.switches) ||
                        (command.context.isEmpty() && HasBroker() && EnsureBroker().Connected());
    if (!opened) {
        // Collected from the specific to the general: the broker's error, messages not already
        // contained in a reason, the context, and a stock sentence if nothing else is known.
        QStringList reasons;
        if (HasBroker() && !EnsureBroker().BrokerErrorText.isEmpty())
            reasons << EnsureBroker().BrokerErrorText;
        // What the sign-on said, unless a reason already carries it.
        for (const QString& text : boxes.texts + signon.Messages) {
            const bool known = std::any_of(reasons.begin(), reasons.end(),
                                           [&](const QString& r) { return r.contains(text); });
            if (!text.isEmpty() && !known) reasons << text;
        }
        if (reasons.isEmpty() && HasBroker() && EnsureBroker().Connected())
            reasons << "The application context \"" + command.context + "\" could not be selected.";
        if (reasons.isEmpty()) reasons << QStringLiteral("The session could not be opened.");
        for (const QString& reason : reasons)
            Fail(reason);
        status = 1;
    } else {
        // These go to standard error so that standard output carries just the result lines.
        for (const QString& text : signon.Messages)
            Print(stderr, text);
        for (const QString& text : boxes.texts)
            Print(stderr, text);
        DIRAVOVOZerivu& broker = EnsureBroker();
        try {
            broker.SetRemoteProcedure(command.procedure);
            // ApplyCallParam adds list entries to a parameter without emptying it and touches no
            // other index, so the parameters are cleared first.
            broker.Params().Clear();
            for (int i = 0; i < params.size(); ++i)
                ApplyCallParam(broker.Params(), i, params[i]);
            broker.Call();
            for (const QString& line : broker.Results())
                Print(stdout, line);
        } catch (const Exception& e) {
            Fail(e.Message());
            status = 1;
        }
    }
    std::fflush(stdout);
    // The broker is reset while the handlers are still registered; their pointers are cleared
    // next, before the objects die at return.
    ResetBroker();
    SetMessageBoxHandler(nullptr);
    SetSignonDelegate(nullptr);
    SetTunnelHandler(nullptr);
    return status;
}
