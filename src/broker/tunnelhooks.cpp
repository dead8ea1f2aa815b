/*
 * Turns command-line words into the broker's tunnel fields and keeps the one handler through which
 * the process starts and ends tunnels. Until a handler is installed, a plain base-class object
 * answers: it reads the switches but refuses to start.
 */
#include "tunnelhooks.h"

#include "broker.h"

#include <QCoreApplication>

void ApplyTunnelSwitches(TDUVUrizod& broker, const QStringList& arguments) {
    for (const QString& argument : arguments) {
        const QString word = argument.toUpper();
        if (broker.UseSecureConnection == secureNone) {
            if (word == QLatin1String("SSH"))
                broker.UseSecureConnection = secureAttachmate;
            else if (word == QLatin1String("PLINK"))
                broker.UseSecureConnection = securePlink;
        }
        // Prefixes are matched on the upper-cased word, but user and password are cut from the
        // argument as typed: "sshuser=Anna" gives "Anna". A repeated switch overwrites the earlier
        // value.
        if (word.startsWith(QLatin1String("SSHPORT=")))
            broker.SSHPort = word.mid(8);
        else if (word.startsWith(QLatin1String("SSHUSER=")))
            broker.SSHUser = argument.mid(8);
        else if (word.startsWith(QLatin1String("SSHPW=")))
            broker.SSHPw = argument.mid(6);
        else if (word == QLatin1String("SSHHIDE"))
            broker.SSHHide = true;
    }
}

void TTunnelHandler::ReadTunnelSwitches(TDUVUrizod& broker) {
    // Qt has no argument list before the application object exists, so the fields then stay as
    // they are.
    if (!QCoreApplication::instance()) return;
    ApplyTunnelSwitches(broker, QCoreApplication::arguments().mid(1));
}

void TTunnelHandler::StartTunnel(TDUVUrizod&, QString&, int&) {
    throw EBrokerError(QStringLiteral("A secure tunnel was requested (SSH or PLINK), but this "
                                      "program cannot start one."),
                       QStringLiteral("StartTunnel"));
}

namespace {
TTunnelHandler* g_handler = nullptr;
} // namespace

// Only the pointer is kept, so the handler must outlive its installation.
void SetTunnelHandler(TTunnelHandler* handler) {
    g_handler = handler;
}

TTunnelHandler& TunnelHandler() {
    static TTunnelHandler fallback;
    return g_handler ? *g_handler : fallback;
}
