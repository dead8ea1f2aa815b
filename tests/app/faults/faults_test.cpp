// The real main window against the training server's fault rules: during the sign-on, on the
// window's own calls during start-up and on closing. Each run must end with its message, and no
// call may be answered with another call's reply: every call the run made is compared with what
// the same call answered in a run without faults.

#include "broker.h"
#include "frmerrmsg.h"
#include "idle.h"
#include "record/clinicqueries.h"
#include "record/tsDem.h"
#include "record/tsSTAT.h"
#include "signondelegate.h"
#include "windowfixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>
#include <ostream>

using testsupport::JournalEntry;

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '"' << texts.join(" | ").toStdString() << '"';
}

namespace {

const QString kContext = QStringLiteral("QVZT ANTICOAGULATION CONTEXT");

// A loopback port on which nothing listens.
int UnusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

using Answers = QMap<QString, QList<QStringList>>;

class WindowFaultsTest : public KalveraWindowTest {
protected:
    void TearDown() override {
        QObject::disconnect(m_lowerLimit);
        SetShowRpcs(false);
        KalveraWindowTest::TearDown();
    }

    // A fresh run: the window, the call history and the boxes start empty.
    void Restart() {
        TearDown();
        boxes.shown.clear();
        signon.Messages.clear();
        SetUp();
    }

    // The call-layer calls of this run as the call history recorded them (procedure,
    // parameters and result lines), by procedure. Times of day are left out: the server's
    // clock moves on between runs.
    static Answers Recorded() {
        static const QRegularExpression time(QStringLiteral("@\\d{1,2}:\\d{2}(:\\d{2})?"));
        Answers calls;
        for (QStringList entry : CallLog()) {
            entry.replaceInStrings(time, QStringLiteral("@time"));
            calls[entry.value(0)] << entry;
        }
        return calls;
    }

    // Runs once without faults and keeps every call's answer.
    void RecordCleanRun() {
        Start();
        ASSERT_EQ(window->Session.StartupStage, 99);
        ASSERT_TRUE(boxes.shown.isEmpty()) << Captions().join(", ").toStdString();
        m_clean = Recorded();
        window->close();
        Restart();
    }

    // Every call of this run (but the ones skipped) was made and answered exactly as in the
    // clean run.
    void ExpectAnswersOfTheCleanRun(const QStringList& skip = {}) const {
        Answers run = Recorded();
        Answers clean = m_clean;
        for (const QString& name : skip) {
            run.remove(name);
            clean.remove(name);
        }
        EXPECT_EQ(run.keys(), clean.keys());
        for (auto it = clean.cbegin(); it != clean.cend(); ++it)
            EXPECT_EQ(run.value(it.key()), it.value()) << it.key().toStdString();
    }

    // The session's limit is 300 s; from the named call on, it is the broker's shortest (30 s),
    // so that a reply can arrive past it in a test's time.
    void ShortLimitFrom(const QString& procedure) {
        SetShowRpcs(true);
        m_lowerLimit = QObject::connect(&CallNotifier(), &TCallNotifier::RemoteProcedureCall,
                                        [procedure](const QString& name) {
                                            if (name == procedure)
                                                EnsureBroker().SetCallTimeLimit(30);
                                        });
    }

    // The journal from entry `from` on.
    QList<JournalEntry> JournalSince(int from) const { return server.journal().mid(from); }

    Answers m_clean;
    QMetaObject::Connection m_lowerLimit;
};

} // namespace

