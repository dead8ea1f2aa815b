#include "brokerui.h"

#include "calllayer.h"
#include "qtmessagebox.h"
#include "serverselect.h"
#include "settings.h"
#include "signondelegate.h"
#include "tunnel.h"
#include "tunnelprompts.h"

#include <QApplication>

TSignonWindowDelegate& SignonWindowDelegate() {
    static TSignonWindowDelegate delegate;
    return delegate;
}

TProcessTunnel& ProcessTunnel() {
    static TProcessTunnel tunnel;
    return tunnel;
}

namespace {
QtMessageBoxHandler& MessageBoxes() {
    static QtMessageBoxHandler handler;
    return handler;
}
} // namespace

void InstallBrokerUi() {
    SetMessageBoxHandler(&MessageBoxes());
    SetSignonDelegate(&SignonWindowDelegate());
    SetServerChoice(&SelectServerWindow);
    TProcessTunnel& tunnel = ProcessTunnel();
    tunnel.AskUserName = &AskSshUserName;
    tunnel.AskPassword = &AskPlinkPassword;
    SetTunnelHandler(&tunnel);

    SetBusyCursorHook([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

void UninstallBrokerUi() {
    if (CurrentMessageBoxHandler() == &MessageBoxes()) SetMessageBoxHandler(nullptr);
    SetSignonDelegate(nullptr);
    SetServerChoice({});
    ProcessTunnel().EndTunnel();
    SetTunnelHandler(nullptr);
    SetBusyCursorHook({});
}
