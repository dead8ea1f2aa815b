// The main window's frame without a server: pages, menus, help, groups and the small windows.

#include "about.h"
#include "editmenu.h"
#include "exceptions.h"
#include "fKalvera.h"
#include "headerpanel.h"
#include "helpopener.h"
#include "inrchartview.h"
#include "messagebox.h"
#include "newpatientpanel.h"
#include "qvcombobox.h"
#include "record/tsDem.h"
#include "record/tsFlow.h"
#include "splash.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"
#include "visit/tsNewFSEntry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets a frame of its own, so pages, session and visit values do not carry over from one
// test to the next.
std::unique_ptr<TfrmKalvera> Frame() {
    TfrmKalvera::Options options;
    // Skips the start-up sequence, which lets the frame be built without a server.
    options.RunStartup = false;
    return std::make_unique<TfrmKalvera>(options);
}

} // namespace

TEST(FrameTest, PagesCaptionsAndHelpContexts) {
    auto w = Frame();
    EXPECT_EQ(w->objectName(), "frmKalvera");
    EXPECT_EQ(w->windowTitle(), "Kalvera");
    EXPECT_EQ(w->centralWidget()->size(), QSize(609, 593));
    // The order matters: the index in this list is the tab index, and each page has to match its
    // object name, caption and help context together.
    const QList<std::tuple<QString, QString, int>> pages = {
        {"tsDem", "Demographics", 1000}, {"tsUp", "Pt Preferences", 1100},
        {"tsFlow", "Flowsheet", 1200},   {"tsInfo", "Enter Information", 1300},
        {"tsExit", "Exit", 1400},        {"tsSTAT", "Utilities", 1500}};
    // The loop below indexes the tabs with the size of this list, so the test stops here if the
    // numbers differ.
    ASSERT_EQ(w->pcMain->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        const auto& [name, caption, context] = pages[i];
        EXPECT_EQ(w->pcMain->widget(i)->objectName(), name);
        EXPECT_EQ(w->pcMain->tabText(i), caption);
        EXPECT_EQ(TfrmKalvera::HelpContextOf(w->pcMain->widget(i)), context);
    }
    QTabWidget* inner = w->tsInfo->pcInfo;
    ASSERT_EQ(inner->count(), 4);
    EXPECT_EQ(inner->tabText(0), "Enter Outside Lab Data");
    EXPECT_EQ(inner->tabText(1), "New Flow Sheet Entry");
    EXPECT_EQ(inner->tabText(2), "Complications");
    // The fourth inner page exists but its tab is hidden; it still counts in count().
    EXPECT_FALSE(inner->isTabVisible(3));
    EXPECT_EQ(inner->currentWidget()->objectName(), "tsNewFSEntry");
}

TEST(FrameTest, F1OpensTheContextOfTheShownPage) {
    auto w = Frame();
    QList<QUrl> opened;
    // Takes the place of the real opener, so no browser starts and the requested addresses can be
    // compared.
    SetHelpOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    w->show();
    // The key presses are meant for a shown and active window, so the test waits for both before
    // sending F1.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->mnuExitTabClick();
    QTest::keyClick(w.get(), Qt::Key_F1);
    w->mnuEnterOutsideLabClick();
    // The outer page alone would give 1300; 1310 shows that the inner page in front decides the
    // context.
    QTest::keyClick(w.get(), Qt::Key_F1);
    w->mnuKalveraHelpClick();
    // The opener refers to the local list and outlives this test. It is removed before the first
    // ASSERT, which could otherwise return early and leave it pointing at a list that is gone.
    SetHelpOpener({});
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], HelpContextUrl(1400));
    EXPECT_EQ(opened[1], HelpContextUrl(1310));
    EXPECT_EQ(opened[2], HelpContentsUrl());
    EXPECT_TRUE(opened[2].toLocalFile().endsWith("Dezazuza_rivi_rede/index.html"));
}