// The idle time the server gives is used only inside a sane range; outside it the run falls
// back to 300 seconds (0 would bring the countdown back at once, a huge value would overflow
// the timer and a negative one would never fire).
TEST_F(WindowFaultsTest, IdleTimeOutsideASaneRangeFallsBackTo300Seconds) {
    const QList<QPair<QString, int>> cases = {
        {"900", 900000},   {"30", 30000},       {"86400", 86400000},
        {"0", 300000},     {"-5", 300000},      {"29", 300000},
        {"86401", 300000}, {"2147484", 300000}, {"99999999999", 300000}};
    for (const auto& [seconds, ms] : cases) {
        SCOPED_TRACE(seconds.toStdString());
        TearDown();
        ASSERT_EQ(server.admin({"--set", "signon.timeout=" + seconds}), 0);
        SetUp();
        Start();
        ASSERT_EQ(window->Session.StartupStage, 99);
        ASSERT_TRUE(IdleTimer());
        EXPECT_EQ(IdleTimer()->TimeoutInterval, ms);
        EXPECT_EQ(IdleTimer()->interval(), ms);
        EXPECT_TRUE(IdleTimer()->isActive());
        window->close();
    }
}

// A call whose failure the window reports as a connection problem ("QVZT INR"), failing in each
// way the server can fail: the window says so once and start-up goes on, and every later call
// gets its own answer, on a new signed-on connection when the old one was lost.
TEST_F(WindowFaultsTest, FailedCallDuringStartupLeavesTheOtherCallsTheirOwnAnswers) {
    struct Case {
        const char* name;
        QString fault;
        QStringList captions;
        bool inrAnswered; // the lab results came in the end
        bool newConnection;
    };
    const QList<Case> cases = {
        {"incomplete read three times", "QVZT INR:u411:3", {}, true, false},
        {"incomplete read four times", "QVZT INR:u411:4", {"Connection Error"}, false, false},
        {"segment one", "QVZT INR:seg1:lab system down:1", {"Connection Error"}, false, false},
        {"server-side error",
         "QVZT INR:server-error:<UNDEFINED>:1",
         {"Server Error"},
         false,
         false},
        {"closed mid-reply", "QVZT INR:close-mid-reply:1", {"Connection Error"}, false, true},
    };
    RecordCleanRun();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        server.clearFaults();
        server.addFault(c.fault);
        const int before = server.journal().size();
        Start();
        EXPECT_FALSE(window->Terminated());
        EXPECT_EQ(window->Session.StartupStage, 99);
        EXPECT_EQ(Captions(), c.captions);
        if (!c.captions.isEmpty() && c.captions[0] == "Connection Error") {
            EXPECT_EQ(boxes.shown[0].text,
                      "A problem was encountered communicating with the server.");
        }
        EXPECT_TRUE(signon.Messages.isEmpty()) << signon.Messages.join(" | ").toStdString();
        ExpectAnswersOfTheCleanRun(c.inrAnswered ? QStringList{} : QStringList{"QVZT INR"});

        const QList<JournalEntry> journal = JournalSince(before);
        QSet<qint64> connections;
        int signons = 0;
        for (const JournalEntry& e : journal) {
            if (!e.procedure.startsWith("KLS") && !e.procedure.startsWith("KRP"))
                connections << e.connection;
            if (e.procedure == "KLS AV CODE") ++signons;
        }
        EXPECT_EQ(connections.size(), c.newConnection ? 2 : 1);
        EXPECT_EQ(signons, c.newConnection ? 2 : 1);
        window->close();
        const JournalEntry unlock = server.journal().last();
        EXPECT_EQ(unlock.procedure, "QVZT1 UNLOCK");
        EXPECT_EQ(unlock.context, kContext);
        EXPECT_FALSE(unlock.failed) << unlock.error.toStdString();
    }
}

// A reply that comes after the call's time limit is not taken for the next call's answer: the
// call that timed out is reported, and the next call waits for the late reply, discards it and
// then gets its own.
TEST_F(WindowFaultsTest, LateReplyDuringStartupIsNotTakenForTheNextCall) {
    RecordCleanRun();
    server.addFault("QVZT INR:delay:34000:1");
    ShortLimitFrom("QVZT INR");
    Start();
    EXPECT_FALSE(window->Terminated());
    EXPECT_EQ(window->Session.StartupStage, 99);
    EXPECT_EQ(Captions(), QStringList{"Connection Error"});
    ExpectAnswersOfTheCleanRun({"QVZT INR"});
    window->close();
    EXPECT_EQ(server.journal().last().procedure, "QVZT1 UNLOCK");
}

