#pragma once

#include <QString>
#include <QStringList>

class TDUVUrizod;

// The secure tunnel as the broker sees it. The default handler reads the switches into the
// broker's fields and cannot start a tunnel (StartTunnel raises EBrokerError, so the connect
// fails with a clear message); the windowed program installs the real one.
class TTunnelHandler {
public:
    virtual ~TTunnelHandler() = default;
    // Called at every new connect before the target is chosen.
    virtual void ReadTunnelSwitches(TDUVUrizod& broker);
    // Starts the tunnel for the broker's server and port; fills the local host and port to
    // connect to instead.
    virtual void StartTunnel(TDUVUrizod& broker, QString& host, int& port);
    // Ends a running tunnel program (exit code 10); nothing when none runs.
    virtual void EndTunnel() {}
};

// The tunnel switches of an argument list, applied to the broker's fields: "SSH" / "PLINK"
// (the first wins while none is set), "SSHPORT=" (rest upper-cased), "SSHUSER=" and "SSHPW="
// (case kept), "SSHHIDE". Words compare in upper case.
void ApplyTunnelSwitches(TDUVUrizod& broker, const QStringList& arguments);

// The process-wide handler (not owned); nullptr restores the default.
void SetTunnelHandler(TTunnelHandler* handler);
TTunnelHandler& TunnelHandler();
