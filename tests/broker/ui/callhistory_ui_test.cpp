// The "Broker Calls" viewer over calls made to the training server.

#include "callhistory.h"
#include "calllayer.h"
#include "captionedit.h"
#include "frmbroker.h"
#include "messagebox.h"
#include "modaldriver.h"
#include "qvautopanel.h"
#include "signon.h"
#include "simserver.h"
#include "updown.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

class CallHistoryViewerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_sim = std::make_unique<testsupport::SimServer>(); }
    static void TearDownTestSuite() { s_sim.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_sim->ok()) << s_sim->error().toStdString();
        for (auto scope : {QSettings::SystemScope, QSettings::UserScope})
            QSettings(QSettings::IniFormat, scope, "Norvane", "Registry").clear();
        ResetBroker();
        ClearCallLog();
        SetMaxCallsRetained(10);
    }
    void TearDown() override {
        ResetBroker();
        SetSignonDelegate(nullptr);
        ClearCallLog();
        SetMaxCallsRetained(10);
    }

    // Signs on to the training server and starts with an empty history.
    void SignOn(const QString& access, const QString& verify) {
        codes = std::make_unique<TCodesSignonDelegate>(access, verify);
        SetSignonDelegate(codes.get());
        ASSERT_TRUE(OpenSession("QVZT ANTICOAGULATION CONTEXT",
                                {"S=127.0.0.1", "P=" + QString::number(s_sim->port())}));
        ClearCallLog();
    }
    // Calls that the viewer can tell apart: "QVWU HASKEY" with KEY1, KEY2, ...
    static void KeyCalls(int count) {
        for (int i = 1; i <= count; ++i)
            CallRemoteValue("QVWU HASKEY", {"KEY" + QString::number(i)});
    }

    static std::unique_ptr<testsupport::SimServer> s_sim;
    std::unique_ptr<TCodesSignonDelegate> codes;
    ScriptedMessageBox boxes;
};

std::unique_ptr<testsupport::SimServer> CallHistoryViewerTest::s_sim;

QString Shown(const TfrmBroker& viewer) {
    return viewer.memData->toPlainText();
}

} // namespace

// Five calls with three retained: the viewer opens on the newest and pages between the third
// and the fifth, stopping at both ends. The RLT button's own call, made while the viewer is
// open, is not part of what it pages through.
TEST_F(CallHistoryViewerTest, PagesThroughTheRetainedCallsWithinTheirBounds) {
    SignOn("PHARM1", "COUMADIN1");
    SetMaxCallsRetained(3);
    KeyCalls(5);

    TfrmBroker viewer(nullptr, false);
    EXPECT_EQ(viewer.windowTitle(), "Broker Calls");
    EXPECT_EQ(viewer.txtMaxCalls->text(), "3");
    EXPECT_EQ(viewer.lblCallID->text(), "Last Call Minus: 0");
    EXPECT_EQ(Shown(viewer), "QVWU HASKEY\n \nParams " + QString(66, '-') + "\nliteral\tKEY5\n \n" +
                                 "Results " + QString(65, '-') + "\n0");
    viewer.btnRLT->click();
    ASSERT_EQ(CallCount(), 3);
    EXPECT_TRUE(CallLog().last().contains("literal\tKLPROGMODE"));

    struct Step {
        QToolButton* button;
        const char* key;
        int minus;
    };
    const QList<Step> steps = {{viewer.btnPrev, "KEY4", 1}, {viewer.btnPrev, "KEY3", 2},
                               {viewer.btnPrev, "KEY3", 2}, {viewer.btnNext, "KEY4", 1},
                               {viewer.btnNext, "KEY5", 0}, {viewer.btnNext, "KEY5", 0}};
    for (int i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        viewer.memData->moveCursor(QTextCursor::End);
        QTest::mouseClick(steps[i].button, Qt::LeftButton);
        EXPECT_TRUE(Shown(viewer).contains(QString("literal\t") + steps[i].key));
        EXPECT_EQ(viewer.lblCallID->text(), "Last Call Minus: " + QString::number(steps[i].minus));
        EXPECT_EQ(viewer.memData->textCursor().position(), 0);
    }
}

TEST_F(CallHistoryViewerTest, AnEmptyHistoryShowsNothingAndPagingChangesNothing) {
    TfrmBroker viewer(nullptr, false);
    for (QToolButton* b : {viewer.btnPrev, viewer.btnNext, viewer.btnPrev}) {
        b->click();
        EXPECT_EQ(viewer.lblCallID->text(), "Last Call Minus: 0");
        EXPECT_TRUE(Shown(viewer).isEmpty());
    }
}

// Closing keeps the number in the field: a word or nothing gives 5, a number below 1 is ignored.
TEST_F(CallHistoryViewerTest, ClosingTakesTheNumberInTheField) {
    const QList<std::pair<QString, int>> cases = {
        {"7", 7}, {" 12 ", 12}, {"0", 3}, {"-4", 3}, {"many", 5}, {"", 5}, {"99999999999", 5}};
    for (const auto& [typed, kept] : cases) {
        SCOPED_TRACE(typed.toStdString());
        SetMaxCallsRetained(3);
        TModalDriver driver;
        QString before;
        driver.On("frmBroker", [&, typed = typed](QWidget* w) {
            auto* viewer = qobject_cast<TfrmBroker*>(w);
            before = viewer->txtMaxCalls->text();
            viewer->txtMaxCalls->selectAll();
            QTest::keyClick(viewer->txtMaxCalls, Qt::Key_Delete);
            QTest::keyClicks(viewer->txtMaxCalls, typed);
            QTest::keyClick(viewer->txtMaxCalls, Qt::Key_Escape);
        });
        ShowCallHistory(nullptr, false);
        EXPECT_TRUE(driver.Done());
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(before, "3");
        EXPECT_EQ(GetMaxCallsRetained(), kept);
    }
}

