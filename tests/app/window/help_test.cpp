// The main window's help window, its call-history viewer and its tab keys, without a server.

#include "callhistory.h"
#include "fKalvera.h"
#include "frmbroker.h"
#include "headerpanel.h"
#include "helpopener.h"
#include "helpwindow.h"
#include "messagebox.h"
#include "qvcombobox.h"
#include "record/tsFlow.h"
#include "record/tsUp.h"
#include "visit/tsInfo.h"
#include "visit/tsNewFSEntry.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The frame, shown and active, with a clinic chosen so that changing tabs is allowed.
std::unique_ptr<TfrmKalvera> ShownFrame() {
    TfrmKalvera::Options options;
    options.RunStartup = false;
    auto w = std::make_unique<TfrmKalvera>(options);
    w->pnlTop->cbxSite->SetText("KOVAN ANTICOAGULATION CLINIC");
    w->show();
    // The waits use EXPECT because the ASSERT macros need a function returning void. A failed wait
    // is recorded and the frame is still handed to the test.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    // Qt gives keyboard focus only inside the active window, so the key tests need activation as
    // well as exposure.
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    return w;
}

// The help folder is set through a free function, not on a window, so it outlives any single
// frame. Setting it before each test and resetting it afterwards lets one test point it elsewhere
// without affecting the next.
class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override { SetHelpFolder(KALVERA_HELP_DIR); }
    void TearDown() override { SetHelpFolder({}); }
    ScriptedMessageBox boxes;
};

// An empty string stands for no current topic, so a comparison with a title fails cleanly instead
// of following a null item.
QString CurrentTopic(const THelpWindow* help) {
    const QTreeWidgetItem* item = help->tvContents->currentItem();
    return item ? item->text(0) : QString();
}

// Looks through nested topics as well as the top level and needs the exact title. Returns null
// when nothing matches, so check the result before using it.
QTreeWidgetItem* Topic(const THelpWindow* help, const QString& title) {
    const auto found = help->tvContents->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// F1 opens the window of the program itself on the page of the tab shown; Back and Forward go
// through the pages seen, and the contents follow the page.
TEST_F(HelpWindowTest, F1OnTwoTabsOpensTheirPages) {
    auto w = ShownFrame();
    struct Case {
        int tab;
        int context;
        QString title;
    };
    // The order matters to the checks after the loop: 1500 must be the page opened last, with 1200
    // just before it in the history.
    const QList<Case> cases = {{2, 1200, "Flowsheet tab"}, {5, 1500, "Utilities tab"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        w->pcMain->setCurrentIndex(c.tab);
        ASSERT_EQ(w->pcMain->currentIndex(), c.tab);
        // Back in the main window after the help window came to the front.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_F1);
        THelpWindow* help = CurrentHelpWindow();
        ASSERT_TRUE(help);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->Page(), HelpContextUrl(c.context));
        EXPECT_TRUE(help->brwPage->toPlainText().contains(c.title));
        EXPECT_EQ(help->windowTitle(), "Kalvera Help - " + c.title);
        EXPECT_EQ(CurrentTopic(help), c.title);
    }
    THelpWindow* help = CurrentHelpWindow();
    // As a child of the frame, the help window is deleted along with it when the frame goes out of
    // scope.
    EXPECT_EQ(help->parentWidget(), w.get());

    // The history is now 1200, 1500. Back leads to 1200 and enables Forward; Forward returns to
    // 1500, the end of the history, and is disabled again.
    help->btnBack->click();
    EXPECT_EQ(help->Page(), HelpContextUrl(1200));
    EXPECT_EQ(CurrentTopic(help), "Flowsheet tab");
    EXPECT_TRUE(help->btnForward->isEnabled());
    help->btnForward->click();
    EXPECT_EQ(help->Page(), HelpContextUrl(1500));
    EXPECT_FALSE(help->btnForward->isEnabled());
}

// Help > Contents shows the contents page, whose lists fill the contents tree; choosing a topic
// shows its page.
TEST_F(HelpWindowTest, ContentsListsEveryPageAndTopicsOpen) {
    auto w = ShownFrame();
    w->mnuKalveraHelp->trigger();
    THelpWindow* help = CurrentHelpWindow();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->Page(), HelpContentsUrl());
    // The title is a fixed prefix plus the title of the page. The contents page is itself titled
    // "Kalvera Help", hence the repetition.
    EXPECT_EQ(help->windowTitle(), "Kalvera Help - Kalvera Help");

    QStringList pages;
    // The iterator visits a parent before its children, so the names come out in reading order
    // whatever their depth. Comparing the whole list also catches a missing, repeated or misplaced
    // page.
    for (QTreeWidgetItemIterator it(help->tvContents); *it; ++it)
        pages << (*it)->data(0, Qt::UserRole).toUrl().fileName();
    EXPECT_EQ(pages, (QStringList{"1.html", "2.html", "4.html", "1000.html", "1100.html",
                                  "1200.html", "1300.html", "1310.html", "1320.html", "1330.html",
                                  "1400.html", "1500.html"}));
    QTreeWidgetItem* outside = Topic(help, "Enter Outside Lab Data");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->parent(), Topic(help, "Enter Information tab"));

    QTreeWidgetItem* exitTab = Topic(help, "Exit tab");
    ASSERT_TRUE(exitTab);
    // The item's rectangle is in viewport coordinates; without scrolling, a topic below the
    // visible part would give a point outside the viewport and the click would miss.
    help->tvContents->scrollToItem(exitTab);
    QTest::mouseClick(help->tvContents->viewport(), Qt::LeftButton, {},
                      help->tvContents->visualItemRect(exitTab).center());
    EXPECT_EQ(help->Page(), HelpContextUrl(1400));
    // The contents page was shown first, so there is a page to go back to.
    EXPECT_TRUE(help->btnBack->isEnabled());
}

