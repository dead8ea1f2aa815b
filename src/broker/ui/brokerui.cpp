/*
 * Connects the windowed pieces to the broker's hooks and disconnects them again. The handlers are
 * function statics, made at first use and alive until the program exits, so the hooks can hold
 * plain pointers to them.
 */
#include "brokerui.h"

#include "calllayer.h"
#include "qtmessagebox.h"
#include "serverselect.h"
#include "settings.h"
#include "signondelegate.h"
#include "tunnel.h"
#include "tunnelprompts.h"

#include "transport.h"

#include <QApplication>
#include <QCursor>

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

// The transport's hourglass: shown only over the default cursor; "normal" takes away only what
// it showed itself, however often it comes.
int g_transportCursors = 0;
bool TransportCursor(CursorRequest request) {
    if (request == CursorRequest::Busy) {
        // No override cursor at all counts as the default one.
        const QCursor* current = QApplication::overrideCursor();
        if (current && current->shape() != Qt::ArrowCursor) return false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++g_transportCursors;
        return true;
    }
    // Qt keeps override cursors on a stack, so each one set here needs its own restore. After two
    // Busy requests that were shown, one Normal restores twice; another finds zero and leaves
    // cursors set elsewhere alone.
    for (; g_transportCursors > 0; --g_transportCursors)
        QApplication::restoreOverrideCursor();
    return false;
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

    // Unlike the transport's hook this one keeps no count, so each busy call must be matched by
    // one that ends it.
    SetBusyCursorHook([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    SetCursorHook(&TransportCursor);
}

void UninstallBrokerUi() {
    // A handler that someone else has installed since is left in place.
    if (CurrentMessageBoxHandler() == &MessageBoxes()) SetMessageBoxHandler(nullptr);
    SetSignonDelegate(nullptr);
    SetServerChoice({});
    // The tunnel object lives on as a static, so without this its program would run until exit.
    ProcessTunnel().EndTunnel();
    SetTunnelHandler(nullptr);
    SetBusyCursorHook({});
    SetCursorHook({});
}