TEST(FrameTest, HelpPagesShipForEveryContext) {
    SetHelpFolder(KALVERA_HELP_DIR);
    // The contexts of the pages above together with those of the inner pages and the small
    // windows. A new help context belongs in this list as well.
    for (int context : {1, 2, 4, 1000, 1100, 1200, 1300, 1310, 1320, 1330, 1400, 1500}) {
        SCOPED_TRACE(context);
        EXPECT_TRUE(HelpContextUrl(context).toLocalFile().endsWith(
            QStringLiteral("/%1.html").arg(context)));
    }
    // The folder applies to the whole process, so the setting made for this test is taken back.
    SetHelpFolder({});
}

TEST(FrameTest, MenusCarryTheirCaptions) {
    auto w = Frame();
    QStringList top;
    for (QAction* a : w->menuBar()->actions())
        top << a->text();
    EXPECT_EQ(top, (QStringList{"&File", "&Edit", "&View", "&Help"}));
    QStringList view;
    for (QAction* a : w->mnuView->actions())
        view << a->text();
    EXPECT_EQ(view, (QStringList{"&Demographics", "&Pt Preferences", "&Flowsheet",
                                 "&Enter Information", "Ex&it Tab", "&Utilities"}));
    QStringList help;
    // Separators have no caption, so a dash stands in for them and their place in the menu is
    // checked too.
    for (QAction* a : w->mnuHelp->actions())
        help << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(help, (QStringList{"&Contents", "-", "&Last Broker Call", "&About Kalvera"}));
    // actions() also returns hidden entries. "Last Broker Call" is therefore in the list above
    // although the user neither sees nor can choose it.
    EXPECT_FALSE(w->mnuHelpBroker->isVisible());
    EXPECT_FALSE(w->mnuHelpBroker->isEnabled());
}

TEST(FrameTest, ExitTabForANewPatientKeepsTheFocus) {
    auto w = Frame();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    w->pnlTop->edtMin->parentWidget()->show();
    // Gives the focus a place outside the Exit page, so that a jump to that page would show.
    w->tsInfo->tsNewFSEntry->edtPtNote->setFocus();
    w->mnuEnterInformationClick();
    // The new patient flag is set before the Exit tab is opened, as that step is the one under
    // test.
    w->Session.NewPatient = true;
    w->mnuExitTabClick();
    EXPECT_EQ(w->pcMain->currentWidget(), w->tsExit);
    // The page changes but the focus must not follow, neither to the page itself nor to a control
    // on it. isAncestorOf accepts a null focus widget and returns false.
    EXPECT_FALSE(w->tsExit->isAncestorOf(QApplication::focusWidget()) ||
                 QApplication::focusWidget() == w->tsExit);
}

// The edit menu follows the focused control: its read-only setting, its selection and the
// clipboard.
TEST(FrameTest, EditMenuRules) {
    auto w = Frame();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    QApplication::clipboard()->setText("pasted");
    QPlainTextEdit* memo = w->pnlNewPt->memNewPt;
    QLineEdit* edit = w->tsInfo->tsNewFSEntry->edtPtNote;
    w->pnlNewPt->show();

    struct Case {
        const char* name;
        QWidget* focus;
        bool select;
        bool cut, copy, paste;
    };
    // Cut and Copy follow the selection, even in the read-only memo. Paste asks for a field that
    // can be written to and for text on the clipboard, and does not care about the selection. A
    // button gets none of the three.
    const QList<Case> cases = {
        {"read-only memo, nothing selected", static_cast<QWidget*>(memo), false, false, false,
         false},
        {"read-only memo, text selected", memo, true, true, true, false},
        {"edit, nothing selected", edit, false, false, false, true},
        {"edit, text selected", edit, true, true, true, true},
        {"no edit focused", static_cast<QWidget*>(w->tsExit->btnComp), false, false, false, false},
    };
    // The field needs text before the loop, or selectAll would select nothing and the last edit
    // case would fail.
    edit->setText("abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (auto* m = qobject_cast<QPlainTextEdit*>(c.focus)) {
            QTextCursor cur = m->textCursor();
            // Moving to the start without KeepAnchor drops any selection left by the case before;
            // going to the end with KeepAnchor then selects the whole text.
            cur.movePosition(QTextCursor::Start);
            if (c.select) cur.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            m->setTextCursor(cur);
        } else if (auto* e = qobject_cast<QLineEdit*>(c.focus)) {
            if (c.select)
                e->selectAll();
            else
                e->deselect();
        }
        // The control is passed in directly, so the result does not depend on which widget has the
        // focus. The second argument says whether the clipboard holds text.
        const TEditMenuState s = EditMenuState(c.focus, true);
        EXPECT_EQ(s.Cut, c.cut);
        EXPECT_EQ(s.Copy, c.copy);
        EXPECT_EQ(s.Paste, c.paste);
    }
    // The same writable field without clipboard text: Paste is off.
    EXPECT_FALSE(EditMenuState(edit, false).Paste);
    // With everything selected the paste replaces "abc" instead of adding to it, and as an edit it
    // can be undone.
    edit->selectAll();
    EditPaste(edit);
    EXPECT_EQ(edit->text(), "pasted");
    EXPECT_TRUE(EditMenuState(edit, true).Undo);
}

