// A second workstation for the lock tests: starts the main window with the arguments given and
// the codes in KALVERA_ACCESS / KALVERA_VERIFY, prints every message, the start-up stage and
// whether the run ended, then closes the window (its close path releases the lock) and ends.

#include "settings.h"
#include "calllayer.h"
#include "fKalvera.h"
#include "idle.h"
#include "messagebox.h"
#include "signon.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

void Print(const QString& line) {
    std::fputs((line + "\n").toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settings;
    Registry::SetSettingsFolder(settings.path());

    TCodesSignonDelegate codes(qEnvironmentVariable("KALVERA_ACCESS"),
                               qEnvironmentVariable("KALVERA_VERIFY"));
    SetSignonDelegate(&codes);
    ScriptedMessageBox boxes;
    boxes.onShow = [](const ScriptedMessageBox::Shown& s) {
        Print("MSG " + s.caption + "|" + QString(s.text).replace("\r\n", "\\n"));
    };
    TfrmKalvera::SetTerminateHook([] {});

    TfrmKalvera::Options options;
    options.Arguments = QCoreApplication::arguments().mid(1);
    {
        auto window = std::make_unique<TfrmKalvera>(options);
        Print("STAGE " + QString::number(window->Session.StartupStage));
        Print(QString("TERMINATED ") + (window->Terminated() ? "1" : "0"));
        window->close();
        Print("CLOSED");
    }
    RemoveIdleTimer();
    ResetBroker();
    SetSignonDelegate(nullptr);
    return 0;
}