// The up/down steps from the number typed (or its last position over a word) and stops at 1;
// the cursor keys in the field step as well.
TEST_F(CallHistoryViewerTest, UpDownStepsTheFieldAndStopsAtOne) {
    SetMaxCallsRetained(2);
    TfrmBroker viewer(nullptr, false);
    TCaptionEdit* field = viewer.txtMaxCalls;
    EXPECT_EQ(field->accessibleName(), "Max Calls Retained");
    const auto type = [field](const QString& text) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    };
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(field->text(), "1");
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(field->text(), "1");
    type("40");
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), "41");
    type("lots");
    viewer.udMaxCalls->btnDown->click();
    EXPECT_EQ(field->text(), "40");
    type("-3");
    viewer.udMaxCalls->btnUp->click();
    EXPECT_EQ(field->text(), "2");
}

// "RLT" asks the server for the programmer key and reports the time it took; a user without the
// key is told so first. Both boxes have no icon and only an OK button.
TEST_F(CallHistoryViewerTest, RltMeasuresTheKeyCheck) {
    struct Case {
        const char* access;
        const char* verify;
        QStringList captions;
    };
    const QList<Case> cases = {
        {"PHARM1", "COUMADIN1", {"NOTE: Strictly relative indicator:"}},
        {"NURSE1", "HEPARIN1", {"It's a Miracle!", "NOTE: Strictly relative indicator:"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        ResetBroker();
        SignOn(c.access, c.verify);
        const int asked = s_sim->calls("QVWU HASKEY").size();
        boxes.shown.clear();
        TfrmBroker viewer(nullptr, false);
        viewer.btnRLT->click();

        const auto journal = s_sim->calls("QVWU HASKEY");
        ASSERT_EQ(journal.size(), asked + 1);
        EXPECT_EQ(journal.last().Value(0), "KLPROGMODE");
        QStringList captions;
        for (const auto& shown : boxes.shown) {
            captions << shown.caption;
            EXPECT_EQ(shown.flags & ~MB_TOPMOST, MB_OK);
        }
        EXPECT_EQ(captions, c.captions);
        ASSERT_FALSE(boxes.shown.isEmpty());
        if (boxes.shown.size() == 2) {
            EXPECT_EQ(boxes.shown.first().text, "How'd you get in here, anyway?!");
        }
        EXPECT_TRUE(QRegularExpression("^Lapsed time \\(milliseconds\\) = \\d+\\.$")
                        .match(boxes.shown.last().text)
                        .hasMatch())
            << boxes.shown.last().text.toStdString();
    }
}

// The label with the call's position is a Tab stop only for screen-reader users.
TEST_F(CallHistoryViewerTest, CallLabelIsATabStopOnlyWithAScreenReader) {
    for (bool reader : {true, false}) {
        SCOPED_TRACE(reader);
        TfrmBroker viewer(nullptr, reader);
        viewer.show();
        viewer.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
        viewer.btnRLT->setFocus();
        QTest::keyClick(viewer.btnRLT, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(),
                  reader ? static_cast<QWidget*>(viewer.lblCallID) : viewer.btnPrev);
    }
}

// Scaled to a larger font of the main window, the viewer grows and its captions still fit;
// resizing it afterwards keeps the text area filling the window below the top strip.
TEST_F(CallHistoryViewerTest, ScalesToTheMainWindowFont) {
    for (int points : {8, 16}) {
        SCOPED_TRACE(points);
        QMainWindow main;
        QFont font = QApplication::font();
        font.setPointSize(points);
        main.setFont(font);
        TfrmBroker viewer(&main, false);
        EXPECT_EQ(viewer.font().pointSize(), points);
        if (points == 16) {
            EXPECT_GT(viewer.width(), 700);
        }
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        // Labels and tool buttons need their size hint; a push button its text (the hint
        // holds the style's minimum width).
        for (QWidget* w : QList<QWidget*>{viewer.lblMaxCalls, viewer.lblCallID, viewer.btnPrev,
                                          viewer.btnNext}) {
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_GE(w->width(), w->sizeHint().width());
            EXPECT_GE(w->height(), w->sizeHint().height());
        }
        const QFontMetrics rlt(viewer.btnRLT->font());
        EXPECT_GE(viewer.btnRLT->width(), rlt.horizontalAdvance("RLT") + 8);
        EXPECT_GE(viewer.btnRLT->height(), rlt.height() + 4);
        // Side by side, inside the strip.
        const QList<QWidget*> row = {viewer.lblMaxCalls, viewer.txtMaxCalls, viewer.udMaxCalls,
                                     viewer.btnRLT,      viewer.lblCallID,   viewer.btnPrev,
                                     viewer.btnNext};
        for (int i = 1; i < row.size(); ++i)
            EXPECT_LE(row[i - 1]->geometry().right(), row[i]->x()) << i;
        EXPECT_LE(viewer.btnNext->geometry().right(), viewer.pnlTop->width());

        viewer.resize(viewer.width() + 100, viewer.height() + 50);
        ASSERT_TRUE(WaitFor([&] { return viewer.memData->width() == viewer.width(); }));
        EXPECT_EQ(viewer.pnlTop->width(), viewer.width());
        EXPECT_EQ(viewer.memData->geometry().bottom(), viewer.height() - 1);
        EXPECT_EQ(viewer.memData->y(), viewer.pnlTop->height());
    }
}