// Replaces the fixture's folder with an existing but empty one before the frame is built. F1 must
// still open the window, with a page naming the folder searched, and the contents tree stays
// empty.
TEST_F(HelpWindowTest, MissingPagesSayWhereTheyWereLookedFor) {
    QTemporaryDir empty;
    SetHelpFolder(empty.path());
    auto w = ShownFrame();
    QTest::keyClick(w.get(), Qt::Key_F1);
    THelpWindow* help = CurrentHelpWindow();
    ASSERT_TRUE(help);
    const QString text = help->brwPage->toPlainText();
    EXPECT_TRUE(text.contains("Help not found"));
    EXPECT_TRUE(text.contains(empty.path())) << text.toStdString();
    EXPECT_EQ(help->tvContents->topLevelItemCount(), 0);
}

// Of five anchors two become topics. The link outside a list, the anchor without an href and the
// unquoted href give none. Upper-case tags are accepted, "A &amp; <b>B</b>" is reduced to "A & B",
// the "#part" fragment is kept, and levels count from 0 at the outermost list.
TEST(HelpContentsTest, ListsLinksInsideListsWithTheirDepth) {
    const QString html =
        "<p><a href='x.html'>outside</a></p><UL><li><a class=c href=\"a.html\">A &amp; <b>B</b></a>"
        "<ul><li><a href=\"b.html#part\">Inner</a></ul></li><li><a name=n>no link</a></ul>"
        "<ul><li><a href=c.html>unquoted</a>";
    const QList<THelpTopic> topics = ReadHelpContents(html);
    ASSERT_EQ(topics.size(), 2);
    EXPECT_EQ(topics[0].Title, "A & B");
    EXPECT_EQ(topics[0].Href, "a.html");
    EXPECT_EQ(topics[0].Level, 0);
    EXPECT_EQ(topics[1].Title, "Inner");
    EXPECT_EQ(topics[1].Href, "b.html#part");
    EXPECT_EQ(topics[1].Level, 1);
}