// The issue as first seen: the broker information is answered past the sign-on's 30-second
// limit; the division, the user and every call after them still get their own answers.
TEST_F(WindowFaultsTest, LateReplyDuringTheSignonIsNotTakenForTheNextCall) {
    ASSERT_EQ(server.admin({"--set", "broker.keepalive=300"}), 0);
    RecordCleanRun();
    server.addFault("KRP GET BROKER INFO:delay:34000:1");
    Start();
    EXPECT_FALSE(window->Terminated());
    EXPECT_EQ(window->Session.StartupStage, 99);
    ASSERT_EQ(boxes.shown.size(), 1) << Captions().join(", ").toStdString();
    EXPECT_EQ(boxes.shown[0].text, "A problem was encountered getting Broker information.  Error "
                                   "encountered.\r\nFunction was: recv\r\nError was: "
                                   "WSAETIMEDOUT");
    EXPECT_EQ(EnsureBroker().User().Name, "CARTER,DANA");
    // The second reading after the sign-on got its own answer: 45 % of 300 s.
    EXPECT_EQ(EnsureBroker().KeepAliveTimer()->interval(), 135000);
    ExpectAnswersOfTheCleanRun();
    window->close();
}

// A server error in a read made after the window was shown is told over a window that paints,
// and the start-up goes on.
TEST_F(WindowFaultsTest, ServerErrorAfterTheWindowShowsIsToldOverAPaintingWindow) {
    for (const char* procedure :
         {"QVZT1 FLOWTT", "QVZT1 OUTINR", "QVZT1 PCGOAL", "QVZT2 SHOWRATE"}) {
        SCOPED_TRACE(procedure);
        Restart();
        server.clearFaults();
        server.addFault(QString(procedure) + ":server-error:<UNDEFINED>:1");
        QList<bool> painting; // the window's state as each box shows
        boxes.onShow = [&](const ScriptedMessageBox::Shown&) {
            const TfrmKalvera* shown = TfrmKalvera::Instance();
            painting << (shown && shown->isVisible() && shown->updatesEnabled());
        };
        Start();
        boxes.onShow = nullptr;
        EXPECT_EQ(window->Session.StartupStage, 99);
        EXPECT_EQ(Captions(), QStringList{"Server Error"});
        EXPECT_EQ(painting, QList<bool>{true});
        window->close();
    }
}