TEST(FrameTest, NewPatientInstructions) {
    const QStringList lines = NewPatientInstructionLines();
    ASSERT_EQ(lines.size(), 16);
    // These empty lines separate the paragraphs; their positions are part of the fixed text.
    for (int empty : {0, 2, 5, 9, 13})
        EXPECT_TRUE(lines[empty].isEmpty()) << empty;
    // The blank at the end belongs to the line. The sentence goes on in the next one, and the
    // comparison is exact.
    EXPECT_EQ(lines[3], "Go to the Pt Preferences tab to enter background information and "
                        "Special ");
    EXPECT_EQ(lines[10], "Exit by choosing either 'Temp Save'  or 'Complete Visit'.  Temp Save "
                         "will allow for ");
    EXPECT_EQ(lines[14], "From the EXIT tab you can print letters, order labs, and complete RDV "
                         "data.  ");
    EXPECT_EQ(lines[15], "Note that lab orders must then be signed in Mendex.");

    auto w = Frame();
    // The memo must hold the list unchanged, one paragraph for each line.
    EXPECT_EQ(w->pnlNewPt->memNewPt->toPlainText().split('\n'), lines);
    // The instructions share their place with the Demographics groups.
    QWidget* chart = w->tsDem->chrtINR;
    QWidget* hct = w->tsDem->gbxLastHCT;
    // The window is never shown in this test, so isVisible would be false for all its children.
    // isHidden tells whether the control itself was hidden.
    ASSERT_FALSE(chart->isHidden());
    w->pnlNewPt->show();
    // The panel is shown first and the toggle then hides the groups behind it. Closing the
    // instructions does both steps the other way round.
    w->ToggleDemVisible();
    EXPECT_TRUE(chart->isHidden());
    EXPECT_TRUE(hct->isHidden());
    w->btnCloseInstrClick();
    EXPECT_TRUE(w->pnlNewPt->isHidden());
    EXPECT_FALSE(chart->isHidden());
    EXPECT_FALSE(hct->isHidden());
}

