// The accessibility manager, the focusable static text, the control kinds' texts and the
// screen-reader watch.

#include "access.h"
#include "controltexts.h"
#include "dates.h"
#include "gridcell.h"
#include "messagebox.h"
#include "screenreader.h"
#include "statictext.h"
#include "uikit.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Asks the accessibility interface instead of reading accessibleName(), so names Qt derives by
// itself, such as a button's caption, count too. A widget without an interface gives the same
// empty string as an unnamed one.
QString NameOf(QWidget* w) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(QAccessible::Name) : QString();
}
QString DescriptionOf(QWidget* w) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(QAccessible::Description) : QString();
}

// The type text follows the two flags, while the state text and the instruction follow the check
// state. Only Checked is told how to clear the mark; a partially checked box is told how to check
// it, like an unchecked one.
TEST(ControlTextsTest, CheckBoxes) {
    struct Case {
        Qt::CheckState state;
        bool threeState, listBox;
        Access::TControlTexts expected;
    } cases[] = {
        {Qt::Unchecked, false, false, {"Check Box", "not checked", "to check press space bar"}},
        {Qt::Checked,
         false,
         false,
         {"Check Box", "checked", "to clear check mark press space bar"}},
        {Qt::PartiallyChecked,
         true,
         false,
         {"Three State Check Box", "Partially Checked", "to check press space bar"}},
        {Qt::Checked,
         false,
         true,
         {"Check List Box", "checked", "to clear check mark press space bar"}},
        {Qt::Unchecked,
         true,
         true,
         {"Three State Check List Box", "not checked", "to check press space bar"}},
    };
    // The cases share one source line, so the type and state are printed to tell which of them
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(Access::CheckTexts(c.state, c.threeState, c.listBox), c.expected)
            << c.expected.Type.toStdString() << " " << c.expected.State.toStdString();
}

TEST(ControlTextsTest, GridsAndCells) {
    // The arguments are row, row count, column, column count and whether Tab moves between cells
    // too, as the expected "row 2 of 10 column 3 of 5" shows.
    const Access::TControlTexts arrows = Access::GridTexts(2, 10, 3, 5, false);
    EXPECT_EQ(arrows.State, "row 2 of 10 column 3 of 5");
    EXPECT_EQ(arrows.Instruction, "To move to items use the arrow keys");
    // The two spaces before "or" belong to the expected text; the comparison is exact.
    EXPECT_EQ(Access::GridTexts(1, 1, 1, 1, true).Instruction,
              "To move to items use the arrow  or tab keys");
    // With no rows there is no position to tell, so the state is empty instead of "row 0 of 0
    // column 0 of 5".
    EXPECT_EQ(Access::GridTexts(0, 0, 0, 5, false).State, "");
    EXPECT_EQ(Access::CellText("", false), "blank");
    // Spaces alone count as blank, and the flag marks a header cell.
    EXPECT_EQ(Access::CellText("  ", true), "blank header");
    EXPECT_EQ(Access::CellText("2.4", false), "2.4");
    EXPECT_EQ(Access::StaticTextTexts().Type, "StaticText");
    EXPECT_EQ(Access::ListTexts().Type, "ListView");
}

// A small window with one control of each kind of entry.
struct ManagedWindow {
    // Must stay the first member: members are built in the order of declaration, and the
    // initializers below pass its address.
    QWidget window;
    QLabel* caption = UiKit::Label(&window, "lblStop", "Stop &Date:", 4, 4, 80);
    QLineEdit* byLabel = UiKit::Edit(&window, "edtStop", 90, 4, 80);
    QLineEdit* byHint = UiKit::Edit(&window, "edtDur", 90, 30, 80);
    QCheckBox* byText = UiKit::Check(&window, "ckbDC", "d/c from clinic", 4, 56, 120);
    QPushButton* own = UiKit::Button(&window, "btnROK", "&OK", 4, 80, 60);
    QPushButton* note = UiKit::Button(&window, "btnDC", "&View/Edit", 70, 80, 80);
    TKovan508AccessibilityManager* manager;

