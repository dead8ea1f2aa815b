/*
 * Drives a combo box in a real dialog with simulated keys, clicks and focus events, then compares
 * its text, selected part, item index and signal counts. Tests build a fixture, configure the
 * combo, attach signal spies and act; since the spies come after the first setup, that setup does
 * not count. Keys go to the inner edit, and what the combo does not consume travels on to the
 * dialog's buttons. Tests that depend on real focus changes first wait for the dialog to become
 * the active window.
 */
#include "captionedit.h"
#include "exceptions.h"
#include "qvcombobox.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// The order matters, because tests use fixed indexes into this list. "2" stands before "2.5", so
// typing "2" stops at index 1 and only the dot moves on to index 2.
const QStringList kPillStrengths{"1", "2", "2.5", "3", "4", "5", "6", "7.5", "10"};

// The expected state after the keys are typed. Steps of one case share a combo, so each starts
// from the text and selection the previous one left.
struct Step {
    QString keys; // typed characters; "\b" is Backspace
    QString text;
    QString selected;
    int itemIndex;
    bool change; // OnChange fired for this step
};

// Sends one key at a time and turns '\b' into a real Backspace key, so a single step can hold
// several deletions, as "\b\b" does.
void Type(QWidget* edit, const QString& keys) {
    for (QChar c : keys) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, QString(c));
    }
}

// The dialog is a value member and the Qt parent of the widgets, so the raw pointers own nothing
// and become invalid together with the fixture.
struct ComboFixture {
    QDialog dialog;
    TQVComboBox* combo;
    QPushButton* ok;
    QPushButton* cancel;

    explicit ComboFixture(TQVComboBox::TQVComboStyle style = TQVComboBox::orcsDropDown) {
        auto* layout = new QVBoxLayout(&dialog);
        combo = new TQVComboBox(&dialog, style);
        combo->setObjectName("cboPS");
        ok = new QPushButton("OK", &dialog);
        cancel = new QPushButton("Cancel", &dialog);
        // Being the default button is what turns a Return key passed on by the combo into the
        // dialog's accepted signal.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        layout->addWidget(combo);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        // Shown before focusing: visibility, laid-out geometry and real focus, which the tests
        // examine, need a shown window.
        dialog.show();
        combo->Edit()->setFocus();
    }
};
} // namespace

TEST(TQVComboBox, TypeAheadCases) {
    struct Case {
        const char* name;
        QStringList items;
        // When true, a key that leads to no item is undone, as "9" after "2.5". When false the
        // text stays and the index drops to -1, as with "Ax".
        bool listItemsOnly;
        // The selected text is the completed tail, which the next key replaces. Typing "a fl"
        // gives "A Flutter" with "utter" selected: matching ignores case and the text takes the
        // item's spelling.
        QList<Step> steps;
    } cases[] = {
        {"pill strengths",
         kPillStrengths,
         true,
         {
             {"2", "2", "", 1, true},
             {".", "2.5", "5", 2, true},
             {"9", "2.5", "5", 2, false}, // refused: back to the last match
             {"\b", "2", "", 1, true},    // completion goes first, then one character
             {"7", "2", "", 1, false},    // "27" matches nothing
             {"\b", "", "", -1, true},
             {"7", "7.5", ".5", 7, true},
         }},
        {"free indication",
         {"A Fib", "A Flutter", "DVT"},
         false,
         {
             {"A", "A Fib", " Fib", 0, true},
             {"x", "Ax", "", -1, true}, // kept as typed, nothing selected
             {"\b\b", "", "", -1, true},
             {"a fl", "A Flutter", "utter", 1, true},
         }},
    };
    // A new fixture for each case keeps text and selection from leaking into the next one.
    for (const Case& c : cases) {
        ComboFixture f;
        f.combo->SetListItemsOnly(c.listItemsOnly);
        f.combo->SetItems(c.items);
        QSignalSpy changes(f.combo, &TQVComboBox::OnChange);
        for (const Step& s : c.steps) {
            // The spy accumulates over all steps, so only growth since this point belongs to the
            // step. A step of several keys may fire more than once.
            const int before = int(changes.count());
            Type(f.combo->Edit(), s.keys);
            SCOPED_TRACE(std::string(c.name) + " after " + s.keys.toStdString());
            EXPECT_EQ(f.combo->Text(), s.text);
            EXPECT_EQ(f.combo->Edit()->selectedText(), s.selected);
            EXPECT_EQ(f.combo->ItemIndex(), s.itemIndex);
            EXPECT_EQ(changes.count() > before, s.change);
        }
    }
}