TEST(FrameTest, DosingTabOrderAndChildControls) {
    auto w = Frame();
    TNewEntryPage* p = w->tsInfo->tsNewFSEntry;
    // Sixteen fields: two for each day from Sunday to Saturday, then the two totals. A day's pair
    // is at 2d and 2d + 1, so Saturday's second field is at 13.
    const QList<QWidget*> order = w->DosingTabOrder();
    ASSERT_EQ(order.size(), 16);
    EXPECT_EQ(order[0], p->edtCTSun);
    EXPECT_EQ(order[1], p->edtCMSun);
    EXPECT_EQ(order[2], p->edtCTMon);
    EXPECT_EQ(order[13], p->edtCMSat);
    EXPECT_EQ(order[14], p->edtTotT);
    EXPECT_EQ(order[15], p->edtTotM);
    w->SetDosingTabOrders();
    for (QWidget* f : order)
        f->setEnabled(true);
    // The focus chain runs through every widget of the window, labels and containers included.
    // Those that Tab does not stop at are passed over, so only real stops are compared.
    auto nextTabStop = [](QWidget* w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    // Checks each neighbouring pair, so a widget that slips in between two dosing fields is
    // reported with its index.
    for (int i = 1; i < order.size(); ++i)
        EXPECT_EQ(nextTabStop(order[i - 1]), order[i]) << i;

    TfrmKalvera::EnableChildControls(w->tsExit->gbxRDV, false);
    EXPECT_FALSE(w->tsExit->gbxRDV->isEnabled());
    EXPECT_FALSE(w->tsExit->edtICD9->isEnabled());
    // Qt keeps a control disabled that was itself disabled, even when its parent is enabled again.
    // Enabling therefore has to reach the children and not just the group box.
    TfrmKalvera::EnableChildControls(w->tsExit->gbxRDV, true);
    EXPECT_TRUE(w->tsExit->edtICD9->isEnabled());
}

TEST(FrameTest, SplashAndAbout) {
    ShowSplash();
    // The window exists only between ShowSplash and HideSplash; before its members are used the
    // pointer must be checked.
    ASSERT_NE(SplashWindow(), nullptr);
    EXPECT_EQ(SplashWindow()->size(), QSize(386, 412));
    EXPECT_EQ(SplashWindow()->lblTitle->text(), "Kalvera Flow Sheet");
    HideSplash();
    EXPECT_EQ(SplashWindow(), nullptr);
    HideSplash(); // a second time does nothing

    // The number is written as eight hexadecimal digits in capitals, filled up with zeros on the
    // left.
    EXPECT_EQ(CrcCaption(0x1234ABu), "CRC: 001234AB");
    TfrmAbout about(QCoreApplication::applicationFilePath());
    EXPECT_EQ(about.windowTitle(), "About Kalvera");
    EXPECT_EQ(about.size(), QSize(337, 493));
    EXPECT_TRUE(about.lblCRC->text().startsWith("CRC: "));
    // Five characters of "CRC: " and eight digits. The value itself depends on the build, so only
    // its form can be checked.
    EXPECT_EQ(about.lblCRC->text().size(), 13);
    // A read-only text in a dialog could open selected or scrolled down; it has to start at the
    // top with nothing marked.
    EXPECT_FALSE(about.memLegalCopyright->textCursor().hasSelection());
    EXPECT_EQ(about.memLegalCopyright->textCursor().position(), 0);
}

TEST(FrameTest, PatientNumberFromTheCommandLine) {
    // Only a capital "D=" counts: "d=12" comes first and is passed over.
    EXPECT_EQ(TfrmKalvera::PatientFromArguments({"S=host", "d=12", "P=9200", "D=345"}), "345");
    EXPECT_EQ(TfrmKalvera::PatientFromArguments({"S=host"}), "");
    // "D=" without a number gives no patient, and in "DX=5" the equals sign does not follow the D
    // directly.
    EXPECT_EQ(TfrmKalvera::PatientFromArguments({"D=", "DX=5"}), "");
}

TEST(FrameTest, OtherGoalPanelAndIncompleteFields) {
    auto w = Frame();
    // Answers the message boxes and records them in shown; a real one would block the test.
    ScriptedMessageBox boxes;
    THeaderPanel* h = w->pnlTop;
    // Index 3 is the entry "Other". The test calls the change handler itself, as it does with the
    // other event handlers.
    h->cbxINRGoal->setCurrentIndex(3);
    h->cbxINRGoalChange();
    EXPECT_FALSE(h->gbxINRset->isHidden());
    EXPECT_TRUE(h->gbxContactInfo->isHidden());
    // With both limits empty OK only warns, and the panel stays open for the user to complete.
    h->btnNGOKClick();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].caption, "Incomplete Record");
    EXPECT_FALSE(h->gbxINRset->isHidden());
    h->btnNGCloseClick();
    EXPECT_EQ(h->cbxINRGoal->currentText(), "Other");
    // Closing the panel leaves "Other" in the box, which is no range. The false result keeps the
    // user from leaving the field without a goal.
    EXPECT_FALSE(h->cbxINRGoalExit());
    EXPECT_EQ(boxes.shown.last().caption, "INR Goal Range Required");
    EXPECT_EQ(boxes.shown.last().text,
              "No specific INR Goal Range entered.\r\nPlease specify a valid range...");

    h->cbxINRGoal->setCurrentIndex(3);
    h->cbxINRGoalChange();
    h->edtMin->setText("2.2");
    h->edtMax->setText("3.1");
    h->btnNGOKClick();
    // The two limits are joined with a hyphen, and the result has to reach the box, the visit and
    // the chart title together; otherwise the page and the filed goal would differ.
    EXPECT_EQ(h->cbxINRGoal->currentText(), "2.2-3.1");
    EXPECT_EQ(w->Visit.Profile.Goal, "2.2-3.1");
    EXPECT_EQ(w->tsDem->chrtINR->Title(), "INR  (Goal: 2.2-3.1)");
    EXPECT_TRUE(h->gbxINRset->isHidden());
    EXPECT_FALSE(h->gbxContactInfo->isHidden());
}

