/*
 * Runs an outside secure-shell program that forwards a local port to the server's listener, then
 * points the broker's connect at that port on this machine. A start ends the tunnel before it,
 * settles port and user name, builds one of two command lines and waits a fixed time for the
 * forward to come up. For plink the password travels in a short-lived file whose name carries this
 * process's id. The sweep for left-over files reads that id back, so writer and sweep must agree
 * on the name's form.
 */
#include "tunnel.h"

#include "broker.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

QString ProgramSetting(const char* value, const char* fallback) {
    // An empty value counts as unset and gives the fallback name.
    const QString name =
        Registry::ReadString(Registry::LocalMachine, Registry::kBrokerKey, QLatin1String(value));
    return name.isEmpty() ? QString::fromLatin1(fallback) : name;
}

// The sweep finds files by this prefix and reads the process id right behind it; files written
// under another prefix would not be found.
const QString kPasswordFilePrefix = QStringLiteral("kalvera-pw-");

// An owner-only folder of this user, or empty.
QString PrivateFolder(const QString& path) {
    if (path.isEmpty()) return {};
    const QFileInfo info(path);
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // isDir() follows links, so a link is refused separately. One group or other bit is enough to
    // refuse the folder: mode 0700 passes, 0750 does not.
    if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid() ||
        (info.permissions() & others))
        return {};
    return info.absoluteFilePath();
}

// True while the process that wrote the file may still need it.
bool InUse(const QFileInfo& file) {
    // A living tunnel start needs its file for kStartWaitMs; anything much older is left over.
    const qint64 ageMs = file.lastModified().msecsTo(QDateTime::currentDateTime());
    // 12 * 5000 ms is one minute. The age is tested before the process id, so a file does not stay
    // for good because its id has since gone to another process.
    if (ageMs > 12 * TProcessTunnel::kStartWaitMs) return false;
    bool ok = false;
    // "kalvera-pw-4321-Ab12Cd" gives 4321: the text behind the prefix, up to the next hyphen.
    const qint64 pid =
        file.fileName().mid(kPasswordFilePrefix.size()).section('-', 0, 0).toLongLong(&ok);
    // To kill(), zero and negative ids mean process groups, and a larger number would not fit
    // pid_t, so a name with such an id counts as left over.
    if (!ok || pid <= 0 || pid > 0x7fffffff) return false;
    // Signal 0 delivers nothing and only asks whether the process exists. Just ESRCH says it is
    // gone; a refusal for lack of permission still proves a living process, so the file stays.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

void RemoveStaleIn(const QString& folder) {
    if (folder.isEmpty()) return;
    const QFileInfoList files =
        QDir(folder).entryInfoList({kPasswordFilePrefix + "*"}, QDir::Files | QDir::Hidden);
    // The temporary folder can be shared, so links and files of other users are passed over.
    for (const QFileInfo& file : files)
        if (!file.isSymLink() && file.ownerId() == ::getuid() && !InUse(file))
            QFile::remove(file.absoluteFilePath());
}

// Written into this user's own folder, owner-only, named after this process so that a later
// start can tell a left-over file from one another instance is still waiting on; removed when
// the object goes.
std::unique_ptr<QTemporaryFile> WritePasswordFile(const QString& password) {
    RemoveStalePasswordFiles();
    // QTemporaryFile replaces the X's by a unique ending, so two starts of one process do not
    // collide.
    auto file = std::make_unique<QTemporaryFile>(
        TunnelPasswordFolder() + "/" + kPasswordFilePrefix +
        QString::number(QCoreApplication::applicationPid()) + "-XXXXXX");
    file->setAutoRemove(true);
    if (!file->open()) return nullptr;
    // Narrowed before the write, so that the password does not go in first under wider
    // permissions.
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file->write(password.toUtf8());
    file->flush();
    // Closing keeps the file on disk for the other program to read; it goes with the returned
    // object, which the caller must therefore hold long enough.
    file->close();
    return file;
}

} // namespace