TEST(TQVComboBox, MaxLengthLimitsTheEdit) {
    ComboFixture f;
    // The list is empty, so no completion interferes: of the six typed digits the last two are
    // dropped.
    f.combo->SetMaxLength(4);
    QTest::keyClicks(f.combo->Edit(), "123456");
    EXPECT_EQ(f.combo->Text(), "1234");
}

TEST(TQVComboBox, SelectionByCodeDoesNotFireOnChange) {
    ComboFixture f;
    // The second piece is shown while the first stays in the record as its id, which is what
    // SelectByFirstPiece looks up.
    f.combo->SetPieces("2");
    f.combo->SetItems({"12^SMITH,JOHN", "14^JONES,MARY"});
    QSignalSpy changes(f.combo, &TQVComboBox::OnChange);

    EXPECT_EQ(f.combo->SelectByFirstPiece("14"), 1);
    EXPECT_EQ(f.combo->Text(), "JONES,MARY");
    EXPECT_EQ(f.combo->Edit()->selectedText(), "JONES,MARY");
    f.combo->SelectIndex(0);
    f.combo->SetText("anything");
    EXPECT_EQ(f.combo->ItemIndex(), 0); // setting the text selects nothing new
    f.combo->SetItems({"12^SMITH,JOHN", "14^JONES,MARY", "15^BROWN,ANN"});
    EXPECT_EQ(changes.count(), 0);

    // An unknown id clears the selection and the edit.
    f.combo->SelectIndex(1);
    // A miss clears the combo, whereas TQVListBox::SelectByFirstPiece leaves its selection as it
    // was.
    EXPECT_EQ(f.combo->SelectByFirstPiece("99"), -1);
    EXPECT_EQ(f.combo->ItemIndex(), -1);
    EXPECT_EQ(f.combo->Text(), "");
    EXPECT_EQ(changes.count(), 0);

    // Searching as if typed does.
    f.combo->SetTextAndSearch("bro");
    // "bro" begins only "BROWN,ANN", ignoring case. The whole string is searched at once, hence a
    // single change.
    EXPECT_EQ(f.combo->ItemIndex(), 2);
    EXPECT_EQ(f.combo->Text(), "BROWN,ANN");
    EXPECT_EQ(changes.count(), 1);
}

TEST(TQVComboBox, DroppingDownAndClickingAnItem) {
    ComboFixture f;
    f.combo->SetItems(kPillStrengths);
    f.combo->SetDropDownCount(4);
    QSignalSpy drops(f.combo, &TQVComboBox::OnDropDown);
    QSignalSpy closes(f.combo, &TQVComboBox::OnDropDownClose);
    QSignalSpy clicks(f.combo, &TQVComboBox::OnClick);
    QSignalSpy changes(f.combo, &TQVComboBox::OnChange);
    // Separate spies count signals but cannot tell which came first; this shared list records the
    // order.
    QList<QString> order;
    QObject::connect(f.combo, &TQVComboBox::OnClick, [&] { order << "click"; });
    QObject::connect(f.combo, &TQVComboBox::OnChange, [&] { order << "change"; });

    const QRect button = f.combo->DropButton()->geometry(); // at the right end of the edit
    EXPECT_TRUE(f.combo->DropButton()->isVisible());
    EXPECT_GT(button.width(), 0);
    // QRect::right() is x + width - 1, so the last pixel column is width() - 1, and adjoining
    // rectangles differ by one.
    EXPECT_EQ(button.right(), f.combo->width() - 1);
    EXPECT_EQ(f.combo->Edit()->geometry().right() + 1, button.left());

    QTest::keyClick(f.combo->Edit(), Qt::Key_F4);
    ASSERT_TRUE(f.combo->DroppedDown());
    EXPECT_EQ(drops.count(), 1);
    TQVListBox* list = f.combo->ListBox();
    QWidget* panel = list->window();
    EXPECT_TRUE(panel->isVisible());
    // Nine items but a drop-down count of 4, so the height follows the count and not the number of
    // items.
    EXPECT_EQ(panel->height(), 4 * list->ItemHeight() + 5);
    EXPECT_EQ(panel->width(), f.combo->width());
    // The panel is a window of its own, so its position is in screen coordinates: directly under
    // the edit, at the combo's left side.
    EXPECT_EQ(panel->pos(), f.combo->mapToGlobal(QPoint(0, f.combo->Edit()->height())));

    // visualItemRect gives viewport coordinates, so the click must be sent to the viewport and not
    // to the list. Row 2 holds "2.5".
    const QRect r = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(f.combo->Text(), "2.5");
    EXPECT_EQ(f.combo->Edit()->selectedText(), "2.5");
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(order, (QList<QString>{"click", "change"}));
    EXPECT_FALSE(f.combo->DroppedDown());
    EXPECT_EQ(closes.count(), 1);

    // The button opens it; disabling the control closes it.
    f.combo->DropButton()->click();
    ASSERT_TRUE(f.combo->DroppedDown());
    f.combo->setEnabled(false);
    EXPECT_FALSE(f.combo->DroppedDown());
    EXPECT_EQ(closes.count(), 2);
}