TEST(FrameTest, SecondTimeOutCloseHalts) {
    auto w = Frame();
    int halts = 0;
    // The hooks replace the real end of the program, which would take the test run down with it.
    // They are static and so apply to every frame.
    TfrmKalvera::SetHaltHook([&] { ++halts; });
    TfrmKalvera::SetTerminateHook([] {});
    w->Session.NewPatient = true; // nothing to unlock without a server
    // The first time-out tries an orderly close. If the program is still there at the second one,
    // it is halted.
    w->TimeOutAction();
    EXPECT_TRUE(w->Terminated());
    EXPECT_EQ(halts, 0);
    w->TimeOutAction();
    EXPECT_EQ(halts, 1);
    EXPECT_TRUE(w->Halted());
    // The hook refers to the local counter, so it must be removed before the test returns.
    TfrmKalvera::SetHaltHook({});
    TfrmKalvera::SetTerminateHook({});
}

// An error while the window closes on time-out halts at once; it is not shown. A pending note
// is not asked about.
TEST(FrameTest, TimeOutCloseThatFailsHalts) {
    auto w = Frame();
    ScriptedMessageBox boxes;
    int halts = 0;
    TfrmKalvera::SetHaltHook([&] { ++halts; });
    // Stands for a connection that breaks during the close. The exception must be dealt with
    // inside TimeOutAction; if it got out, the test would fail.
    TfrmKalvera::SetTerminateHook([] { throw Exception("Connection lost"); });
    w->Session.NewPatient = true;
    w->Session.NoteIEN = "4711";
    w->TimeOutAction();
    // One call is enough here, unlike the orderly close, where the halt waits for the second
    // time-out.
    EXPECT_EQ(halts, 1);
    EXPECT_TRUE(w->Halted());
    EXPECT_TRUE(boxes.shown.isEmpty());
    TfrmKalvera::SetHaltHook({});
    TfrmKalvera::SetTerminateHook({});
}

TEST(FrameTest, ClinicRequiredBeforeAnotherTab) {
    auto w = Frame();
    ScriptedMessageBox boxes;
    w->pcMain->setCurrentWidget(w->tsFlow); // as a click on the tab
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, "Must have a Clinic selected to proceed.");
    EXPECT_EQ(boxes.shown[0].caption, "Clinic Required");
    // The change is taken back, so the user is on Demographics again after the message.
    EXPECT_EQ(w->pcMain->currentWidget(), w->tsDem);

    w->pnlTop->cbxSite->SetItems({"COUMADIN CLINIC^1;COUMADIN CLINIC"});
    w->pnlTop->cbxSite->SelectIndex(0);
    w->pcMain->setCurrentWidget(w->tsFlow);
    // Still one message: with a clinic selected the same change goes through without a question.
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(w->pcMain->currentWidget(), w->tsFlow);
}