// Ctrl+Tab and Ctrl+Shift+Tab change the main tab wherever the focus is, the flowsheet grid and
// the inner pages of Enter Information included, and wrap around at the ends.
TEST(TabKeysTest, CtrlTabChangesTheMainTabFromAnyControl) {
    ScriptedMessageBox boxes;
    auto w = ShownFrame();
    QTableView* grid = w->tsFlow->stgAC;
    // Static because it is declared after the frame: a plain local would be destroyed first, while
    // the page showing it still exists.
    static Flowsheet rows; // three empty rows
    rows.GridRowCount = 4;
    w->tsFlow->ShowFlowsheet(rows);
    struct Case {
        int from;
        QWidget* focus;
        Qt::KeyboardModifiers mods;
        int to;
    };
    // Tabs run from 0 to 5, so going back from 0 gives 5 and forward from 5 gives 0. A null focus
    // stands for the page of the tab itself; the last row starts from a control outside the tabs.
    const QList<Case> cases = {
        {0, nullptr, Qt::ControlModifier, 1},
        {0, nullptr, Qt::ControlModifier | Qt::ShiftModifier, 5},
        {5, nullptr, Qt::ControlModifier, 0},
        {2, grid, Qt::ControlModifier, 3},
        {2, grid, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {3, w->tsInfo->tsNewFSEntry->edtPtNote, Qt::ControlModifier, 4},
        {1, w->pnlTop->cbxSite, Qt::ControlModifier, 2},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        w->pcMain->setCurrentIndex(c.from);
        QWidget* focus = c.focus ? c.focus : w->pcMain->currentWidget();
        // A table view normally uses Tab to move between cells. Starting in column 0 lets the
        // check below show that the grid did not also act on the key.
        if (focus == grid) grid->setCurrentIndex(grid->model()->index(0, 0));
        focus->setFocus();
        // A composite control may pass the focus to a child, so focus on a descendant counts too.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return focus->hasFocus() || focus->isAncestorOf(QApplication::focusWidget()); }));
        // The inner tab widget could take Ctrl+Tab for itself, so its page is noted and must be
        // unchanged afterwards.
        const int inner = w->tsInfo->pcInfo->currentIndex();
        // The key goes to the widget that really has the focus, as a typed key would. Qt reports
        // Shift+Tab as Key_Backtab, so the shifted cases must send that key.
        QTest::keyClick(QApplication::focusWidget(),
                        c.mods & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, c.mods);
        EXPECT_EQ(w->pcMain->currentIndex(), c.to);
        EXPECT_EQ(w->tsInfo->pcInfo->currentIndex(), inner);
        if (focus == grid) {
            EXPECT_EQ(grid->currentIndex().column(), 0);
        }
    }
}

// "&Last Broker Call" opens the viewer over the window, on the newest call.
TEST(CallHistoryMenuTest, LastBrokerCallOpensTheViewer) {
    ScriptedMessageBox boxes;
    auto w = ShownFrame();
    w->mnuHelpBroker->setVisible(true);
    // Triggering a disabled action does nothing, so the item is enabled first.
    w->mnuHelpBroker->setEnabled(true);
    QString shown, label;
    QWidget* parent = nullptr;
    QTimer poll;
    // The viewer is modal and the trigger below returns only once it is closed, so it has to be
    // inspected from a timer running inside its event loop. Ticks before it appears do nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* viewer = qobject_cast<TfrmBroker*>(QApplication::activeModalWidget());
        if (!viewer) return;
        shown = viewer->windowTitle();
        label = viewer->lblCallID->text();
        parent = viewer->parentWidget();
        // Ends the modal loop, so everything needed is copied out first.
        viewer->reject();
    });
    poll.start(20);
    w->mnuHelpBroker->trigger();
    // Had no viewer appeared, these values would still be empty and the checks would fail.
    EXPECT_EQ(shown, "Broker Calls");
    EXPECT_EQ(label, "Last Call Minus: 0");
    EXPECT_EQ(parent, w.get());
}
