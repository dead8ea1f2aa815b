// Program entry of kalvera.

#include "brokerui.h"
#include "callhistory.h"
#include "fKalvera.h"
#include "kalveraapplication.h"
#include "settings.h"
#include "signon.h"
#include "signondelegate.h"
#include "splash.h"

#include <QDir>
#include <QTimer>

#include <memory>

namespace {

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
    // The application, with the broker's windows.
    TKalveraApplication app(argc, argv);
    InstallBrokerUi();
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

    ShowSplash();
    // The title and the help file.
    // The name only: a display name would be appended to the caption of every other window and
    // message box.
    QApplication::setApplicationName("Kalvera");
    SetApplicationHelpFile(QCoreApplication::applicationDirPath() +
                           "/Dezazuza_rivi_rede/index.html");

    // Creating the window runs the start-up sequence.
    TfrmKalvera::Options options;
    options.Arguments = QCoreApplication::arguments().mid(1);
    auto window = std::make_unique<TfrmKalvera>(options);

    // The windows that live for the run (the cosigner window joins them here once it exists).
    if (!window->Terminated()) {
        window->CreateBridgeCommentDlg();
        window->CreateEncounterWindow();
    }

    HideSplash();

    int code = 0;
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