    ManagedWindow() {
        window.setObjectName("frmTest");
        // Set before Apply() below, because the edtDur entry takes its text from the hint.
        byHint->setToolTip("Enter the expected duration of treatment in days");
        TAccessData data;
        // An entry holds the control's name, a fixed text, the name of a label to read and the
        // name of a property to read. Each of the first four fills one source; btnROK fills none
        // and so keeps its default name.
        data.Entries = {{"frmTest", "Kalvera", {}, {}},
                        {"edtStop", {}, "lblStop", {}},
                        {"edtDur", {}, {}, "Hint"},
                        {"ckbDC", "Discharged from Clinic", {}, {}},
                        {"btnROK", {}, {}, {}}};
        // btnDC has no entry above. Its text is picked by the caption it shows at the time,
        // written with the ampersand as on the button.
        data.Captions = {{"btnDC", "&View/Edit", "Click to view and edit Progress Note."},
                         {"btnDC", "&Cancel", "Click to discard changes to Progress Note."}};
        manager = new TKovan508AccessibilityManager(&window, data);
        manager->Apply();
    }
};

TEST(AccessibilityManagerTest, EntriesBecomeAccessibleNames) {
    ManagedWindow w;
    EXPECT_EQ(NameOf(&w.window), "Kalvera");
    // The label's text is "Stop &Date:"; the ampersand is dropped from the spoken name and the
    // colon stays.
    EXPECT_EQ(NameOf(w.byLabel), "Stop Date:");
    EXPECT_EQ(NameOf(w.byHint), "Enter the expected duration of treatment in days");
    EXPECT_EQ(NameOf(w.byText), "Discharged from Clinic");
    EXPECT_EQ(NameOf(w.own), "OK");
    // Entries keep the order in which they were given: 4 is btnROK, which names no source, and 1
    // is edtStop, which reads its label.
    EXPECT_EQ(w.manager->Data().Entries[4].Status(), TAccessStatus::stsDefault);
    EXPECT_EQ(w.manager->Data().Entries[1].Status(), TAccessStatus::stsOK);
    // The manager is found from a control inside the window, not only from the window itself.
    EXPECT_EQ(TKovan508AccessibilityManager::Of(w.byLabel), w.manager);
}

TEST(AccessibilityManagerTest, RunTimeTextsFollowCaptionsAndLabels) {
    ManagedWindow w;
    EXPECT_EQ(NameOf(w.note), "Click to view and edit Progress Note.");
    w.note->setText("&Cancel");
    // The new caption matches the second btnDC row, so the refreshed name changes from the "view
    // and edit" text to the "discard changes" one.
    w.manager->Refresh(w.note);
    EXPECT_EQ(NameOf(w.note), "Click to discard changes to Progress Note.");
    EXPECT_EQ(w.manager->AccessText("btnDC"), "Click to discard changes to Progress Note.");

    w.caption->setText("Discharge Date:");
    // Refresh is given the edit that is read out, not the label that changed; the edit's entry
    // leads to lblStop.
    w.manager->Refresh(w.byLabel);
    EXPECT_EQ(NameOf(w.byLabel), "Discharge Date:");

    // Replaces the entry's fixed text "Discharged from Clinic" and shows in the name at once,
    // without a Refresh.
    w.manager->SetAccessText("ckbDC", "Inactive in clinic");
    EXPECT_EQ(NameOf(w.byText), "Inactive in clinic");
    // A control without an entry gets one.
    w.manager->SetAccessText("btnROK", "Apply the draw days");
    EXPECT_EQ(NameOf(w.own), "Apply the draw days");
}

// The instruction has to follow the check state by itself: after Apply() in the fixture, the test
// calls neither Refresh nor Apply again. A tooltip goes in front of the instruction, joined by a
// comma.
TEST(AccessibilityManagerTest, CheckBoxSaysHowToChangeIt) {
    ManagedWindow w;
    EXPECT_EQ(DescriptionOf(w.byText), "to check press space bar");
    w.byText->setChecked(true);
    EXPECT_EQ(DescriptionOf(w.byText), "to clear check mark press space bar");
    w.byText->setToolTip("Discharge the patient");
    w.byText->setChecked(false);
    EXPECT_EQ(DescriptionOf(w.byText), "Discharge the patient, to check press space bar");
}