// Failures the start-up does not catch itself end the sequence where it stands with their
// message; a lost connection is made again for the close, which still releases the record.
TEST_F(WindowFaultsTest, FailuresThatEndTheStartup) {
    struct Case {
        const char* name;
        QString fault;
        QStringList captions; // message boxes
        QString error;        // in the error window
        int stage;
        bool terminated;
        QString lastCall; // the last call the server answered (or failed) before the close
    };
    const QList<Case> cases = {
        {"patient read incompletely four times",
         "QVZT PATIENT:u411:4",
         {},
         "Error encountered.\r\nFunction was: Repeated Incomplete Reads on the server\r\nError "
         "was: Server unable to read input data correctly.",
         30,
         false,
         "QVZT PATIENT"},
        {"patient with a segment-one error",
         "QVZT PATIENT:seg1:Patient file locked:1",
         {},
         "Patient file locked",
         30,
         false,
         "QVZT PATIENT"},
        {"patient with a server-side error",
         "QVZT PATIENT:server-error:<UNDEFINED>PT+2^QVZT:1",
         {"Server Error", "No Patient Selected"},
         {},
         30,
         true,
         "QVZT PATIENT"},
        {"flowsheet closed mid-reply",
         "QVZT1 FLOWTT:close-mid-reply:1",
         {},
         "Error encountered.\r\nFunction was: connection lost\r\nError was: WSAECONNRESET",
         70,
         false,
         "QVZT1 FLOWTT"},
        // After the window has been shown and the last reads sent ahead.
        {"percent in goal closed mid-reply",
         "QVZT1 PCGOAL:close-mid-reply:1",
         {},
         "Error encountered.\r\nFunction was: connection lost\r\nError was: WSAECONNRESET",
         70,
         false,
         "QVZT1 PCGOAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        server.clearFaults();
        server.addFault(c.fault);
        Start();
        EXPECT_EQ(window->Terminated(), c.terminated);
        EXPECT_EQ(window->Session.StartupStage, c.stage);
        EXPECT_EQ(Captions(), c.captions);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(signon.Messages.isEmpty()) << signon.Messages.join(" | ").toStdString();
        } else {
            EXPECT_EQ(signon.Messages, QStringList{c.error});
        }
        EXPECT_EQ(server.journal().last().procedure, c.lastCall);
        // However the start-up ended, a window it showed paints.
        EXPECT_TRUE(window->updatesEnabled());

        const int before = server.journal().size();
        window->close();
        const QList<JournalEntry> closing = JournalSince(before);
        // A record the run locked is released, on a new connection when the old one is gone.
        const bool locked = c.stage >= 70;
        if (!locked) {
            for (const JournalEntry& e : closing)
                EXPECT_NE(e.procedure, "QVZT1 LOCK");
            continue;
        }
        ASSERT_FALSE(closing.isEmpty());
        EXPECT_EQ(closing.first().procedure, "KLS SIGNON SETUP");
        EXPECT_EQ(closing.last().procedure, "QVZT1 UNLOCK");
        EXPECT_EQ(closing.last().context, kContext);
        EXPECT_FALSE(closing.last().failed) << closing.last().error.toStdString();
    }
}

// A sign-on that the server breaks off ends with what went wrong, not with a cancel the user
// never made.
TEST_F(WindowFaultsTest, SignonBrokenOffByTheServerSaysWhy) {
    server.addFault("KLS AV CODE:u411:4");
    Start();
    EXPECT_TRUE(window->Terminated());
    ASSERT_EQ(boxes.shown.size(), 1) << Captions().join(", ").toStdString();
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_TRUE(boxes.shown[0].text.contains("Sign-on was not completed."));
    EXPECT_TRUE(boxes.shown[0].text.contains("Repeated Incomplete Reads on the server"))
        << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(boxes.shown[0].text.contains("User Cancelled"))
        << boxes.shown[0].text.toStdString();
}

// Nothing listens: the run ends with the connect error, which names the server and the port.
TEST_F(WindowFaultsTest, RefusedConnectNamesTheServerAndPort) {
    const int port = UnusedPort();
    const int before = server.journal().size();
    Start({"P=" + QString::number(port)});
    EXPECT_TRUE(window->Terminated());
    ASSERT_FALSE(boxes.shown.isEmpty());
    for (const auto& shown : boxes.shown) {
        EXPECT_EQ(shown.caption, "Error");
        EXPECT_EQ(shown.text, "Error encountered.\r\nFunction was: connect\r\nError was: "
                              "WSAECONNREFUSED\r\n\r\nServer: 127.0.0.1\r\nPort: " +
                                  QString::number(port));
    }
    EXPECT_EQ(server.journal().size(), before);
}

// A server whose port refuses the single connection: the client falls back to the callback
// dialect, and the whole run (an incomplete read resent in that dialect included) is the same.
TEST_F(WindowFaultsTest, CallbackDialectFallbackServesTheWholeRun) {
    RecordCleanRun();
    server.addFault("*:refuse-krp-connect:1");
    server.addFault("QVZT INR:u411:2");
    Start();
    EXPECT_EQ(EnsureBroker().MessagePrefix, "{KRP}");
    EXPECT_EQ(window->Session.StartupStage, 99);
    EXPECT_TRUE(boxes.shown.isEmpty()) << Captions().join(", ").toStdString();
    ExpectAnswersOfTheCleanRun();
    window->close();
    EXPECT_EQ(server.journal().last().procedure, "QVZT1 UNLOCK");
    EXPECT_FALSE(server.journal().last().failed);
}