TEST(TQVComboBox, KeysMoveTheSelectionAndReachTheDialog) {
    ComboFixture f;
    f.combo->SetItems(kPillStrengths);
    QSignalSpy changes(f.combo, &TQVComboBox::OnChange);
    QSignalSpy accepted(&f.dialog, &QDialog::accepted);
    QSignalSpy rejected(&f.dialog, &QDialog::rejected);

    QTest::keyClick(f.combo->Edit(), Qt::Key_Down); // opens and selects the first
    EXPECT_TRUE(f.combo->DroppedDown());
    EXPECT_EQ(f.combo->ItemIndex(), 0);
    QTest::keyClick(f.combo->Edit(), Qt::Key_Down);
    QTest::keyClick(f.combo->Edit(), Qt::Key_Down);
    EXPECT_EQ(f.combo->Text(), "2.5");
    EXPECT_EQ(changes.count(), 3);
    QTest::keyClick(f.combo->Edit(), Qt::Key_PageDown); // a page is DropDownCount rows
    // From index 2 a page of 8 rows, the default count, would reach 10; the move stops at the last
    // of the nine items, index 8.
    EXPECT_EQ(f.combo->ItemIndex(), 8);
    QTest::keyClick(f.combo->Edit(), Qt::Key_Up);
    EXPECT_EQ(f.combo->Text(), "7.5");

    QTest::keyClick(f.combo->Edit(), Qt::Key_Return); // closes the list, swallowed
    EXPECT_FALSE(f.combo->DroppedDown());
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(f.combo->Text(), "7.5");
    QTest::keyClick(f.combo->Edit(), Qt::Key_Return); // the default button
    EXPECT_EQ(accepted.count(), 1);

    // Accepting hid the dialog, so it has to be shown and the edit focused again before the next
    // key.
    f.dialog.show();
    f.combo->Edit()->setFocus();
    QTest::keyClick(f.combo->Edit(), Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);

    // Escape reaches the cancel button also while the list is dropped down.
    f.dialog.show();
    f.combo->Edit()->setFocus();
    QTest::keyClick(f.combo->Edit(), Qt::Key_F4);
    ASSERT_TRUE(f.combo->DroppedDown());
    QTest::keyClick(f.combo->Edit(), Qt::Key_Escape);
    // One press both closes the list and rejects the dialog, unlike Return, which needs a second
    // press once the list is closed.
    EXPECT_EQ(rejected.count(), 2);
    EXPECT_FALSE(f.combo->DroppedDown());
}

TEST(TQVComboBox, SimpleStyleShowsTheListBelowTheEdit) {
    ComboFixture f(TQVComboBox::orcsSimple);
    f.combo->SetPieces("2,3");
    f.combo->SetTabPositions("5,45");
    // Sorting follows the shown text, so ADAMS comes before ZED although it was added second, and
    // item 1 below is the "3^ZED" record.
    f.combo->SetSorted(true);
    f.combo->SetItems({"3^ZED,ANN^1111", "1^ADAMS,BOB^2222"});
    TQVListBox* list = f.combo->ListBox();
    // In this style the list is a child of the combo and permanently in view, so there is nothing
    // for F4 to drop down.
    EXPECT_EQ(list->parentWidget(), f.combo);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(f.combo->DropButton()->isVisible());
    QTest::keyClick(f.combo->Edit(), Qt::Key_F4);
    EXPECT_FALSE(f.combo->DroppedDown());

    QSignalSpy changes(f.combo, &TQVComboBox::OnChange);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(f.combo->Text(), "ZED,ANN\t1111");
    // The index refers to the sorted list; Record turns it back into the full record, including
    // the id that is not shown.
    EXPECT_EQ(list->Items().Record(f.combo->ItemIndex()), "3^ZED,ANN^1111");
    EXPECT_EQ(changes.count(), 1);
}

