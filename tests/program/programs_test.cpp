// The programs' command lines, run as processes.

#include "kalveraversion.h"
#include "simserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::SimServer;

namespace {

struct Outcome {
    int exitCode = -1; // -1: crashed or did not end
    QString out;
    QString err;
};

// Runs a program without a terminal. `gui`: on the offscreen platform, with messages on
// standard error and settings in a folder of their own; otherwise with no display at all.
Outcome Start(const QString& program, const QStringList& args, bool gui = false,
              const QMap<QString, QString>& extra = {}) {
    static QTemporaryDir settings;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.remove("KALVERA_ACCESS");
    env.remove("KALVERA_VERIFY");
    env.insert("KALVERA_SETTINGS_DIR", settings.path());
    if (gui) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KALVERA_MESSAGES", "stderr");
    }
    for (auto it = extra.begin(); it != extra.end(); ++it)
        env.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args);
    Outcome run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString ManPage(const QString& name) {
    QFile file(QStringLiteral(MAN_PAGES "/%1.1").arg(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Roff's escaped hyphens and font changes read as plain text.
    return QString::fromUtf8(file.readAll())
        .replace("\\-", "-")
        .replace(QRegularExpression("\\\\f[BIRP]"), "")
        .replace("\\c", "");
}

// A listener that counts the connections a program makes to it.
class Listener {
public:
    Listener() { server.listen(QHostAddress::LocalHost); }
    QString Port() const { return QString::number(server.serverPort()); }
    bool Contacted() {
        QCoreApplication::processEvents();
        return server.hasPendingConnections();
    }
    QTcpServer server;
};

} // namespace

TEST(Programs, VersionOfEach) {
    for (const auto& [program, name] :
         {std::pair{KALVERA_PATH, "kalvera"}, std::pair{NORVANE_SIM_PROGRAM, "norvane-sim"},
          std::pair{KALVERA_CALL_PROGRAM, "kalvera-call"}}) {
        const Outcome run = Start(program, {"--version"});
        EXPECT_EQ(run.exitCode, 0) << name << run.err.toStdString();
        EXPECT_EQ(run.out, QString(name) + " " KALVERA_VERSION "\n") << name;
    }
}

// --help and --version answer without a display and without connecting, wherever they stand.
TEST(KalveraCommandLine, HelpAndVersionNeitherConnectNorNeedADisplay) {
    Listener listener;
    const QString server = "S=127.0.0.1", port = "P=" + listener.Port();
    for (const QStringList& args : {QStringList{"--help"}, QStringList{server, port, "--help"},
                                    QStringList{"-h"}, QStringList{server, port, "--version"}}) {
        const Outcome run = Start(KALVERA_PATH, args);
        EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    EXPECT_FALSE(listener.Contacted());

    const QString help = Start(KALVERA_PATH, {"--help"}).out;
    EXPECT_TRUE(help.startsWith("Usage: kalvera ")) << help.toStdString();
    // The tunnel password's switch warns that other users can read it, and says it is asked.
    const QString pw = help.mid(help.indexOf("SSHPW="), 300).simplified();
    EXPECT_TRUE(pw.contains("other users of this computer can read it")) << pw.toStdString();
    EXPECT_TRUE(pw.contains("leave it out and Kalvera asks for it")) << pw.toStdString();
}

// Refused with and without a display; the toolkit's own options are not ours to refuse.
TEST(KalveraCommandLine, UnknownSwitchesAreRefusedBeforeConnecting) {
    Listener listener;
    for (const bool gui : {true, false})
        for (const QString& bad :
             QStringList{"FOO", "--verbose", "-x", "D=abc", "D=", "SERVR=host", "SSH2"}) {
            const Outcome run =
                Start(KALVERA_PATH,
                      {"-style", "fusion", "S=127.0.0.1", "P=" + listener.Port(), bad}, gui);
            EXPECT_EQ(run.exitCode, 2) << bad.toStdString() << gui << run.err.toStdString();
            EXPECT_TRUE(run.err.contains("unknown switch \"" + bad + "\""))
                << gui << run.err.toStdString();
        }
    EXPECT_FALSE(listener.Contacted());
}

TEST(KalveraCommandLine, ExitStatusTellsHowTheRunEnded) {
    SimServer sim;
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    const QString port = "P=" + QString::number(sim.port());
    QTemporaryDir dir;
    const QString shot = dir.filePath("window.png");

    // A visit window that opened and was closed; switches in any case are accepted.
    Outcome run = Start(KALVERA_PATH, {"s=127.0.0.1", port, "d=100", "showrpcs"}, true,
                        {{"KALVERA_ACCESS", "PHARM1"},
                         {"KALVERA_VERIFY", "COUMADIN1"},
                         {"KALVERA_SCREENSHOT", shot}});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(shot));
    EXPECT_EQ(sim.calls("QVZT1 UNLOCK").size(), 1);

    // The sign-on is not completed.
    run = Start(KALVERA_PATH, {"S=127.0.0.1", port}, true,
                {{"KALVERA_ACCESS", "PHARM1"}, {"KALVERA_VERIFY", "WRONG1"}});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();

    // No server answers.
    sim.stop();
    run = Start(KALVERA_PATH, {"S=127.0.0.1", port}, true,
                {{"KALVERA_ACCESS", "PHARM1"}, {"KALVERA_VERIFY", "COUMADIN1"}});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Error")) << run.err.toStdString();
}

// Every option, switch and environment variable in the first column of --help is in the manual
// page (in any case: the page writes place holders in italics and lower case).
TEST(ManualPages, NameEveryOptionOfTheHelp) {
    const QRegularExpression entry("^  (\\S(?:.*?\\S)?)(?:\\s{2,}|$)",
                                   QRegularExpression::MultilineOption);
    const QRegularExpression name("^[^\\s=:@]+[=:@]?");
    for (const auto& [program, page] :
         {std::pair{KALVERA_PATH, "kalvera"}, std::pair{NORVANE_SIM_PROGRAM, "norvane-sim"},
          std::pair{KALVERA_CALL_PROGRAM, "kalvera-call"}}) {
        const QString help = Start(program, {"--help"}).out;
        const QString text = ManPage(page);
        ASSERT_FALSE(text.isEmpty()) << page;
        int count = 0;
        for (auto it = entry.globalMatch(help); it.hasNext();) {
            for (const QString& token : it.next().captured(1).split(", ")) {
                QString option = name.match(token).captured();
                if (option.contains('_')) option.remove('='); // an environment variable
                ++count;
                EXPECT_TRUE(text.contains(option, Qt::CaseInsensitive))
                    << page << ": " << option.toStdString();
            }
        }
        EXPECT_GT(count, 8) << page;
    }
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
