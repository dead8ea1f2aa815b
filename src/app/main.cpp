// Program entry of kalvera.

#include "brokerui.h"
#include "callhistory.h"
#include "fCosign.h"
#include "fKalvera.h"
#include "helpopener.h"
#include "kalveraapplication.h"
#include "kalveraversion.h"
#include "messagebox.h"
#include "settings.h"
#include "signon.h"
#include "signondelegate.h"
#include "splash.h"
#include "windowaccess.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char* const kUsage =
    R"(Usage: kalvera [S=HOST P=PORT] [D=PATIENT] [DEBUG] [SHOWRPCS] [tunnel switches]

Kalvera runs one anticoagulation clinic visit: it signs on to a Norvane server, opens the
patient selected for the user there (or the one D= names) and files the visit back to it.
Switch names are read in any case.

Server and patient:
  S=HOST, SERVER=HOST   the server; without both S= and P= the servers configured for
                        this workstation are offered
  P=PORT, PORT=PORT     its listener port (9200 when it is not a number)
  D=NUMBER              the patient's internal number, instead of the patient selected
                        for the user on the server
  DEBUG                 debug mode: shows how to start a debug session on the server
  SHOWRPCS              tells the main window the name of each remote procedure called

Secure tunnel (a secure-shell program forwards a local port to the server):
  SSH                   tunnel through the secure-shell client SSH2
  PLINK                 tunnel through plink.exe
  SSHPORT=PORT          the tunnel's local port (default: the listener port)
  SSHUSER=NAME          the user name for the secure-shell server; asked when missing
  SSHPW=PASSWORD        the plink password. Given here it stands on the command line,
                        where other users of this computer can read it (in the process
                        list, for one); leave it out and Kalvera asks for it.
  SSHHIDE               hides the tunnel program's window

  --help                shows this text
  --version             shows the version

Environment:
  KALVERA_SETTINGS_DIR=FOLDER  keeps the connection settings in FOLDER instead of the
                               workstation's and the user's settings
For scripted runs:
  KALVERA_ACCESS, KALVERA_VERIFY  signs on with these codes, without the sign-on window
  KALVERA_MESSAGES=stderr      writes each message to standard error, answered with its
                               first button (OK or Yes), instead of showing it
  KALVERA_SCREENSHOT=FILE.png  saves a picture of the window once it is up, then closes it

Exit status: 0 when the run ended from the window; 1 when start-up ended it (no
connection, sign-on not completed, no patient, or a start-up check); 2 for a wrong
command line.
)";

// What Kalvera reads from its command line (the session's, the tunnel's and its own switches);
// the name before "=" in any case. Returns the first argument that is none of them.
QString UnknownArgument(const QStringList& arguments) {
    static const QStringList words{"DEBUG", "SHOWRPCS", "SSH", "PLINK", "SSHHIDE"};
    static const QStringList named{"S", "SERVER", "P", "PORT", "SSHPORT", "SSHUSER", "SSHPW"};
    static const QRegularExpression patient(QStringLiteral("^[dD]=\\d+$"));
    for (const QString& argument : arguments) {
        const QString upper = argument.toUpper();
        if (words.contains(upper)) continue;
        if (argument.contains('=') && named.contains(upper.section('=', 0, 0))) continue;
        if (patient.match(argument.trimmed()).hasMatch()) continue;
        return argument;
    }
    return {};
}

// The command line without the toolkit's own options (-platform NAME, -style=NAME, -reverse, ...),
// before the toolkit has read it: a wrong switch is refused also where no display can be opened.
QStringList WithoutToolkitOptions(int argc, char** argv) {
    static const QStringList withValue{"-platform",        "-platformpluginpath",
                                       "-platformtheme",   "-plugin",
                                       "-qwindowgeometry", "-geometry",
                                       "-qwindowicon",     "-qwindowtitle",
                                       "-title",           "-session",
                                       "-display",         "-name",
                                       "-style",           "-stylesheet",
                                       "-visual",          "-qmljsdebugger"};
    static const QStringList flags{"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
    QStringList out;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const QString name = argument.section('=', 0, 0).replace(QLatin1String("--"), "-");
        if (flags.contains(name)) continue;
        if (withValue.contains(name)) {
            if (!argument.contains('=')) ++i; // the value follows
            continue;
        }
        out << argument;
    }
    return out;
}