// A box its page describes keeps that description, followed by how to change it.
TEST(AccessibilityManagerTest, CheckBoxKeepsItsPagesDescription) {
    QWidget window;
    window.setObjectName("frmTest");
    QCheckBox* box = UiKit::Check(&window, "ckbOther", "other", 4, 4, 120);
    box->setAccessibleDescription("Check to indicate any other disposition.");
    // Empty data: the box has no entry, yet the manager still adds the instruction to its
    // description.
    auto* manager = new TKovan508AccessibilityManager(&window, {});
    manager->Apply();
    EXPECT_EQ(DescriptionOf(box),
              "Check to indicate any other disposition. to check press space bar");
    box->setChecked(true);
    // A second Apply must replace the instruction it added before. Appending to the present
    // description would leave both "to check" and "to clear check mark" in it.
    manager->Apply();
    EXPECT_EQ(DescriptionOf(box),
              "Check to indicate any other disposition. to clear check mark press space bar");
}

TEST(AccessibilityManagerTest, RegisteredWindowGetsItsManagerWhenShown) {
    InstallAccessibility();
    // The data is registered under the window's object name, which therefore has to be set before
    // the window is shown.
    RegisterAccessData("frmRegistered", [] {
        return TAccessData{{{"edtName", "Enter the co-signer's name", {}, {}}}, {}};
    });
    QWidget window;
    window.setObjectName("frmRegistered");
    QLineEdit* edit = UiKit::Edit(&window, "edtName", 4, 4, 100);
    EXPECT_EQ(NameOf(edit), "");
    window.show();
    // Delivers the events that showing the window has posted before the name is read.
    QApplication::processEvents();
    EXPECT_EQ(NameOf(edit), "Enter the co-signer's name");
    ASSERT_NE(TKovan508AccessibilityManager::Of(edit), nullptr);
}

// A window shown while it is still being filled takes its texts when the hold ends, once.
TEST(AccessibilityManagerTest, HeldWindowTakesItsTextsWhenTheHoldEnds) {
    InstallAccessibility();
    RegisterAccessData("frmHeld", [] {
        return TAccessData{{{"edtName", {}, "lblName", {}}}, {}};
    });
    QWidget window;
    window.setObjectName("frmHeld");
    QLabel* label = UiKit::Label(&window, "lblName", "Name", 4, 4, 60);
    QLineEdit* edit = UiKit::Edit(&window, "edtName", 70, 4, 100);
    // Has to come before show(), which would otherwise give the edit the label's text of that
    // moment, "Name".
    HoldAccessibility(&window);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(NameOf(edit), "");
    label->setText("Co-signer");
    ApplyHeldAccessibility(&window);
    EXPECT_EQ(NameOf(edit), "Co-signer");
    // Ended: the next call applies nothing, the next showing applies again.
    label->setText("Witness");
    ApplyHeldAccessibility(&window);
    EXPECT_EQ(NameOf(edit), "Co-signer");
    // With the hold over, a new showing reads the label again, so the edit goes from "Co-signer"
    // to "Witness".
    window.hide();
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(NameOf(edit), "Witness");
}

TEST(StaticTextTest, ReadsItsCaptionOrBlank) {
    QWidget window;
    TKovan508StaticText* text = StaticText(&window, "lblINRdt", {}, 4, 4, 80);
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(text);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->role(), QAccessible::StaticText);
    EXPECT_EQ(i->text(QAccessible::Name), "blank");
    // The interface fetched earlier is asked again on purpose: it must give the present caption,
    // not the one it was created with.
    text->SetCaption("12/22/26");
    EXPECT_EQ(i->text(QAccessible::Name), "12/22/26");
    EXPECT_EQ(text->Caption(), "12/22/26");

    // The focus policy alone has to make the text focusable for a reader; the window is never
    // shown here.
    text->setFocusPolicy(Qt::TabFocus);
    EXPECT_TRUE(i->state().focusable);
}