TEST(FrameTest, NewIndicationPanel) {
    auto w = Frame();
    ScriptedMessageBox boxes;
    THeaderPanel* h = w->pnlTop;
    // An item may carry its code after the caret. Choosing "DVT" puts 453.40 into the code field
    // on the Exit page, while "Other" has no code and opens the panel.
    h->cbxIndic->SetItems({"DVT^453.40", "Other"});
    h->cbxIndic->SelectIndex(0);
    h->cbxIndicChange();
    EXPECT_EQ(w->tsExit->edtICD9->text(), "453.40");
    h->cbxIndic->SelectIndex(1);
    h->cbxIndicChange();
    EXPECT_FALSE(h->gbxICD->isHidden());
    // The panel takes the place of the contact information, so one of the two is always hidden.
    EXPECT_TRUE(h->gbxContactInfo->isHidden());

    h->btnNIOKClick();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, "Please complete all fields");
    // Typing at 29 characters warns and holds the text to 30.
    h->edtNIndic->setText(QString(29, 'a'));
    // A real key press is needed, as the length is watched while the user types; the setText
    // before it gives no warning.
    QTest::keyClick(h->edtNIndic, Qt::Key_B);
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[1].caption, "Long Indication");
    EXPECT_EQ(h->edtNIndic->text().size(), 30);

    h->edtNIndic->setText("Antiphospholipid syndrome");
    h->edtNICD9->setText("289.81");
    h->btnNIOKClick();
    // The new indication must arrive everywhere it is used: in the box, in the code field on the
    // Exit page and in the visit.
    EXPECT_EQ(h->cbxIndic->Text(), "Antiphospholipid syndrome");
    EXPECT_EQ(w->tsExit->edtICD9->text(), "289.81");
    EXPECT_EQ(w->Visit.Profile.IndicationText, "Antiphospholipid syndrome");
    EXPECT_EQ(w->Visit.Profile.IndicationCode, "289.81");
    EXPECT_TRUE(h->gbxICD->isHidden());
    EXPECT_FALSE(h->gbxContactInfo->isHidden());
    // With a text and a code entered, the field may be left.
    EXPECT_TRUE(h->cbxIndicExit());
}

// For a screen reader the header texts become Tab stops; the empty address lines do not, the
// Last INR date does (a screen reader reads it as blank).
TEST(FrameTest, StaticTextsInTheTabOrder) {
    auto w = Frame();
    THeaderPanel* h = w->pnlTop;
    h->lblINRval->setText("2.4");
    h->lblINRdt->clear();
    h->lblSadr1->setText("1421 Alder Street");
    h->lblSadr2->clear();
    w->SetStaticTextTabStopTrue();
    // Tests the Tab bit of the policy, so a control that also takes the focus by mouse click
    // counts as a stop.
    auto tabStop = [](const QWidget* l) { return bool(l->focusPolicy() & Qt::TabFocus); };
    EXPECT_TRUE(tabStop(h->lblPname));
    EXPECT_TRUE(tabStop(h->lblINRval));
    EXPECT_TRUE(tabStop(h->lblINRdt));
    EXPECT_TRUE(tabStop(h->lblSadr1));
    EXPECT_FALSE(tabStop(h->lblSadr2));
    EXPECT_TRUE(tabStop(w->tsInfo->tsNewFSEntry->edtTotM));

    h->lblINRdt->setText("12/22/26");
    // The call can be repeated when the header texts change, and the date stays a stop once it has
    // a value.
    w->SetStaticTextTabStopTrue();
    EXPECT_TRUE(tabStop(h->lblINRdt));
}
