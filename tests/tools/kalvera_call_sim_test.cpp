/*
 * Runs the real kalvera-call program against a simulated server and checks both ends: the exit
 * code and output of the tool, and the calls the server put in its journal. Each test gets its own
 * SimServer from the fixture, so journal entries and fault rules do not carry over. Call starts
 * the tool with a controlled environment, waits for it to end and returns what it printed. Server
 * settings and faults are put in place before the call they are meant to affect.
 */
#include "simserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::SimServer;

namespace {

// An exit code of -1 stands for a run that timed out or crashed, so such a run fails a check for 0
// or 1. It does pass a check for "not 0", which is why the failure tests also look at the message.
struct CallResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs kalvera-call with codes in the environment and no terminal.
CallResult Call(quint16 port, const QStringList& args, const QString& access = "PHARM1",
                const QString& verify = "COUMADIN1",
                const QList<QPair<QString, QString>>& more = {}, const QString& settingsDir = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KALVERA_ACCESS", access);
    env.insert("KALVERA_VERIFY", verify);
    // These go in after the sign-on codes, so an entry of the same name replaces one.
    // KALVERA_DIVISION is removed last, so neither the caller's environment nor this list can pass
    // it on.
    for (const auto& [name, value] : more)
        env.insert(name, value);
    env.remove("KALVERA_DIVISION");
    // One folder serves the calls that name none and lasts until the test program ends. It keeps
    // the settings of the user running the tests out of the results.
    static QTemporaryDir settings;
    env.insert("KALVERA_SETTINGS_DIR", settingsDir.isEmpty() ? settings.path() : settingsDir);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    // The arguments go as a list with no shell between, so a procedure name with a space needs no
    // quotes. The server switches must come first, because words after the procedure are sent as
    // parameters.
    process.start(KALVERA_CALL_PATH,
                  QStringList{"S=127.0.0.1", "P=" + QString::number(port)} + args);
    CallResult run;
    if (!process.waitForFinished(120000)) {
        // The second wait lets the killed process end before its QProcess is destroyed. The result
        // returned keeps its -1 and empty texts.
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The server starts when the fixture is constructed, before SetUp. A failed assertion in SetUp
// makes the test body be skipped, so a server that did not start is reported once with its own
// error.
class KalveraCallSim : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim.ok()) << sim.error().toStdString(); }
    SimServer sim;
};

} // namespace

TEST_F(KalveraCallSim, SignsOnAndPrintsTheResultLines) {
    const CallResult run = Call(sim.port(), {"QVZTSET GETCLINS"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(run.out.contains("COUMADIN CLINIC")) << run.out.toStdString();
    const auto calls = sim.calls("QVZTSET GETCLINS");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].context, "QVZT ANTICOAGULATION CONTEXT");
}

