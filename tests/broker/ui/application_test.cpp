/*
 * Checks how the application reports an exception that escapes an event handler, what the sign-on
 * window changes while it exists, and when the broker asks for the hourglass. The first test
 * queues throws into the event loop and waits for a window or message box to answer each. The last
 * test wraps the installed cursor hook to record the cursor shape after each request. The
 * exception handler, help file, cursor hook and override cursor are application-wide state, so the
 * order of setting and restoring them matters.
 */
#include "frmerrmsg.h"
#include "frmsignon.h"
#include "kalveraapplication.h"
#include "settings.h"
#include "signon.h"
#include "transport.h"
#include "uifixture.h"

#include <QApplication>
#include <QCursor>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Raises from inside an event handler, as a faulty window action would.
void RaiseLater(const QString& message) {
    // The lambda holds its own copy of the text, because it runs from the event loop after this
    // function has returned. Thrown directly, the exception would unwind the test instead.
    QTimer::singleShot(0, qApp, [message] { throw Exception(message); });
}

} // namespace

TEST(KalveraApplication, AnErrorEscapingAHandlerIsShownAndTheRunGoesOn) {
    SetApplicationExceptionHandler([](const QString& message) { ShowErrorText(message); });
    QString shown, caption;
    TModalDriver driver;
    driver.On("frmErrMsg", [&](QWidget* w) {
        auto* window = qobject_cast<TfrmErrMsg*>(w);
        shown = window->memMessage->toPlainText();
        caption = window->windowTitle();
        window->btnOK->click();
    });
    RaiseLater("Something broke.");
    EXPECT_TRUE(WaitFor([&] { return driver.Done() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(shown, "Something broke.");
    EXPECT_EQ(caption, "Error Encountered");

    // Without a handler the message goes to a message box.
    SetApplicationExceptionHandler({});
    ScriptedMessageBox boxes;
    RaiseLater("Second.");
    EXPECT_TRUE(WaitFor([&] { return !boxes.shown.isEmpty(); }));
    EXPECT_EQ(boxes.shown.value(0).text, "Second.");
    // The flags are a combined value, so only the stop-icon bit is tested.
    EXPECT_TRUE(boxes.shown.value(0).flags & MB_ICONSTOP);
}

TEST(KalveraApplication, SignonWindowSwitchesTheHelpFileAndOffersAboutAndProperties) {
    ClearSettings();
    Registry::WriteString(Registry::LocalMachine, Registry::kBrokerKey, "BrokerDr", "/opt/agent");
    SetApplicationHelpFile("/app/kalvera.hlp");
    QString about, aboutCaption;
    {
        // The inner block ends the window's life before the help file is checked again: it goes
        // from /app/kalvera.hlp to /opt/agent/dravix.hlp and back.
        TfrmSignon window;
        EXPECT_EQ(ApplicationHelpFile(), "/opt/agent/dravix.hlp");
        EXPECT_EQ(window.windowTitle(), "NORVANE Sign-on");
        EXPECT_EQ(window.size(), QSize(779, 580));
        EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(window.contextMenuPolicy(), Qt::ActionsContextMenu);
        QStringList entries;
        for (QAction* action : window.actions())
            entries << action->text();
        EXPECT_EQ(entries, QStringList({"&Properties...", "&About DUVUrizod"}));

        TModalDriver driver;
        driver.On("frmErrMsg", [&](QWidget* w) {
            auto* box = qobject_cast<TfrmErrMsg*>(w);
            about = box->memMessage->toPlainText();
            aboutCaption = box->windowTitle();
            box->btnOK->click();
        });
        window.mnuAbout->trigger();
        EXPECT_TRUE(driver.Done());
    }
    EXPECT_EQ(ApplicationHelpFile(), "/app/kalvera.hlp");
    EXPECT_EQ(aboutCaption, "About DUVUrizod");
    EXPECT_EQ(about, "DUVUrizod Version is KRP*1.1*50");
}

// Calls made on the broker itself (the filing call among them), the connect and the close show
// the hourglass while they wait, unless another cursor is already up (a call-layer call shows
// its own), and leave the cursor as they found it.
TEST_F(SignonUiTest, DirectCallsConnectAndCloseShowTheHourglass) {
    const CursorHook installed = CurrentCursorHook();
    ASSERT_TRUE(installed);
    auto shape = [] {
        const QCursor* c = QApplication::overrideCursor();
        // -1 means that no override cursor is set; it cannot be mistaken for a shape, as Qt
        // numbers those from 0.
        return c ? int(c->shape()) : -1;
    };
    QList<int> busy, normal;
    SetCursorHook([&](CursorRequest request) {
        // The installed hook must run first, so that the shape recorded is the one it leaves
        // behind.
        const bool changed = installed(request);
        (request == CursorRequest::Busy ? busy : normal) << shape();
        return changed;
    });
    TCodesSignonDelegate codes("PHARM1", "COUMADIN1");
    SetSignonDelegate(&codes);
    TDUVUrizod broker;
    broker.SetServer("127.0.0.1");
    broker.ListenerPort = s_sim->port();
    broker.SetConnected(true);
    ASSERT_TRUE(broker.Connected());
    const int connectAndSignon = busy.size();
    EXPECT_GE(connectAndSignon, 2);
    ASSERT_TRUE(broker.CreateContext("QVZT ANTICOAGULATION CONTEXT"));
    broker.SetRemoteProcedure("QVZT PROVIDER");
    broker.Call();
    // One request comes from CreateContext and one from Call.
    EXPECT_EQ(busy.size(), connectAndSignon + 2);
    broker.SetConnected(false);
    EXPECT_EQ(busy.size(), connectAndSignon + 3);
    for (int s : busy)
        EXPECT_EQ(s, int(Qt::WaitCursor));
    for (int s : normal)
        EXPECT_EQ(s, -1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Under a cursor already shown, the call changes nothing and takes nothing away.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busy.clear();
    normal.clear();
    TDUVUrizod second;
    second.SetServer("127.0.0.1");
    second.ListenerPort = s_sim->port();
    second.SetRemoteProcedure("KLS INTRO MSG");
    second.Call();
    second.SetConnected(false);
    // Without this check the loop below would pass even if no request had been made.
    EXPECT_FALSE(busy.isEmpty());
    for (int s : busy + normal)
        EXPECT_EQ(s, int(Qt::WaitCursor));
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The recording hook refers to local variables of this test, so it must not stay installed
    // after the end.
    SetCursorHook(installed);
}