// A call the user starts from the window after start-up ("QVZT1 PCGOAL" behind the percent in
// goal switch) fails in each way the server can fail: the run shows that call's own message and
// goes on; the next call ("QVZT2 PTAPPT", the clinic load) and the release on closing get
// their own answers, on a new signed-on connection when the old one was lost or gave up.
TEST_F(WindowFaultsTest, FailedCallFromTheWindowLeavesTheNextCallItsOwnAnswer) {
    struct Case {
        const char* name;
        QString fault;
        QString error;        // in the error window
        QStringList captions; // message boxes
        bool newConnection;
    };
    const QList<Case> cases = {
        {"incomplete read four times",
         "QVZT1 PCGOAL:u411:4",
         "Error encountered.\r\nFunction was: Repeated Incomplete Reads on the server\r\nError "
         "was: Server unable to read input data correctly.",
         {},
         false},
        {"segment one",
         "QVZT1 PCGOAL:seg1:Goal figures locked:1",
         "Goal figures locked",
         {},
         false},
        {"server-side error",
         "QVZT1 PCGOAL:server-error:<UNDEFINED>GOAL+3^QVZT:1",
         {},
         {"Server Error"},
         false},
        {"closed mid-reply",
         "QVZT1 PCGOAL:close-mid-reply:1",
         "Error encountered.\r\nFunction was: connection lost\r\nError was: WSAECONNRESET",
         {},
         true},
        {"reply past the time limit",
         "QVZT1 PCGOAL:delay:34000:1",
         "Error encountered.\r\nFunction was: recv\r\nError was: WSAETIMEDOUT",
         {},
         false},
    };
    // Runs the button's click from the event loop, as a user's click is: what it raises goes
    // to the program's error handling.
    const auto click = [](QPushButton* button) {
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    };

    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    click(window->tsDem->btnSwitch);
    click(window->tsSTAT->Queries->btnTWeek);
    const QString clinicLoad = window->tsSTAT->Queries->memTWeek->toPlainText();
    ASSERT_FALSE(clinicLoad.isEmpty());
    const QList<QStringList> cleanLoad = Recorded().value("QVZT2 PTAPPT");
    ASSERT_TRUE(boxes.shown.isEmpty()) << Captions().join(", ").toStdString();
    window->close();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        server.clearFaults();
        Start();
        ASSERT_EQ(window->Session.StartupStage, 99);
        const int before = server.journal().size();
        server.addFault(c.fault);
        ShortLimitFrom("QVZT1 PCGOAL");
        click(window->tsDem->btnSwitch);
        EXPECT_EQ(signon.Messages, c.error.isEmpty() ? QStringList{} : QStringList{c.error});
        EXPECT_EQ(Captions(), c.captions);
        EXPECT_FALSE(window->Terminated());

        click(window->tsSTAT->Queries->btnTWeek);
        EXPECT_EQ(window->tsSTAT->Queries->memTWeek->toPlainText(), clinicLoad);
        EXPECT_EQ(Recorded().value("QVZT2 PTAPPT"), cleanLoad);
        window->close();

        const QList<JournalEntry> journal = JournalSince(before);
        ASSERT_FALSE(journal.isEmpty());
        EXPECT_EQ(journal.last().procedure, "QVZT1 UNLOCK");
        EXPECT_EQ(journal.last().context, kContext);
        EXPECT_FALSE(journal.last().failed) << journal.last().error.toStdString();
        QSet<qint64> connections;
        int signons = 0;
        for (const JournalEntry& e : journal) {
            connections << e.connection;
            if (e.procedure == "KLS AV CODE") ++signons;
        }
        EXPECT_EQ(connections.size(), c.newConnection ? 2 : 1);
        EXPECT_EQ(signons, c.newConnection ? 1 : 0);
        // The clinic load was asked for once and answered without error.
        int loads = 0;
        for (const JournalEntry& e : journal)
            if (e.procedure == "QVZT2 PTAPPT") {
                ++loads;
                EXPECT_FALSE(e.failed) << e.error.toStdString();
            }
        EXPECT_EQ(loads, 1);
    }
}