// --context "" signs on without an application context: broker procedures still run.
TEST_F(KalveraCallSim, NoContextAskedFor) {
    const CallResult run = Call(sim.port(), {"--context", "", "KRP IM HERE"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "1\n");
}

TEST_F(KalveraCallSim, SendsEveryParameterKind) {
    QTemporaryDir dir;
    QFile list(dir.filePath("entries.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("(1202)=from file\n");
    // Closing writes the buffered text to disk before the other process opens the file.
    list.close();
    Call(sim.port(), {"QVZT PROVIDER", "plain", "ref:^TMP(1)", "list:1=a,2=b",
                      "list@" + list.fileName(), "SSH"});
    const auto calls = sim.calls("QVZT PROVIDER");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].Value(0), "plain");
    EXPECT_EQ(calls[0].Value(1), "^TMP(1)");
    // The values alone would not show that "^TMP(1)" was sent as a reference. Its recorded kind
    // must differ from that of the plain parameter.
    EXPECT_NE(calls[0].params[1].toObject()["kind"], calls[0].params[0].toObject()["kind"]);
    EXPECT_EQ(calls[0].Entries(2), (QList<QPair<QString, QString>>{{"1", "a"}, {"2", "b"}}));
    EXPECT_EQ(calls[0].Entries(3), (QList<QPair<QString, QString>>{{"(1202)", "from file"}}));
    EXPECT_EQ(calls[0].Value(4), "SSH"); // a parameter, not the tunnel switch
}

TEST_F(KalveraCallSim, FailuresGiveAMessageAndNonZeroExit) {
    // The rule names one procedure, so the other two cases fail for their own reasons.
    sim.addFault("QVZT PROVIDER:server-error:Something broke on the server");
    struct Case {
        const char* label;
        QStringList args;
        QString access, verify;
        QString expected;
    };
    const QList<Case> cases = {
        {"wrong codes", {"QVZTSET GETCLINS"}, "PHARM1", "WRONG", "Sign-on was not completed."},
        {"server error", {"QVZT PROVIDER"}, "PHARM1", "COUMADIN1", "Something broke on the server"},
        {"no procedure", {"QVZT NO SUCH THING"}, "PHARM1", "COUMADIN1", "QVZT NO SUCH THING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CallResult run = Call(sim.port(), c.args, c.access, c.verify);
        EXPECT_NE(run.exitCode, 0);
        // Errors go to stderr alone, so output piped to another program holds no message that
        // could pass for a result.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.startsWith("kalvera-call: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.expected)) << run.err.toStdString();
    }
}

// A signature code from the environment: it reaches the server, not the command line or the
// journal; without the variable nothing is called.
TEST_F(KalveraCallSim, SecretParameterFromTheEnvironment) {
    const CallResult run = Call(sim.port(), {"QVZT SIGCHECK", "env:KALVERA_TEST_ESIG"}, "PHARM1",
                                "COUMADIN1", {{"KALVERA_TEST_ESIG", "SIGN1"}});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "1\n");
    const auto calls = sim.calls("QVZT SIGCHECK");
    ASSERT_EQ(calls.size(), 1);
    // The journal masks the code. The "1" printed above shows that the server still received a
    // usable one.
    EXPECT_EQ(calls[0].Value(0), "***");

    const CallResult unset = Call(sim.port(), {"QVZT SIGCHECK", "env:KALVERA_TEST_UNSET"});
    EXPECT_EQ(unset.exitCode, 1);
    EXPECT_TRUE(unset.err.contains("KALVERA_TEST_UNSET")) << unset.err.toStdString();
    // Still the one call from the first run: the missing variable stopped the tool before it
    // called the procedure.
    EXPECT_EQ(sim.calls("QVZT SIGCHECK").size(), 1);
}

TEST_F(KalveraCallSim, UnreachableServer) {
    const quint16 port = sim.port();
    sim.stop();
    const CallResult run = Call(port, {"QVZTSET GETCLINS"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Function was: connect")) << run.err.toStdString();
}

// The tests need a main of their own so that a QCoreApplication exists while they use QProcess.
// Tests are registered before main begins, so one defined below it runs as well.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The tool reads replies through the broker and its bound (the MaxReplySize setting): a larger
// reply fails with a clear message instead of growing without end.
TEST_F(KalveraCallSim, ReplyOverTheBoundFailsClearly) {
    // A folder of its own keeps the small bound away from the other tests, which share the one in
    // Call.
    QTemporaryDir settings;
    {
        // The inner block matters: QSettings writes its file at the latest when it is destroyed,
        // so the bound is on disk before the tool starts.
        QSettings ini(settings.path() + "/system/Norvane/Registry.ini", QSettings::IniFormat);
        ini.setValue("Software/Norvane/Broker/MaxReplySize", "4000");
    }
    // The intro text of 6000 characters is well over the bound of 4000 bytes.
    ASSERT_EQ(sim.admin({"--set", "signon.intro=" + QString(6000, 'w')}), 0);
    const CallResult run =
        Call(sim.port(), {"KLS INTRO MSG"}, "PHARM1", "COUMADIN1", {}, settings.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Reply larger than 4000 bytes; the connection was closed."))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}
