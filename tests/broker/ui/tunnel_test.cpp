#include "frmsignon.h"
#include "settings.h"
#include "tunnel.h"
#include "tunnelprompts.h"
#include "uifixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QString::number(probe.serverPort());
}

class TunnelTest : public SignonUiTest {
protected:
    void SetUp() override {
        SignonUiTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        qputenv("KAL_TUNNEL_RECORD", RecordPath().toLocal8Bit());
        localPort = FreePort();
        TProcessTunnel& tunnel = ProcessTunnel();
        // Instead of five seconds: until the stand-in listens (it writes its record then).
        tunnel.Wait = [this](int ms) {
            // Everything about the password file is captured here, during the wait, because the
            // file is expected to be gone once the sign-on is over.
            waited = ms;
            const QStringList args = ProcessTunnel().LastCommand().Arguments;
            // A password file counts only as the last argument, directly after -pwfile. With any
            // other ending, as in the ssh command, the path stays empty and no permissions are
            // read.
            passwordFile =
                args.size() > 1 && args[args.size() - 2] == "-pwfile" ? args.last() : QString();
            if (!passwordFile.isEmpty())
                passwordPermissions = QFileInfo(passwordFile).permissions();
            // The 30 seconds are an upper limit for a slow machine; the wait ends as soon as the
            // record appears.
            WaitFor([this] { return QFile::exists(RecordPath()); }, 30000);
        };
    }
    void TearDown() override {
        // The tunnel object outlives the test, and its hook captures this fixture. Both settings
        // are therefore undone here, or a later test would call into a destroyed object.
        ProcessTunnel().SwitchArguments.reset();
        ProcessTunnel().Wait = nullptr;
        SignonUiTest::TearDown();
    }
    QString RecordPath() const { return dir.filePath("record.json"); }
    QJsonObject Record() const {
        QFile file(RecordPath());
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    QStringList RecordedArgs() const {
        QStringList args;
        for (const auto& value : Record()["args"].toArray())
            args << value.toString();
        return args;
    }
    QString SimPort() const { return QString::number(s_sim->port()); }

    QTemporaryDir dir;
    QString localPort;
    QString passwordFile;
    QFileDevice::Permissions passwordPermissions;
    int waited = 0;
};

} // namespace