void RefuseUnknownSwitch(const QString& unknown) {
    std::fprintf(stderr, "kalvera: unknown switch \"%s\" (see kalvera --help)\n",
                 qPrintable(unknown));
}

bool HasOption(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

// The help pages: beside the program in a build tree, in the shared data folder once installed.
QString HelpPages() {
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString beside = programDir + "/Dezazuza_rivi_rede";
    if (QFileInfo::exists(beside + "/index.html")) return beside;
    return QDir::cleanPath(programDir + "/../share/kalvera/Dezazuza_rivi_rede");
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/kalvera/kalvera-%1.png").arg(size), QSize(size, size));
    return icon;
}

// KALVERA_SCREENSHOT=<file.png>: once the window is up, write its picture and end the run
// through the normal close path.
void ScheduleScreenshot(TfrmKalvera& window) {
    const QString file = qEnvironmentVariable("KALVERA_SCREENSHOT");
    if (file.isEmpty()) return;
    QTimer::singleShot(1500, &window, [&window, file] {
        window.grab().save(file);
        window.close();
    });
}

} // namespace

int main(int argc, char** argv) {
    // Answered before anything else: no display, no connection.
    if (HasOption(argc, argv, "--help") || HasOption(argc, argv, "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (HasOption(argc, argv, "--version")) {
        std::fputs("kalvera " KALVERA_VERSION "\n", stdout);
        return 0;
    }

    if (const QString unknown = UnknownArgument(WithoutToolkitOptions(argc, argv));
        !unknown.isNull()) {
        RefuseUnknownSwitch(unknown);
        return 2;
    }

    // The application, with the broker's windows.
    TKalveraApplication app(argc, argv);
    // The toolkit has taken its own options (-platform, -style, ...) off the list.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString unknown = UnknownArgument(arguments);
    if (!unknown.isNull()) {
        RefuseUnknownSwitch(unknown);
        return 2;
    }
    QApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("kalvera"));

    InstallBrokerUi();
    // KALVERA_MESSAGES=stderr: messages go to standard error and take their first answer.
    if (qEnvironmentVariable("KALVERA_MESSAGES") == QLatin1String("stderr"))
        SetMessageBoxHandler(nullptr);
    // A server error that drops the connection ends the run, also during start-up.
    SetTerminateHook([] {
        if (TfrmKalvera* window = TfrmKalvera::Instance())
            window->Terminate();
        else
            QCoreApplication::quit();
    });

    // KALVERA_SETTINGS_DIR=<folder>: keep the connection settings there instead of the
    // workstation's and the user's (demo and training runs).
    if (qEnvironmentVariableIsSet("KALVERA_SETTINGS_DIR"))
        Registry::SetSettingsFolder(qEnvironmentVariable("KALVERA_SETTINGS_DIR"));

    // Non-interactive sign-on for scripted runs: the codes come from the environment.
    const std::unique_ptr<TEnvironmentSignonDelegate> codes = EnvironmentSignon();
    if (codes) SetSignonDelegate(codes.get());

    // Screen readers are served from the first window on.
    RegisterWindowAccess();
    ShowSplash();
    // The title and the help file.
    // The name only: a display name would be appended to the caption of every other window and
    // message box.
    QApplication::setApplicationName("Kalvera");
    const QString help = HelpPages();
    SetHelpFolder(help);
    SetApplicationHelpFile(help + "/index.html");

    // Creating the window runs the start-up sequence.
    TfrmKalvera::Options options;
    options.Arguments = arguments;
    auto window = std::make_unique<TfrmKalvera>(options);

    // The windows that live for the run.
    if (!window->Terminated()) {
        window->CreateBridgeCommentDlg();
        window->CreateEncounterWindow();
        TfrmCosign::Instance(window.get());
    }

    HideSplash();

    // A run that start-up ended (connection, sign-on, patient checks) is a failed run.
    int code = 1;
    if (!window->Terminated()) {
        window->show();
        ScheduleScreenshot(*window);
        // The message loop.
        code = QApplication::exec();
    }
    window.reset();
    if (codes) SetSignonDelegate(nullptr);
    return code;
}