TEST(TQVComboBox, KeyPauseFiresAfterTyping) {
    ComboFixture f;
    QSignalSpy pauses(f.combo, &TQVComboBox::OnKeyPause);
    EXPECT_EQ(f.combo->KeyPauseInterval(), 500);
    QTest::keyClicks(f.combo->Edit(), "ab");
    EXPECT_EQ(pauses.count(), 0);
    // Returns as soon as the signal arrives; 10000 ms is only the upper limit for slow machines.
    // Two keys give one signal, not two.
    EXPECT_TRUE(pauses.wait(10000));
    EXPECT_EQ(pauses.count(), 1);
}

TEST(TQVComboBox, SettingsAndCaptions) {
    ComboFixture f;
    f.combo->SetCaption("Indication");
    EXPECT_EQ(f.combo->accessibleName(), "Indication");
    EXPECT_EQ(f.combo->ListBox()->accessibleName(), "Indication");
    EXPECT_EQ(f.combo->DropDownCount(), 8);
    // A count of 0 does not take effect: 8 rows remain in force.
    f.combo->SetDropDownCount(0);
    EXPECT_EQ(f.combo->DropDownCount(), 8);
    EXPECT_EQ(f.combo->SynonymChars(), "<>");
    // Reaching ADD_FAILURE means nothing was thrown. Catching by hand, in place of EXPECT_THROW,
    // lets the message be compared too.
    try {
        f.combo->SetHideSynonyms(true);
        ADD_FAILURE() << "short lists cannot hide synonyms";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Hide Synonyms only allowed on Long Lists");
    }
    TCaptionEdit edit;
    edit.SetCaption("Max Calls Retained");
    EXPECT_EQ(edit.accessibleName(), "Max Calls Retained");
}

TEST(TQVComboBox, AutoSelectOnEntering) {
    ComboFixture f;
    f.combo->SetAutoSelect(true);
    f.combo->SetText("DVT");
    f.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.dialog));
    // The fixture already focused the edit, so focus first goes to OK; otherwise entering the
    // combo would be no change of focus.
    f.ok->setFocus();
    f.combo->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.combo->Edit()->selectedText(), "DVT");
}

TEST(TQVComboBox, DropDownClosesOnLeavingMovingAndOutsideClicks) {
    ComboFixture f;
    f.combo->SetItems(kPillStrengths);
    f.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.dialog));
    struct Case {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"leaving", [&] { f.ok->setFocus(Qt::TabFocusReason); }},
        {"moved", [&] { f.combo->move(f.combo->pos() + QPoint(1, 0)); }},
        {"resized", [&] { f.combo->resize(f.combo->width() + 1, f.combo->height()); }},
        {"click elsewhere", [&] { QTest::mousePress(f.cancel, Qt::LeftButton); }},
    };
    // All cases share one combo, so each pass restores the focus that "leaving" took away and
    // reopens the list. The outside click only presses Cancel, because a release would complete
    // the click and reject the dialog.
    for (const Case& c : cases) {
        f.combo->Edit()->setFocus();
        QTest::keyClick(f.combo->Edit(), Qt::Key_F4);
        ASSERT_TRUE(f.combo->DroppedDown()) << c.name;
        c.act();
        EXPECT_FALSE(f.combo->DroppedDown()) << c.name;
        // Checks the window as well as the flag, since the two could disagree.
        EXPECT_FALSE(f.combo->ListBox()->window()->isVisible()) << c.name;
    }
}

TEST(TQVComboBox, SwitchingWindowsIsNoEnteringOrLeaving) {
    ComboFixture f;
    QSignalSpy enters(f.combo, &TQVComboBox::OnEnter);
    QSignalSpy exits(f.combo, &TQVComboBox::OnExit);
    // Focus events are built and sent by hand, so each reason can be tried without switching
    // windows. Activation and popup reasons must give no signal, Tab and mouse one exit and one
    // enter each.
    const struct {
        Qt::FocusReason reason;
        int count;
    } cases[] = {{Qt::ActiveWindowFocusReason, 0},
                 {Qt::PopupFocusReason, 0},
                 {Qt::TabFocusReason, 1},
                 {Qt::MouseFocusReason, 1}};
    for (const auto& c : cases) {
        enters.clear();
        exits.clear();
        QFocusEvent out(QEvent::FocusOut, c.reason);
        QApplication::sendEvent(f.combo->Edit(), &out);
        QFocusEvent in(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(f.combo->Edit(), &in);
        EXPECT_EQ(exits.count(), c.count) << c.reason;
        EXPECT_EQ(enters.count(), c.count) << c.reason;
    }
}
