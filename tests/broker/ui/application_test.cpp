#include "frmerrmsg.h"
#include "frmsignon.h"
#include "kalveraapplication.h"
#include "settings.h"
#include "signon.h"
#include "uifixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Raises from inside an event handler, as a faulty window action would.
void RaiseLater(const QString& message) {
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
    EXPECT_TRUE(boxes.shown.value(0).flags & MB_ICONSTOP);
}

TEST(KalveraApplication, SignonWindowSwitchesTheHelpFileAndOffersAboutAndProperties) {
    ClearSettings();
    Registry::WriteString(Registry::LocalMachine, Registry::kBrokerKey, "BrokerDr", "/opt/agent");
    SetApplicationHelpFile("/app/kalvera.hlp");
    QString about, aboutCaption;
    {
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