QString TunnelPasswordFolder() {
    const QString runtime =
        PrivateFolder(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

void RemoveStalePasswordFiles() {
    // When the runtime folder is unusable both folders are the same one, and the comparison below
    // spares a second sweep.
    RemoveStaleIn(TunnelPasswordFolder());
    // Earlier versions wrote them to the shared temporary folder.
    if (QDir(TunnelPasswordFolder()) != QDir(QDir::tempPath())) RemoveStaleIn(QDir::tempPath());
}

QString SshProgram() {
    return ProgramSetting(kSshProgramValue, kDefaultSshProgram);
}
QString PlinkProgram() {
    return ProgramSetting(kPlinkProgramValue, kDefaultPlinkProgram);
}

TTunnelCommand SshTunnelCommand(const QString& localPort, const QString& server, int listenerPort,
                                const QString& user) {
    TTunnelCommand command;
    command.Program = SshProgram();
    // QProcess passes each element on as one argument without a shell, so the settings that
    // contain a space stay whole and need no quotes.
    command.Arguments = QStringList{"-L",
                                    localPort + ":" + server + ":" + QString::number(listenerPort),
                                    "-S",
                                    "-o",
                                    "TryEmptyPassword yes",
                                    "-o",
                                    "MACs=hmac-sha1",
                                    "-o",
                                    "FipsMode yes",
                                    "-o",
                                    "connectionReuse no",
                                    user + "@" + server};
    return command;
}

TTunnelCommand PlinkTunnelCommand(const QString& localPort, const QString& server, int listenerPort,
                                  const QString& user, const QString& passwordFile) {
    TTunnelCommand command;
    command.Program = PlinkProgram();
    command.Arguments << "-L" << localPort + ":127.0.0.1:" + QString::number(listenerPort)
                      << user + "@" + server << "-pwfile" << passwordFile;
    return command;
}

TProcessTunnel::TProcessTunnel() {
    RemoveStalePasswordFiles();
}

TProcessTunnel::~TProcessTunnel() {
    EndTunnel();
}

bool TProcessTunnel::Running() const {
    // A program still starting counts as running.
    return m_process && m_process->state() != QProcess::NotRunning;
}

void TProcessTunnel::ReadTunnelSwitches(TDUVUrizod& broker) {
    // A list that is set replaces the program's arguments even when it is empty. It is applied
    // from its first element, whereas the base class drops the first one as the program name.
    if (SwitchArguments)
        ApplyTunnelSwitches(broker, *SwitchArguments);
    else
        TTunnelHandler::ReadTunnelSwitches(broker);
}

void TProcessTunnel::StartTunnel(TDUVUrizod& broker, QString& host, int& port) {
    // The earlier program may still hold the local port that the new one has to listen on.
    EndTunnel();
    const QString localPort =
        broker.SSHPort.isEmpty() ? QString::number(broker.ListenerPort) : broker.SSHPort;
    // The answer is kept in the broker, so a later start with the same broker does not ask again
    // unless it was empty.
    if (broker.SSHUser.isEmpty() && AskUserName) broker.SSHUser = AskUserName();

    // Declared outside the branch because the file must outlive the start and the wait below.
    std::unique_ptr<QTemporaryFile> passwordFile;
    if (broker.UseSecureConnection == securePlink) {
        if (broker.SSHPw.isEmpty() && AskPassword) broker.SSHPw = AskPassword();
        passwordFile = WritePasswordFile(broker.SSHPw);
        m_command =
            PlinkTunnelCommand(localPort, broker.Server(), broker.ListenerPort, broker.SSHUser,
                               passwordFile ? passwordFile->fileName() : QString());
    } else {
        m_command =
            SshTunnelCommand(localPort, broker.Server(), broker.ListenerPort, broker.SSHUser);
    }

    // A failed start is not reported here: the connect to the local port fails instead.
    m_mode = broker.SSHHide ? TTunnelWindowMode::Hidden : TTunnelWindowMode::Minimised;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Output is discarded and input is empty, so the program cannot be answered through them; its
    // error text still reaches this program's own error stream.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->start(m_command.Program, m_command.Arguments);
    m_process->waitForStarted(kStartWaitMs);

    // This wait comes on top of waitForStarted. It gives the program time to read the password
    // file, sign on and open the port before the broker connects.
    if (Wait)
        Wait(kStartWaitMs);
    else
        QThread::msleep(kStartWaitMs);
    passwordFile.reset(); // the program has read it by now

    host = QStringLiteral("127.0.0.1");
    port = localPort.toInt();
}

void TProcessTunnel::EndTunnel() {
    // Makes a repeated call harmless: each start, the destructor and the removal of the user
    // interface all come through here.
    if (!m_process) return;
    if (m_process->state() != QProcess::NotRunning) {
        // The exit code 10 of the original platform cannot be imposed on another process here;
        // the program is killed.
        m_process->kill();
        // Waits for the killed program to go, so that its port is free for the next start, but no
        // longer than three seconds.
        m_process->waitForFinished(3000);
    }
    m_process.reset();
}
