#pragma once

#include "tunnelhooks.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QProcess;
class QTemporaryFile;

// How the tunnel program was asked to show itself. On this platform no window is shown either
// way; the mode is kept for the record.
enum class TTunnelWindowMode { None, Hidden, Minimised };

// The program and arguments of one tunnel start.
struct TTunnelCommand {
    QString Program;
    QStringList Arguments;
};

// Registry values (local machine "Software\Norvane\Broker") naming the tunnel programs, and
// their defaults.
inline constexpr const char* kSshProgramValue = "SSHProgram";
inline constexpr const char* kPlinkProgramValue = "PlinkProgram";
inline constexpr const char* kDefaultSshProgram = "SSH2";
inline constexpr const char* kDefaultPlinkProgram = "plink.exe";
QString SshProgram();
QString PlinkProgram();

// "SSH2": -L localPort:server:listenerPort -S, the four -o settings, user@server.
TTunnelCommand SshTunnelCommand(const QString& localPort, const QString& server, int listenerPort,
                                const QString& user);
// "plink.exe": -L localPort:127.0.0.1:listenerPort user@server -pwfile passwordFile. The
// password itself never appears on the command line.
TTunnelCommand PlinkTunnelCommand(const QString& localPort, const QString& server, int listenerPort,
                                  const QString& user, const QString& passwordFile);

// Where the plink password file is written: this user's runtime folder when it is owner-only,
// else the temporary folder (the file itself is owner-only either way).
QString TunnelPasswordFolder();
// Removes this user's password files that a killed client left behind in those folders; a file
// of a process that is still running and younger than a minute stays. Run when the tunnel object
// is made and before each password file is written.
void RemoveStalePasswordFiles();

// The tunnel as an outside secure-shell program started with QProcess.
class TProcessTunnel : public TTunnelHandler {
public:
    TProcessTunnel();
    ~TProcessTunnel() override;

    // Ask for the missing user name / password (the two prompt windows). Unset: empty text.
    std::function<QString()> AskUserName;
    std::function<QString()> AskPassword;
    // Waits after the start before the connect goes on; the default sleeps `ms` milliseconds.
    // Tests replace it by a wait for the forwarded port.
    std::function<void(int ms)> Wait;
    static constexpr int kStartWaitMs = 5000;

    // The switches are read from these arguments instead of the program's (tests).
    std::optional<QStringList> SwitchArguments;

    void ReadTunnelSwitches(TDUVUrizod& broker) override;
    void StartTunnel(TDUVUrizod& broker, QString& host, int& port) override;
    void EndTunnel() override;

    bool Running() const;
    TTunnelWindowMode LastWindowMode() const { return m_mode; }
    const TTunnelCommand& LastCommand() const { return m_command; }

private:
    std::unique_ptr<QProcess> m_process;
    TTunnelWindowMode m_mode = TTunnelWindowMode::None;
    TTunnelCommand m_command;
};