TEST_F(TunnelTest, PlinkForwardsThroughTheServerAndGetsThePasswordInAFile) {
    Registry::WriteString(Registry::LocalMachine, Registry::kBrokerKey, kPlinkProgramValue,
                          TUNNEL_STANDIN);
    // Both programs are named and the first is expected to win: plink here, ssh in the next test.
    // The mixed case shows that switch names are matched without regard to case, while the values
    // keep theirs.
    ProcessTunnel().SwitchArguments =
        QStringList{"plink", "SSH", "sshuser=Tester", "SSHPW=Secret-Pw1", "SSHPORT=" + localPort};
    TModalDriver driver;
    // The handler is registered before Open, because the form appears and must be answered while
    // Open is still running.
    driver.On("frmSignon", [](QWidget* w) {
        auto* form = qobject_cast<TfrmSignon*>(w);
        QTest::keyClicks(form->accessCode, "PHARM1");
        QTest::keyClicks(form->verifyCode, "COUMADIN1");
        form->btnOk->click();
    });
    ASSERT_TRUE(Open());
    EXPECT_TRUE(driver.Done());

    EXPECT_EQ(waited, TProcessTunnel::kStartWaitMs);
    EXPECT_EQ(RecordedArgs(), QStringList({"-L", localPort + ":127.0.0.1:" + SimPort(),
                                           "Tester@127.0.0.1", "-pwfile", passwordFile}));
    EXPECT_EQ(Record()["password"].toString(), "Secret-Pw1");
    // Command lines can be read in process lists, so the password may reach the program through
    // the file only.
    for (const QString& arg : RecordedArgs())
        EXPECT_FALSE(arg.contains("Secret-Pw1"));
    // The mask keeps just the group and other bits for reading and writing, and the result must be
    // empty. The owner's own bits are not checked.
    EXPECT_EQ(passwordPermissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                     QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_FALSE(QFile::exists(passwordFile));
    EXPECT_EQ(QFileInfo(passwordFile).absolutePath(), TunnelPasswordFolder());
    EXPECT_EQ(ProcessTunnel().LastWindowMode(), TTunnelWindowMode::Minimised);

    // The session runs through the tunnel; the last disconnect ends it.
    EXPECT_FALSE(s_sim->calls("KLS AV CODE").isEmpty());
    EXPECT_TRUE(ProcessTunnel().Running());
    ResetBroker();
    EXPECT_FALSE(ProcessTunnel().Running());
}

TEST_F(TunnelTest, SshAsksForTheUserAndAFailedSignonEndsTheTunnel) {
    Registry::WriteString(Registry::LocalMachine, Registry::kBrokerKey, kSshProgramValue,
                          TUNNEL_STANDIN);
    ProcessTunnel().SwitchArguments =
        QStringList{"SSH", "PLINK", "SSHHIDE", "SSHPORT=" + localPort};
    // Noted inside the sign-on handler, because cancelling ends the tunnel before Open returns and
    // nothing would be left to observe.
    bool runningDuringSignon = false;
    TModalDriver driver;
    driver
        .On("frmSSHUsername",
            [](QWidget* w) {
                auto* prompt = qobject_cast<TfrmTunnelPrompt*>(w);
                QTest::keyClicks(prompt->edtValue, "Some.User");
                prompt->btnOK->click();
            })
        .On("frmSignon", [&](QWidget* w) {
            runningDuringSignon = ProcessTunnel().Running();
            qobject_cast<TfrmSignon*>(w)->btnCancel->click();
        });
    EXPECT_FALSE(Open());
    EXPECT_TRUE(driver.Done()) << driver.Handled().join(",").toStdString();

    // Each -o value is one argument even though it contains a space. The user name comes from the
    // prompt, as no SSHUSER switch is given.
    EXPECT_EQ(RecordedArgs(),
              QStringList({"-L", localPort + ":127.0.0.1:" + SimPort(), "-S", "-o",
                           "TryEmptyPassword yes", "-o", "MACs=hmac-sha1", "-o", "FipsMode yes",
                           "-o", "connectionReuse no", "Some.User@127.0.0.1"}));
    EXPECT_EQ(ProcessTunnel().LastWindowMode(), TTunnelWindowMode::Hidden);
    EXPECT_TRUE(runningDuringSignon);
    EXPECT_FALSE(ProcessTunnel().Running());
}

TEST_F(TunnelTest, TheUserIsAskedAgainOnlyWhenTheTargetChanges) {
    Registry::WriteString(Registry::LocalMachine, Registry::kBrokerKey, kPlinkProgramValue,
                          TUNNEL_STANDIN);
    ProcessTunnel().SwitchArguments = QStringList{"PLINK", "SSHPW=pw", "SSHPORT=" + localPort};
    // Connects to the host through the tunnel; the user name typed when asked, or none.
    auto connectTo = [&](const QString& host, const QString& typedUser) {
        // The previous round's record has to go first. Otherwise the wait hook would find it at
        // once and the old arguments would be read as the new ones.
        QFile::remove(RecordPath());
        TModalDriver driver;
        // Without a typed name no prompt is scripted, so that round relies on the name remembered
        // from an earlier one.
        if (!typedUser.isEmpty())
            driver.On("frmSSHUsername", [=](QWidget* w) {
                auto* prompt = qobject_cast<TfrmTunnelPrompt*>(w);
                QTest::keyClicks(prompt->edtValue, typedUser);
                prompt->btnOK->click();
            });
        driver.On("frmSignon", [](QWidget* w) {
            auto* form = qobject_cast<TfrmSignon*>(w);
            QTest::keyClicks(form->accessCode, "PHARM1");
            QTest::keyClicks(form->verifyCode, "COUMADIN1");
            form->btnOk->click();
        });
        const bool opened =
            OpenSession("QVZT ANTICOAGULATION CONTEXT", {"S=" + host, "P=" + SimPort()});
        EXPECT_TRUE(driver.Done()) << driver.Handled().join(",").toStdString();
        // Disconnecting ends this round's tunnel, so the next round starts a new one on the same
        // local port and leaves its own record.
        EnsureBroker().SetConnected(false);
        // Index 2 is user@host, after -L and the forward. A failed session or a short list gives
        // an empty text, which matches none of the expectations.
        return opened ? RecordedArgs().value(2) : QString();
    };
    EXPECT_EQ(connectTo("127.0.0.1", "First"), "First@127.0.0.1");
    EXPECT_EQ(connectTo("127.0.0.1", ""), "First@127.0.0.1");
    // Both names reach the same machine, but the target is compared as written, so localhost
    // counts as a change and the user is asked again.
    EXPECT_EQ(connectTo("localhost", "Second"), "Second@localhost");
}

TEST(TunnelCommand, PlinkPasswordPromptAndDefaultProgramNames) {
    // The default program names show only while no registry value replaces them.
    ClearSettings();
    EXPECT_EQ(SshProgram(), "SSH2");
    EXPECT_EQ(PlinkProgram(), "plink.exe");
    const TTunnelCommand plink = PlinkTunnelCommand("9200", "host.example", 9300, "u", "/tmp/f");
    EXPECT_EQ(plink.Arguments,
              QStringList({"-L", "9200:127.0.0.1:9300", "u@host.example", "-pwfile", "/tmp/f"}));

    TModalDriver driver;
    bool masked = false;
    driver.On("frmPlinkPassword", [&](QWidget* w) {
        auto* prompt = qobject_cast<TfrmTunnelPrompt*>(w);
        // Read while the prompt is open, since the echo mode belongs to its edit field.
        masked = prompt->edtValue->echoMode() == QLineEdit::Password;
        QTest::keyClicks(prompt->edtValue, "pw");
        prompt->btnOK->click();
    });
    EXPECT_EQ(AskPlinkPassword(), "pw");
    EXPECT_TRUE(masked);
}

// A client killed during the tunnel's wait leaves its password file behind; the next start
// removes it, but not the file of another instance that is still waiting.
TEST(TunnelPasswordFile, LeftOverFilesOfThisUserAreRemovedAtStart) {
    QProcess finished;
    finished.start("true");
    ASSERT_TRUE(finished.waitForStarted());
    // The id has to be read before the process finishes, because QProcess reports 0 afterwards.
    // Once it has finished, the number stands for a client that is no longer running.
    const QString deadPid = QString::number(finished.processId());
    ASSERT_TRUE(finished.waitForFinished());
    const QString ownPid = QString::number(QCoreApplication::applicationPid());
    const QDateTime now = QDateTime::currentDateTime();

    const QDir folder(TunnelPasswordFolder());
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The check is skipped when the password folder is the shared temp directory itself, whose
    // permissions are not the tunnel's to restrict.
    if (folder != QDir(QDir::tempPath())) {
        EXPECT_EQ(QFileInfo(folder.path()).permissions() & others, QFileDevice::Permissions());
    }
    // The names carry the id of the process that wrote them. A file stays if its writer is alive
    // and it is recent: 120 seconds is far beyond the five-second start wait, so that file goes
    // although its process is running.
    const struct {
        QString name;
        QDateTime written;
        bool stays;
    } cases[] = {
        {"kalvera-pw-" + deadPid + "-aaaaaa", now, false},              // its client was killed
        {"kalvera-pw-" + ownPid + "-bbbbbb", now, true},                // a start still waiting
        {"kalvera-pw-" + ownPid + "-cccccc", now.addSecs(-120), false}, // far past any wait
        {"kalvera-pw-dddddd", now, false},                              // an older version's
        {"kalvera-notes-" + deadPid, now, true},                        // not a password file
    };
    for (const auto& c : cases) {
        QFile file(folder.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(c.name);
        file.write("Secret-Pw1");
        // The content has to be on disk before the time is set. A write still buffered until close
        // would move the modification time back to now and spoil the aged case.
        file.flush();
        file.setFileTime(c.written, QFileDevice::FileModificationTime);
        file.close();
    }
    // Constructing the tunnel object is what triggers the cleanup, so the files must all exist by
    // this point.
    TProcessTunnel tunnel;
    for (const auto& c : cases) {
        EXPECT_EQ(QFile::exists(folder.filePath(c.name)), c.stays) << qPrintable(c.name);
        // Also removes the files that were meant to stay, so that nothing is left in the folder
        // for a later run.
        QFile::remove(folder.filePath(c.name));
    }
}