// With the codes taken from the environment (the non-interactive sign-on), an error the
// start-up does not catch itself still reaches the "Error Encountered" window.
TEST_F(WindowFaultsTest, EnvironmentSignonShowsStartupErrorsInTheErrorWindow) {
    qputenv("KALVERA_ACCESS", "PHARM1");
    qputenv("KALVERA_VERIFY", "COUMADIN1");
    const std::unique_ptr<TEnvironmentSignonDelegate> codes = EnvironmentSignon();
    qunsetenv("KALVERA_ACCESS");
    qunsetenv("KALVERA_VERIFY");
    ASSERT_TRUE(codes);
    SetSignonDelegate(codes.get());

    // The error window is modal: read and close it as it opens.
    QStringList shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* error = qobject_cast<TfrmErrMsg*>(top); error && error->isVisible()) {
                shown << error->windowTitle() + "|" + error->memMessage->toPlainText();
                error->accept();
            }
    });
    watch.start(50);
    server.addFault("QVZT3 PTADR:seg1:address lookup failed:1");
    Start();
    watch.stop();
    EXPECT_FALSE(window->Terminated());
    EXPECT_EQ(window->Session.StartupStage, 60);
    EXPECT_EQ(shown, QStringList{"Error Encountered|address lookup failed"});
    window->close();
}

// Once a time-out has closed the window during start-up, no further step runs: the message
// that was open is the last thing the run did. The server has answered only the reads that
// were sent ahead with the call before it.
TEST_F(WindowFaultsTest, NoStartupStepRunsAfterATimeOutClosedTheWindow) {
    struct Case {
        const char* name;
        QStringList arguments;
        QString fault;
        QString timeOutAt;     // the message open when the idle time runs out
        QStringList lastCalls; // the call before it and the reads sent ahead with that call
    };
    const QList<Case> cases = {
        {"bad address warning",
         {"D=105"},
         {},
         "Bad Address Indicator",
         {"QVZT3 PTADR", "QVZT3 PTFONE", "QVZT1 ACDATA"}},
        {"server error on the address",
         {},
         "QVZT3 PTADR:server-error:<UNDEFINED>ADR+1^QVZT3:1",
         "Server Error",
         {"QVZT3 PTADR", "QVZT3 PTFONE", "QVZT1 ACDATA"}},
        {"server error on the user",
         {},
         "QVZT PROVIDER:server-error:<UNDEFINED>PROV+1^QVZT:1",
         "Server Error",
         {"QVZT PROVIDER", "QVZTSET GETCLINS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        server.clearFaults();
        if (!c.fault.isEmpty()) server.addFault(c.fault);
        const int before = server.journal().size();
        boxes.onShow = [&](const ScriptedMessageBox::Shown& shown) {
            if (shown.caption != c.timeOutAt) return;
            SetIdleInterval(20);
            const QElapsedTimer started = [] {
                QElapsedTimer t;
                t.start();
                return t;
            }();
            while (!TfrmKalvera::Instance()->Terminated() && started.elapsed() < 30000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        };
        Start(c.arguments);
        boxes.onShow = {};
        EXPECT_TRUE(window->Terminated());
        QStringList calls;
        for (const JournalEntry& e : JournalSince(before))
            if (e.procedure.startsWith("QV")) calls << e.procedure;
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls.mid(calls.indexOf(c.lastCalls.first())), c.lastCalls)
            << calls.join(", ").toStdString();
        window->close();
    }
}