// A grid's empty cell reads "blank", also once its text is cleared.
TEST(GridCellTest, EmptyCellReadsBlank) {
    QTableWidget grid(1, 2);
    // The table takes ownership of the items, so they are not deleted here.
    grid.setItem(0, 0, new TGridCell("2.4"));
    grid.setItem(0, 1, new TGridCell(""));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->cellAt(0, 0)->text(QAccessible::Name), "2.4");
    EXPECT_EQ(cells->cellAt(0, 1)->text(QAccessible::Name), "blank");
    // The same cell read "2.4" above, so the blank reading has to follow the item's text and not
    // be settled at construction.
    grid.item(0, 0)->setText("");
    EXPECT_EQ(cells->cellAt(0, 0)->text(QAccessible::Name), "blank");
}

// Holds the scripted message boxes for the whole test, so a notice is recorded in `boxes.shown`
// and can be counted.
class ScreenReaderWatchTest : public ::testing::Test {
protected:
    // The probe of the first test refers to a local variable that is gone once the test body ends,
    // so it must not outlive the test.
    void TearDown() override { Access::SetScreenReaderProbe({}); }
    ScriptedMessageBox boxes;
};

TEST_F(ScreenReaderWatchTest, TellsOnceWhenAReaderStartsLater) {
    bool running = false;
    Access::SetScreenReaderProbe([&running] { return running; });
    // This answer is kept for the run: the last line of the test still expects false although the
    // probe returns true by then.
    EXPECT_FALSE(Access::ScreenReaderActive());
    Access::StartScreenReaderWatch();
    EXPECT_TRUE(Access::ScreenReaderWatchRunning());
    // No reader has started yet, so the check reports nothing, shows no box and leaves the watch
    // running.
    EXPECT_FALSE(Access::CheckScreenReaderAgain());
    EXPECT_TRUE(boxes.shown.isEmpty());

    running = true;
    EXPECT_TRUE(Access::CheckScreenReaderAgain());
    // Stops the test when the box is absent, since the lines below index `shown[0]`.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].caption, "Accessibility Component Information");
    // The mask keeps the icon bits of the flags, so the choice of buttons does not matter here.
    EXPECT_EQ(boxes.shown[0].flags & 0xF0, MB_ICONINFORMATION);
    EXPECT_TRUE(boxes.shown[0].text.contains("Please restart test_access to take advantage"));
    EXPECT_TRUE(boxes.shown[0].text.startsWith(
        "In an effort to more fully comply with Section 508 of the Rehabilitation\r\nAct,"));
    // Once only, and the support stays off for this run.
    EXPECT_FALSE(Access::CheckScreenReaderAgain());
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_FALSE(Access::ScreenReaderWatchRunning());
    EXPECT_FALSE(Access::ScreenReaderActive());
}

TEST_F(ScreenReaderWatchTest, NoWatchWhenAReaderRunsAtStart) {
    // Expects a reader even when the test above has just ended with none in the same process, so
    // setting a probe has to make the question be asked anew.
    Access::SetScreenReaderProbe([] { return true; });
    EXPECT_TRUE(Access::ScreenReaderActive());
    Access::StartScreenReaderWatch();
    EXPECT_FALSE(Access::ScreenReaderWatchRunning());
}

// The pickers show the record's short dates; typing a two-digit year keeps the century.
TEST(DatePickerTest, ShortDateWithTwoDigitYear) {
    QWidget window;
    QDateEdit* picker = UiKit::DatePicker(&window, "dtpRemind", 4, 4, 100);
    picker->setDate(QDate(2026, 12, 22));
    EXPECT_EQ(picker->text(), "12/22/26");
    window.show();
    picker->setFocus();
    // Typed digits go to the current section, so the year is selected first; month and day must
    // stay 12/22.
    picker->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(picker, "27");
    // Return commits the typed text. The "27" has to become 2027, not 1927.
    QTest::keyClick(picker, Qt::Key_Return);
    EXPECT_EQ(picker->date(), QDate(2027, 12, 22));
}

} // namespace
